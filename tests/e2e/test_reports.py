"""The installer's reports to the statistics service and the referral link, against a real
HTTP server on 127.0.0.1 that records every request line (nothing leaves the machine).

The product's link file (UrlSettings.dll.locale) of the payload points at that server; it is
signed with the build's maker keys, as it must pass the trust check. The referral link goes
to the user's default browser: a stand-in browser registered as the user's choice records the
command line it was started with."""
from __future__ import annotations

import base64
import re
import shutil
import struct
import subprocess
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

import pytest
from cryptography.hazmat.primitives.asymmetric import padding, rsa

from harness import BUILD, REPO, installer_with_resources, wait_until
from payload_tools import (APP_PATHS, DEFAULT_FOLDER, PRODUCT_ROOT, SMALL_PAYLOAD, VERSION,
                           build_archive, copy_payload)

LANG_TABLE = REPO / "resources" / "lang_table.ini"
PE_SIGN = REPO / "tools" / "pe_sign.py"
NEWER_VERSION_MODULE = BUILD / "tests" / "nvver_10.0.0.0.dll"
MACHINE_ID = ("HKLM\\Software\\TovrenSafe\\Liveup", "mid")
EXPERIENCE = "HKLM\\SOFTWARE\\TovrenBrightwall\\Experience"
CHANNEL = "RU.3001.1001"  # the shipped table's
REF_LINK = "https://ref.brightwall.example/go"
# The link file lives where the language module points for English: a file found there
# shows that the module was loaded.
LINK_FILE = "i18n/en/UrlSettings.dll.locale"
# The user's browser, of no kind the browser table knows: started at medium integrity.
BROWSER = "C:\\Browsers\\Surf\\webview.exe"
PAYLOAD_FILES = SMALL_PAYLOAD + ["i18n.dll", "Tovrenutil.dll", LINK_FILE]


def cache_value(name: str) -> str:
    text = (BUILD / "CMakeCache.txt").read_text()
    return re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M).group(1)


# --- the server ------------------------------------------------------------------------------

class ReportServer:
    """Answers every GET with "ok" and records its request line. In the mode "silent" it
    reads the request and never answers; in "trickle" it answers one byte at a time and
    never finishes."""

    def __init__(self, port_digits: int):
        self.request_lines: list[str] = []
        self.mode = "answer"
        self._release = threading.Event()
        server = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):  # noqa: N802 (the handler's name)
                server.request_lines.append(self.requestline)
                if server.mode == "silent":
                    server._release.wait(120)
                    return
                if server.mode == "trickle":
                    self.wfile.write(b"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n")
                    while not server._release.wait(0.5):
                        self.wfile.write(b".")
                        self.wfile.flush()
                    return
                self.send_response(200)
                self.send_header("Content-Length", "2")
                self.end_headers()
                self.wfile.write(b"ok")

            def log_message(self, *args):
                pass

        # The link file's address is patched in place: the port keeps its length.
        for _ in range(50):
            self.httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
            if len(str(self.port)) == port_digits:
                break
            self.httpd.server_close()
        assert len(str(self.port)) == port_digits
        self.httpd.daemon_threads = True
        self._thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self._thread.start()

    @property
    def port(self) -> int:
        return self.httpd.server_address[1]

    @property
    def endpoint(self) -> str:
        return f"http://127.0.0.1:{self.port}/"

    def paths(self) -> list[str]:
        return [line.split(" ")[1] for line in self.request_lines]

    def close(self) -> None:
        self._release.set()
        self.httpd.shutdown()
        self.httpd.server_close()


# --- the product's link file and language table ------------------------------------------------

def without_signature(data: bytes) -> bytes:
    """The file as it was before signing: the certificate table and its entry removed."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    entry = optional + (96 if magic == 0x10B else 112) + 4 * 8
    offset, size = struct.unpack_from("<II", data, entry)
    if not size:
        return data
    out = bytearray(data[:offset])
    struct.pack_into("<II", out, entry, 0, 0)
    return bytes(out)


def sign(path: Path) -> None:
    subprocess.run([sys.executable, str(PE_SIGN), "sign", cache_value("BW_MAKER_KEYS_DIR"),
                    str(path)], check=True)


def link_file_for(endpoint: str) -> bytes:
    """The sample product's link file with every address on `endpoint`."""
    built_with = cache_value("BW_URL_ENDPOINT").encode("utf-16-le")
    data = without_signature((PRODUCT_ROOT / "i18n/default/UrlSettings.dll.locale").read_bytes())
    assert built_with in data and len(endpoint) * 2 == len(built_with)
    return data.replace(built_with, endpoint.encode("utf-16-le"))


