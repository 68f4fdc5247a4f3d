"""Throw-away certificates for the tests of Authenticode signing, made by openssl."""
from __future__ import annotations

import secrets
import subprocess
from pathlib import Path


def openssl(*args, cwd: Path) -> None:
    subprocess.run(["openssl", *map(str, args)], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def self_signed(folder: Path, name: str, usage: str) -> None:
    """<name>.pem and its key <name>.key in `folder`, for the extended key usage `usage`."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-sha256", "-days", "2", "-nodes",
            "-keyout", f"{name}.key", "-out", f"{name}.pem", "-subj", f"/CN=Brightwall test {name}",
            "-addext", f"extendedKeyUsage=critical,{usage}", cwd=folder)


def code_signing_certificate(folder: Path) -> Path:
    """`folder` with a code-signing certificate as signer.pfx, its password in password.txt
    (readable by the owner only) and signer.pem to trust it by."""
    folder.mkdir(parents=True, exist_ok=True)
    password = folder / "password.txt"
    password.write_text(secrets.token_hex(16))
    password.chmod(0o600)
    self_signed(folder, "signer", "codeSigning")
    openssl("pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem", "-out", "signer.pfx",
            "-passout", f"file:{password}", cwd=folder)
    return folder
