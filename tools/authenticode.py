#!/usr/bin/env python3
"""Adds an Authenticode signature to an installer that carries the maker's signature, and
checks a signed release.

    authenticode.py sign INSTALLER --pfx CERT.pfx [--password-file FILE]
                    [--timestamp URL] [--description TEXT] [--url URL]
        Signs INSTALLER in place with osslsigncode (SHA-256; with --timestamp, an RFC 3161
        time-stamp from that server). The certificate's password comes from FILE, or else
        from the environment variable BW_AUTHENTICODE_PASSWORD; never from the command line.
    authenticode.py strip SIGNED OUTPUT
        Writes SIGNED without its Authenticode signature: the installer as the build wrote
        it, to be compared with a rebuild of the same commit.
    authenticode.py verify SIGNED [--ca CA.pem] [--tsa-ca TSA_CA.pem]
        Checks that SIGNED carries the maker's certificate entry and verifies its
        Authenticode signature with osslsigncode (against the system's certificate
        authorities, or the given ones; --tsa-ca for the time-stamp's).

Both signatures live in the one certificate table at the end of the file: the Authenticode
entry first, where Windows looks for it, then the maker's entry, byte for byte as the build
wrote it. Each digest leaves out the whole table, so neither entry breaks the other.
osslsigncode's own check of the table accepts only a table of one entry, so `verify` hands
it the file with the Authenticode entry alone, which is exactly what that signature covers.
"""
from __future__ import annotations

import argparse
import os
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import pe_sign  # noqa: E402

PASSWORD_VARIABLE = "BW_AUTHENTICODE_PASSWORD"
PKCS_SIGNED_DATA = (0x0200, 0x0002)  # revision 2.0, WIN_CERT_TYPE_PKCS_SIGNED_DATA


class SigningError(Exception):
    pass


def is_authenticode_entry(entry: bytes) -> bool:
    return struct.unpack_from("<HH", entry, 4) == PKCS_SIGNED_DATA


def split(data: bytes) -> tuple[bytes, list[bytes], list[bytes]]:
    """The file without its table, its Authenticode entries and its maker's entries."""
    image, entries = pe_sign.certificate_table(data)
    return (image, [e for e in entries if is_authenticode_entry(e)],
            [e for e in entries if pe_sign.is_private_entry(e)])


def combined(image: bytes, authenticode: list[bytes], maker: list[bytes]) -> bytes:
    return pe_sign.with_checksum(pe_sign.with_certificate_table(image, authenticode + maker))


def osslsigncode(*args: str, pass_fds: tuple[int, ...] = ()) -> subprocess.CompletedProcess:
    try:
        return subprocess.run(["osslsigncode", *args], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, pass_fds=pass_fds)
    except FileNotFoundError:
        raise SigningError("osslsigncode is not installed (Debian package osslsigncode)")


def password_source(password_file: Path | None) -> tuple[str, int | None]:
    """The path osslsigncode reads the password from, and the pipe it comes through when it
    comes from the environment (so that it is never written anywhere)."""
    if password_file is not None:
        if not password_file.is_file():
            raise SigningError(f"password file '{password_file}' does not exist")
        return str(password_file), None
    password = os.environ.get(PASSWORD_VARIABLE)
    if password is None:
        raise SigningError(f"no password: give --password-file FILE or set {PASSWORD_VARIABLE}")
    read_end, write_end = os.pipe()
    os.write(write_end, password.encode())
    os.close(write_end)
    return f"/dev/fd/{read_end}", read_end


def sign(installer: Path, pfx: Path, password_file: Path | None, timestamp: str | None,
         description: str, url: str | None) -> None:
    if not pfx.is_file():
        raise SigningError(f"certificate '{pfx}' does not exist")
    image, _, maker = split(installer.read_bytes())
    if not maker:
        raise SigningError(f"{installer} carries no maker's signature (the build signs it)")
    password_path, pipe = password_source(password_file)
    with tempfile.TemporaryDirectory() as work:
        unsigned, signed = Path(work, "unsigned.exe"), Path(work, "signed.exe")
        unsigned.write_bytes(image)
        args = ["sign", "-pkcs12", str(pfx), "-readpass", password_path, "-h", "sha256",
                "-n", description]
        if url:
            args += ["-i", url]
        if timestamp:
            args += ["-ts", timestamp]
        try:
            result = osslsigncode(*args, "-in", str(unsigned), "-out", str(signed),
                                  pass_fds=(pipe,) if pipe is not None else ())
        finally:
            if pipe is not None:
                os.close(pipe)
        if result.returncode != 0 or not signed.exists():
            raise SigningError("osslsigncode could not sign:\n" + result.stdout.strip())
        signed_image, authenticode, _ = split(signed.read_bytes())
    if len(authenticode) != 1:
        raise SigningError("osslsigncode wrote no signature entry")
    partial = installer.with_name(installer.name + ".signing")
    partial.write_bytes(combined(signed_image, authenticode, maker))
    partial.replace(installer)


def strip(signed: Path, output: Path) -> None:
    image, _, maker = split(signed.read_bytes())
    output.write_bytes(combined(image, [], maker))


def verify(signed: Path, ca: Path | None, tsa_ca: Path | None) -> str:
    image, authenticode, maker = split(signed.read_bytes())
    if not maker:
        raise SigningError(f"{signed} carries no maker's certificate entry")
    if not authenticode:
        raise SigningError(f"{signed} carries no Authenticode signature")
    with tempfile.TemporaryDirectory() as work:
        view = Path(work, signed.name)
        view.write_bytes(combined(image, authenticode, []))
        authorities = (["-CAfile", str(ca)] if ca else []) + \
            (["-TSA-CAfile", str(tsa_ca)] if tsa_ca else [])
        result = osslsigncode("verify", *authorities, "-in", str(view))
    if result.returncode != 0:
        raise SigningError("the Authenticode signature does not verify:\n" + result.stdout.strip())
    return result.stdout


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    command = commands.add_parser("sign")
    command.add_argument("installer", type=Path)
    command.add_argument("--pfx", type=Path, required=True)
    command.add_argument("--password-file", type=Path)
    command.add_argument("--timestamp", metavar="URL")
    command.add_argument("--description", default="Tovren Brightwall Setup")
    command.add_argument("--url")
    command = commands.add_parser("strip")
    command.add_argument("signed", type=Path)
    command.add_argument("output", type=Path)
    command = commands.add_parser("verify")
    command.add_argument("signed", type=Path)
    command.add_argument("--ca", type=Path)
    command.add_argument("--tsa-ca", type=Path)
    args = parser.parse_args(argv)
    try:
        if args.command == "sign":
            sign(args.installer, args.pfx, args.password_file, args.timestamp,
                 args.description, args.url)
        elif args.command == "strip":
            strip(args.signed, args.output)
        else:
            print(verify(args.signed, args.ca, args.tsa_ca), end="")
    except (SigningError, pe_sign.PeError, OSError) as error:
        print(f"authenticode: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
