"""The sample product: its modules answer the calls the installer makes, its services run
as services, and the payload and file manifest are exactly the product folder."""
from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
import zlib
from pathlib import Path

import pytest

from harness import BUILD, REPO, host_to_windows, wait_until
from payload_tools import archive_listing
from signing_tools import code_signing_certificate

sys.path.insert(0, str(REPO / "tools"))
import make_manifest  # noqa: E402

ROOT = BUILD / "product" / "root"
PROBE = BUILD / "tests" / "product_probe.exe"
VERSION = ".".join(re.search(rf"set\(BW_VERSION_{part} (\d+)\)",
                             (REPO / "cmake" / "version.cmake").read_text()).group(1)
                   for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))
PRESENCE_MUTEX = "Global\\3BE39BB5-CAC7-388b-1E0D-8C714DF3D776__"


def product(relative: str) -> str:
    return host_to_windows(ROOT / relative)


def probe(prefix, *args: str, timeout: float = 120, env: dict | None = None
          ) -> dict[str, list[str]]:
    result = prefix.wine(str(PROBE), *args, timeout=timeout, env=env)
    values: dict[str, list[str]] = {}
    for line in result.stdout.splitlines():
        name, sep, value = line.partition("=")
        if sep:
            values.setdefault(name, []).append(value)
    values["_rc"] = [str(result.returncode)]
    return values


# --- libraries the installer loads ---------------------------------------------------------

def test_base_library_table_and_signature_object(prefix):
    out = probe(prefix, "base", product("Tovrenbase.dll"), product("NvVer.dll"))
    assert out["init"] == ["0"] and out["trusted"] == ["1"]
    major, minor = map(int, out["windows"][0].split("."))
    assert major >= 5 and out["version_size"] == ["284"]
    assert out["create"] == ["0x00000000"] and out["open"] == ["0x00000000"]
    assert out["signed"] == ["1"] and out["signer"] == ["Tovren Security Center"]
    status = {k: int(v[0], 16) for k, v in out.items() if k.startswith("status")}
    # The tests the installer applies to the properties must accept the file.
    assert 2 <= status["status1"] & 0xF <= 7
    assert (status["status4"] >> 12) & 0xF in (2, 3)
    assert (status["status5"] >> 16) & 0xF == 3
    assert (status["status3"] >> 8) & 0xF == 3


def test_base_library_trusts_only_the_makers_files(prefix):
    out = probe(prefix, "base", product("Tovrenbase.dll"), host_to_windows(PROBE))
    assert out["trusted"] == ["0"] and out["kind"] == ["-1"]
    assert out["signed"] == ["0"]
    status = {k: int(v[0], 16) for k, v in out.items() if k.startswith("status")}
    assert not 2 <= status["status1"] & 0xF <= 7
    assert (status["status4"] >> 12) & 0xF not in (2, 3)


def test_base_library_refuses_to_open_a_missing_file(prefix):
    out = probe(prefix, "base", product("Tovrenbase.dll"), "C:\\no\\such.dll")
    assert out["create"] == ["0x00000000"] and out["open"] != ["0x00000000"]
    assert "signed" not in out


@pytest.mark.parametrize("dll, entries", [
    ("Tovrenbase.dll", ["10", "11"]),
    ("Tovrenutil.dll", ["3"]),
    ("Tovrenconf.dll", []),
])
def test_function_tables(prefix, dll, entries):
    out = probe(prefix, "table", product(dll))
    assert out["init"] == ["0"] and out["size"] == ["256"]
    assert out.get("entry", []) == entries


def test_utility_shell_open_runs_the_program(prefix):
    marker = "C:\\users\\Public\\shell_open.txt"
    out = probe(prefix, "shell-open", product("Tovrenutil.dll"), "cmd.exe",
                f"/c echo opened> {marker}")
    assert out["opened"] == ["1"]
    assert wait_until(lambda: prefix.host_path(marker).exists(), timeout=30)


