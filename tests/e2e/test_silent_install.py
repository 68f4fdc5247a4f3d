"""Silent installation (/s) of the real installer: what a fresh install leaves on the
machine, in 64-bit and 32-bit Windows, and where the /s option puts the product."""
from __future__ import annotations

import time

import pytest

from harness import wait_until
from payload_tools import (APP_PATHS, DEFAULT_FOLDER, UNINSTALL_KEY, VERSION,
                           check_files, link_target, manifest_sections, payload_files,
                           read_utf16_ini, work_folders)

RUN_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"
PRODUCT_KEY = "HKLM\\software\\TovrenBrightwall"
CONTEXT_MENU = "HKCR\\Directory\\shellex\\ContextMenuHandlers\\ScanTovren"
START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"
COMMON_DESKTOP = "C:\\users\\Public\\Desktop"
LINK_FOLDER = "Tovren Security Center\\Tovren Brightwall"


def same_path(a: str, b: str) -> bool:
    return a.lower() == b.lower()


# --- fresh install of the whole product -------------------------------------------------------

def check_configuration_files(prefix, folder: str):
    installed = prefix.find_host_path(folder)
    config = read_utf16_ini(installed / "config.ini")
    assert config["ui"] == {"language": "en", "title": "Tovren Brightwall", "channel": "RU.3001.1001"}
    i18n = read_utf16_ini(installed / "i18n" / "i18n.ini")
    assert i18n["main"] == {"language": "en", "defaultlanguage": "en"}
    assert i18n["font"] == {"name1": "微軟正黑體", "size1": "-12", "name2": "Tahoma",
                            "size2": "-12", "name3": "細明體", "size3": "-12"}
    adv = read_utf16_ini(installed / "softmgr" / "AdvUtils.ini")
    assert adv["qurl"] == {"lang": "en", "default_lang": "en"}


def check_registry(prefix, folder: str, arch: str, started: float, version: str = "win10"):
    q = lambda key, name=None: prefix.reg_query(key, name, view=32)  # noqa: E731
    tray = folder + "\\safemon\\NvSafeTray.exe"
    # Windows 8 and 8.1 start the tray variant made for their notification area.
    started_tray = folder + ("\\safemon\\TovrenTray.exe" if version in ("win8", "win81")
                             else "\\safemon\\NvSafeTray.exe")
    assert same_path(q(RUN_KEY, "NvSafeTray"), f'"{started_tray}" /start')
    for name, default in (("NvSafeMain.exe", folder + "\\NvSafeMain.exe"),
                          ("NvSafeTray.exe", tray),
                          ("Tovrensafe.exe", folder + "\\NvSafeMain.exe")):
        assert same_path(q(f"{APP_PATHS}\\{name}"), default), name
        assert same_path(q(f"{APP_PATHS}\\{name}", "Path"), folder), name
    self_protection = q("HKLM\\SYSTEM\\CurrentControlSet\\services\\TovrenSelfProtection", "i18n")
    assert self_protection == ("0x1" if arch == "win32" else None)
    assert q(PRODUCT_KEY + "\\UserProfile", "MaskFlags") == "0x1"
    install_date = int(q(PRODUCT_KEY + "\\UserProfile", "InstallDate"))
    assert started - 5 <= install_date <= time.time() + 5
    assert q(PRODUCT_KEY + "\\ActiveProtection", "Mode") == "0x2"
    assert q(PRODUCT_KEY + "\\UserProfile", "MenuScan") == "0x1"
    for name in ("AVEnable", "Level"):
        assert q("HKLM\\software\\Tovrensafe\\filemon", name) is None
    # The script's [reg] section.
    assert q(PRODUCT_KEY + "\\traytpi\\DirozOdavCache", "ImagePath") == "safemon\\DirozOdavCache.tpi"


def check_uninstall_entry(prefix, folder: str, arch: str):
    key = UNINSTALL_KEY + "\\TovrenBrightwall"
    view = 64 if arch == "win64" else 32
    expected = {
        "Edition": "Professional",
        "DisplayIcon": folder + "\\NvSafeMain.exe",
        "UninstallString": f'"{folder}\\Uninstall.exe"',
        "DisplayName": "Tovren Brightwall",
        "InstallLocation": folder,
        "Publisher": "Tovren Security Center",
        "DisplayVersion": VERSION,
        "EstimatedSize": "0x19000",
    }
    actual = {name: prefix.reg_query(key, name, view=view) for name in expected}
    assert {k: (v or "").lower() for k, v in actual.items()} == \
        {k: v.lower() for k, v in expected.items()}
    if arch == "win64":
        assert not prefix.reg_key_exists(key, view=32), "the entry belongs to the 64-bit view"


