"""Exit codes a deployment tool can trust: a silent run that did not install the product,
or installed it only in part, never ends with success."""
from __future__ import annotations

import re
import shutil

import pytest

from harness import REPO
from payload_tools import APP_PATHS, DEFAULT_FOLDER, PENDING, SMALL_PAYLOAD, work_folders


def _named_codes() -> dict[str, int]:
    """The installer's status and exit codes by name, as its one code header gives them."""
    header = (REPO / "src" / "base" / "status_codes.h").read_text()
    return {name: int(value) for name, value in re.findall(r"\b(k\w+) = (\d+)", header)}


CODES = _named_codes()


def product_path(prefix) -> str | None:
    return prefix.reg_query(f"{APP_PATHS}\\NvSafeMain.exe", "Path", view=32)


# --- the silent road cannot start its install -------------------------------------------------

def use_a_display_driver_without_display(prefix):
    """Wine's X11 driver without DISPLAY: no process of the prefix can create a window."""
    prefix.wine("reg", "delete", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/f",
                check=True)
    prefix.stop()  # the old desktop process keeps the old driver until the server ends
    prefix.keep_alive()


def test_silent_run_that_cannot_create_its_window_fails_and_installs_nothing(prefix, small_setup):
    use_a_display_driver_without_display(prefix)

    assert prefix.install("/s", installer=small_setup) == CODES["kStatusSilentStartFailed"]

    # The start checks may leave the folder they tested; no product file arrives in it.
    folder = prefix.find_host_path(DEFAULT_FOLDER[prefix.arch])
    assert folder is None or not any(p.is_file() for p in folder.rglob("*"))
    assert product_path(prefix) is None
    assert work_folders(prefix) == []


# --- a payload file that can be neither placed nor scheduled ---------------------------------

def payload_files_in(folder) -> list[str]:
    """The small payload's files (relative, "/") that are present under `folder`."""
    return [name for name in SMALL_PAYLOAD if (folder / name).is_file()]


def test_disk_full_during_deployment_is_no_success(prefix, small_setup):
    # Far more than the required free bytes, but room for only 12 more entries: the disk
    # fills in the middle of the deployment.
    drive = prefix.mount_small_drive(400 * 1024 * 1024, files=12)

    assert prefix.install("/s:D:\\Apps", installer=small_setup) == \
        CODES["kStatusPayloadFileNotPlaced"]

    placed = payload_files_in(drive / "Apps" / "Brightwall")
    assert 0 < len(placed) < len(SMALL_PAYLOAD), "the disk was to fill part-way"
    assert product_path(prefix) is None, "an incomplete product is not registered"
    assert work_folders(prefix) == []


def test_blocked_folder_fails_the_run_but_every_other_file_is_deployed(prefix, small_setup):
    folder = "C:\\Apps\\Brightwall"
    installed = prefix.host_path(folder)
    installed.mkdir(parents=True)
    # A plain file where the payload needs a folder: its files can be neither copied nor
    # staged beside their target for the next boot.
    (installed / "safemon").write_bytes(b"a file, not a folder")

    assert prefix.install(f"/s:{folder}", installer=small_setup) == \
        CODES["kStatusPayloadFileNotPlaced"]

    blocked = [name for name in SMALL_PAYLOAD if name.startswith("safemon/")]
    assert sorted(payload_files_in(installed)) == sorted(set(SMALL_PAYLOAD) - set(blocked))
    assert "safemon" not in (prefix.reg_query(*PENDING) or "").lower()
    assert product_path(prefix) is None


# --- another installer, under another account -------------------------------------------------

INSTANCE_MUTEX = "Local\\VantorSafeI18NInstaller"


def test_instance_mutex_of_another_account_means_another_installer_runs(prefix, small_setup):
    with prefix.background("hold-denied-mutex", INSTANCE_MUTEX, "600"):
        assert prefix.install("/s", installer=small_setup) == CODES["kExitAlreadyRunning"]
    assert product_path(prefix) is None
    assert prefix.install("/s", installer=small_setup) == CODES["kStatusOk"]


# --- an upgrade whose temporary folder is unusable -------------------------------------------

def test_upgrade_without_usable_temp_folder_keeps_the_install_folder(prefix, small_setup):
    prefix.map_drive("d", prefix.root / "drive_d")
    folder = "D:\\Apps\\Brightwall"
    assert prefix.install("/s:D:\\Apps", installer=small_setup) == CODES["kStatusOk"]
    (prefix.host_path(folder) / "NvSafeMain.exe").unlink()
    # A drive that does not exist: the work folder goes to the first fixed drive, C:.
    prefix.set_temp_folder("Q:\\temp")

    assert prefix.install("/s", installer=small_setup) == CODES["kStatusOk"]

    assert sorted(payload_files_in(prefix.host_path(folder))) == sorted(SMALL_PAYLOAD)
    assert product_path(prefix).lower() == folder.lower()
    assert not prefix.host_path("C:\\Apps").exists()
    assert work_folders(prefix) == []


# --- the restart without a compatibility layer -----------------------------------------------

LAYERS = "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"

RESTART_CASES = [
    # id, file planted where the install folder's parent goes, expected code name
    ("installs", None, "kStatusOk"),
    ("install-folder-blocked", "C:\\Apps", "kStatusInstallFolderNotCreatable"),
]


@pytest.mark.parametrize("case, blocker, code", RESTART_CASES, ids=[c[0] for c in RESTART_CASES])
def test_silent_restart_without_layer_answers_with_the_real_install(prefix, small_setup, case,
                                                                    blocker, code):
    setup = prefix.host_path("C:\\setup")
    setup.mkdir()
    shutil.copyfile(small_setup, setup / "SmallSetup.exe")
    program = "C:\\setup\\SmallSetup.exe"
    prefix.reg_add(LAYERS, program, "WINXPSP3")
    if blocker:
        prefix.host_path(blocker).write_bytes(b"a file, not a folder")

    # The arguments reach the restarted copy: the product lands in the folder they name.
    assert prefix.install("/s:C:\\Apps", installer=program) == CODES[code]

    assert prefix.reg_query(LAYERS, program) is None
    installed = prefix.host_path("C:\\Apps\\Brightwall")
    if code == "kStatusOk":
        assert sorted(payload_files_in(installed)) == sorted(SMALL_PAYLOAD)
        assert product_path(prefix).lower() == "c:\\apps\\brightwall"
    else:
        assert product_path(prefix) is None
    assert work_folders(prefix) == []
