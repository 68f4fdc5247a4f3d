#!/usr/bin/env python3
"""Writes the installer's file manifest (UTF-8 INI) for a product folder: [iniopt] ver=2,
then one section per file that has a version resource, named by its file name, with its
dotted file version, its place under %productpath% and an empty md5.

    make_manifest.py PRODUCT_FOLDER OUTPUT.ini
"""
from __future__ import annotations

import struct
import sys
from pathlib import Path

RT_VERSION = 16
FIXED_INFO_SIGNATURE = 0xFEEF04BD


class NotVersioned(Exception):
    pass


def _u16(data: bytes, at: int) -> int:
    if at + 2 > len(data):
        raise NotVersioned("truncated")
    return struct.unpack_from("<H", data, at)[0]


def _u32(data: bytes, at: int) -> int:
    if at + 4 > len(data):
        raise NotVersioned("truncated")
    return struct.unpack_from("<I", data, at)[0]


def _rva_to_offset(sections: list[tuple[int, int, int, int]], rva: int) -> int:
    for virtual_address, virtual_size, raw_offset, raw_size in sections:
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_offset + rva - virtual_address
    raise NotVersioned("address outside the sections")


def _first_entry(data: bytes, base: int, directory: int, wanted_id: int | None) -> int:
    """The offset field of the first entry (or the one with `wanted_id`) of a directory."""
    named, numbered = _u16(data, directory + 12), _u16(data, directory + 14)
    for i in range(named + numbered):
        entry = directory + 16 + 8 * i
        name, offset = _u32(data, entry), _u32(data, entry + 4)
        if wanted_id is None or (not name & 0x80000000 and name == wanted_id):
            return offset
    raise NotVersioned("no such resource")


def file_version(data: bytes) -> tuple[int, int, int, int]:
    """The fixed file version of a PE image's version resource."""
    if data[:2] != b"MZ":
        raise NotVersioned("not a PE image")
    pe = _u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise NotVersioned("not a PE image")
    section_count, optional_size = _u16(data, pe + 6), _u16(data, pe + 20)
    optional = pe + 24
    magic = _u16(data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional or _u32(data, directories - 4) <= 2:
        raise NotVersioned("no resource directory")
    resource_rva = _u32(data, directories + 2 * 8)
    if not resource_rva:
        raise NotVersioned("no resources")
    table = optional + optional_size
    sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8)
                for i in range(section_count)]
    sections = [(va, vs, ro, rs) for vs, va, rs, ro in sections]
    base = _rva_to_offset(sections, resource_rva)
    level = _first_entry(data, base, base, RT_VERSION)
    for _ in range(2):  # name, then language
        if not level & 0x80000000:
            raise NotVersioned("malformed resource tree")
        level = _first_entry(data, base, base + (level & 0x7FFFFFFF), None)
    if level & 0x80000000:
        raise NotVersioned("malformed resource tree")
    block = _rva_to_offset(sections, _u32(data, base + level))
    # VS_VERSIONINFO: three words, "VS_VERSION_INFO\0" in UTF-16, padding to 32 bits.
    key_end = block + 6 + len("VS_VERSION_INFO\0") * 2
    if data[block + 6:key_end] != "VS_VERSION_INFO\0".encode("utf-16-le"):
        raise NotVersioned("no version information")
    fixed = (key_end + 3) & ~3
    if _u16(data, block + 2) < 52 or _u32(data, fixed) != FIXED_INFO_SIGNATURE:
        raise NotVersioned("no fixed file information")
    ms, ls = _u32(data, fixed + 8), _u32(data, fixed + 12)
    return ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF


def manifest(folder: Path) -> tuple[str, list[str]]:
    lines, warnings, names = ["[iniopt]", "ver=2", ""], [], {}
    files = sorted((p for p in folder.rglob("*") if p.is_file()),
                   key=lambda p: p.relative_to(folder).as_posix().lower())
    for path in files:
        relative = path.relative_to(folder).as_posix()
        try:
            version = file_version(path.read_bytes())
        except (NotVersioned, struct.error):
            continue
        if path.name.lower() in names:
            warnings.append(f"{relative}: a versioned file named {path.name} is already listed "
                            f"({names[path.name.lower()]}); this one is left out")
            continue
        names[path.name.lower()] = relative
        lines += [f"[{path.name}]", "ver=" + ".".join(map(str, version)),
                  "path=%productpath%\\" + relative.replace("/", "\\"), "md5=", ""]
    return "\r\n".join(lines), warnings


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(sys.argv[1])
    if not folder.is_dir():
        print(f"make_manifest: {folder} is not a folder", file=sys.stderr)
        return 1
    text, warnings = manifest(folder)
    for warning in warnings:
        print("make_manifest: " + warning, file=sys.stderr)
    Path(sys.argv[2]).write_text(text, encoding="utf-8", newline="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