@pytest.mark.parametrize("config, language, folder", [
    (None, "en", "default"),
    ("[UI]\r\nlanguage=ja\r\n", "ja", "default"),
    ("[UI]\r\nlanguage=ru\r\n", "ru", "ru"),
])
def test_language_module(prefix, tmp_path, config, language, folder):
    copy = tmp_path / "product"
    shutil.copytree(ROOT / "i18n", copy / "i18n")
    if config:
        (copy / "config.ini").write_text(config)
    if folder != "default":  # a language that brings its own links
        shutil.copy(ROOT / "i18n/default/UrlSettings.dll.locale", copy / "i18n" / folder)
    out = probe(prefix, "i18n", product("i18n.dll"), host_to_windows(copy))
    assert out["language"] == [language]
    assert out["folder"] == [host_to_windows(copy) + "\\i18n\\" + folder]


def test_url_settings_strings(prefix):
    out = probe(prefix, "strings", product("i18n/default/UrlSettings.dll.locale"),
                "1001", "114", "202", "9999")
    base = out["114"][0]
    assert re.fullmatch(r"http://127\.0\.0\.1:\d+/", base)
    assert out["1001"] == [base + "safei18n/"]
    assert out["202"][0].startswith(base) and out["202"][0].count("%s") == 2
    assert out["9999"] == [""]


def test_version_module_names_version_and_edition(prefix):
    out = probe(prefix, "version", product("NvVer.dll"))
    assert out["version"] == [VERSION]
    assert out["product"] == ["Tovren Brightwall (Professional)"]


# --- component set-up exports ---------------------------------------------------------------

@pytest.mark.parametrize("dll, export, argument, result, value", [
    ("deepscan/bapi.dll", "SetupInstall", None, "1", ("bapi", "SetupInstall", "0x1")),
    ("deepscan/nvutmload.dll", "SetupInstall", None, "1", ("nvutmload", "SetupInstall", "0x1")),
    ("ipc/DrvUtility.dll", "InstallDrivers", "5", "1", ("DrvUtility", "InstallDrivers5", "0x5")),
    ("ipc/DrvUtility.dll", "InstallDrivers", "6", "1", ("DrvUtility", "InstallDrivers6", "0x6")),
    ("ipc/DrvUtility.dll", "InstallDrivers", "7", "0", None),
    ("ipc/sbmon.dll", "InstallEx32", None, "1", ("sbmon", "InstallEx32", "0x1")),
    ("ipc/sbmon.dll", "InstallEx64", None, "1", ("sbmon", "InstallEx64", "0x1")),
    ("filemon/TovrenAvFlt.dll", "Install", "0", "1", ("TovrenAvFlt", "Install", "0x0")),
    ("safemon/DavEdevu.dll", "Install", None, "1", ("DavEdevu", "Install", "0x1")),
])
def test_component_exports(prefix, dll, export, argument, result, value):
    out = probe(prefix, "call", product(dll), export, *([argument] if argument else []))
    assert out["result"] == [result]
    if value:
        module, name, data = value
        key = f"HKLM\\SOFTWARE\\TovrenBrightwall\\Components\\{module}"
        assert prefix.reg_query(key, name, view=32) == data


def test_filter_driver_module_prepares_its_service_key(prefix):
    probe(prefix, "call", product("filemon/TovrenAvFlt.dll"), "Install", "0")
    key = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\TovrenAvFlt"
    assert prefix.reg_query(key, "Start") == "0x3"


# --- context-menu handler ---------------------------------------------------------------------

CLSID = "{086F171D-5ED1-4ED2-B736-CFF3AD6A128E}"


@pytest.mark.parametrize("dll, view", [("MenuEx.dll", 32), ("MenuEx64.dll", 64)])
def test_context_menu_server_registers_and_unregisters(prefix, dll, view):
    def regsvr32(*flags):
        # The 64-bit regsvr32 of the prefix loads 64-bit servers; a 32-bit one is called
        # through its export from a 32-bit process, as the installer does on 32-bit Windows.
        if view == 64:
            return prefix.wine("C:\\windows\\system32\\regsvr32.exe", *flags, "/s", product(dll))
        return prefix.wine(str(PROBE), "call", product(dll),
                           "DllUnregisterServer" if flags else "DllRegisterServer")

    server = f"HKCR\\CLSID\\{CLSID}\\InprocServer32"
    handler = "HKCR\\Directory\\shellex\\ContextMenuHandlers\\ScanTovren"
    assert regsvr32().returncode == 0
    assert prefix.reg_query(server, view=view).lower() == product(dll).lower()
    assert prefix.reg_query(server, "ThreadingModel", view=view) == "Apartment"
    assert prefix.reg_query(handler, view=view) == CLSID
    assert regsvr32("/u").returncode == 0
    assert not prefix.reg_key_exists(f"HKCR\\CLSID\\{CLSID}", view=view)
    assert not prefix.reg_key_exists(handler, view=view)


