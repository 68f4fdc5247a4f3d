#!/usr/bin/env python3
"""Packs a product folder as the installer's payload: a 7z archive that the shipped 7z.dll
extracts, written here rather than by 7zz because of what it holds.

    pack_payload.py [--jobs N] [--cache DIR] [--apart LIST] FOLDER OUTPUT.7z

- Files that LZMA cannot shrink (signature databases, images that are compressed already)
  go into a folder of their own with the Copy method: LZMA makes random data about 1.4 %
  larger, and the decoder only copies them.
- Every other file goes into solid folders grouped by extension, so that code, text and
  data each keep the coder's statistics of their own kind; a group larger than a piece
  (8 MiB) is cut into pieces at file boundaries, each a folder of its own. The pieces are
  packed side by side, one process per core; the archive is the same byte for byte
  whatever the number of processes.
- Each piece is packed by every candidate coder and keeps the smallest result: LZMA from
  liblzma (through Python's lzma; on the product's plug-in modules about 5 % smaller than
  7-Zip's own encoder at the same settings) with two sets of literal contexts, and PPMd
  from 7zz, which takes a third off text. The decoder holds the dictionary or the model
  while the installer runs, so both are small: the PPMd model 2 MiB (4 MiB would save 33 KB
  of the sample product's text), the dictionary 2 MiB (on the sample product's modules 1 MiB
  is 190 KB larger, as copies of one program fall out of its reach; 4 and 8 MiB are
  44-52 KB larger).

- `--apart LIST` names files (one relative path a line) that change from build to build,
  such as the modules built with the installer: they are cut into pieces of their own, so
  that a change in them never moves the other pieces' boundaries.
- `--cache DIR` keeps each piece's packed stream and each file's store-or-pack answer under
  the digest of what went into it: a piece whose files are all as they were is taken from
  there instead of being packed again, and the archive comes out the same.

The archive records what 7zz records: paths with '/', modification times, and Windows
attributes with the Unix mode in the high 16 bits. With SOURCE_DATE_EPOCH set, a rebuilt
archive is byte-identical: no time is later than it, and the mode is 0755 for folders and
programs, 0644 for other files (without the owner's write bit for read-only files), whatever
the build machine's umask.
"""
from __future__ import annotations

import argparse
import hashlib
import json
import lzma
import os
import stat
import struct
import subprocess
import sys
import tempfile
import zlib
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

DICTIONARY = 2 << 20
PIECE = 8 << 20
# A file is stored when a quick LZMA pass does not take at least this share off it.
STORE_RATIO = 0.98
CHUNK = 1 << 20

# Candidate coders, in the order that decides a tie: ("lzma", lc, lp, pb) or
# ("ppmd", order, model MiB).
CODERS = (("lzma", 3, 0, 2), ("lzma", 0, 0, 0), ("ppmd", 4, 2), ("ppmd", 6, 2))

SIGNATURE = b"7z\xbc\xaf\x27\x1c\x00\x04"
K_END, K_HEADER, K_MAIN_STREAMS, K_FILES = 0x00, 0x01, 0x04, 0x05
K_PACK_INFO, K_UNPACK_INFO, K_SUBSTREAMS = 0x06, 0x07, 0x08
K_SIZE, K_CRC, K_FOLDER, K_UNPACK_SIZE, K_NUM_UNPACK = 0x09, 0x0A, 0x0B, 0x0C, 0x0D
K_EMPTY_STREAM, K_EMPTY_FILE, K_NAME, K_MTIME, K_ATTRIBUTES = 0x0E, 0x0F, 0x11, 0x14, 0x15
K_ENCODED_HEADER = 0x17
LZMA_ID, PPMD_ID = b"\x03\x01\x01", b"\x03\x04\x01"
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


