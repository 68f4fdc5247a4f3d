#!/usr/bin/env python3
"""Builds the archives the payload tests extract, with the host 7zz.

    make_fixtures.py SEVENZIP AMZL_PACK HANDLER_DLL OUTPUT_DIR

Every archive is written to OUTPUT_DIR; the source trees live in OUTPUT_DIR/src. The
handler library is packed as the installer packs it (handler.amzl) and once more with
one digest bit flipped (handler_damaged.amzl), which no reader accepts.
"""
import os
import shutil
import subprocess
import sys

# 2020-01-02 03:04:05 UTC, the modification time of every fixture file.
FIXED_TIME = 1577934245

TREE = {
    "sub/deep/a.dll": b"MZ" + bytes(range(256)) * 16,
    "sub/empty.txt": b"",
    "\u00dcn\u00efc\u00f8d\u00e9_\u0444\u0430\u0439\u043b.txt": "gr\u00fc\u00dfe".encode("utf-8"),
    "readonly.txt": b"fresh contents\n",
    "locked.txt": b"stays read-only\n",
}
TREE_FOLDERS = ["emptydir"]

# Solid, stored: each file's bytes appear as they are, so one can be damaged in place.
CRC_FILES = [("f1.txt", b"first file\n"), ("f2.txt", b"SECOND-FILE-MARKER\n"),
             ("f3.txt", b"third file\n"), ("f4.txt", b"fourth file\n")]

# Renamed inside the archive to paths that try to leave the output folder.
ESCAPES = {"e1.txt": "../evil1.txt", "e2.txt": "/abs/evil2.txt", "e3.txt": "sub/../../evil3.txt",
           "e4.txt": "C:\\evil4.txt", "e5.txt": ".. /evil5.txt", "e6.txt": "x:stream.txt"}


def run(*args, cwd=None, stdin=None):
    subprocess.run(args, cwd=cwd, stdin=stdin, check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, LC_ALL="C.UTF-8"))


def write_tree(root, files, folders=()):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
    for name in folders:
        os.makedirs(os.path.join(root, name), exist_ok=True)
    for folder, subfolders, names in os.walk(root):
        for name in names + subfolders:
            os.utime(os.path.join(folder, name), (FIXED_TIME, FIXED_TIME))


def archive(sevenzip, output, source, *switches):
    if os.path.exists(output):
        os.remove(output)
    run(sevenzip, "a", "-bd", "-bb0", "-t7z", *switches, output, ".", cwd=source)


def main():
    sevenzip, amzl_pack, handler, out = sys.argv[1:5]
    src = os.path.join(out, "src")
    os.makedirs(out, exist_ok=True)

    packed = os.path.join(out, "handler.amzl")
    subprocess.run([amzl_pack, handler, packed], check=True)
    with open(packed, "rb") as f:
        damaged = bytearray(f.read())
    damaged[16] ^= 0x01
    with open(os.path.join(out, "handler_damaged.amzl"), "wb") as f:
        f.write(damaged)

    tree = os.path.join(src, "tree")
    write_tree(tree, TREE, TREE_FOLDERS)
    os.chmod(os.path.join(tree, "locked.txt"), 0o444)
    archive(sevenzip, os.path.join(out, "tree.7z"), tree, "-ms=on", "-m0=BCJ2", "-m1=LZMA:d20",
            "-m2=LZMA:d19", "-m3=LZMA:d19", "-mb0:1", "-mb0s1:2", "-mb0s2:3")

    nameless = os.path.join(out, "nameless.7z")
    if os.path.exists(nameless):
        os.remove(nameless)
    with open(os.path.join(tree, "readonly.txt"), "rb") as data:
        run(sevenzip, "a", "-bd", "-bb0", "-t7z", "-si", nameless, stdin=data)

    crc_tree = os.path.join(src, "crc")
    write_tree(crc_tree, dict(CRC_FILES))
    crc = os.path.join(out, "crc.7z")
    run_list = [name for name, _ in CRC_FILES]
    if os.path.exists(crc):
        os.remove(crc)
    run(sevenzip, "a", "-bd", "-bb0", "-t7z", "-ms=on", "-m0=Copy", crc, *run_list, cwd=crc_tree)
    with open(crc, "r+b") as f:
        data = f.read()
        at = data.index(b"SECOND-FILE-MARKER")
        f.seek(at)
        f.write(b"s")

    secret = os.path.join(src, "secret")
    write_tree(secret, {"secret.txt": b"classified\n"})
    archive(sevenzip, os.path.join(out, "encrypted.7z"), secret, "-pSECRET", "-mhe=off")
    archive(sevenzip, os.path.join(out, "encrypted_headers.7z"), secret, "-pSECRET", "-mhe=on")

    escape_tree = os.path.join(src, "escape")
    files = {"good.txt": b"inside\n"}
    files.update({name: b"must not be written\n" for name in ESCAPES})
    write_tree(escape_tree, files)
    escape = os.path.join(out, "escape.7z")
    archive(sevenzip, escape, escape_tree, "-ms=on")
    renames = [part for pair in ESCAPES.items() for part in pair]
    run(sevenzip, "rn", "-bd", escape, *renames)

    with open(os.path.join(out, "not_an_archive.7z"), "wb") as f:
        f.write(b"this is plain text, not an archive\n" * 4)


if __name__ == "__main__":
    main()
