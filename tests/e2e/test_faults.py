"""Faults a deployment meets in the field: power lost at any point of a first install or an
upgrade over the running product, a disk that fills during deployment, files and keys
the installer may not touch, and two installers started at once. After each, a run again
ends with 0 and leaves the product whole and the user's settings as they were.

The kill points are a table; CI runs a few of them, tools/reliability.sh runs every one
(BW_RELIABILITY_LONG=1) and prints what this module records in build/artefacts/faults.jsonl.
"""
from __future__ import annotations

import json
import os
import subprocess
import time

import pytest

from harness import BUILD, BWTEST, host_to_windows, wait_until
from payload_tools import (APP_PATHS, DEFAULT_FOLDER, PRODUCT_ROOT, SMALL_PAYLOAD, UNINSTALL_KEY,
                           archive_listing, installed_files, payload_files, read_utf16_ini, size_and_crc,
                           small_installer, work_folders)
from test_silent_install import check_shortcuts
from test_upgrade import write_utf16_ini

LONG = os.environ.get("BW_RELIABILITY_LONG") == "1"
LOG = "C:\\faults.log"
PRODUCT_KEY = "HKLM\\software\\TovrenBrightwall"
RECORD = BUILD / "artefacts" / "faults.jsonl"


def record(**fields) -> None:
    """One line per fault injected, for the reliability table."""
    RECORD.parent.mkdir(parents=True, exist_ok=True)
    with open(RECORD, "a") as out:
        out.write(json.dumps(fields) + "\n")


# --- the installer these tests run -------------------------------------------------------------

@pytest.fixture(scope="module")
def fault_setup(resource_tools, tmp_path_factory):
    """The installer with the small payload and enough further product files that its
    deployment takes a while: a kill can land between two files."""
    others = sorted(rel for rel in payload_files() if rel not in SMALL_PAYLOAD
                    and not rel.lower().startswith("config/newui/themes/"))
    files = SMALL_PAYLOAD + others[:150]
    setup = small_installer(resource_tools, tmp_path_factory.mktemp("fault_setup"),
                            "FaultSetup.exe", files=files)
    expected = {rel: entry for rel, entry in archive_listing(setup.with_name(setup.name + ".7z")).items()
                if entry}
    return setup, expected


def log_bytes(prefix) -> bytes:
    path = prefix.host_path(LOG)
    try:
        return path.read_bytes()
    except OSError:
        return b""


def files_placed_since(prefix, folder: str, expected: dict, since: float) -> int:
    """How many payload files arrived in the install folder after `since` (a replaced
    file changes its status time, though its copy keeps the modification time)."""
    host = prefix.find_host_path(folder)
    if not host:
        return 0
    on_disk = installed_files(host)
    count = 0
    for rel in expected:
        path = on_disk.get(rel.lower())
        try:
            count += bool(path) and path.stat().st_ctime >= since
        except OSError:
            pass
    return count


def unpacking(prefix, folder, expected, since) -> bool:
    return any((work / "temp.7z").is_file() for work in work_folders(prefix))


def logged(text: str):
    marker = text.encode()
    return lambda prefix, folder, expected, since: marker in log_bytes(prefix)


def deployed_part(prefix, folder, expected, since) -> bool:
    return files_placed_since(prefix, folder, expected, since) >= len(expected) // 3


# id, the progress that triggers the power loss, in the short form
KILL_POINTS = [
    ("unpacking", unpacking, False),
    ("deploy-begun", logged("step deploy files: begun"), False),
    ("deploy-third", deployed_part, True),
    ("register", logged("step register product: begun"), True),
    ("components", logged("step components: begun"), False),
    ("shortcuts", logged("step shortcuts, uninstall entry and context menu: begun"), False),
    # An upgrade's updatecfg.ini is rewritten with what it holds: only the log shows the step.
    ("update-manifest", logged("step update manifest: begun"), True),
    ("active-defense", logged("step active defense: begun"), False),
    ("success-callback", logged("step success callback: begun"), False),
]
POINTS = [p for p in KILL_POINTS if LONG or p[2]]


