"""Installing over an installed, running product, and over files that are in use."""
from __future__ import annotations

import pytest

from harness import wait_until
from payload_tools import (APP_PATHS, DEFAULT_FOLDER, PRODUCT_ROOT, SMALL_PAYLOAD, check_files,
                           copy_payload, pending_renames, read_utf16_ini, small_installer,
                           work_folders)

PRODUCT_KEY = "HKLM\\software\\TovrenBrightwall"


def write_utf16_ini(path, sections: dict[str, dict[str, str]]):
    text = "".join(f"[{name}]\r\n" + "".join(f"{k}={v}\r\n" for k, v in keys.items())
                   for name, keys in sections.items())
    path.write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))


def set_pending_renames(prefix, strings: list[str]):
    """Writes PendingFileRenameOperations (empty strings included) through a .reg import."""
    data = "".join(s + "\0" for s in strings) + "\0"
    hexed = ",".join(f"{b:02x}" for b in data.encode("utf-16-le"))
    reg = prefix.host_path("C:\\pending.reg")
    reg.write_text("Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager]\r\n"
                   f'"PendingFileRenameOperations"=hex(7):{hexed}\r\n', encoding="utf-16")
    prefix.wine("reg", "import", "C:\\pending.reg", check=True)
    reg.unlink()


def service_state(prefix, name: str) -> str | None:
    out = prefix.wine("sc", "query", name).stdout
    for line in out.splitlines():
        if "STATE" in line:
            return line.split()[-1]
    return None



def start_the_installed_product(prefix, folder: str) -> list:
    """The product runs: its main program, its tray and its old service; the two programs."""
    programs = [prefix.start(f"{folder}\\NvSafeMain.exe"),
                prefix.start(f"{folder}\\safemon\\NvSafeTray.exe")]
    prefix.wine("sc", "create", "NvService", "binPath=", f'"{folder}\\NvService.exe"', check=True)
    prefix.wine("sc", "start", "NvService")
    assert wait_until(lambda: service_state(prefix, "NvService") == "RUNNING", timeout=30)
    assert all(p.poll() is None for p in programs)
    return programs


def test_upgrade_over_the_running_product(prefix, small_setup):
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=small_setup) == 0
    host = prefix.find_host_path(folder)

    programs = start_the_installed_product(prefix, folder)

    # What the earlier installation and its user chose.
    user_profile = PRODUCT_KEY + "\\UserProfile"
    prefix.reg_add(user_profile, "InstallDate", "1234567890", view=32)
    prefix.reg_add(user_profile, "MenuScan", "0", "REG_DWORD", view=32)
    prefix.reg_add(PRODUCT_KEY + "\\ActiveProtection", "Mode", "1", "REG_DWORD", view=32)
    config = read_utf16_ini(host / "config.ini")
    config["ui"]["channel"] = "XX.0001.0002"
    write_utf16_ini(host / "config.ini", {"UI": config["ui"]})
    prefix.wine("reg", "delete", f"{APP_PATHS}\\Tovrensafe.exe", "/f", "/reg:32", check=True)
    (host / "Uninstall.exe").write_bytes(b"an older uninstaller")

    assert prefix.install("/s") == 0

    assert wait_until(lambda: all(p.poll() is not None for p in programs), timeout=5), \
        "the running programs were not ended"
    assert service_state(prefix, "NvService") is None, "the old service is still registered"
    check_files(prefix, folder)
    assert read_utf16_ini(host / "config.ini")["ui"]["channel"] == "XX.0001.0002"
    assert prefix.reg_query(user_profile, "InstallDate", view=32) == "1234567890"
    assert prefix.reg_query(user_profile, "MenuScan", view=32) == "0x0"
    assert prefix.reg_query(PRODUCT_KEY + "\\ActiveProtection", "Mode", view=32) == "0x1"
    assert prefix.reg_query("HKLM\\software\\Tovrensafe\\filemon", "Level", view=32) is None
    # Rewritten on every run.
    assert prefix.reg_query(f"{APP_PATHS}\\Tovrensafe.exe", "Path", view=32).lower() == folder.lower()
    assert work_folders(prefix) == []