def check_shortcuts(prefix, folder: str, version: str = "win10"):
    main_link = f"{START_MENU}\\{LINK_FOLDER}\\Tovren Brightwall.lnk"
    links = {
        main_link: folder + "\\NvSafeMain.exe",
        f"{START_MENU}\\{LINK_FOLDER}\\Uninstall.lnk": folder + "\\Uninstall.exe",
        f"{COMMON_DESKTOP}\\Tovren Brightwall.lnk": folder + "\\NvSafeMain.exe",
    }
    if version == "win8":
        # Windows 8 shows its programs on the start screen: no main link in the menu folder.
        del links[main_link]
        assert prefix.find_host_path(main_link) is None, "a main link on Windows 8"
    for link, target in links.items():
        host = prefix.find_host_path(link)
        assert host and host.is_file(), f"no shortcut {link}"
        assert same_path(link_target(host), target), link


def check_update_manifest(prefix, folder: str):
    written = read_utf16_ini(prefix.find_host_path(folder) / "updatecfg.ini", require_bom=False)
    sections = manifest_sections()
    assert sections[0][0] == "iniopt" and len(sections) > 1
    payload = {rel.lower() for rel in payload_files()}
    for name, ver, path in sections[1:]:
        relative = path.lower().removeprefix("%productpath%\\").replace("\\", "/")
        assert relative in payload, f"the manifest names {path}, which the payload lacks"
    for name, ver, path in sections:
        expected_path = path.lower().replace("%productpath%", folder)
        assert written[name.lower()] == {"ver": ver, "path": expected_path}, name


@pytest.mark.parametrize("prefix", ["win64", "win32"], indirect=True)
def test_fresh_install_of_the_whole_product(prefix):
    arch = prefix.arch
    folder = DEFAULT_FOLDER[arch]
    started = time.time()

    assert prefix.install("/s") == 0

    check_files(prefix, folder)
    check_configuration_files(prefix, folder)
    check_registry(prefix, folder, arch, started)
    check_uninstall_entry(prefix, folder, arch)
    check_shortcuts(prefix, folder)
    check_update_manifest(prefix, folder)
    assert work_folders(prefix) == []
    # The context-menu server registers itself through regsvr32, which runs on its own.
    assert wait_until(lambda: prefix.reg_key_exists(CONTEXT_MENU), timeout=30)


# --- where /s puts the product ----------------------------------------------------------------

FOLDER_CASES = [
    # /s value, folder the product lands in
    # id, /s value, folder the product lands in
    ("apps", "D:\\Apps", "D:\\Apps\\Brightwall"),
    ("bright-trailing-backslash", "D:\\Apps\\Bright\\", "D:\\Apps\\Bright"),
    ("corvaneav-any-case", "D:\\Apps\\corvaneav", "D:\\Apps\\corvaneav"),
    ("brightwall-upper-case", "D:\\Apps\\BRIGHTWALL", "D:\\Apps\\BRIGHTWALL"),
    ("longer-name-appends", "D:\\Apps\\Brightwall2", "D:\\Apps\\Brightwall2\\Brightwall"),
    ("quoted-with-blank", '"D:\\My Apps"', "D:\\My Apps\\Brightwall"),
]


@pytest.mark.parametrize("case, value, expected", FOLDER_CASES, ids=[c[0] for c in FOLDER_CASES])
def test_s_option_chooses_the_folder(prefix, small_setup, case, value, expected):
    prefix.map_drive("d", prefix.root / "drive_d")
    assert prefix.install(raw=f"/s:{value}", installer=small_setup) == 0
    installed = prefix.host_path(expected)
    assert (installed / "NvSafeMain.exe").is_file()
    assert same_path(prefix.reg_query(f"{APP_PATHS}\\NvSafeMain.exe", "Path", view=32), expected)
    # Nothing else on D: than the product and no work folder left behind.
    top = expected.split("\\")[1]
    assert [p.name for p in prefix.host_path("D:\\").iterdir()] == [top]
    assert work_folders(prefix) == []


def test_upper_case_option_name_works_like_lower_case(prefix, small_setup):
    prefix.map_drive("d", prefix.root / "drive_d")
    assert prefix.install("/S:D:\\Apps", installer=small_setup) == 0
    assert (prefix.host_path("D:\\Apps\\Brightwall") / "NvSafeMain.exe").is_file()


def test_installed_product_folder_wins_over_the_given_one(prefix, small_setup):
    prefix.map_drive("d", prefix.root / "drive_d")
    installed = "C:\\Tovren Old\\Brightwall"
    prefix.host_path(installed).mkdir(parents=True)
    prefix.reg_add(f"{APP_PATHS}\\NvSafeMain.exe", "Path", installed, view=32)

    assert prefix.install("/s:D:\\Apps", installer=small_setup) == 0

    assert (prefix.host_path(installed) / "NvSafeMain.exe").is_file()
    assert not prefix.host_path("D:\\Apps").exists()


def test_planted_folder_that_does_not_exist_is_not_an_installed_product(prefix, small_setup):
    prefix.map_drive("d", prefix.root / "drive_d")
    prefix.reg_add(f"{APP_PATHS}\\NvSafeMain.exe", "Path", "C:\\Gone\\Brightwall", view=32)
    assert prefix.install("/s:D:\\Apps", installer=small_setup) == 0
    assert (prefix.host_path("D:\\Apps\\Brightwall") / "NvSafeMain.exe").is_file()
    assert not prefix.host_path("C:\\Gone").exists()