def read_number(data: bytes, at: int) -> tuple[int, int]:
    """The 7z integer at `at` and the position after it."""
    first, mask, value = data[at], 0x80, 0
    for extra in range(8):
        if not first & mask:
            high = first & (mask - 1)
            low = int.from_bytes(data[at + 1:at + 1 + extra], "little")
            return low | high << (8 * extra), at + 1 + extra
        mask >>= 1
    return int.from_bytes(data[at + 1:at + 9], "little"), at + 9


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
        self.digest = ""

    def content_digest(self) -> str:
        if not self.digest:
            digest = hashlib.sha256()
            with self.path.open("rb") as f:
                while chunk := f.read(CHUNK):
                    digest.update(chunk)
            self.digest = digest.hexdigest()
        return self.digest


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


def lzma_props(lc: int, lp: int, pb: int, dictionary: int) -> bytes:
    return bytes([(pb * 5 + lp) * 9 + lc]) + struct.pack("<I", dictionary)


def coder_record(method: bytes, props: bytes) -> bytes:
    """One coder of a folder: one stream in and out, with properties."""
    return bytes([0x20 | len(method)]) + method + number(len(props)) + props


def dictionary_for(size: int) -> int:
    """The dictionary a piece of `size` bytes needs: no larger than the piece, as the
    decoder allocates all of it."""
    return max(1 << 16, min(DICTIONARY, size))


def pack_lzma(data: bytes, lc: int, lp: int, pb: int) -> tuple[bytes, bytes]:
    dictionary = dictionary_for(len(data))
    filters = [{"id": lzma.FILTER_LZMA1, "preset": 6, "dict_size": dictionary, "nice_len": 273,
                "lc": lc, "lp": lp, "pb": pb}]
    packed = lzma.compress(data, format=lzma.FORMAT_RAW, filters=filters)
    return packed, coder_record(LZMA_ID, lzma_props(lc, lp, pb, dictionary))


def pack_ppmd(data: bytes, order: int, model_mib: int) -> tuple[bytes, bytes]:
    """PPMd from 7zz: the data as the one file of an archive with a plain header, whose only
    packed stream is then the folder's."""
    with tempfile.TemporaryDirectory(prefix="pack_payload_") as scratch:
        source, archive = Path(scratch, "piece"), Path(scratch, "piece.7z")
        source.write_bytes(data)
        subprocess.run(["7zz", "a", "-t7z", "-bd", "-bso0", "-bsp0", "-mmt=1", "-mhc=off",
                        "-mf=off", f"-m0=PPMd:o={order}:mem={model_mib}m", str(archive),
                        str(source)], check=True)
        written = archive.read_bytes()
    (next_offset,) = struct.unpack_from("<Q", written, 12)
    return written[32:32 + next_offset], only_coder(written[32 + next_offset:], next_offset)


def only_coder(header: bytes, packed: int) -> bytes:
    """The coder record of an archive header that holds one packed stream of `packed` bytes
    at the start and one folder of one coder (7zz may make the PPMd model smaller than asked
    for small data, so the record is taken as 7zz wrote it)."""
    layout = RuntimeError("7zz wrote an archive of another layout")
    if header[:3] != bytes([K_HEADER, K_MAIN_STREAMS, K_PACK_INFO]):
        raise layout
    position, at = read_number(header, 3)
    streams, at = read_number(header, at)
    if position != 0 or streams != 1 or header[at] != K_SIZE:
        raise layout
    size, at = read_number(header, at + 1)
    if size != packed or header[at:at + 3] != bytes([K_END, K_UNPACK_INFO, K_FOLDER]):
        raise layout
    folders, at = read_number(header, at + 3)
    coders, at = read_number(header, at + 1)  # after the external flag
    if folders != 1 or coders != 1 or header[at] & 0xF0 != 0x20:
        raise layout
    id_size = header[at] & 0x0F
    props_size, end = read_number(header, at + 1 + id_size)
    if header[at + 1:at + 1 + id_size] != PPMD_ID:
        raise layout
    return header[at:end + props_size]


