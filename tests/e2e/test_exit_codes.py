"""Exit codes a deployment tool can trust: a silent run that did not install the product,
or installed it only in part, never ends with success."""
from __future__ import annotations

import errno
import os
import re
import shutil
import subprocess

import pytest

from harness import BWTEST, REPO, host_to_windows, wait_until
from payload_tools import (APP_PATHS, DEFAULT_FOLDER, PENDING, PRODUCT_ROOT, SMALL_PAYLOAD,
                           copy_payload, payload_files, small_installer, work_folders)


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


def test_interactive_run_that_can_show_no_window_ends_120_and_says_so(prefix, small_setup):
    """Started without /s where nothing can be shown (as a deployment tool may start it):
    the run did nothing, and a 0 would read as "installed"."""
    from test_log import log_lines
    use_a_display_driver_without_display(prefix)
    log = "C:\\Logs\\setup.log"
    prefix.host_path("C:\\Logs").mkdir(parents=True)

    assert prefix.install(f"/log:{log}", installer=small_setup) == CODES["kExitNoMainWindow"]

    lines = log_lines(prefix, log)
    assert [line for line in lines if line.startswith("main window not created")], lines
    assert lines[-1] == "exit code 120: did not start: no window (interactive road)"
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


# Product files that are data, not modules: a newer version of them changes no signature.
def data_files(count: int = 24) -> list[str]:
    return sorted(rel for rel, (size, _) in payload_files().items()
                  if rel.rsplit(".", 1)[-1].lower() not in ("exe", "dll", "sys", "tpi")
                  and 0 < size < 256 * 1024 and "themes/" not in rel.lower())[:count]


@pytest.fixture(scope="module")
def old_and_new_setup(resource_tools, tmp_path_factory):
    """Two installers of the small payload with data files: the old one, and a newer one
    whose data files are each 256 KiB longer."""
    data = data_files()
    root = tmp_path_factory.mktemp("versions")
    old = small_installer(resource_tools, root, "OldSetup.exe", files=SMALL_PAYLOAD + data)
    newer = copy_payload(SMALL_PAYLOAD + data, root / "newer")
    for index, rel in enumerate(data):
        with open(newer / rel, "ab") as out:
            out.write(bytes([index % 251]) * (256 * 1024))
    new = small_installer(resource_tools, root, "NewSetup.exe", source_root=newer,
                          files=SMALL_PAYLOAD + data)
    contents = {rel: ((PRODUCT_ROOT / rel).read_bytes(), (newer / rel).read_bytes())
                for rel in SMALL_PAYLOAD + data}
    return old, new, contents


def fill_drive(drive, filler, leave: int) -> None:
    """Takes all but `leave` bytes of the drive while the installer writes to it as well:
    what was free a moment ago may be gone when the space is asked for, so it is asked again."""
    with open(filler, "wb") as out:
        for _ in range(100):
            stat = os.statvfs(drive)
            free = stat.f_bavail * stat.f_frsize
            if free <= leave:
                return
            try:
                os.posix_fallocate(out.fileno(), os.fstat(out.fileno()).st_size, free - leave)
                return
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise
    raise AssertionError("the drive could not be filled")


def test_disk_filled_by_another_program_during_an_upgrade_keeps_each_file_whole(
        prefix, old_and_new_setup):
    old, new, contents = old_and_new_setup
    drive = prefix.mount_small_drive(320 * 1000 * 1000)
    assert prefix.install("/s:D:\\Apps", installer=old) == 0
    installed = drive / "Apps" / "Brightwall"
    log = prefix.host_path("C:\\fill.log")

    run = subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(new), "/s", "/log:C:\\fill.log"],
                           env=prefix.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    # Another program takes the drive's space once the free-space check lies behind the
    # install (and the payload is still being unpacked elsewhere), leaving less than the
    # newer files need.
    assert wait_until(lambda: log.exists() and b"start check free space: passed" in log.read_bytes(),
                      timeout=300, step=0.02)
    filler = drive / "other_program.bin"
    fill_drive(drive, filler, leave=1024 * 1024)
    out_text, _ = run.communicate(timeout=300)
    code = int(re.search(rb"exit=(\d+)", out_text).group(1))

    assert code == CODES["kStatusPayloadFileNotPlaced"], log.read_bytes().decode("utf-8", "replace")
    states = {}
    for rel, (before, after) in contents.items():
        data = (installed / rel).read_bytes() if (installed / rel).is_file() else None
        states[rel] = "old" if data == before else "new" if data == after else "damaged"
    assert "damaged" not in states.values(), states
    assert "old" in states.values(), "the disk was to fill before the last file"

    filler.unlink()
    assert prefix.install("/s", installer=new) == CODES["kStatusOk"]
    assert all((installed / rel).read_bytes() == after for rel, (_, after) in contents.items())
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


def test_the_readme_names_every_exit_code_and_no_silent_1001():
    """The README's exit-code table, which deployment tools are configured from, holds every
    code the installer names, and says that 1001 is never an exit code."""
    readme = (REPO / "README.md").read_text()
    table = readme.split("### Exit codes", 1)[1].split("\n\n| code |", 1)[1].split("\n\n", 1)[0]
    rows = [row for row in table.splitlines() if row.startswith("| ")]
    named = set(re.findall(r"`(k\w+…?)`", table))
    # One row stands for the conflicts 501-506.
    missing = {name for name in CODES if name not in named and
               not (name.startswith("kStatusConflict") and "kStatusConflict…" in named)}
    assert missing == set(), missing
    (row_1001,) = [row for row in rows if row.startswith("| 1001 ")]
    assert "never an exit code" in row_1001
