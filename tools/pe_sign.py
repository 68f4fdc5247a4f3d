#!/usr/bin/env python3
r"""Signs PE files with the maker's signature carriers, and writes the public halves of the
maker's keys for the installer's verifier.

    pe_sign.py keygen KEY_FOLDER
        Creates the maker's key pairs in KEY_FOLDER when they are missing.
    pe_sign.py public-keys KEY_FOLDER OUTPUT.h
        Writes the public keys as CryptoAPI public-key blobs (C++ arrays).
    pe_sign.py sign KEY_FOLDER FILE [--carrier certificate|marker|legacy]
                    [--class-code 1|2|3] [--expires UNIX_TIME] [--signer NAME]
        Signs FILE in place. The time of signing is SOURCE_DATE_EPOCH when it is set, so
        that a rebuilt file is byte-identical.
    pe_sign.py unsign FILE...
        Removes the certificate table (every entry in it) from FILE in place.
    pe_sign.py unsigned FOLDER
        Lists the PE files in FOLDER (relative paths, one a line) that carry neither a
        certificate entry nor the marker of the maker's signature.
    pe_sign.py machine-certificate KEY_FOLDER FINGERPRINT_FILE OUTPUT
                    [--operator NAME] [--issued DATE] [--expires DATE]
        Writes the machine certificate for the computer whose machine fingerprint is in
        FINGERPRINT_FILE (the bytes the installer computes). Class-code 1 signatures are
        accepted only on a computer that holds its machine certificate.

Carriers (every digest leaves out the header checksum, so that a tool may recompute it; the
signing commands write the right checksum afterwards):
  certificate  an entry of the private certificate type in the certificate table at the end
               of the file (8-byte aligned), after the entries the table already holds (an
               Authenticode signature, which leaves the table out of its digest too, stays
               valid). Block: class code (u16), signature length (u16), RSA PKCS #1 v1.5
               signature of SHA-256 over the file without the certificate-table directory
               entry and the table, followed by the attribute records; then the attribute
               records (u16 type, u16 length with header, data).
  marker       the last 8 bytes of the DOS stub: "TVSB" and the file offset of a block
               appended to the file: signature length (u32) and an RSA-4096 PKCS #1 v1.5
               signature of SHA-256 over the file without that block.
  legacy       the 128-byte RCDATA resource 29001 (present in the file, zero-filled) receives
               an RSA-1024 PKCS #1 v1.5 signature of MD5 over the file without those bytes.

Machine certificate: the values "Operator", "IssueDate" and "ExpirationDate" (text, dates as
"Y-M-D h:m:s" in local time) and "SignData" of HKLM\SOFTWARE\TovrenMachineSignature (64-bit
view). SignData is an RSA-2048 PKCS #1 v1.5 signature of SHA-256 over the three texts, each
as UTF-16LE followed by a zero character, and then the MD5 digest of the fingerprint. The
OUTPUT file holds one "name=value" line per value, SignData in hexadecimal.
"""
from __future__ import annotations

import argparse
import hashlib
import os
import struct
import sys
import time
from pathlib import Path

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

# Key file, size in bits, and the header's array name.
KEYS = {
    "certificate": ("certificate.pem", 2048, "kCertificateKey"),
    "marker": ("marker.pem", 4096, "kMarkerKey"),
    "legacy": ("legacy.pem", 1024, "kLegacyKey"),
    "machine": ("machine.pem", 2048, "kMachineCertificateKey"),
}
CARRIERS = ("certificate", "marker", "legacy")

CERT_TYPE = 0xF000
CERT_REVISION = 0x0100
MARKER = b"TVSB"
LEGACY_RESOURCE_ID = 29001
LEGACY_SIZE = 128
RT_RCDATA = 10

ATTR_SIGNER = 4
ATTR_SIGNED_AT = 8
ATTR_EXPIRES = 9
EPOCH_AS_FILETIME = 116444736000000000


class PeError(Exception):
    pass


