"""The checks a silent run makes before it installs anything, each with its exit code, and
the exit codes of a payload or archive library that cannot be used."""
from __future__ import annotations

import shutil
import struct
import subprocess
import threading

import pytest

from harness import BUILD, installer_with_resources, wait_until
from payload_tools import (APP_PATHS, DEFAULT_FOLDER, PRODUCT_ROOT, RUN_ONCE, UNINSTALL_KEY,
                           build_archive, SMALL_PAYLOAD, work_folders)

TEST_BIN = BUILD / "tests"
VERSION_MODULES = {v: TEST_BIN / f"nvver_{v}.dll"
                   for v in ("10.0.0.0", "3.0.2.1025", "3.0.2.1024", "3.0.2.1023", "2.9.9.9999")}


def nothing_installed(prefix, folder: str | None = None) -> bool:
    """No product file, no App Paths entry and no uninstall entry (the start checks may
    leave an empty install folder behind: the write test creates it)."""
    folder = folder or DEFAULT_FOLDER[prefix.arch]
    host = prefix.find_host_path(folder)
    files = [p for p in host.rglob("*") if p.is_file()] if host else []
    return (files == []
            and not prefix.reg_key_exists(f"{APP_PATHS}\\NvSafeMain.exe", view=32)
            and not prefix.reg_key_exists(f"{UNINSTALL_KEY}\\TovrenBrightwall", view=64))


def installed(prefix, folder: str | None = None) -> bool:
    host = prefix.find_host_path(folder or DEFAULT_FOLDER[prefix.arch])
    return bool(host) and (host / "NvSafeMain.exe").is_file()


# --- conflicting products -----------------------------------------------------------------------

def plant_uninstaller(prefix, product: str, trusted: bool, command: str | None = None):
    """An Uninstall entry whose UninstallString names an existing file: a file of the
    product itself (signed like it) or a plain file."""
    folder = prefix.host_path(f"C:\\Other\\{product}")
    folder.mkdir(parents=True, exist_ok=True)
    # The untrusted one is a real program, just not the maker's.
    source = PRODUCT_ROOT / "Uninstall.exe" if trusted else TEST_BIN / "bwtest.exe"
    shutil.copyfile(source, folder / "uninst.exe")
    path = f"C:\\Other\\{product}\\uninst.exe"
    value = command.format(path=path) if command else f'"{path}"'
    prefix.reg_add(f"{UNINSTALL_KEY}\\{product}", "UninstallString", value, view=32)


CONFLICTS = [
    # id, [(product, trusted, UninstallString form)], exit code
    ("corvane-antivirus", [("Corvane Antivirus", False, None)], 504),
    ("corvane-bright", [("Corvane Bright", False, None)], 504),
    ("corvane-quoted-path-with-arguments", [("Corvane Antivirus", False, '"{path}" /uninstall')], 0),
    ("corvane-unquoted", [("Corvane Bright", False, "{path}")], 504),
    ("internet-security-untrusted", [("Tovren Internet Security", False, None)], 0),
    ("internet-security", [("Tovren Internet Security", True, None)], 505),
    ("internet-security-2013", [("Tovren Internet Security 2013", True, None)], 505),
    ("vazuvod", [("vazuvod", True, None)], 506),
    ("vessabox", [("TovrenVessabox", True, None)], 506),
    ("zhelan", [("TovrenZhelan", True, None)], 501),
    ("sd", [("TovrenSD", True, None)], 502),
    ("zhelan-and-sd", [("TovrenZhelan", True, None), ("TovrenSD", True, None)], 503),
    ("sd-untrusted", [("TovrenSD", False, None)], 0),
    # Corvane is looked at first, whatever else is there.
    ("corvane-before-sd", [("TovrenSD", False, None), ("Corvane Antivirus", False, None)], 504),
]


@pytest.mark.parametrize("case, products, code", CONFLICTS, ids=[c[0] for c in CONFLICTS])
def test_conflicting_product(prefix, small_setup, case, products, code):
    for product, trusted, command in products:
        plant_uninstaller(prefix, product, trusted, command)
    assert prefix.install("/s", installer=small_setup) == code
    assert installed(prefix) == (code == 0)
    if code:
        assert nothing_installed(prefix)


def test_trusted_conflict_on_32_bit_windows(prefix32, small_setup):
    plant_uninstaller(prefix32, "TovrenSD", True)
    assert prefix32.install("/s", installer=small_setup) == 502
    assert nothing_installed(prefix32)


def without_signature(module: bytes) -> bytes:
    """The module without its certificate table (the maker's signature)."""
    pe = struct.unpack_from("<I", module, 0x3C)[0]
    directory = pe + 24 + 96 + 4 * 8
    offset, size = struct.unpack_from("<II", module, directory)
    assert size, "the sample product's base library is signed by the build"
    out = bytearray(module[:offset])
    struct.pack_into("<II", out, directory, 0, 0)
    return bytes(out)