def pack_piece(paths: list[str], coder: tuple) -> tuple[bytes, bytes]:
    """The piece's files, one after the other, packed by `coder`: (packed, coder record)."""
    data = b"".join(Path(p).read_bytes() for p in paths)
    if coder[0] == "lzma":
        return pack_lzma(data, *coder[1:])
    return pack_ppmd(data, *coder[1:])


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


def pieces(files: list[Item]) -> list[list[Item]]:
    """The files grouped by extension, each group cut at file boundaries into pieces of
    about PIECE bytes (a last piece of less than a quarter of that joins the one before)."""
    groups: dict[str, list[Item]] = {}
    for item in sorted(files, key=extension):
        groups.setdefault(extension(item)[0], []).append(item)
    out: list[list[Item]] = []
    for members in groups.values():
        left = sum(i.size for i in members)
        piece: list[Item] = []
        size = 0
        for item in members:
            if size >= PIECE and left >= PIECE // 4:
                out.append(piece)
                piece, size = [], 0
            piece.append(item)
            size += item.size
            left -= item.size
        out.append(piece)
    return out


def crc_of(item: Item) -> int:
    crc = 0
    with item.path.open("rb") as f:
        while chunk := f.read(CHUNK):
            crc = zlib.crc32(chunk, crc)
    return crc


class Cache:
    """Packed pieces and store-or-pack answers of earlier runs, by content digest. Without
    a folder it remembers nothing."""

    def __init__(self, folder: Path | None):
        self.folder = folder
        self.kinds: dict[str, bool] = {}
        self.used: set[str] = set()
        if folder:
            folder.mkdir(parents=True, exist_ok=True)
            try:
                self.kinds = json.loads((folder / "kinds.json").read_text())
            except (OSError, ValueError):
                self.kinds = {}

    def kind(self, item: Item) -> bool | None:
        """The store-or-pack answer for the file's bytes, when one was given before."""
        return self.kinds.get(item.content_digest()) if self.folder else None

    def remember_kind(self, item: Item, stored: bool) -> None:
        if self.folder:
            self.kinds[item.content_digest()] = stored

    def key(self, members: list[Item]) -> str:
        # What the pieces are packed with is part of what they are.
        digest = hashlib.sha256(repr((CODERS, DICTIONARY)).encode())
        for item in members:
            digest.update(f"{item.name}\0{item.content_digest()}\0".encode())
        return digest.hexdigest()

    def piece(self, members: list[Item]) -> tuple[bytes, bytes] | None:
        """The packed piece and its coder record, when these files were packed so before."""
        if not self.folder:
            return None
        key = self.key(members)
        self.used.add(key)
        try:
            coder = bytes.fromhex((self.folder / f"{key}.coder").read_text())
            return (self.folder / f"{key}.piece").read_bytes(), coder
        except (OSError, ValueError):
            return None

    def remember_piece(self, members: list[Item], result: tuple[bytes, bytes]) -> None:
        if not self.folder:
            return
        key = self.key(members)
        (self.folder / f"{key}.piece").write_bytes(result[0])
        (self.folder / f"{key}.coder").write_text(result[1].hex())

    def close(self, files: list[Item]) -> None:
        """Keeps only what this run used, so that the cache does not grow build by build."""
        if not self.folder:
            return
        live = {item.content_digest() for item in files}
        self.kinds = {key: value for key, value in self.kinds.items() if key in live}
        (self.folder / "kinds.json").write_text(json.dumps(self.kinds))
        for path in self.folder.iterdir():
            if path.suffix in (".piece", ".coder") and path.stem not in self.used:
                path.unlink()


