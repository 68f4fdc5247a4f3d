"""The product comes to life after an install: its active-defense service registered and
running, the watchdog as the fallback, and what a silent run does with an owed restart."""
from __future__ import annotations

import re
import subprocess

import pytest

from harness import BWTEST, host_to_windows, wait_until
from payload_tools import DEFAULT_FOLDER, SMALL_PAYLOAD, pending_renames, small_installer

PRESENCE_MUTEX = "Global\\3BE39BB5-CAC7-388b-1E0D-8C714DF3D776__"
STAND_IN = "HKLM\\SOFTWARE\\TovrenBrightwall\\StandIn"
SERVICE_KEY = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\NvActiveDefense"

both_prefixes = pytest.mark.parametrize("prefix", ["win64", "win32"], indirect=True)


@pytest.fixture(scope="module")
def finishing_setup(tmp_path_factory, resource_tools):
    """The small installer with the watchdog, the active defense's fallback starter."""
    return small_installer(resource_tools, tmp_path_factory.mktemp("finishing"),
                           "FinishingSetup.exe", files=SMALL_PAYLOAD + ["safemon/NvWatchdog.exe"])


def service_state(prefix, name: str) -> str | None:
    """The STATE of `sc query`, or None for a service that is not registered."""
    for line in prefix.wine("sc", "query", name).stdout.splitlines():
        if line.strip().startswith("STATE"):
            return line.split()[-1]
    return None


def install_leaving_programs(prefix, installer, *options: str, tmp_path) -> int:
    """Runs the installer like Prefix.install, for a run that starts programs of the
    product: they keep the output pipe open after the installer's end, so the exit code
    is read from a file as soon as it is there."""
    report = tmp_path / "installer-exit.txt"
    with open(report, "wb") as out:
        subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(installer), *options],
                         env=prefix.env(), stdout=out, stderr=subprocess.DEVNULL)
    assert wait_until(lambda: "exit=" in report.read_text(errors="replace"), timeout=300), \
        "the installer did not end"
    return int(re.search(r"exit=(\d+)", report.read_text(errors="replace")).group(1))


def presence_mutex_exists(prefix) -> bool:
    out = prefix.wine(str(BWTEST), "mutex-exists", PRESENCE_MUTEX, check=True).stdout
    return "mutex=exists" in out


def stand_in_count(prefix, program: str, name: str) -> int:
    # The stand-ins are 32-bit programs: their key is in the 32-bit view.
    value = prefix.reg_query(f"{STAND_IN}\\{program}", name, view=32)
    return int(value, 16) if value else 0


def assert_active_defense_runs(prefix):
    # The service manager may still be on its way from "start pending".
    assert wait_until(lambda: service_state(prefix, "NvActiveDefense") == "RUNNING",
                      timeout=30), prefix.wine("sc", "query", "NvActiveDefense").stdout
    # The service manager keeps its database in the service's key (Start 2: automatic).
    assert prefix.reg_query(SERVICE_KEY, "Start") == "0x2"
    assert presence_mutex_exists(prefix)


@both_prefixes
def test_a_fresh_install_leaves_the_active_defense_running(prefix, finishing_setup):
    assert not presence_mutex_exists(prefix)
    assert prefix.install("/s", installer=finishing_setup) == 0
    assert_active_defense_runs(prefix)
    assert stand_in_count(prefix, "NvWatchdog", "Installs") == 0, "the watchdog was started"
    # Nothing started the product's programs: no /show.
    assert "nvsafemain.exe" not in prefix.processes()


@both_prefixes
def test_a_service_that_does_not_come_up_gets_the_watchdog(prefix, finishing_setup):
    prefix.reg_add(f"{STAND_IN}\\NvActiveDefense", "ExitAtOnce", "1", "REG_DWORD", view=32)
    assert prefix.install("/s", installer=finishing_setup) == 0
    assert stand_in_count(prefix, "NvWatchdog", "Installs") == 1
    # The installer's start, its retries while the service stays down (at most five),
    # and the watchdog's own start.
    starts = stand_in_count(prefix, "NvActiveDefense", "Starts")
    assert 3 <= starts <= 7, starts
    assert not presence_mutex_exists(prefix)


