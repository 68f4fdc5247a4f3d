"""The product's components are set up by the installer: each component module is called,
in the sequence's order and with its arguments, only when it passes the trust check; a
module that is missing or not the maker's is skipped and the installation goes on."""
from __future__ import annotations

import re

import pytest

from harness import BWTEST, INSTALLER, host_to_windows
from payload_tools import DEFAULT_FOLDER, SMALL_PAYLOAD, copy_payload, small_installer
from test_start_checks import without_signature

RECORD = "C:\\component_calls.txt"
FIREFOX_APP_PATH = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\firefox.exe"
FILTER_SERVICE = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\TovrenAvFlt"
EXTENSION_ID = "webshield@brightwall.tovren.example"

COMPONENTS = ["filemon/TovrenAvFlt.dll", "deepscan/bapi.dll", "deepscan/nvutmload.dll",
              "ipc/DrvUtility.dll", "ipc/sbmon.dll", "safemon/DavEdevu.dll",
              "SoftMgr/TovrenSoftMgrS.dll"]

# The calls of a full set-up, in order; the success hook (DavEdevu) comes last.
EXPECTED_CALLS = {
    "win64": ["TovrenAvFlt Install 0", "bapi SetupInstall 1", "DrvUtility InstallDrivers5 5",
              "DrvUtility InstallDrivers6 6", "sbmon InstallEx64 1", "DavEdevu Install 1"],
    "win32": ["TovrenAvFlt Install 0", "bapi SetupInstall 1", "nvutmload SetupInstall 1",
              "DrvUtility InstallDrivers5 5", "DrvUtility InstallDrivers6 6",
              "sbmon InstallEx32 1", "DavEdevu Install 1"],
}


def recorded_calls(prefix) -> list[str]:
    path = prefix.host_path(RECORD)
    return path.read_text().splitlines() if path.exists() else []


def install_recording(prefix, installer=INSTALLER, debug: str = "-all"):
    """A silent install whose component modules record their calls; (exit code, Wine's
    debug output)."""
    result = prefix.wine(str(BWTEST), "run", host_to_windows(installer), "/s",
                         env={"BW_COMPONENT_RECORD": RECORD, "WINEDEBUG": debug})
    m = re.search(r"^exit=(\d+)$", result.stdout, re.M)
    assert m, result.stdout[-2000:]
    return int(m.group(1)), result.stdout


def roaming_folder(prefix):
    users = [p for p in prefix.host_path("C:\\users").iterdir() if p.name.lower() != "public"]
    roaming = [p / "AppData" / "Roaming" for p in users if (p / "AppData" / "Roaming").is_dir()]
    assert roaming, "no user profile in the prefix"
    return roaming[0]


@pytest.mark.parametrize("prefix", ["win64", "win32"], indirect=True)
def test_components_are_set_up_in_order_with_their_registry_values(prefix):
    prefix.reg_add(FIREFOX_APP_PATH, "", "C:\\Firefox\\firefox.exe", view=32)
    prefix.reg_add(FILTER_SERVICE, "DeleteFlag", "1", kind="REG_DWORD")
    old_copy = roaming_folder(prefix) / "Mozilla" / "Firefox" / "Profiles" / "abc.default" / \
        "extensions" / EXTENSION_ID
    old_copy.mkdir(parents=True)
    (old_copy / "install.rdf").write_text("old")
    (old_copy.parents[3] / "profiles.ini").write_text("[Profile0]\r\nPath=Profiles/abc.default\r\n")

    code, _ = install_recording(prefix)
    assert code == 0
    assert recorded_calls(prefix) == EXPECTED_CALLS[prefix.arch]

    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.reg_query(FILTER_SERVICE, "Start") == "0x3"
    assert prefix.reg_query(FILTER_SERVICE, "DeleteFlag") is None
    assert prefix.reg_query("HKLM\\Software\\Tovrensafe\\Tovrenkrnlsvc\\softmgrs", "ImagePath",
                            view=32) == folder + "\\SoftMgr\\TovrenSoftMgrS.dll"
    plugin = "HKLM\\Software\\TovrenBrightwall\\srvtpi\\Tovrenbsmon"
    assert prefix.reg_query(plugin, "ImagePath", view=32) == "safemon\\Tovrenbsmon.tpi"
    assert prefix.reg_query(plugin, "StartType", view=32) == "0x1"
    assert prefix.reg_query("HKLM\\SOFTWARE\\Mozilla\\Firefox\\Extensions", EXTENSION_ID,
                            view=32) == folder + "\\safemon\\webprotection_firefox"
    assert prefix.reg_query("HKLM\\SOFTWARE\\TovrenBrightwall\\Firefox", "nptswp_status",
                            view=32) == "0x1"
    assert not old_copy.exists()


def test_missing_and_untrusted_modules_are_skipped_and_the_install_goes_on(
        prefix, resource_tools, tmp_path):
    root = copy_payload(SMALL_PAYLOAD + COMPONENTS, tmp_path / "product")
    for untrusted in ("deepscan/bapi.dll", "safemon/DavEdevu.dll"):
        (root / untrusted).write_bytes(without_signature((root / untrusted).read_bytes()))
    (root / "ipc/DrvUtility.dll").unlink()
    files = [f for f in SMALL_PAYLOAD + COMPONENTS if f != "ipc/DrvUtility.dll"]
    setup = small_installer(resource_tools, tmp_path, "Untrusted.exe", source_root=root, files=files)

    code, _ = install_recording(prefix, setup)
    assert code == 0
    assert recorded_calls(prefix) == ["TovrenAvFlt Install 0", "sbmon InstallEx64 1"]
    # The steps after the skipped ones ran.
    assert prefix.reg_query("HKLM\\Software\\TovrenBrightwall\\srvtpi\\Tovrenbsmon", "StartType",
                            view=32) == "0x1"


def test_the_tray_program_becomes_a_firewall_exception(prefix, small_setup):
    # Wine's firewall objects accept the calls and keep nothing: their trace shows them.
    code, trace = install_recording(prefix, small_setup, debug="+hnetcfg")
    assert code == 0
    tray = DEFAULT_FOLDER[prefix.arch] + "\\safemon\\NvSafeTray.exe"
    calls = [line for line in trace.splitlines() if "fw_app" in line]
    assert any("put_ProcessImageFileName" in line and tray.replace("\\", "\\\\") in line
               for line in calls), "\n".join(calls)
    assert any("put_Name" in line and "Tovren Brightwall" in line for line in calls)
    assert any("fw_apps_Add" in line for line in calls)
