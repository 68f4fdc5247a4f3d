"""Removes one resource from a PE file by editing its resource directory in place.

Wine's UpdateResource cannot delete a resource, so tests that need an installer without
one drop its directory entry here: the data stays in the file, unreachable.
"""
import struct
from pathlib import Path


def _sections(data: bytes):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    sections = []
    for i in range(count):
        va_size, va, raw_size, raw = struct.unpack_from("<IIII", data, table + i * 40 + 8)
        sections.append((va, max(va_size, raw_size), raw))
    return resource_rva, sections


def _file_offset(rva: int, sections) -> int:
    for va, size, raw in sections:
        if va <= rva < va + size:
            return raw + rva - va
    raise ValueError(f"RVA {rva:#x} is in no section")


def _entries(data: bytes, directory: int):
    named, ids = struct.unpack_from("<HH", data, directory + 12)
    for i in range(named + ids):
        at = directory + 16 + i * 8
        name, target = struct.unpack_from("<II", data, at)
        yield at, name, target


def drop_resource(path: Path, type_name: str, res_id: int) -> None:
    data = bytearray(path.read_bytes())
    rva, sections = _sections(data)
    root = _file_offset(rva, sections)

    def name_of(entry_name: int) -> str | None:
        if not entry_name & 0x80000000:
            return None
        at = root + (entry_name & 0x7FFFFFFF)
        length = struct.unpack_from("<H", data, at)[0]
        return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")

    type_dir = next(root + (target & 0x7FFFFFFF) for _, name, target in _entries(data, root)
                    if name_of(name) == type_name)
    named, ids = struct.unpack_from("<HH", data, type_dir + 12)
    entries = list(_entries(data, type_dir))
    index = next(i for i, (_, name, _) in enumerate(entries) if name == res_id)
    # Shift the later entries down over the dropped one and count one id entry less.
    first = type_dir + 16
    rest = data[first + (index + 1) * 8:first + len(entries) * 8]
    data[first + index * 8:first + index * 8 + len(rest)] = rest
    data[first + (len(entries) - 1) * 8:first + len(entries) * 8] = b"\0" * 8
    struct.pack_into("<HH", data, type_dir + 12, named, ids - 1)
    path.write_bytes(bytes(data))