class Pe:
    """The few places of a PE file that the carriers touch."""

    def __init__(self, data: bytes):
        if len(data) < 64 or data[:2] != b"MZ":
            raise PeError("no MZ header")
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if self.pe + 24 > len(data) or data[self.pe:self.pe + 4] != b"PE\0\0":
            raise PeError("no PE header")
        self.sections_count = struct.unpack_from("<H", data, self.pe + 6)[0]
        optional_size = struct.unpack_from("<H", data, self.pe + 20)[0]
        self.optional = self.pe + 24
        magic = struct.unpack_from("<H", data, self.optional)[0]
        directories = {0x10B: 96, 0x20B: 112}.get(magic)
        if directories is None:
            raise PeError("unsupported optional header")
        self.checksum = self.optional + 64
        self.directories = self.optional + directories
        self.cert_directory = self.directories + 4 * 8
        self.sections = self.optional + optional_size
        self.data = data

    def directory(self, index: int) -> tuple[int, int]:
        return struct.unpack_from("<II", self.data, self.directories + index * 8)

    def rva_to_offset(self, rva: int) -> int:
        for i in range(self.sections_count):
            at = self.sections + i * 40
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from(
                "<IIII", self.data, at + 8)
            if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
                return rva - virtual_address + raw_pointer
        raise PeError(f"RVA {rva:#x} is in no section")

    def resource(self, type_id: int, name_id: int) -> tuple[int, int]:
        """File offset and size of the first language of a resource named by numbers."""
        root_rva, _ = self.directory(2)
        if not root_rva:
            raise PeError("no resources")
        root = self.rva_to_offset(root_rva)

        def child(directory: int, wanted: int | None) -> int:
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                ident, target = struct.unpack_from("<II", self.data, directory + 16 + i * 8)
                if wanted is None or (not ident & 0x80000000 and ident == wanted):
                    return target
            raise PeError(f"resource {type_id}/{name_id} not found")

        names = child(root, type_id)
        languages = child(root + (names & 0x7FFFFFFF), name_id)
        entry = child(root + (languages & 0x7FFFFFFF), None)
        if entry & 0x80000000:
            raise PeError("resource entry is a directory")
        data_rva, size = struct.unpack_from("<II", self.data, root + entry)
        return self.rva_to_offset(data_rva), size


def without(data: bytes, *ranges: tuple[int, int]) -> bytes:
    """`data` with the (offset, length) ranges left out."""
    out, position = bytearray(), 0
    for start, length in sorted(ranges):
        out += data[position:start]
        position = max(position, start + length)
    return bytes(out + data[position:])


def load_key(folder: Path, carrier: str) -> rsa.RSAPrivateKey:
    return serialization.load_pem_private_key((folder / KEYS[carrier][0]).read_bytes(), None)


def keygen(folder: Path) -> None:
    folder.mkdir(parents=True, exist_ok=True)
    for file_name, bits, _ in KEYS.values():
        path = folder / file_name
        if path.exists():
            continue
        key = rsa.generate_private_key(public_exponent=65537, key_size=bits)
        path.write_bytes(key.private_bytes(serialization.Encoding.PEM,
                                           serialization.PrivateFormat.PKCS8,
                                           serialization.NoEncryption()))
        path.chmod(0o600)


