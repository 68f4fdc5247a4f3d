#!/usr/bin/env python3
"""Packs a product folder as the installer's payload: a 7z archive that the shipped 7z.dll
extracts, written here rather than by 7zz because of what it holds.

    pack_payload.py FOLDER OUTPUT.7z

- Files that LZMA cannot shrink (signature databases, images that are compressed already)
  go into a folder of their own with the Copy method: LZMA makes random data about 1.4 %
  larger, and the decoder only copies them.
- Every other file goes into one solid LZMA folder, grouped by extension, so that code,
  text and data each keep the coder's statistics of their own kind.
- That LZMA stream comes from liblzma (through Python's lzma module): on the product's
  plug-in modules it is about 5 % smaller than 7-Zip's own encoder at the same settings.
  The dictionary is 16 MiB, because the decoder holds all of it while the installer runs.

The archive records what 7zz records: paths with '/', modification times, and Windows
attributes with the Unix mode in the high 16 bits. With SOURCE_DATE_EPOCH set, a rebuilt
archive is byte-identical: no time is later than it, and the mode is 0755 for folders and
programs, 0644 for other files (without the owner's write bit for read-only files), whatever
the build machine's umask.
"""
from __future__ import annotations

import lzma
import os
import stat
import struct
import sys
import zlib
from pathlib import Path

DICTIONARY = 16 << 20
LZMA_FILTER = {"id": lzma.FILTER_LZMA1, "preset": 6, "dict_size": DICTIONARY, "nice_len": 273,
               "lc": 3, "lp": 0, "pb": 2}
# A file is stored when a quick LZMA pass does not take at least this share off it.
STORE_RATIO = 0.98
CHUNK = 1 << 20

SIGNATURE = b"7z\xbc\xaf\x27\x1c\x00\x04"
K_END, K_HEADER, K_MAIN_STREAMS, K_FILES = 0x00, 0x01, 0x04, 0x05
K_PACK_INFO, K_UNPACK_INFO, K_SUBSTREAMS = 0x06, 0x07, 0x08
K_SIZE, K_CRC, K_FOLDER, K_UNPACK_SIZE, K_NUM_UNPACK = 0x09, 0x0A, 0x0B, 0x0C, 0x0D
K_EMPTY_STREAM, K_EMPTY_FILE, K_NAME, K_MTIME, K_ATTRIBUTES = 0x0E, 0x0F, 0x11, 0x14, 0x15
K_ENCODED_HEADER = 0x17
FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_ARCHIVE = 0x01, 0x10, 0x20
FILE_ATTRIBUTE_UNIX_EXTENSION = 0x8000
FILETIME_UNIX_EPOCH = 116444736000000000


def number(value: int) -> bytes:
    """7z's variable-length integer: leading one bits of the first byte count the bytes that
    follow (little-endian); the first byte's remaining bits are the highest ones."""
    for extra in range(8):
        if value < 1 << (7 * (extra + 1)):
            high = value >> (8 * extra)
            first = ((0xFF << (8 - extra)) & 0xFF) | high
            return bytes([first]) + (value & ((1 << (8 * extra)) - 1)).to_bytes(extra, "little")
    return b"\xff" + value.to_bytes(8, "little")