def pack(root: Path, output: Path, jobs: int | None = None, cache_folder: Path | None = None,
         apart: set[str] | None = None) -> None:
    paths = sorted(root.rglob("*"), key=lambda p: p.relative_to(root).as_posix())
    epoch = source_date_epoch()
    items = [Item(root, p, epoch) for p in paths]
    files = [i for i in items if not i.is_dir and i.size > 0]
    cache = Cache(cache_folder)
    apart = {name.lower() for name in apart or ()}
    with ProcessPoolExecutor(max_workers=jobs or os.cpu_count()) as pool:
        flags = {item.name: cache.kind(item) for item in files}
        unknown = [i for i in files if flags[i.name] is None]
        for item, flag in zip(unknown, pool.map(incompressible, [i.path for i in unknown],
                                                chunksize=16)):
            flags[item.name] = flag
            cache.remember_kind(item, flag)
        stored = [i for i in files if flags[i.name]]
        compressed = [i for i in files if not flags[i.name]]
        work = pieces([i for i in compressed if i.name.lower() not in apart]) + \
            pieces([i for i in compressed if i.name.lower() in apart])
        known = [cache.piece(members) for members in work]
        # The largest pieces first, so that no core waits for one started last.
        order = sorted((n for n in range(len(work)) if known[n] is None),
                       key=lambda n: -sum(i.size for i in work[n]))
        tries = {(n, c): pool.submit(pack_piece, [str(i.path) for i in work[n]], CODERS[c])
                 for n in order for c in range(len(CODERS))}
        for item in files:
            item.crc = crc_of(item)
        results = []
        for n, members in enumerate(work):
            if known[n] is not None:
                results.append(known[n])
                continue
            outcomes = [tries[(n, c)].result() for c in range(len(CODERS))]
            results.append(min(outcomes, key=lambda o: len(o[0])))
            cache.remember_piece(members, results[-1])
    cache.close(files)
    folders = []
    with output.open("wb") as out:
        out.write(b"\0" * 32)
        for members, (packed, coder) in zip(work, results):
            out.write(packed)
            folders.append((coder, members, len(packed), sum(i.size for i in members)))
        if stored:
            size = 0
            for item in stored:
                data = item.path.read_bytes()
                out.write(data)
                size += len(data)
            folders.append((b"\x01\x00", stored, size, size))
        streams = [i for _, members, _, _ in folders for i in members]
        rest = [i for i in items if i.is_dir or i.size == 0]
        plain = header(streams + rest, folders)
        # The header is packed as 7zz packs it: the names and times shrink to a sixth.
        filters = [{"id": lzma.FILTER_LZMA1, "preset": 6, "dict_size": 1 << 20}]
        packed_header = lzma.compress(plain, format=lzma.FORMAT_RAW, filters=filters)
        position = out.tell() - 32
        out.write(packed_header)
        head = encoded_header(position, len(packed_header),
                              coder_record(LZMA_ID, lzma_props(3, 0, 2, 1 << 20)), len(plain),
                              zlib.crc32(plain))
        offset = out.tell() - 32
        out.write(head)
        start = struct.pack("<QQI", offset, len(head), zlib.crc32(head))
        out.seek(0)
        out.write(SIGNATURE + struct.pack("<I", zlib.crc32(start)) + start)


def main() -> int:
    parser = argparse.ArgumentParser(description="Packs a product folder as the payload.")
    parser.add_argument("--jobs", type=int, default=None,
                        help="processes packing side by side (default: one per core)")
    parser.add_argument("--cache", type=Path, default=None,
                        help="folder that keeps packed pieces for the next run")
    parser.add_argument("--apart", type=Path, default=None,
                        help="file listing the paths packed in pieces of their own")
    parser.add_argument("folder", type=Path)
    parser.add_argument("output", type=Path)
    args = parser.parse_args()
    if not args.folder.is_dir():
        print(f"pack_payload: {args.folder} is not a folder", file=sys.stderr)
        return 1
    apart = set(args.apart.read_text().split("\n")) - {""} if args.apart else set()
    pack(args.folder, args.output, args.jobs, args.cache, apart)
    return 0


if __name__ == "__main__":
    sys.exit(main())
