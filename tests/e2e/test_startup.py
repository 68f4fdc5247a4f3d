"""Start-up of the real installer: exit codes, the staging folder and self-restart."""
import re
import shutil

import pytest

from harness import INSTALLER, installer_with_resource, wait_until
from payload_tools import DEFAULT_FOLDER

SILENT = "/s"
MUTEX = "Local\\VantorSafeI18NInstaller"
STAGING_NAME = re.compile(r"^\d{8,}_\d{8,}_base$")


def staging_folders(prefix, root="C:\\users"):
    """Every staging folder ("%08d_%08d_base") under `root` of the prefix."""
    base = prefix.host_path(root)
    return sorted(p for p in base.rglob("*_base") if p.is_dir() and STAGING_NAME.match(p.name))


def pending_renames(prefix):
    return prefix.reg_query(
        "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager",
        "PendingFileRenameOperations") or ""


def test_silent_run_succeeds_and_stages_the_base_library(prefix):
    assert prefix.install(SILENT) == 0
    folders = staging_folders(prefix)
    assert len(folders) == 1
    library = folders[0] / "Tovrenbase.dll"
    assert library.read_bytes()[:2] == b"MZ"


def test_staging_folder_is_removed_at_the_next_boot(prefix):
    assert prefix.install(SILENT) == 0
    (folder,) = staging_folders(prefix)
    renames = pending_renames(prefix)
    assert folder.name in renames and "Tovrenbase.dll" in renames
    assert folder.exists(), "nothing is deleted before the next boot"
    prefix.restart_windows()
    assert not folder.exists()


@pytest.mark.parametrize("env, expected", [
    ({"WINEDLLOVERRIDES": "mscoree,mshtml=;gdiplus=d"}, 102),
    ({}, 0),
])
def test_gdiplus_is_required(prefix, env, expected):
    assert prefix.install(SILENT, env=env) == expected


@pytest.mark.parametrize("table", [
    None,                                             # resource removed
    b"\xff\xfe" + "no sections here\n".encode("utf-16-le"),
    b"\xff\xfe" + "[default]\nlanguages=xx\n".encode("utf-16-le"),  # no language section
])
def test_language_table_missing_or_broken_ends_with_101(prefix, tmp_path, table):
    setup = installer_with_resource(prefix, tmp_path, "FILE", 502, table)
    assert prefix.install(SILENT, installer=setup) == 101


def test_second_instance_ends_with_105(prefix):
    with prefix.hold_mutex(MUTEX):
        assert prefix.install(SILENT) == 105
    assert prefix.install(SILENT) == 0


def test_not_elevated_silent_run_ends_with_106_and_starts_nothing(prefix):
    assert "bwtest.exe" in prefix.processes(), "the process list does not show the keeper"
    assert prefix.install(SILENT, limited=True) == 106
    # A copy that the run started (an elevated one above all) would be running now: it is
    # started before the run ends, and it stages and installs before it ends itself.
    assert "brightwallsetup.exe" not in prefix.processes()
    assert len(staging_folders(prefix)) == 1, "a second installer staged its library"
    assert prefix.find_host_path(DEFAULT_FOLDER[prefix.arch]) is None


def _make_unusable(path):
    """Replaces a folder by a plain file, so that nothing can be created under it."""
    shutil.rmtree(path, ignore_errors=True)
    path.write_bytes(b"")


def test_staging_falls_back_to_the_all_users_folder(prefix):
    prefix.host_path("C:\\blocked").write_bytes(b"")
    prefix.set_temp_folder("C:\\blocked\\temp")
    assert prefix.install(SILENT) == 0
    assert len(staging_folders(prefix, "C:\\ProgramData")) == 1


def test_no_writable_staging_location_ends_with_103(prefix):
    prefix.host_path("C:\\blocked").write_bytes(b"")
    _make_unusable(prefix.host_path("C:\\ProgramData"))
    prefix.set_temp_folder("C:\\blocked\\temp")
    assert prefix.install(SILENT) == 103


def test_compatibility_layer_makes_the_program_restart_once(prefix):
    folder = prefix.host_path("C:\\setup")
    folder.mkdir()
    shutil.copyfile(INSTALLER, folder / "BrightwallSetup.exe")
    program = "C:\\setup\\BrightwallSetup.exe"
    layers = "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"
    prefix.reg_add(layers, program, "WINXPSP3")

    assert prefix.install(SILENT, installer=program) == 0
    assert prefix.reg_query(layers, program) is None
    # The restart runs without arguments in a process of its own, which stages again.
    assert wait_until(lambda: len(staging_folders(prefix)) == 2, timeout=60)
