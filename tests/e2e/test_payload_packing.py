"""The payload packer on a small folder: 7zz reads back every entry as 7zz itself would
have recorded it, random data is stored and the rest packed, and the extracted tree is the
folder byte for byte."""
from __future__ import annotations

import filecmp
import os
import random
import shutil
import subprocess
import sys
import time
from pathlib import Path

from harness import REPO

PACKER = REPO / "tools" / "pack_payload.py"
FIELDS = ("Size", "Modified", "Attributes", "CRC")


def entries(archive: Path) -> dict[str, dict[str, str]]:
    text = subprocess.run(["7zz", "l", "-slt", str(archive)], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    out = {}
    for block in text.split("\n\n"):
        fields = dict(line.split(" = ", 1) for line in block.splitlines() if " = " in line)
        if "Attributes" in fields:
            out[fields["Path"]] = fields
    return out


def make_folder(root: Path) -> None:
    rng = random.Random(7)
    (root / "a" / "b").mkdir(parents=True)
    (root / "empty folder").mkdir()
    (root / "a" / "empty.txt").write_bytes(b"")
    (root / "a" / "b" / "sig.vdb").write_bytes(rng.randbytes(300_000))
    (root / "Main.exe").write_bytes(b"MZ" + bytes(5000) + b"code" * 20_000)
    (root / "read only.ini").write_text("[s]\nkey=value\n" * 2000)
    (root / "read only.ini").chmod(0o444)
    (root / "\u00fcber.txt").write_text("text " * 5000)


def test_packed_folder_reads_back_as_7zz_would_record_it(tmp_path):
    root = tmp_path / "product"
    make_folder(root)
    ours, theirs = tmp_path / "ours.7z", tmp_path / "theirs.7z"
    subprocess.run([sys.executable, str(PACKER), str(root), str(ours)], check=True)
    subprocess.run(["7zz", "a", "-bd", "-t7z", str(theirs), "./*"], cwd=root, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["7zz", "t", str(ours)], check=True, stdout=subprocess.DEVNULL)

    got, want = entries(ours), entries(theirs)
    assert set(got) == set(want)
    for path in want:
        assert {f: got[path].get(f) for f in FIELDS} == {f: want[path].get(f) for f in FIELDS}, path
    assert got["a/b/sig.vdb"]["Method"] == "Copy"
    assert got["Main.exe"]["Method"].startswith("LZMA:24")
    assert os.path.getsize(ours) < 300_000 + 40_000

    out = tmp_path / "out"
    subprocess.run(["7zz", "x", f"-o{out}", str(ours)], check=True, stdout=subprocess.DEVNULL)
    comparison = filecmp.dircmp(root, out)
    assert not comparison.left_only and not comparison.right_only
    for path in [p for p in root.rglob("*") if p.is_file()]:
        assert filecmp.cmp(path, out / path.relative_to(root), shallow=False), path


def test_with_a_source_date_two_copies_of_a_folder_pack_to_the_same_bytes(tmp_path):
    """The same tree written at other times and under another umask packs to the same
    archive; times after the source date are that date, earlier ones are kept."""
    source_date = 1_700_000_000
    first, second = tmp_path / "first", tmp_path / "second"
    make_folder(first)
    shutil.copytree(first, second)
    old = first / "a" / "empty.txt"
    for root, stamp in ((first, source_date + 50), (second, source_date + 90_000)):
        for path in root.rglob("*"):
            os.utime(path, (stamp, stamp))
        os.utime(root / "a" / "empty.txt", (source_date - 3600, source_date - 3600))
    for path in second.rglob("*"):  # a group-writable checkout, one program among the files
        path.chmod(path.stat().st_mode | 0o020)
    for root in (first, second):
        (root / "Main.exe").chmod(0o775 if root == second else 0o755)
    env = {**os.environ, "SOURCE_DATE_EPOCH": str(source_date)}
    archives = []
    for root in (first, second):
        archive = tmp_path / f"{root.name}.7z"
        subprocess.run([sys.executable, str(PACKER), str(root), str(archive)], check=True, env=env)
        archives.append(archive)
    assert archives[0].read_bytes() == archives[1].read_bytes()

    got = entries(archives[0])
    assert got["a/empty.txt"]["Modified"].startswith(
        time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(old.stat().st_mtime)))
    assert got["Main.exe"]["Modified"].startswith(
        time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(source_date)))
    assert got["Main.exe"]["Attributes"].endswith("-rwxr-xr-x")
    assert got["a/b/sig.vdb"]["Attributes"].endswith("-rw-r--r--")
    assert got["read only.ini"]["Attributes"] == "RA -r--r--r--"
    assert got["a/b"]["Attributes"].endswith("drwxr-xr-x")