def payload_root(directory: Path, endpoint: str, signed_links: bool = True,
                 signed_i18n: bool = True) -> Path:
    root = copy_payload([f for f in PAYLOAD_FILES if f != LINK_FILE], directory / "root")
    link = root / LINK_FILE
    link.parent.mkdir(parents=True, exist_ok=True)
    link.write_bytes(link_file_for(endpoint))
    if signed_links:
        sign(link)
    if not signed_i18n:
        (root / "i18n.dll").write_bytes(without_signature((root / "i18n.dll").read_bytes()))
    return root


def referral_key() -> tuple[rsa.RSAPrivateKey, str]:
    """A key pair and its public half as the table carries it: Base64 of the inverted bytes
    of a CryptoAPI public-key blob."""
    key = rsa.generate_private_key(public_exponent=65537, key_size=1024)
    numbers = key.public_key().public_numbers()
    blob = (struct.pack("<BBHI", 6, 2, 0, 0xA400) + b"RSA1" + struct.pack("<II", 1024, numbers.e)
            + numbers.n.to_bytes(128, "little"))
    return key, base64.b64encode(bytes(~b & 0xFF for b in blob)).decode()


def lang_table(err_link: str, key_text: str) -> bytes:
    text = LANG_TABLE.read_text("utf-8")
    text = re.sub(r"^err_link=.*$", f"err_link={err_link}", text, flags=re.M)
    languages = re.search(r"^languages=(.*)$", text, re.M).group(1).split(";")
    for language in languages:
        text = re.sub(rf"^\[{re.escape(language)}\]$",
                      f"[{language}]\nref_link={REF_LINK}\nkey={key_text}", text, flags=re.M)
    return "\ufeff".encode("utf-16-le") + text.encode("utf-16-le")


def decrypt_referral(link: str, key: rsa.RSAPrivateKey) -> str:
    assert link.startswith(REF_LINK + "?"), link
    cipher = base64.b64decode(urllib.parse.unquote(link[len(REF_LINK) + 1:]))
    # CryptoAPI writes each block least significant byte first.
    blocks = [cipher[i:i + 128][::-1] for i in range(0, len(cipher), 128)]
    return b"".join(key.decrypt(b, padding.PKCS1v15()) for b in blocks).decode()


# --- fixtures ----------------------------------------------------------------------------------

@pytest.fixture(scope="module")
def server():
    port = re.search(r":(\d+)/", cache_value("BW_URL_ENDPOINT")).group(1)
    s = ReportServer(len(port))
    yield s
    s.close()


@pytest.fixture(scope="module")
def referral():
    return referral_key()


@pytest.fixture(scope="module")
def setups(server, referral, resource_tools, tmp_path_factory):
    """Installers by variant, built on first use."""
    built: dict[str, Path] = {}
    err_link = f"{server.endpoint}safei18n/ins_err.htm?"
    variants = {
        "reporting": (dict(), err_link),
        "no_err_link": (dict(), ""),
        "unsigned_links": (dict(signed_links=False), err_link),
        "unsigned_i18n": (dict(signed_i18n=False), err_link),
    }

    def get(name: str) -> Path:
        if name not in built:
            options, link = variants[name]
            directory = tmp_path_factory.mktemp(name)
            root = payload_root(directory, server.endpoint, **options)
            archive = build_archive(root, PAYLOAD_FILES, directory / "payload.7z")
            built[name] = installer_with_resources(
                resource_tools, directory, f"{name}.exe",
                {("FILE", 501): archive, ("FILE", 502): lang_table(link, referral[1])})
        return built[name]

    return get


@pytest.fixture
def reports(server):
    server.mode = "answer"
    server.request_lines.clear()
    return server


def with_default_browser(prefix) -> None:
    """The stand-in browser as the user's default browser (once per prefix)."""
    from test_browser_launch import USER_CHOICE, install_browser, register_class
    if prefix.host_path(BROWSER).exists():
        return
    install_browser(prefix, BROWSER, None)
    prefix.reg_add(USER_CHOICE, "Progid", "BwTestURL")
    register_class(prefix, "BwTestURL", BROWSER)


def install(prefix, setup: Path, **kw) -> int:
    with_default_browser(prefix)
    return prefix.install("/s", installer=setup, **kw)


def opened_links(prefix, expected: int | None = None) -> list[str]:
    """The addresses the default browser was started with, in order. The installer does not
    wait for the browser it starts: with `expected`, first waits (bounded) until that many
    starts are written down."""
    from test_browser_launch import browser_log
    if expected:
        wait_until(lambda: len(browser_log(prefix.host_path(BROWSER))) >= expected, timeout=60)
    links = []
    for _level, command_line in browser_log(prefix.host_path(BROWSER)):
        # The browser's quoted path, then the quoted address.
        program, _, address = command_line.partition(" ")
        assert program == f'"{BROWSER}"' and address.startswith('"') and address.endswith('"'), \
            command_line
        links.append(address[1:-1])
    return links


def query_of(path: str, page: str) -> str:
    assert path.startswith(f"/safei18n/{page}?"), path
    return path.split("?", 1)[1]