@both_prefixes
def test_an_upgrade_brings_the_active_defense_back(prefix, finishing_setup):
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=finishing_setup) == 0
    assert_active_defense_runs(prefix)
    prefix.wine("sc", "create", "NvService", "binPath=", f'"{folder}\\NvService.exe"', check=True)
    prefix.wine("sc", "start", "NvService")
    assert wait_until(lambda: service_state(prefix, "NvService") == "RUNNING",
                      timeout=30)

    assert prefix.install("/s", installer=finishing_setup) == 0

    assert service_state(prefix, "NvService") is None, "NvService is still there"
    assert_active_defense_runs(prefix)
    assert stand_in_count(prefix, "NvActiveDefense", "Starts") == 2, "it was not started again"
    assert stand_in_count(prefix, "NvWatchdog", "Installs") == 0


@both_prefixes
@pytest.mark.parametrize("held, show, main_started", [
    ("MenuEx.dll", False, False),
    ("MenuEx.dll", True, True),
    # The main program itself waits for the next boot: starting it would run the old one.
    ("NvSafeMain.exe", True, False),
])
def test_a_silent_run_that_owes_a_restart_neither_asks_nor_restarts(prefix, finishing_setup,
                                                                   tmp_path, held, show,
                                                                   main_started):
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=finishing_setup) == 0
    host = prefix.find_host_path(folder)
    with open(host / held, "ab") as changed:  # the next install must replace it
        changed.write(b"\0older build")
    options = ["/s", "/show"] if show else ["/s"]
    with prefix.hold_file(f"{folder}\\{held}") as holder:
        # A prompt would wait for ever: the run ends, with success.
        assert install_leaving_programs(prefix, finishing_setup, *options, tmp_path=tmp_path) == 0
        targets = [t.lower() for _, t in pending_renames(prefix)]
        assert f"!\\??\\{folder}\\{held}".lower() in targets
        running = prefix.processes()
        # No restart: the prefix's session and its programs go on.
        assert holder.poll() is None and "bwtest.exe" in running
    assert ("nvsafemain.exe" in running) == main_started, running
    if main_started:
        # Started with "/install", on which the main program brings up the tray.
        assert wait_until(lambda: "nvsafetray.exe" in prefix.processes(), timeout=30)


@pytest.mark.parametrize("comes_up", [True, False], ids=["running", "service-cannot-start"])
def test_the_log_says_whether_the_active_defense_runs_and_which_bounds_were_reached(
        prefix, finishing_setup, comes_up):
    from test_log import log_lines
    log = "C:\\Logs\\setup.log"
    prefix.host_path("C:\\Logs").mkdir(parents=True)
    if not comes_up:
        prefix.reg_add(f"{STAND_IN}\\NvActiveDefense", "ExitAtOnce", "1", "REG_DWORD", view=32)
    assert prefix.install("/s", f"/log:{log}", installer=finishing_setup) == 0
    lines = log_lines(prefix, log)
    begun = lines.index("step active defense: begun")
    step = lines[begun:begun + next(i for i, line in enumerate(lines[begun:])
                                    if line.startswith("step active defense: done"))]
    bounds = [line for line in step if line.startswith("wait ran to its bound")]
    if comes_up:
        assert "active defense: watchdog not needed" in step, step
        assert "active defense running at the end of its step" in step, step
        assert bounds == [], step
        return
    assert bounds[:2] == [
        "wait ran to its bound (5 presence tests 1000 ms apart): active defense: not present "
        "after its service start",
        "wait ran to its bound (10 presence tests 1000 ms apart): active defense: not present "
        "after the watchdog"], step
    assert "active defense: watchdog started" in step, step
    assert [line for line in step if line.startswith("active defense NOT running at the end")], step
