"""A busy product file is replaced at the next Windows start."""
import pytest

from harness import BUILD

BWDEPLOY = BUILD / "tests" / "bwdeploy.exe"


def deploy(prefix, source: str, target: str) -> dict:
    result = prefix.wine(str(BWDEPLOY), source, target)
    fields = dict(part.split("=") for part in result.stdout.split() if "=" in part)
    assert fields, result.stdout
    return {k: int(v) for k, v in fields.items()}


CASES = [
    # target name, flags expected after deploying over the held file
    ("app.dll", {"result": 1, "restart": 1, "main": 0}),
    ("NvSafeMain.exe", {"result": 1, "restart": 1, "main": 1}),
    ("safemon.dll", {"result": 1, "restart": 0, "main": 0}),
]


@pytest.mark.parametrize("name,flags", CASES, ids=[c[0] for c in CASES])
def test_held_file_is_replaced_after_restart(prefix, name, flags):
    folder = prefix.host_path("C:\\Tovren Test")
    folder.mkdir(parents=True)
    (folder / "new.bin").write_bytes(b"new content")
    (folder / name).write_bytes(b"old content")
    target = "C:\\Tovren Test\\" + name

    with prefix.hold_file(target):
        assert deploy(prefix, "C:\\Tovren Test\\new.bin", target) == flags
        assert (folder / name).read_bytes() == b"old content"
    prefix.stop()

    prefix.restart_windows()

    assert (folder / name).read_bytes() == b"new content"
    leftovers = sorted(p.name for p in folder.iterdir() if p.name.lower().endswith(".tmp"))
    assert leftovers == []
