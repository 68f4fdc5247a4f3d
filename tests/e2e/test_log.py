"""The install log (/log): what a silent run writes to it, in order, what a refused run
writes, and what it never holds (the tray's keys, the referral link's plain text)."""
from __future__ import annotations

import re
import shutil

import pytest

from harness import REPO, wait_until
from payload_tools import APP_PATHS, DEFAULT_FOLDER
from test_reports import (install, opened_links, cached_machine_id, referral,  # noqa: F401
                          reports, server, setups, with_default_browser, CHANNEL, REF_LINK)
from test_finishing import STAND_IN
from test_start_checks import VERSION_MODULES, plant_uninstaller, small_drive  # noqa: F401

LOG = "C:\\Logs\\setup.log"
STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ")


def log_lines(prefix, path: str = LOG) -> list[str]:
    data = prefix.host_path(path).read_bytes()
    assert data.startswith(b"\xef\xbb\xbf"), data[:20]
    lines = data[3:].decode("utf-8").split("\r\n")
    assert lines[-1] == "", "the last line is not ended"
    for line in lines[:-1]:
        assert STAMP.match(line), line
    return [STAMP.sub("", line) for line in lines[:-1]]


def assert_in_order(lines: list[str], patterns: list[str]) -> None:
    at = 0
    for pattern in patterns:
        found = next((i for i in range(at, len(lines)) if re.search(pattern, lines[i])), None)
        assert found is not None, f"{pattern!r} not found after line {at}:\n" + "\n".join(lines)
        at = found + 1


def tray_keys() -> list[str]:
    header = (REPO / "src" / "trayipc" / "tray_keys.h").read_text()
    return re.findall(r"^#define BW_TRAY_\w+ (0x[0-9A-Fa-f]+)$", header, re.M)


def test_a_silent_install_logs_every_phase_in_order_and_no_secret(prefix, setups, reports):
    prefix.host_path("C:\\Logs").mkdir(parents=True)
    setup = setups("reporting")
    with_default_browser(prefix)
    code = prefix.install("/s", f"/log:{LOG}", "/future:1", "/autodeploy", installer=setup)
    assert code == 0
    lines = log_lines(prefix)
    folder = DEFAULT_FOLDER[prefix.arch].replace("\\", "\\\\").replace("(", r"\(").replace(")", r"\)")
    assert_in_order(lines, [
        r"^Tovren Brightwall Setup, process \d+$",
        r"^option /autodeploy$",
        r"^ignored option /future:1$",
        rf"^option /log:{re.escape(LOG)}$",
        r"^option /s$",
        r"^staging folder .*\\\d{8,}_\d{8,}_base$",
        rf"^install folder (?i:{folder}), work folder .*\\Tovren_install_\d+_\d+\\$",
        r"^start check conflicting product: passed$",
        r"^start check installed version: passed$",
        r"^start check Windows version: passed$",
        r"^start check work folder: passed$",
        r"^start check install folder given: passed$",
        r"^start check install folder writable: passed$",
        r"^start check fixed local disk: passed$",
        r"^start check free space: passed$",
        r"^step product configuration: begun$",
        r"^step product configuration: done in \d+ ms, status 0$",
        r"^step install script: begun$",
        r"^tray call ",
        r"^step deploy files: done in \d+ ms, status 0$",
        r"^step register product: done",
        r"^step components: done",
        r"^step shortcuts, uninstall entry and context menu: done",
        r"^step update manifest: done",
        r"^step active defense: done",
        r"^step firewall: done",
        r"^step success callback: begun$",
        r"^install report http://127\.0\.0\.1:\d+/safei18n/ins\.htm\?mid=[0-9a-f]{32}&.*: sent$",
        r"^step success callback: done in \d+ ms, status 0$",
        r"^silent install status 0$",
        rf"^referral link opened in the default browser: {re.escape(REF_LINK)}\?<encrypted>$",
        r"^exit code 0: installed",
    ])
    # The last line says which road ran.
    assert lines[-1] == "exit code 0: installed (silent road)"

    text = "\n".join(lines)
    mid = cached_machine_id(prefix)
    [opened] = opened_links(prefix, expected=1)
    assert opened.split("?", 1)[1] not in text
    assert f"mid={mid}&ch={CHANNEL}" not in text
    for key in tray_keys():
        value = int(key, 16)
        for form in (key[2:].lower(), key[2:].upper(), str(value), str(value - (1 << 32))):
            assert form not in text, key