@pytest.fixture
def display():
    """An X display of its own: Wine creates top-level windows only with a display."""
    from xscreen import Screen
    screen = Screen(BUILD / "artefacts" / "product")
    yield screen.display
    screen.close()


# --- programs and services --------------------------------------------------------------------

@pytest.mark.parametrize("program, window_class", [
    ("NvSafeMain.exe", "VantorGlobewardClass"),
    ("FeedBack.exe", "VantorFEEDCLASSClass"),
    ("LiveUpdateTovren.exe", "VantorLiveUpdateDownloader"),
    ("safemon/DirozOdav.exe", "VantorGlobewardDirozOdav"),
])
def test_program_window_closes_on_request(prefix, display, tmp_path, program, window_class):
    env = prefix.env({"DISPLAY": display})
    process = subprocess.Popen(["wine", str(ROOT / program), "/install"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close_window() -> bool:
        # Output through a file: the desktop process that Wine may start with the first
        # window inherits the probe's output and would hold a pipe open.
        out = tmp_path / "probe.txt"
        with out.open("wb") as sink:
            subprocess.run(["wine", str(PROBE), "close-window", window_class], env=env,
                           stdout=sink, stderr=subprocess.DEVNULL, timeout=120)
        return "window=found" in out.read_text(errors="replace")

    try:
        assert wait_until(close_window, timeout=60)
        assert process.wait(timeout=60) == 0
    finally:
        process.kill()


def sc(prefix, *args: str) -> str:
    return prefix.wine("sc", *args).stdout


def service_entry(prefix, service: str) -> tuple[str | None, str | None]:
    key = f"HKLM\\SYSTEM\\CurrentControlSet\\Services\\{service}"
    return prefix.reg_query(key, "Start"), prefix.reg_query(key, "ImagePath")


def state(prefix, service: str) -> str:
    m = re.search(r"STATE\s*:\s*\d+\s+(\w+)", sc(prefix, "query", service))
    return m.group(1) if m else "MISSING"


@pytest.mark.parametrize("program, service, mutex", [
    ("safemon/NvActiveDefense.exe", "NvActiveDefense", PRESENCE_MUTEX),
    ("NvService.exe", "NvService", None),
])
def test_service_installs_runs_and_stops(prefix, program, service, mutex):
    # Wine ends its services once no ordinary process is left in the prefix.
    with prefix.hold_mutex("Local\\product-test-keepalive"):
        assert prefix.run(ROOT / program, "/install") == 0
        assert service_entry(prefix, service) == ("0x2", f'"{product(program)}"')
        sc(prefix, "start", service, "install")
        assert wait_until(lambda: state(prefix, service) == "RUNNING", timeout=30)
        if mutex:
            assert probe(prefix, "mutex", mutex)["mutex"] == ["present"]
        sc(prefix, "stop", service)
        assert wait_until(lambda: state(prefix, service) == "STOPPED", timeout=30)
        if mutex:
            assert probe(prefix, "mutex", mutex)["mutex"] == ["absent"]


def test_active_defense_install_repairs_an_existing_entry(prefix):
    with prefix.hold_mutex("Local\\product-test-keepalive"):
        exe = ROOT / "safemon/NvActiveDefense.exe"
        assert prefix.run(exe, "/install") == 0
        key = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\NvActiveDefense"
        prefix.reg_add(key, "Start", "3", "REG_DWORD")
        prefix.reg_add(key, "ImagePath", "C:\\old.exe")
        assert service_entry(prefix, "NvActiveDefense") == ("0x3", "C:\\old.exe")
        assert prefix.run(exe, "/install") == 0
        assert service_entry(prefix, "NvActiveDefense") == ("0x2", f'"{host_to_windows(exe)}"')


def test_watchdog_registers_and_starts_active_defense(prefix):
    with prefix.hold_mutex("Local\\product-test-keepalive"):
        assert prefix.run(ROOT / "safemon/NvWatchdog.exe", "/install") == 0
        assert wait_until(lambda: probe(prefix, "mutex", PRESENCE_MUTEX)["mutex"] == ["present"],
                          timeout=30)
        sc(prefix, "stop", "NvActiveDefense")


def test_self_protection_tool_releases(prefix):
    assert prefix.run(ROOT / "safemon/TovrenSPTool.exe", "/release") == 0
    assert prefix.run(ROOT / "safemon/TovrenSPTool.exe") == 2


# --- payload archive and file manifest ----------------------------------------------------------

def folder_listing(folder: Path) -> dict[str, tuple[int, int] | None]:
    listing: dict[str, tuple[int, int] | None] = {}
    for path in folder.rglob("*"):
        relative = path.relative_to(folder).as_posix()
        listing[relative] = (path.stat().st_size, zlib.crc32(path.read_bytes())) \
            if path.is_file() else None
    return listing


def test_payload_archive_holds_exactly_the_product_folder():
    folder = folder_listing(ROOT)
    assert archive_listing(BUILD / "res" / "payload.7z") == folder
    files = [k for k, v in folder.items() if v]
    size = sum(v[0] for v in folder.values() if v)
    if len(files) > 100:  # the full profile stands for the real product
        assert len(files) == 755 and 100e6 <= size <= 150e6


def read_manifest() -> dict[str, dict[str, str]]:
    raw = (BUILD / "res" / "file_manifest.utf16").read_bytes()
    assert raw[:2] == b"\xff\xfe"
    sections: dict[str, dict[str, str]] = {}
    current = None
    for line in raw[2:].decode("utf-16-le").splitlines():
        if line.startswith("["):
            current = sections.setdefault(line.strip("[]"), {})
        elif "=" in line:
            key, _, value = line.partition("=")
            current[key] = value
    return sections


def test_manifest_has_one_section_per_versioned_file(prefix):
    sections = read_manifest()
    assert sections.pop("iniopt") == {"ver": "2"}
    modules = {p.name: p.relative_to(ROOT) for p in ROOT.rglob("*")
               if p.suffix.lower() in (".dll", ".exe", ".tpi", ".locale")}
    assert set(sections) == set(modules)
    for name, entry in sections.items():
        assert entry["path"] == "%productpath%\\" + str(modules[name]).replace("/", "\\")
        assert entry["md5"] == ""
    assert sections["NvSafeMain.exe"]["ver"] == VERSION
    assert sections["MenuEx64.dll"]["ver"] == VERSION
    # Filler versions differ; Windows must read the same ones.
    filler = [n for n in sorted(sections) if sections[n]["ver"] != VERSION][:3]
    assert filler
    for name in filler:
        assert probe(prefix, "version", product(str(modules[name])))["version"] == \
            [sections[name]["ver"]]


def test_manifest_skips_files_without_version(tmp_path):
    module = (ROOT / "NvVer.dll").read_bytes()
    (tmp_path / "sub").mkdir()
    cases = {"sub/kept.dll": module, "cut.dll": module[:600], "notes.txt": b"MZ but text",
             "empty.dat": b""}
    for name, data in cases.items():
        (tmp_path / name).write_bytes(data)
    text, warnings = make_manifest.manifest(tmp_path)
    assert text.split("\r\n")[:2] == ["[iniopt]", "ver=2"]
    assert [line for line in text.split("\r\n") if line.startswith("[")] == \
        ["[iniopt]", "[kept.dll]"]
    assert "path=%productpath%\\sub\\kept.dll" in text and not warnings


# --- packaging command ------------------------------------------------------------------------

PACKAGE = REPO / "tools" / "package.sh"
PE_SIGN = REPO / "tools" / "pe_sign.py"


@pytest.mark.parametrize("make, message", [
    (lambda d: d / "missing", "does not exist"),
    (lambda d: (d / "empty").mkdir() or d / "empty", "holds no files"),
    (lambda d: [(d / "file").write_text("x"), d / "file"][1], "is not a folder"),
])
def test_package_refuses_a_bad_folder(tmp_path, make, message):
    result = subprocess.run([str(PACKAGE), str(make(tmp_path)), str(tmp_path / "out.exe")],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert result.returncode == 1 and message in result.stderr
    assert not (tmp_path / "out.exe").exists()


def test_package_builds_an_installer_from_a_folder(tmp_path, prefix):
    folder = tmp_path / "product"
    (folder / "sub").mkdir(parents=True)
    shutil.copy(ROOT / "NvVer.dll", folder / "sub")
    (folder / "readme.txt").write_text("hello")
    # A module without the maker's signature: the installer would refuse it.
    plain = folder / "plain.dll"
    shutil.copy(ROOT / "NvVer.dll", plain)
    subprocess.run([sys.executable, str(PE_SIGN), "unsign", str(plain)], check=True)
    plain_bytes = plain.read_bytes()
    certificate = code_signing_certificate(tmp_path / "certificate")
    output = tmp_path / "out" / "setup.exe"
    build = tmp_path / "build"
    result = subprocess.run(
        [str(PACKAGE), "--keys", str(tmp_path / "keys"), "--authenticode",
         str(certificate / "signer.pfx"), str(folder), str(output)],
        text=True, timeout=900, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
        env={**os.environ, "BW_PACKAGE_BUILD_DIR": str(build),
             "BW_AUTHENTICODE_PASSWORD": (certificate / "password.txt").read_text()})
    assert result.returncode == 0, result.stdout[-2000:]
    assert output.stat().st_size > 0 and "for 3 files" in result.stdout
    res = build / "res"
    packed, listing = archive_listing(res / "payload.7z"), folder_listing(folder)
    assert packed.keys() == listing.keys()
    assert {k: v for k, v in packed.items() if k != "plain.dll"} == \
        {k: v for k, v in listing.items() if k != "plain.dll"}
    assert "path=%productpath%\\sub\\NvVer.dll" in (res / "file_manifest.ini").read_text()
    assert plain.read_bytes() == plain_bytes, "the product folder was changed"

    # The unsigned module went in signed, and the installer with both signatures: the
    # installer's own verifier, with the package's keys, trusts both.
    unpacked = tmp_path / "unpacked"
    subprocess.run(["7zz", "x", f"-o{unpacked}", str(res / "payload.7z"), "plain.dll"], check=True,
                   stdout=subprocess.DEVNULL)
    base_library = host_to_windows(build / "product" / "bin" / "Tovrenbase.dll")
    for signed in (unpacked / "plain.dll", output):
        out = probe(prefix, "base", base_library, host_to_windows(signed))
        assert out["trusted"] == ["1"], (signed, out)
    verified = subprocess.run([sys.executable, str(REPO / "tools" / "authenticode.py"), "verify",
                               str(output), "--ca", str(certificate / "signer.pem")], text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    assert verified.returncode == 0, verified.stdout


@pytest.mark.parametrize("options, message", [
    (["--password", "secret"], "never goes on the command line"),
    (["--authenticode", "missing.pfx"], "does not exist"),
    (["--authenticode", "{pfx}"], "no password"),
    (["--timestamp", "http://127.0.0.1:1/"], "belong to --authenticode"),
])
def test_package_refuses_signing_options_before_it_builds(tmp_path, options, message):
    (tmp_path / "product").mkdir()
    (tmp_path / "product" / "readme.txt").write_text("hello")
    (tmp_path / "signer.pfx").write_bytes(b"not read")
    options = [o.replace("{pfx}", str(tmp_path / "signer.pfx")) for o in options]
    env = {k: v for k, v in os.environ.items() if k != "BW_AUTHENTICODE_PASSWORD"}
    result = subprocess.run([str(PACKAGE), *options, str(tmp_path / "product"),
                             str(tmp_path / "out.exe")], env=env, text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    assert result.returncode == 1 and message in result.stderr, result.stderr
    assert "secret" not in result.stdout + result.stderr
    assert not (tmp_path / "out.exe").exists()