def run_until_power_loss(prefix, setup, trigger, folder, expected) -> str:
    """Starts a silent run and cuts the power once `trigger` sees its progress; the last
    step the log shows."""
    prefix.host_path(LOG).unlink(missing_ok=True)
    since = time.time()
    run = subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(setup), "/s", f"/log:{LOG}"],
                           env=prefix.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        reached = wait_until(lambda: run.poll() is not None or trigger(prefix, folder, expected, since),
                             timeout=300, step=0.02)
        ended = run.poll() is not None
        prefix.stop()  # wineserver -k: every process of the machine ends at once
        assert reached and not ended, "the run ended before the kill point"
    finally:
        run.kill()
        run.wait()
    text = log_bytes(prefix).decode("utf-8", "replace")
    assert "exit code" not in text, "the run ended before the power was cut"
    steps = [line for line in text.splitlines() if " step " in line]
    return steps[-1].split(" ", 2)[-1] if steps else "(start-up)"


def check_product(prefix, folder: str, expected: dict) -> list[str]:
    """Every product file byte-identical to the payload, registration and shortcuts present;
    the files that are not."""
    host = prefix.find_host_path(folder)
    assert host, f"{folder} is missing"
    on_disk = installed_files(host)
    wrong = [rel for rel, entry in sorted(expected.items())
             if rel.lower() not in on_disk or size_and_crc(on_disk[rel.lower()]) != entry]
    assert prefix.reg_query(f"{APP_PATHS}\\NvSafeMain.exe", "Path", view=32).lower() == folder.lower()
    view = 64 if prefix.arch == "win64" else 32
    assert prefix.reg_query(UNINSTALL_KEY + "\\TovrenBrightwall", "DisplayName", view=view) == \
        "Tovren Brightwall"
    check_shortcuts(prefix, folder)
    return wrong


USER_PROFILE = PRODUCT_KEY + "\\UserProfile"


def set_user_settings(prefix, folder: str) -> None:
    """What the user of the installed product changed."""
    host = prefix.find_host_path(folder)
    prefix.reg_add(USER_PROFILE, "InstallDate", "1234567890", view=32)
    prefix.reg_add(PRODUCT_KEY + "\\ActiveProtection", "Mode", "1", "REG_DWORD", view=32)
    config = read_utf16_ini(host / "config.ini")
    config["ui"]["channel"] = "XX.0001.0002"
    config["ui"]["language"] = "en"
    write_utf16_ini(host / "config.ini", {"UI": config["ui"]})


def check_user_settings(prefix, folder: str) -> None:
    config = read_utf16_ini(prefix.find_host_path(folder) / "config.ini")
    assert config["ui"]["channel"] == "XX.0001.0002"
    assert prefix.reg_query(USER_PROFILE, "InstallDate", view=32) == "1234567890"
    assert prefix.reg_query(PRODUCT_KEY + "\\ActiveProtection", "Mode", view=32) == "0x1"


@pytest.mark.parametrize("upgrade", [False, True], ids=["first-install", "upgrade"])
@pytest.mark.parametrize("point, trigger", [(p[0], p[1]) for p in POINTS], ids=[p[0] for p in POINTS])
def test_power_loss_then_a_run_again_leaves_the_whole_product(prefix, fault_setup, point, trigger,
                                                             upgrade):
    setup, expected = fault_setup
    folder = DEFAULT_FOLDER[prefix.arch]
    if upgrade:
        assert prefix.install("/s", installer=setup) == 0
        set_user_settings(prefix, folder)
        # The product runs while it is upgraded.
        prefix.start(f"{folder}\\NvSafeMain.exe")
        prefix.start(f"{folder}\\safemon\\NvSafeTray.exe")

    last_step = run_until_power_loss(prefix, setup, trigger, folder, expected)
    prefix.restart_windows()
    started = time.monotonic()
    code = prefix.install("/s", installer=setup)
    record(kind="power loss", point=point, upgrade=upgrade, last_step=last_step, exit=code,
           seconds=round(time.monotonic() - started, 1))

    assert code == 0, f"killed at {last_step}"
    wrong = check_product(prefix, folder, expected)
    record(kind="recovered", point=point, upgrade=upgrade, lost=len(wrong))
    assert wrong == [], f"after a power loss at {last_step}: {wrong[:5]}"
    if upgrade:
        check_user_settings(prefix, folder)