def bits(flags: list[bool]) -> bytes:
    out = bytearray((len(flags) + 7) // 8)
    for i, flag in enumerate(flags):
        if flag:
            out[i // 8] |= 0x80 >> (i % 8)
    return bytes(out)


def prop(kind: int, data: bytes) -> bytes:
    return number(kind) + number(len(data)) + data


def source_date_epoch() -> int | None:
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    return int(value) if value else None


def reproducible_mode(mode: int) -> int:
    """The file type with 0755 or 0644, the owner's write bit kept."""
    permissions = 0o755 if stat.S_ISDIR(mode) or mode & 0o111 else 0o644
    if not mode & 0o200:
        permissions &= ~0o222
    return stat.S_IFMT(mode) | permissions


class Item:
    def __init__(self, root: Path, path: Path, epoch: int | None):
        info = path.stat()
        self.path = path
        self.name = path.relative_to(root).as_posix()
        self.is_dir = path.is_dir()
        self.size = 0 if self.is_dir else info.st_size
        mtime_ns, mode = info.st_mtime_ns, info.st_mode
        if epoch is not None:
            mtime_ns, mode = min(mtime_ns, epoch * 1_000_000_000), reproducible_mode(mode)
        self.mtime = FILETIME_UNIX_EPOCH + mtime_ns // 100
        attributes = FILE_ATTRIBUTE_DIRECTORY if self.is_dir else FILE_ATTRIBUTE_ARCHIVE
        if not mode & 0o200:
            attributes |= FILE_ATTRIBUTE_READONLY
        self.attributes = attributes | FILE_ATTRIBUTE_UNIX_EXTENSION | (mode & 0xFFFF) << 16
        self.crc = 0


def incompressible(path: Path) -> bool:
    """True when a fast LZMA pass over the file saves less than STORE_RATIO asks."""
    packer = lzma.LZMACompressor(format=lzma.FORMAT_RAW,
                                 filters=[{"id": lzma.FILTER_LZMA1, "preset": 0}])
    size = packed = 0
    with path.open("rb") as f:
        while chunk := f.read(CHUNK):
            size += len(chunk)
            packed += len(packer.compress(chunk))
    packed += len(packer.flush())
    return size > 0 and packed >= size * STORE_RATIO


def write_stream(out, items: list[Item], packer) -> tuple[int, int]:
    """Writes the items' bytes through `packer` (None: stored); returns (packed, unpacked)."""
    packed = unpacked = 0
    for item in items:
        crc = 0
        with item.path.open("rb") as f:
            while chunk := f.read(CHUNK):
                crc = zlib.crc32(chunk, crc)
                unpacked += len(chunk)
                data = packer.compress(chunk) if packer else chunk
                out.write(data)
                packed += len(data)
        item.crc = crc
    if packer:
        data = packer.flush()
        out.write(data)
        packed += len(data)
    return packed, unpacked


def lzma_coder(dictionary: int = DICTIONARY) -> bytes:
    props = bytes([(LZMA_FILTER["pb"] * 5 + LZMA_FILTER["lp"]) * 9 + LZMA_FILTER["lc"]])
    props += struct.pack("<I", dictionary)
    return bytes([0x23]) + b"\x03\x01\x01" + number(len(props)) + props


def encoded_header(position: int, packed: int, coder: bytes, unpacked: int, crc: int) -> bytes:
    """The header that points at the packed real header (one LZMA folder with its CRC)."""
    return (bytes([K_ENCODED_HEADER, K_PACK_INFO]) + number(position) + number(1)
            + bytes([K_SIZE]) + number(packed) + bytes([K_END, K_UNPACK_INFO, K_FOLDER])
            + number(1) + b"\x00" + number(1) + coder + bytes([K_UNPACK_SIZE]) + number(unpacked)
            + bytes([K_CRC, 1]) + struct.pack("<I", crc) + bytes([K_END, K_END]))


def header(items: list[Item], folders: list[tuple[bytes, list[Item], int, int]]) -> bytes:
    h = bytearray([K_HEADER, K_MAIN_STREAMS])
    if folders:
        h += bytes([K_PACK_INFO]) + number(0) + number(len(folders)) + bytes([K_SIZE])
        for _, _, packed, _ in folders:
            h += number(packed)
        h += bytes([K_END, K_UNPACK_INFO, K_FOLDER]) + number(len(folders)) + b"\x00"
        for coder, _, _, _ in folders:
            h += number(1) + coder  # one coder, one stream in and out, nothing bound
        h += bytes([K_UNPACK_SIZE])
        for _, _, _, unpacked in folders:
            h += number(unpacked)
        h += bytes([K_END, K_SUBSTREAMS, K_NUM_UNPACK])
        for _, members, _, _ in folders:
            h += number(len(members))
        h += bytes([K_SIZE])
        for _, members, _, _ in folders:
            for item in members[:-1]:
                h += number(item.size)
        h += bytes([K_CRC, 1])
        for _, members, _, _ in folders:
            for item in members:
                h += struct.pack("<I", item.crc)
        h += bytes([K_END])
    h += bytes([K_END, K_FILES]) + number(len(items))
    empty = [item.is_dir or item.size == 0 for item in items]
    if any(empty):
        h += prop(K_EMPTY_STREAM, bits(empty))
        empty_files = [not item.is_dir for item, e in zip(items, empty) if e]
        if any(empty_files):
            h += prop(K_EMPTY_FILE, bits(empty_files))
    h += prop(K_NAME, b"\x00" + b"".join((i.name + "\0").encode("utf-16-le") for i in items))
    h += prop(K_MTIME, b"\x01\x00" + b"".join(struct.pack("<Q", i.mtime) for i in items))
    h += prop(K_ATTRIBUTES, b"\x01\x00" + b"".join(struct.pack("<I", i.attributes) for i in items))
    h += bytes([K_END, K_END])
    return bytes(h)


def extension(item: Item) -> tuple[str, str]:
    name = item.name.rsplit("/", 1)[-1]
    return (name.rsplit(".", 1)[-1].lower() if "." in name else "", item.name)


def pack(root: Path, output: Path) -> None:
    paths = sorted(root.rglob("*"), key=lambda p: p.relative_to(root).as_posix())
    epoch = source_date_epoch()
    items = [Item(root, p, epoch) for p in paths]
    files = [i for i in items if not i.is_dir and i.size > 0]
    stored = [i for i in files if incompressible(i.path)]
    packed = sorted((i for i in files if i not in stored), key=extension)
    folders = []
    with output.open("wb") as out:
        out.write(b"\0" * 32)
        if packed:
            sizes = write_stream(out, packed, lzma.LZMACompressor(format=lzma.FORMAT_RAW,
                                                                  filters=[LZMA_FILTER]))
            folders.append((lzma_coder(), packed, *sizes))
        if stored:
            folders.append((b"\x01\x00", stored, *write_stream(out, stored, None)))
        streams = [i for _, members, _, _ in folders for i in members]
        rest = [i for i in items if i.is_dir or i.size == 0]
        plain = header(streams + rest, folders)
        # The header is packed as 7zz packs it: the names and times shrink to a sixth.
        filters = [{"id": lzma.FILTER_LZMA1, "preset": 6, "dict_size": 1 << 20}]
        packed_header = lzma.compress(plain, format=lzma.FORMAT_RAW, filters=filters)
        position = out.tell() - 32
        out.write(packed_header)
        head = encoded_header(position, len(packed_header), lzma_coder(1 << 20), len(plain),
                              zlib.crc32(plain))
        offset = out.tell() - 32
        out.write(head)
        start = struct.pack("<QQI", offset, len(head), zlib.crc32(head))
        out.seek(0)
        out.write(SIGNATURE + struct.pack("<I", zlib.crc32(start)) + start)


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: pack_payload.py FOLDER OUTPUT.7z", file=sys.stderr)
        return 2
    root, output = Path(sys.argv[1]), Path(sys.argv[2])
    if not root.is_dir():
        print(f"pack_payload: {root} is not a folder", file=sys.stderr)
        return 1
    pack(root, output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