def public_key_blob(key: rsa.RSAPrivateKey) -> bytes:
    numbers = key.public_key().public_numbers()
    bits = key.key_size
    # PUBLICKEYBLOB, version 2, CALG_RSA_KEYX; then RSAPUBKEY ("RSA1") and the modulus,
    # least significant byte first.
    header = struct.pack("<BBHI", 6, 2, 0, 0xA400) + struct.pack("<4sII", b"RSA1", bits, numbers.e)
    return header + numbers.n.to_bytes(bits // 8, "little")


def public_keys(folder: Path, output: Path) -> None:
    lines = ["// Generated from the maker's signing keys: the public halves as CryptoAPI",
             "// public-key blobs. Do not edit.", "#pragma once", "", "namespace integrity {", ""]
    for carrier, (_, _, name) in KEYS.items():
        blob = public_key_blob(load_key(folder, carrier))
        lines.append(f"inline constexpr unsigned char {name}[] = {{")
        for i in range(0, len(blob), 16):
            lines.append("    " + ", ".join(f"0x{b:02x}" for b in blob[i:i + 16]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("}  // namespace integrity")
    text = "\n".join(lines) + "\n"
    if not output.exists() or output.read_text() != text:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(text)


def rsa_sign(key: rsa.RSAPrivateKey, message: bytes, algorithm) -> bytes:
    return key.sign(message, padding.PKCS1v15(), algorithm)


def attribute(kind: int, content: bytes) -> bytes:
    return struct.pack("<HH", kind, 4 + len(content)) + content


def filetime(unix_time: float) -> bytes:
    return struct.pack("<Q", int(unix_time * 10_000_000) + EPOCH_AS_FILETIME)


def certificate_table(data: bytes) -> tuple[bytes, list[bytes]]:
    """The file without its certificate table (directory entry cleared), and the table's
    entries, each with its header and padding. The table must be the end of the file."""
    pe = Pe(data)
    offset, size = pe.directory(4)
    if (offset, size) == (0, 0):
        return data, []
    if offset + size != len(data) or offset % 8:
        raise PeError("the certificate table is not at the end of the file")
    entries, position = [], offset
    while position < len(data):
        if len(data) - position < 8:
            raise PeError("the certificate table ends inside an entry header")
        length = struct.unpack_from("<I", data, position)[0]
        padded = length + (-length % 8)
        if length < 8 or padded > len(data) - position:
            raise PeError("a certificate entry does not fit the table")
        entries.append(data[position:position + padded])
        position += padded
    image = bytearray(data[:offset])
    struct.pack_into("<II", image, pe.cert_directory, 0, 0)
    return bytes(image), entries


def with_certificate_table(image: bytes, entries: list[bytes]) -> bytes:
    """`image` (a file without a certificate table) padded to 8 bytes and followed by a table
    of `entries` (each already padded)."""
    pe = Pe(image)
    out = bytearray(image + b"\0" * (-len(image) % 8))
    table = b"".join(entries)
    struct.pack_into("<II", out, pe.cert_directory, len(out) if table else 0, len(table))
    return bytes(out + table)


def is_private_entry(entry: bytes) -> bool:
    return struct.unpack_from("<HH", entry, 4) == (CERT_REVISION, CERT_TYPE)


def checksum(data: bytes) -> int:
    """The PE header checksum of `data`: its 16-bit words (the checksum field left out) added
    with the carries folded back, plus the file's length."""
    pe = Pe(data)
    words = data + b"\0" * (len(data) % 2)
    total = sum(struct.unpack(f"<{len(words) // 2}H", words))
    total -= sum(struct.unpack_from("<HH", data, pe.checksum))
    while total > 0xFFFF:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def with_checksum(data: bytes) -> bytes:
    out = bytearray(data)
    struct.pack_into("<I", out, Pe(data).checksum, checksum(data))
    return bytes(out)


def sign_certificate(data: bytes, key, class_code: int, signer: str,
                     expires: float | None) -> bytes:
    data, entries = certificate_table(data)
    if any(is_private_entry(entry) for entry in entries):
        raise PeError("the file already carries the maker's certificate entry")
    pe = Pe(data)
    data = data + b"\0" * (-len(data) % 8)
    attributes = attribute(ATTR_SIGNER, (signer + "\0").encode("utf-16-le"))
    # SOURCE_DATE_EPOCH keeps rebuilt files identical.
    signed_at = float(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    attributes += attribute(ATTR_SIGNED_AT, filetime(signed_at))
    if expires is not None:
        attributes += attribute(ATTR_EXPIRES, filetime(expires))
    # The table, whatever it holds, is left out of the digest with its directory entry.
    digest_input = without(data, (pe.checksum, 4), (pe.cert_directory, 8)) + attributes
    signature = rsa_sign(key, digest_input, hashes.SHA256())
    block = struct.pack("<HH", class_code, len(signature)) + signature + attributes
    entry = struct.pack("<IHH", 8 + len(block), CERT_REVISION, CERT_TYPE) + block
    entry += b"\0" * (-len(entry) % 8)
    return with_certificate_table(data, entries + [entry])


def sign_marker(data: bytes, key) -> bytes:
    pe = Pe(data)
    if pe.pe < 0x48:
        raise PeError("the DOS stub has no room for the marker")
    out = bytearray(data)
    block_offset = len(out)
    struct.pack_into("<4sI", out, pe.pe - 8, MARKER, block_offset)
    signature = rsa_sign(key, without(bytes(out), (pe.checksum, 4)), hashes.SHA256())
    out += struct.pack("<I", len(signature)) + signature
    return bytes(out)


def sign_legacy(data: bytes, key) -> bytes:
    pe = Pe(data)
    offset, size = pe.resource(RT_RCDATA, LEGACY_RESOURCE_ID)
    if size != LEGACY_SIZE:
        raise PeError(f"the legacy signature resource holds {size} bytes, not {LEGACY_SIZE}")
    out = bytearray(data)
    out[offset:offset + size] = bytes(size)
    signature = rsa_sign(key, without(bytes(out), (pe.checksum, 4), (offset, size)), hashes.MD5())
    out[offset:offset + size] = signature
    return bytes(out)


def carries_maker_signature(data: bytes) -> bool:
    """Whether a PE file holds a maker's certificate entry or marker (valid or not)."""
    pe = Pe(data)
    if data[pe.pe - 8:pe.pe - 4] == MARKER:
        return True
    try:
        return any(is_private_entry(entry) for entry in certificate_table(data)[1])
    except PeError:
        return False


def unsigned_modules(folder: Path) -> list[str]:
    found = []
    for path in sorted(p for p in folder.rglob("*") if p.is_file()):
        with path.open("rb") as f:
            if f.read(2) != b"MZ":
                continue
        try:
            if not carries_maker_signature(path.read_bytes()):
                found.append(path.relative_to(folder).as_posix())
        except (PeError, struct.error):
            continue  # not a PE image
    return found


def sign(folder: Path, path: Path, carrier: str, class_code: int, signer: str,
         expires: float | None) -> None:
    data = path.read_bytes()
    key = load_key(folder, carrier)
    if carrier == "certificate":
        signed = sign_certificate(data, key, class_code, signer, expires)
    elif carrier == "marker":
        signed = sign_marker(data, key)
    else:
        signed = sign_legacy(data, key)
    path.write_bytes(with_checksum(signed))


def unsign(path: Path) -> None:
    path.write_bytes(with_checksum(certificate_table(path.read_bytes())[0]))


def machine_certificate_message(operator: str, issued: str, expires: str,
                                fingerprint: bytes) -> bytes:
    texts = b"".join((text + "\0").encode("utf-16-le") for text in (operator, issued, expires))
    return texts + hashlib.md5(fingerprint).digest()


def machine_certificate(folder: Path, fingerprint: bytes, operator: str, issued: str,
                        expires: str) -> dict[str, str]:
    message = machine_certificate_message(operator, issued, expires, fingerprint)
    signature = rsa_sign(load_key(folder, "machine"), message, hashes.SHA256())
    return {"Operator": operator, "IssueDate": issued, "ExpirationDate": expires,
            "SignData": signature.hex()}


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    command = commands.add_parser("keygen")
    command.add_argument("keys", type=Path)
    command = commands.add_parser("public-keys")
    command.add_argument("keys", type=Path)
    command.add_argument("output", type=Path)
    command = commands.add_parser("sign")
    command.add_argument("keys", type=Path)
    command.add_argument("files", type=Path, nargs="+")
    command.add_argument("--carrier", choices=CARRIERS, default="certificate")
    command.add_argument("--class-code", type=int, choices=(1, 2, 3), default=2)
    command.add_argument("--signer", default="Tovren")
    command.add_argument("--expires", type=float)
    command = commands.add_parser("unsign")
    command.add_argument("files", type=Path, nargs="+")
    command = commands.add_parser("unsigned")
    command.add_argument("folder", type=Path)
    command = commands.add_parser("machine-certificate")
    command.add_argument("keys", type=Path)
    command.add_argument("fingerprint", type=Path)
    command.add_argument("output", type=Path)
    command.add_argument("--operator", default="Tovren")
    command.add_argument("--issued", default=time.strftime("%Y-%m-%d %H:%M:%S"))
    command.add_argument("--expires", default=time.strftime(
        "%Y-%m-%d %H:%M:%S", time.localtime(time.time() + 365 * 24 * 3600)))
    args = parser.parse_args(argv)
    try:
        if args.command == "keygen":
            keygen(args.keys)
        elif args.command == "public-keys":
            public_keys(args.keys, args.output)
        elif args.command == "machine-certificate":
            values = machine_certificate(args.keys, args.fingerprint.read_bytes(), args.operator,
                                         args.issued, args.expires)
            args.output.write_text("".join(f"{name}={value}\n" for name, value in values.items()))
        elif args.command == "unsigned":
            print("".join(f"{name}\n" for name in unsigned_modules(args.folder)), end="")
        elif args.command == "unsign":
            for path in args.files:
                unsign(path)
        else:
            for path in args.files:
                sign(args.keys, path, args.carrier, args.class_code, args.signer, args.expires)
    except (PeError, OSError) as error:
        print(f"pe_sign: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