def test_a_file_in_use_is_logged_as_moved_aside_or_left_for_the_next_boot(prefix, small_setup):
    assert prefix.install("/s", installer=small_setup) == 0
    prefix.host_path("C:\\Logs").mkdir(parents=True)
    main = DEFAULT_FOLDER[prefix.arch] + "\\NvSafeMain.exe"
    with prefix.hold_file(main):
        assert prefix.install("/s", f"/log:{LOG}", installer=small_setup) == 0
    lines = log_lines(prefix)
    assert [l for l in lines if re.match(
        rf"^file (in use moved aside|scheduled for the next boot|in use already current): "
        rf"(?i:{re.escape(main)})", l)], "\n".join(lines)
    assert lines[-1].startswith("exit code 0: ")


def plant_newer_version(prefix, folder="C:\\Old\\Brightwall"):
    host = prefix.host_path(folder)
    host.mkdir(parents=True)
    shutil.copyfile(VERSION_MODULES["10.0.0.0"], host / "NvVer.dll")
    prefix.reg_add(f"{APP_PATHS}\\NvSafeMain.exe", "Path", folder, view=32)


@pytest.mark.parametrize("case, check, code", [
    ("newer-version", "installed version", 115),
    ("conflict", "conflicting product", 504),
    ("free-space", "free space", 111),
])
def test_a_refused_run_logs_the_check_and_its_code(prefix, small_setup, small_drive, case, check,
                                                  code):
    args = ["/s"]
    if case == "newer-version":
        plant_newer_version(prefix)
    elif case == "conflict":
        plant_uninstaller(prefix, "Corvane Antivirus", False)
    else:
        small_drive(20_000 * 4096)
        args = ["/s:D:\\Apps"]
    assert prefix.install(*args, "/log", installer=small_setup) == code
    temps = list(prefix.host_path("C:\\users").glob("*/AppData/Local/Temp/BrightwallSetup_*.log")) \
        + list(prefix.host_path("C:\\users").glob("*/Temp/BrightwallSetup_*.log"))
    assert len(temps) == 1, temps
    lines = log_lines(prefix, "C:\\" + str(temps[0].relative_to(prefix.drive_c)).replace("/", "\\"))
    assert f"start check {check}: refused, status {code}" in lines, "\n".join(lines)
    assert not [l for l in lines if l.startswith("step ")]
    assert lines[-2:] == [f"silent install status {code}", lines[-1]]
    assert re.match(rf"^exit code {code}: \S.* \(silent road\)$", lines[-1]), lines[-1]


def test_a_run_that_ends_in_its_start_up_says_so(prefix, small_setup):
    prefix.host_path("C:\\Logs").mkdir(parents=True)
    with prefix.hold_mutex("Local\\VantorSafeI18NInstaller"):
        assert prefix.install("/s", f"/log:{LOG}", installer=small_setup) == 105
    lines = log_lines(prefix)
    assert lines[-1] == "exit code 105: another installer runs (start-up, before either road)"


def test_a_log_that_cannot_be_written_does_not_stop_the_install(prefix, small_setup):
    # A second name of another file planted at the log's path: refused, the file kept.
    target = prefix.host_path("C:\\precious.txt")
    target.write_text("keep")
    logs = prefix.host_path("C:\\Logs")
    logs.mkdir(parents=True)
    (logs / "setup.log").hardlink_to(target)
    assert prefix.install("/s", f"/log:{LOG}", installer=small_setup) == 0
    assert target.read_text() == "keep"
    assert prefix.install("/s", "/log:C:\\Missing\\Folder\\setup.log", installer=small_setup) == 0


def test_a_run_ended_by_force_leaves_every_line_up_to_its_last_step(prefix, small_setup):
    # An active defense that never comes up keeps the success callback waiting (with /show).
    prefix.reg_add(f"{STAND_IN}\\NvActiveDefense", "ExitAtOnce", "1", "REG_DWORD", view=32)
    prefix.host_path("C:\\Logs").mkdir(parents=True)
    log = prefix.host_path(LOG)
    prefix.start(small_setup, "/s", "/show", f"/log:{LOG}")
    assert wait_until(lambda: log.exists() and b"step success callback: begun" in log.read_bytes(),
                      timeout=300), "the run did not reach its success callback"
    prefix.wine("taskkill", "/f", "/im", small_setup.name, check=True)
    assert wait_until(lambda: small_setup.name.lower() not in prefix.processes(), timeout=60)
    lines = log_lines(prefix)
    assert lines[-1] == "step success callback: begun", "\n".join(lines)
    assert_in_order(lines, [r"^start check free space: passed$",
                            r"^step deploy files: done in \d+ ms, status 0$",
                            r"^step firewall: done in \d+ ms, status 0$"])