# --- two installers at the same moment ---------------------------------------------------------

TRIES = 10


def test_two_installers_started_at_once_one_installs_and_the_other_ends_105(prefix, small_setup):
    folder = DEFAULT_FOLDER[prefix.arch]
    expected = {rel: entry for rel, entry in
                archive_listing(small_setup.with_name(small_setup.name + ".7z")).items() if entry}
    outcomes = []
    for attempt in range(TRIES):
        runs = [subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(small_setup), "/s"],
                                 env=prefix.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                for _ in range(2)]
        codes = []
        for run in runs:
            out, _ = run.communicate(timeout=300)
            text = out.decode("utf-8", "replace")
            codes.append(int(text.rsplit("exit=", 1)[1].split()[0]) if "exit=" in text else None)
        outcomes.append(sorted(codes, key=str))
        # The winner's work folder was whole (else 110 or 117), and both are gone.
        assert work_folders(prefix) == [], f"try {attempt}: a work folder was left"
        assert check_product(prefix, folder, expected) == [], f"try {attempt}"
    record(kind="two at once", tries=TRIES, outcomes=outcomes)
    assert outcomes == [[0, 105]] * TRIES, outcomes


# --- files and keys the installer may not touch ------------------------------------------------

def installed_small(prefix, small_setup) -> tuple[str, dict]:
    folder = DEFAULT_FOLDER[prefix.arch]
    expected = {rel: entry for rel, entry in
                archive_listing(small_setup.with_name(small_setup.name + ".7z")).items() if entry}
    assert prefix.install("/s", installer=small_setup) == 0
    return folder, expected


def test_read_only_product_file_is_replaced(prefix, small_setup):
    folder, expected = installed_small(prefix, small_setup)
    target = f"{folder}\\Uninstall.exe"
    prefix.find_host_path(target).write_bytes(b"an older uninstaller")
    prefix.wine("attrib", "+r", target, check=True)

    assert prefix.install("/s", installer=small_setup) == 0

    assert check_product(prefix, folder, expected) == []
    assert work_folders(prefix) == []


def test_product_file_held_without_sharing_is_replaced_at_the_next_boot(prefix, small_setup):
    folder, expected = installed_small(prefix, small_setup)
    target = f"{folder}\\Uninstall.exe"
    prefix.find_host_path(target).write_bytes(b"an older uninstaller")

    with prefix.background("hold-file-exclusive", target, "600"):
        assert prefix.install("/s", f"/log:{LOG}", installer=small_setup) == 0
        assert prefix.find_host_path(target).read_bytes() == b"an older uninstaller"
    assert f"file scheduled for the next boot: {target}".lower().encode() in log_bytes(prefix).lower()

    prefix.restart_windows()
    assert check_product(prefix, folder, expected) == []


SCRIPT_KEY = "SOFTWARE\\TovrenBrightwall\\traytpi\\DirozOdavCache"


def test_install_script_key_that_is_denied_is_skipped_and_the_install_succeeds(prefix, small_setup):
    result = prefix.wine(str(BWTEST), "deny-key", SCRIPT_KEY)
    assert result.returncode == 0, result.stdout
    folder = DEFAULT_FOLDER[prefix.arch]

    # The script's registry lines are best effort: the status does not change.
    assert prefix.install("/s", installer=small_setup) == 0

    assert prefix.reg_query(f"HKLM\\{SCRIPT_KEY}", "ImagePath", view=32) is None
    assert prefix.reg_query(f"{APP_PATHS}\\NvSafeMain.exe", "Path", view=32).lower() == folder.lower()
    assert work_folders(prefix) == []