def test_an_installer_whose_base_library_is_not_signed_trusts_nothing(
        prefix, small_setup, resource_tools, tmp_path):
    unsigned = tmp_path / "Tovrenbase.dll"
    unsigned.write_bytes(without_signature((PRODUCT_ROOT / "Tovrenbase.dll").read_bytes()))
    packed = tmp_path / "Tovrenbase.amzl"
    subprocess.run([str(BUILD / "host-tools" / "bin" / "amzl_pack"), str(unsigned), str(packed)],
                   check=True)
    setup = installer_with_resources(resource_tools, tmp_path, "UnsignedBase.exe",
                                     {("FILE", 504): packed.read_bytes()}, source=small_setup)
    plant_uninstaller(prefix, "TovrenSD", True)
    assert prefix.install("/s", installer=setup) == 0
    assert installed(prefix)


def test_uninstaller_that_does_not_exist_is_no_conflict(prefix, small_setup):
    prefix.reg_add(f"{UNINSTALL_KEY}\\Corvane Antivirus", "UninstallString",
                   '"C:\\Other\\gone.exe"', view=32)
    assert prefix.install("/s", installer=small_setup) == 0


@pytest.mark.parametrize("edition, code", [("Essential", 507), ("Free", 507),
                                           ("professional", 0), ("Professional", 0), (None, 0)])
def test_other_brightwall_edition(prefix, small_setup, edition, code):
    key = f"{UNINSTALL_KEY}\\TovrenBrightwall"
    if edition is None:
        prefix.reg_add(key, "DisplayName", "Tovren Brightwall", view=32)
    else:
        prefix.reg_add(key, "Edition", edition, view=32)
    assert prefix.install("/s", installer=small_setup) == code
    assert installed(prefix) == (code == 0)


@pytest.mark.parametrize("value", ["sdel", "Tovrensafeuninst", "DeleteTovrensd"])
def test_pending_removal_does_not_stop_a_silent_run(prefix, small_setup, value):
    # Only the interactive road offers the restart such a removal waits for.
    prefix.reg_add(RUN_ONCE, value, "C:\\Other\\remove.bat", view=32)
    assert prefix.install("/s", installer=small_setup) == 0
    assert installed(prefix)
    assert prefix.reg_query(RUN_ONCE, value, view=32) == "C:\\Other\\remove.bat"


# --- an installed product of another version ---------------------------------------------------

@pytest.mark.parametrize("version, code", [("10.0.0.0", 115), ("3.0.2.1025", 115),
                                           ("3.0.2.1024", 0), ("3.0.2.1023", 0),
                                           ("2.9.9.9999", 0)])
def test_installed_version(prefix, small_setup, version, code):
    folder = "C:\\Old\\Brightwall"
    host = prefix.host_path(folder)
    host.mkdir(parents=True)
    shutil.copyfile(VERSION_MODULES[version], host / "NvVer.dll")
    prefix.reg_add(f"{APP_PATHS}\\NvSafeMain.exe", "Path", folder, view=32)

    assert prefix.install("/s", installer=small_setup) == code

    if code:
        assert sorted(p.name for p in host.iterdir()) == ["NvVer.dll"]
        assert (host / "NvVer.dll").read_bytes() == VERSION_MODULES[version].read_bytes()
    else:
        assert installed(prefix, folder)
        assert (host / "NvVer.dll").read_bytes() == (PRODUCT_ROOT / "NvVer.dll").read_bytes()


# --- the install folder's drive ------------------------------------------------------------------

@pytest.mark.parametrize("kind, code", [
    ("network", 112),
    ("floppy", 112),
    ("cdrom", 112),
    ("hd", 0),
])
def test_drive_kind(prefix, small_setup, kind, code):
    prefix.map_drive("d", prefix.root / "drive_d", kind)
    assert prefix.install("/s:D:\\Apps", installer=small_setup) == code
    assert installed(prefix, "D:\\Apps\\Brightwall") == (code == 0)
    assert work_folders(prefix) == []


@pytest.mark.parametrize("folder", ["\\\\server\\share\\Apps", "//server/share/Apps"])
def test_a_network_folder_without_a_drive_letter_is_a_network_drive(prefix, small_setup, folder):
    # Refused before the write test, so that the check itself does not reach for the share.
    assert prefix.install(f"/s:{folder}", installer=small_setup) == 112
    assert nothing_installed(prefix)
    assert work_folders(prefix) == []


@pytest.fixture
def small_drive(prefix):
    """Mounts a tmpfs of a chosen size as drive D: (needs the right to mount)."""
    return prefix.mount_small_drive


PAGE = 4096