def test_enterprise_switch_rewrites_the_channel_on_an_upgrade(prefix, small_setup):
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=small_setup) == 0
    host = prefix.find_host_path(folder)
    assert prefix.install("/s", "/ent", "/c:ENT.0001.0002", installer=small_setup) == 0
    assert read_utf16_ini(host / "config.ini")["ui"]["channel"] == "ENT.0001.0002"
    assert prefix.install("/s", "/c:RU.9999.9999", installer=small_setup) == 0
    assert read_utf16_ini(host / "config.ini")["ui"]["channel"] == "ENT.0001.0002"


@pytest.fixture(scope="module")
def changed_setup(tmp_path_factory, resource_tools):
    """The small installer with a new MenuEx.dll (its bytes differ from the product's)."""
    directory = tmp_path_factory.mktemp("changed")
    root = copy_payload(SMALL_PAYLOAD, directory / "root")
    with open(root / "MenuEx.dll", "ab") as dll:
        dll.write(b"\0new build")
    return small_installer(resource_tools, directory, "ChangedSetup.exe", source_root=root), \
        (root / "MenuEx.dll").read_bytes()


def test_file_in_use_is_replaced_at_the_next_boot(prefix, small_setup, changed_setup):
    replace_held_file_at_the_next_boot(prefix, small_setup, changed_setup)


def replace_held_file_at_the_next_boot(prefix, small_setup, changed_setup):
    """An upgrade while MenuEx.dll is held open leaves the new copy for the next boot,
    which (`wineboot -r`) puts it in place."""
    setup, new_bytes = changed_setup
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=small_setup) == 0
    host = prefix.find_host_path(folder)
    old_bytes = (host / "MenuEx.dll").read_bytes()
    assert old_bytes != new_bytes

    with prefix.hold_file(f"{folder}\\MenuEx.dll"):
        assert prefix.install("/s", installer=setup) == 0
        assert (host / "MenuEx.dll").read_bytes() == old_bytes

    pairs = pending_renames(prefix)
    target = f"!\\??\\{folder}\\MenuEx.dll".lower()
    scheduled = [(s, t) for s, t in pairs if t.lower() == target]
    assert len(scheduled) == 1, pairs
    source = scheduled[0][0]
    # Staged under a name of its own, never one a moved-aside file had.
    assert source.lower().startswith(f"\\??\\{folder}\\tvn".lower()) and source.lower().endswith(".tmp")
    # The files that were not in use are in place at once.
    assert (host / "NvSafeMain.exe").read_bytes() == (PRODUCT_ROOT / "NvSafeMain.exe").read_bytes()

    prefix.restart_windows()

    assert (host / "MenuEx.dll").read_bytes() == new_bytes
    assert [p.name for p in host.iterdir() if p.suffix.lower() == ".tmp"] == []
    assert pending_renames(prefix) == []


def test_stale_boot_operations_of_the_install_folder_are_cleared(prefix, small_setup):
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=small_setup) == 0
    host = prefix.find_host_path(folder)
    (host / "Tovr1.tmp").write_bytes(b"left over")
    (host / "update").mkdir()
    (host / "update" / "pack.cab").write_bytes(b"left over")
    kept = (f"\\??\\{folder}\\MenuEx.dll", "")
    dropped = (f"\\??\\{folder}\\Tovr1.tmp", f"!\\??\\{folder}\\MenuEx.dll")
    set_pending_renames(prefix, [*dropped, *kept])
    # Nothing of the product runs, so that this run schedules nothing of its own: the
    # running active defense's image would be moved aside for deletion at the next boot.
    prefix.wine("sc", "stop", "NvActiveDefense")
    assert wait_until(lambda: service_state(prefix, "NvActiveDefense") == "STOPPED", timeout=30)

    assert prefix.install("/s", installer=small_setup) == 0

    # (The staging folders of both runs wait there for the next boot as well.)
    in_folder = [(s.lower(), t.lower()) for s, t in pending_renames(prefix)
                 if s.lower().startswith(f"\\??\\{folder}\\".lower())]
    assert in_folder == [(kept[0].lower(), "")]
    assert not (host / "Tovr1.tmp").exists()
    assert not (host / "update").exists()

