"""Signing a release: the maker's certificate entry shares the PE certificate table with
other entries, both stay valid, and the header checksum is the one Windows tools compute."""
from __future__ import annotations

import struct
import subprocess
import sys
from pathlib import Path

import pytest

from harness import BUILD, REPO

sys.path.insert(0, str(REPO / "tools"))
import pe_sign  # noqa: E402

PE_SIGN = REPO / "tools" / "pe_sign.py"
KEYS = BUILD / "maker-keys"
MODULE = BUILD / "product" / "root" / "NvVer.dll"
# An entry of another kind, as another signing tool writes it (revision 2.0, PKCS signed data).
FOREIGN = struct.pack("<IHH", 8 + 21, 0x0200, 0x0002) + bytes(range(21)) + bytes(3)


def run_pe_sign(*args) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(PE_SIGN), *map(str, args)], text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


@pytest.fixture
def bare(tmp_path) -> Path:
    """The sample product's version module without any certificate table."""
    path = tmp_path / "module.dll"
    path.write_bytes(MODULE.read_bytes())
    assert run_pe_sign("unsign", path).returncode == 0
    return path


def entries(path: Path) -> list[bytes]:
    return pe_sign.certificate_table(path.read_bytes())[1]


def test_signing_and_unsigning_add_and_remove_the_table_only(bare):
    image = bare.read_bytes()
    assert entries(bare) == []
    assert run_pe_sign("sign", KEYS, bare).returncode == 0
    (entry,) = entries(bare)
    assert pe_sign.is_private_entry(entry)
    signed = bare.read_bytes()
    again = run_pe_sign("sign", KEYS, bare)
    assert again.returncode == 1 and "already carries the maker's" in again.stdout
    assert bare.read_bytes() == signed
    assert run_pe_sign("unsign", bare).returncode == 0
    assert bare.read_bytes() == image


def test_the_maker_entry_joins_a_table_that_holds_another_entry(bare, tmp_path, monkeypatch):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1700000000")
    alone = tmp_path / "alone.dll"
    alone.write_bytes(bare.read_bytes())
    assert run_pe_sign("sign", KEYS, alone).returncode == 0
    image, _ = pe_sign.certificate_table(bare.read_bytes())
    bare.write_bytes(pe_sign.with_checksum(pe_sign.with_certificate_table(image, [FOREIGN])))

    assert run_pe_sign("sign", KEYS, bare).returncode == 0
    # The other entry stays first and untouched; the maker's entry is the one the bare file
    # gets, as neither digest covers the table.
    assert entries(bare) == [FOREIGN] + entries(alone)


def test_the_written_checksum_is_the_one_osslsigncode_computes(bare):
    for step in (("sign", KEYS, bare), ("unsign", bare)):
        assert run_pe_sign(*step).returncode == 0
        report = subprocess.run(["osslsigncode", "verify", "-in", str(bare)], text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout
        assert "PE checksum   :" in report and "invalid PE checksum" not in report, report