@pytest.mark.parametrize("pages, code", [
    (300_000_000 // PAGE, 111),       # 299,999,232 bytes free: not more than 300,000,000
    (300_000_000 // PAGE + 1, 0),     # 300,003,328 bytes free: enough
    (20_000, 111),
])
def test_free_space(prefix, small_setup, small_drive, pages, code):
    small_drive(pages * PAGE)
    assert prefix.install("/s:D:\\Apps", installer=small_setup) == code
    assert installed(prefix, "D:\\Apps\\Brightwall") == (code == 0)
    if code:
        # The write test created the folder and leaves it in place.
        assert prefix.host_path("D:\\Apps\\Brightwall").is_dir()


@pytest.mark.parametrize("blocker, option", [
    ("C:\\Blocked\\Bright", "/s:C:\\Blocked\\Bright"),   # the install folder is a plain file
    ("C:\\Blocked", "/s:C:\\Blocked"),                   # ... its parent is
])
def test_install_folder_not_writable(prefix, small_setup, blocker, option):
    host = prefix.host_path(blocker)
    host.parent.mkdir(parents=True, exist_ok=True)
    host.write_bytes(b"a file, not a folder")
    assert prefix.install(option, installer=small_setup) == 109
    assert host.read_bytes() == b"a file, not a folder"
    assert not prefix.reg_key_exists(f"{APP_PATHS}\\NvSafeMain.exe", view=32)


# --- payload and archive library ------------------------------------------------------------------

@pytest.fixture(scope="module")
def small_archive(tmp_path_factory) -> bytes:
    return build_archive(PRODUCT_ROOT, SMALL_PAYLOAD, tmp_path_factory.mktemp("a") / "small.7z")


def damaged(archive: bytes) -> bytes:
    """The archive with its packed streams overwritten (headers intact)."""
    data = bytearray(archive)
    for i in range(64, len(data) // 2):
        data[i] ^= 0x5A
    return bytes(data)


BAD_INPUT = [
    # id, resource, how to make its content from the small archive, exit code
    # Damaged data behind intact headers: the items come out with data errors, and a
    # payload that is not whole is not deployed at all.
    ("archive-data-damaged", 501, damaged, 117),
    ("archive-truncated", 501, lambda a: a[:len(a) // 2], 117),
    ("archive-garbage", 501, lambda a: b"not an archive at all" * 100, 117),
    ("archive-library-garbage", 500, lambda a: b"\x00garbage" * 4096, 116),
]


@pytest.mark.parametrize("case, res_id, make, code", BAD_INPUT, ids=[c[0] for c in BAD_INPUT])
def test_unusable_payload(prefix, resource_tools, small_archive, tmp_path, case, res_id, make, code):
    resources = {("FILE", 501): small_archive}
    resources[("FILE", res_id)] = make(small_archive)
    setup = installer_with_resources(resource_tools, tmp_path, "BadSetup.exe", resources)
    assert prefix.install("/s", installer=setup) == code
    assert nothing_installed(prefix)
    # After a failed extraction the archive library stays loaded, so the work folder may
    # only go at the next boot.
    prefix.restart_windows()
    assert work_folders(prefix) == []


def test_unusable_payload_leaves_an_installed_product_as_it_was(prefix, small_setup,
                                                                resource_tools, tmp_path):
    assert prefix.install("/s", installer=small_setup) == 0
    folder = prefix.find_host_path(DEFAULT_FOLDER[prefix.arch])
    before = {p: p.read_bytes() for p in folder.rglob("*") if p.is_file()}
    setup = installer_with_resources(resource_tools, tmp_path, "BadSetup.exe",
                                     {("FILE", 501): b"not an archive" * 50})
    assert prefix.install("/s", installer=setup) == 117
    after = {p: p.read_bytes() for p in folder.rglob("*") if p.is_file()}
    assert after == before


def test_payload_file_missing_at_deployment(prefix, small_setup):
    """A file that extraction reported and that is gone when it is to be copied: taken away
    from the work folder between unpacking and deployment (the product's configuration is
    written in between, and the close of the running product waits a second)."""
    folder = prefix.host_path(DEFAULT_FOLDER[prefix.arch])
    outcome = {}
    runner = threading.Thread(target=lambda: outcome.update(
        code=prefix.install("/s", installer=small_setup, timeout=300)))
    runner.start()
    try:
        assert wait_until(lambda: (folder / "config.ini").exists(), timeout=120, step=0.02)
        victims = [p / "temp_files" / "NvService.exe" for p in work_folders(prefix)]
        assert len(victims) == 1 and victims[0].is_file()
        victims[0].unlink()
    finally:
        runner.join()
    assert outcome["code"] == 110
    # Every other file is still deployed; registration is skipped.
    assert (folder / "NvSafeMain.exe").is_file() and (folder / "safemon" / "NvSafeTray.exe").is_file()
    assert not (folder / "NvService.exe").exists()
    assert not prefix.reg_key_exists(f"{APP_PATHS}\\NvSafeMain.exe", view=32)
    assert not (folder / "updatecfg.ini").exists()
    assert work_folders(prefix) == []
