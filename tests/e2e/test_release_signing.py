"""Signing a release: the maker's certificate entry shares the PE certificate table with
other entries, both stay valid, and the header checksum is the one Windows tools compute.
The Authenticode signature comes from a throw-away certificate made here by openssl, with a
time-stamp from a local time-stamp server that openssl answers for."""
from __future__ import annotations

import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

import pytest

from harness import BUILD, INSTALLER, REPO, host_to_windows
from signing_tools import code_signing_certificate, self_signed

sys.path.insert(0, str(REPO / "tools"))
import pe_sign  # noqa: E402

PE_SIGN = REPO / "tools" / "pe_sign.py"
AUTHENTICODE = REPO / "tools" / "authenticode.py"
PROBE = BUILD / "tests" / "product_probe.exe"
BASE_LIBRARY = BUILD / "product" / "root" / "Tovrenbase.dll"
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


# --- Authenticode --------------------------------------------------------------------------

@pytest.fixture(scope="module")
def certificate(tmp_path_factory) -> Path:
    return code_signing_certificate(tmp_path_factory.mktemp("authenticode"))


@pytest.fixture
def time_stamp_server(tmp_path):
    """An RFC 3161 time-stamp server on the loopback interface, answered by `openssl ts`:
    its address, and the certificate to trust its stamps by."""
    self_signed(tmp_path, "tsa", "timeStamping")
    (tmp_path / "serial").write_text("01\n")
    (tmp_path / "tsa.cnf").write_text(
        "[tsa]\ndefault_tsa = local\n[local]\nserial = serial\nsigner_cert = tsa.pem\n"
        "signer_key = tsa.key\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
        "digests = sha256\ness_cert_id_alg = sha256\n")

    class Stamper(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers["Content-Length"]))
            with tempfile.TemporaryDirectory() as work:
                Path(work, "query").write_bytes(query)
                done = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile",
                                       f"{work}/query", "-out", f"{work}/reply"], cwd=tmp_path,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                reply = Path(work, "reply").read_bytes() if done.returncode == 0 else b""
            self.send_response(200 if reply else 500)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Stamper)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{server.server_address[1]}/", tmp_path / "tsa.pem"
    server.shutdown()
    server.server_close()


def run_authenticode(*args, env: dict | None = None) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(AUTHENTICODE), *map(str, args)], text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env={**os.environ, **(env or {})})


def test_an_installer_signed_by_authenticode_passes_both_verifications(
        certificate, time_stamp_server, tmp_path, prefix):
    url, tsa = time_stamp_server
    signed = tmp_path / "BrightwallSetup.exe"
    shutil.copyfile(INSTALLER, signed)
    result = run_authenticode("sign", signed, "--pfx", certificate / "signer.pfx",
                              "--password-file", certificate / "password.txt", "--timestamp", url)
    assert result.returncode == 0, result.stdout

    # The Authenticode entry first, then the maker's entry as the build wrote it.
    first, second = entries(signed)
    assert struct.unpack_from("<HH", first, 4) == (0x0200, 0x0002)
    assert [second] == entries(INSTALLER)
    verified = run_authenticode("verify", signed, "--ca", certificate / "signer.pem",
                                "--tsa-ca", tsa)
    assert verified.returncode == 0, verified.stdout
    assert "\nSignature verification: ok" in verified.stdout, verified.stdout
    assert "Timestamp Server Signature verification: ok" in verified.stdout, verified.stdout
    # The installer's own verifier (the base library answers with it).
    out = prefix.wine(str(PROBE), "base", host_to_windows(BASE_LIBRARY), host_to_windows(signed),
                      check=True).stdout
    assert "trusted=1" in out and "signer=Tovren Security Center" in out, out
    # Without the Authenticode signature it is the build's file again, byte for byte.
    assert run_authenticode("strip", signed, tmp_path / "stripped.exe").returncode == 0
    assert (tmp_path / "stripped.exe").read_bytes() == INSTALLER.read_bytes()


@pytest.mark.parametrize("source, signs", [
    ("file", True), ("environment", True), ("none", False), ("wrong", False)])
def test_the_certificate_password_comes_from_a_file_or_the_environment(
        certificate, tmp_path, source, signs):
    module = tmp_path / "module.dll"
    shutil.copyfile(MODULE, module)
    password = (certificate / "password.txt").read_text()
    args = ["sign", module, "--pfx", certificate / "signer.pfx"]
    env = {}
    if source == "file":
        args += ["--password-file", certificate / "password.txt"]
    elif source in ("environment", "wrong"):
        env["BW_AUTHENTICODE_PASSWORD"] = password if source == "environment" else "wrong"
    result = run_authenticode(*args, env=env)
    assert (result.returncode == 0) == signs, result.stdout
    assert password not in result.stdout
    if signs:
        assert len(entries(module)) == 2
    else:
        assert module.read_bytes() == MODULE.read_bytes()
        assert ("no password" if source == "none" else "could not sign") in result.stdout


def test_an_installer_without_the_maker_signature_is_not_signed(certificate, bare):
    before = bare.read_bytes()
    result = run_authenticode("sign", bare, "--pfx", certificate / "signer.pfx",
                              "--password-file", certificate / "password.txt")
    assert result.returncode == 1 and "carries no maker's signature" in result.stdout
    assert bare.read_bytes() == before