def cached_machine_id(prefix) -> str:
    value = prefix.reg_query(*MACHINE_ID, view=32)
    assert value and len(value) == 64, value
    return value[:32]


# --- tests -------------------------------------------------------------------------------------

def test_first_install_then_upgrade_report_and_open_the_referral_link(prefix, setups, reports,
                                                                     referral):
    assert install(prefix, setups("reporting")) == 0

    assert len(reports.request_lines) == 1, reports.request_lines
    query = query_of(reports.paths()[0], "ins.htm")
    mid = cached_machine_id(prefix)
    assert re.fullmatch(r"[0-9a-f]{32}", mid)
    m = re.fullmatch(rf"mid={mid}&ver={re.escape(VERSION)}&lan=en&os=(\d+\.\d+)-x64"
                     rf"&ch={re.escape(CHANNEL)}&ue=1&ACP=\d+&GEOID=\d+", query)
    assert m, query

    links = opened_links(prefix, expected=1)
    assert len(links) == 1, links
    assert decrypt_referral(links[0], referral[0]) == f"mid={mid}&ch={CHANNEL}"

    # The same installer again: an upgrade, reported on its own page without the opt-in.
    assert install(prefix, setups("reporting")) == 0
    assert len(reports.request_lines) == 2, reports.request_lines
    query = query_of(reports.paths()[1], "up.htm")
    assert re.fullmatch(rf"mid={mid}&ver={re.escape(VERSION)}&lan=en&os=\d+\.\d+-x64"
                        rf"&ch={re.escape(CHANNEL)}&ACP=\d+&GEOID=\d+", query), query
    assert len(opened_links(prefix, expected=2)) == 2


def test_opted_out_install_without_config_ini_in_32_bit_windows(prefix32, setups, reports):
    prefix32.reg_add(EXPERIENCE, "UserExperience", "0", kind="REG_DWORD")
    # A folder where the product's configuration would go: config.ini cannot be written.
    prefix32.host_path(DEFAULT_FOLDER["win32"] + "\\config.ini").mkdir(parents=True)

    assert install(prefix32, setups("reporting")) == 0

    assert len(reports.request_lines) == 1, reports.request_lines
    query = query_of(reports.paths()[0], "ins.htm")
    mid = cached_machine_id(prefix32)
    assert re.fullmatch(rf"mid={mid}&ver={re.escape(VERSION)}&lan=&os=\d+\.\d+-x86&ch="
                        rf"&ue=0&ACP=\d+&GEOID=\d+", query), query


def plant_newer_version(prefix) -> None:
    host = prefix.host_path("C:\\Old\\Brightwall")
    host.mkdir(parents=True)
    shutil.copyfile(NEWER_VERSION_MODULE, host / "NvVer.dll")
    prefix.reg_add(f"{APP_PATHS}\\NvSafeMain.exe", "Path", "C:\\Old\\Brightwall", view=32)


def test_a_failed_install_reports_its_status_and_opens_no_link(prefix, setups, reports):
    plant_newer_version(prefix)

    assert install(prefix, setups("reporting")) == 115

    assert len(reports.request_lines) == 1, reports.request_lines
    query = query_of(reports.paths()[0], "ins_err.htm")
    assert re.fullmatch(rf"id=115&mid={cached_machine_id(prefix)}&ver=10\.0\.0\.0&lan=&"
                        r"os=\d+\.\d+-x64&ch=&ref=ts", query), query
    assert opened_links(prefix) == []

    # Without a failure address nothing is sent.
    assert install(prefix, setups("no_err_link")) == 115
    assert len(reports.request_lines) == 1, reports.request_lines
    assert opened_links(prefix) == []


@pytest.mark.parametrize("mode, status", [("silent", 0), ("silent", 115), ("trickle", 0)])
def test_a_server_that_never_finishes_does_not_change_the_outcome(prefix, setups, reports, mode,
                                                                  status):
    reports.mode = mode
    if status:
        plant_newer_version(prefix)

    # The report is given up on after its bound; a generous limit catches a hang.
    assert prefix.install("/s", installer=setups("reporting"), timeout=180) == status

    assert len(reports.request_lines) == 1, reports.request_lines
    assert reports.paths()[0].startswith("/safei18n/ins_err.htm?id=115&" if status
                                         else "/safei18n/ins.htm?mid=")


@pytest.mark.parametrize("variant", ["unsigned_links", "unsigned_i18n"])
def test_an_untrusted_language_module_or_link_file_is_not_read(prefix, setups, reports,
                                                               variant):
    assert install(prefix, setups(variant)) == 0

    assert reports.request_lines == []
    installed = prefix.host_path(DEFAULT_FOLDER["win64"])
    assert (installed / "NvSafeMain.exe").is_file()
    assert (installed / LINK_FILE).is_file()
    assert len(opened_links(prefix, expected=1)) == 1
