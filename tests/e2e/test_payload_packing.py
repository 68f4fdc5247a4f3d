"""The payload packer on a small folder: 7zz reads back every entry as 7zz itself would
have recorded it, random data is stored, text goes to PPMd and the rest to LZMA, the
extracted tree is the folder byte for byte, and the archive depends neither on when the
tree was written (with a source date) nor on how many processes packed it."""
from __future__ import annotations

import filecmp
import importlib.util
import os
import random
import shutil
import subprocess
import sys
import time
from pathlib import Path
from types import SimpleNamespace

import pytest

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
    # Code: one block of varied bytes met again and again a little changed, LZMA's kind.
    block = rng.randbytes(4000)
    (root / "Main.exe").write_bytes(b"MZ" + b"".join(block[:n] + rng.randbytes(40)
                                                     for n in range(3000, 4000, 40)))
    (root / "read only.ini").write_text("[s]\nkey=value\n" * 2000)
    (root / "read only.ini").chmod(0o444)
    (root / "\u00fcber.txt").write_text("text " * 5000)
    # Text of words drawn at random, as help pages and language files are: PPMd's kind.
    words = ["".join(rng.choice("etaoinshrdlucmfw") for _ in range(rng.randint(2, 9)))
             for _ in range(500)]
    (root / "help.htm").write_text(" ".join(rng.choice(words) for _ in range(40_000)))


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
    assert got["Main.exe"]["Method"].startswith("LZMA:")
    assert got["help.htm"]["Method"].startswith("PPMD:")
    assert os.path.getsize(ours) < 300_000 + 120_000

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

def test_the_archive_is_the_same_whatever_the_number_of_processes(tmp_path):
    root = tmp_path / "product"
    make_folder(root)
    archives = []
    for jobs in ("1", "4"):
        archive = tmp_path / f"jobs{jobs}.7z"
        subprocess.run([sys.executable, str(PACKER), "--jobs", jobs, str(root), str(archive)],
                       check=True)
        archives.append(archive.read_bytes())
    assert archives[0] == archives[1]


def load_packer():
    spec = importlib.util.spec_from_file_location("pack_payload", PACKER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


MIB = 1 << 20


@pytest.mark.parametrize("sizes, expected", [
    # (extension, MiB) per file in name order -> MiB per piece
    ([("dll", 3)] * 6, [9, 9]),                     # cut once a piece holds 8 MiB
    ([("dll", 5), ("dll", 5), ("dll", 1)], [11]),   # a rest under 2 MiB joins the last piece
    ([("dll", 5), ("dll", 5), ("dll", 3)], [10, 3]),
    ([("dll", 1), ("txt", 1), ("dll", 1)], [2, 1]),  # one piece per kind, kinds never mixed
])
def test_pieces_are_cut_at_file_boundaries_within_one_kind(sizes, expected):
    packer = load_packer()
    files = [SimpleNamespace(name=f"f{n:02d}.{kind}", size=mib * MIB)
             for n, (kind, mib) in enumerate(sizes)]
    pieces = packer.pieces(files)
    assert [sum(f.size for f in piece) // MIB for piece in pieces] == expected
    assert all(len({f.name.rsplit(".", 1)[1] for f in piece}) == 1 for piece in pieces)


def extracts_to(archive: Path, root: Path, out: Path) -> bool:
    subprocess.run(["7zz", "x", f"-o{out}", str(archive)], check=True, stdout=subprocess.DEVNULL)
    files = [p for p in root.rglob("*") if p.is_file()]
    return all(filecmp.cmp(p, out / p.relative_to(root), shallow=False) for p in files) and \
        len(files) == len([p for p in out.rglob("*") if p.is_file()])


def test_apart_files_pack_alone_and_unchanged_pieces_come_from_the_cache(tmp_path):
    root = tmp_path / "product"
    make_folder(root)
    (root / "built.txt").write_text("built " * 3000)
    apart, cache = tmp_path / "apart.txt", tmp_path / "cache"
    apart.write_text("built.txt\n")

    def pack(name: str, *options: str) -> Path:
        archive = tmp_path / name
        subprocess.run([sys.executable, str(PACKER), str(root), str(archive), "--apart",
                        str(apart), *options], check=True)
        return archive

    first = pack("first.7z", "--cache", str(cache))
    listed = entries(first)
    assert listed["built.txt"]["Block"] != listed["\u00fcber.txt"]["Block"], "a piece of its own"
    assert extracts_to(first, root, tmp_path / "out1")
    assert pack("uncached.7z").read_bytes() == first.read_bytes(), "the cache changes no byte"
    first_pieces = set(cache.glob("*.piece"))
    assert len(first_pieces) == len({f["Block"] for f in listed.values() if f["Block"]}) - 1, \
        "every packed piece is kept (the stored folder is not)"

    (root / "built.txt").write_text("rebuilt " * 3000)
    second = pack("second.7z", "--cache", str(cache))
    assert extracts_to(second, root, tmp_path / "out2")
    second_pieces = set(cache.glob("*.piece"))
    assert len(second_pieces) == len(first_pieces)
    assert len(first_pieces - second_pieces) == 1, "only the changed piece is packed again"

    assert pack("third.7z", "--cache", str(cache)).read_bytes() == second.read_bytes()
    assert set(cache.glob("*.piece")) == second_pieces
