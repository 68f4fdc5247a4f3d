"""The tray IPC end to end: the product's sample tray running in the prefix, and the
installer's tray session talking to it over the real pipes.

The silent road does not run the install worker yet, so the requests come from
tray_session_probe.exe, which drives the session exactly as the worker will: start the
call-back server, make the requests, stop and release the session, close the client.
"""
import re
import shutil
import subprocess
import time

import pytest

from harness import BUILD, BWTEST, host_to_windows, wait_until
from payload_tools import DEFAULT_FOLDER

TRAY_DIR = BUILD / "product" / "bin" / "safemon"
PROBE = BUILD / "tests" / "tray_session_probe.exe"
RECORD = "C:\\tray_calls.txt"
CLIENT_KEY = "0x5A17C0DE"
EXIT_TAG = "0x94043532"
PROBE_OK = 11  # the probe's exit code for a request that was sent (1 + 10)


class Tray:
    """The sample tray running in the prefix until it exits or the test ends; `program` is
    its file on the host (the build's own by default), `fault` its BW_TRAY_FAULT."""

    def __init__(self, prefix, name, program=None, fault=None):
        self.prefix = prefix
        self.record_path = prefix.host_path(RECORD)
        env = {"BW_TRAY_RECORD": RECORD}
        if fault:
            env["BW_TRAY_FAULT"] = fault
        self.proc = subprocess.Popen(
            ["wine", str(program or TRAY_DIR / name)], env=prefix.env(env),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        prefix._children.append(self.proc)
        assert wait_until(lambda: "serving" in self.lines(), timeout=60), self.lines()

    def lines(self):
        if not self.record_path.exists():
            return []
        return self.record_path.read_text(errors="replace").splitlines()

    def exited(self, timeout):
        try:
            self.proc.wait(timeout=timeout)
            return True
        except subprocess.TimeoutExpired:
            return False


def probe(prefix, *requests):
    # The probe talks only to a tray serving from the build's tray folder.
    return prefix.run(PROBE, "trust=" + host_to_windows(TRAY_DIR), *requests, timeout=120)


def installed_tray(prefix, fault=None, name="NvSafeTray.exe"):
    """The sample tray started from the install folder, where the installer expects it."""
    target = prefix.host_path(DEFAULT_FOLDER[prefix.arch] + "\\safemon\\" + name)
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(TRAY_DIR / name, target)
    return Tray(prefix, name, program=target, fault=fault)


def only(lines, prefix_text):
    found = [line for line in lines if line.startswith(prefix_text)]
    assert len(found) == 1, (prefix_text, lines)
    return found[0]


@pytest.mark.parametrize("tray_name", ["NvSafeTray.exe", "TovrenTray.exe"])
def test_close_request_makes_the_tray_exit(prefix, tray_name):
    tray = Tray(prefix, tray_name)
    assert probe(prefix, "close") == PROBE_OK
    assert tray.exited(timeout=30), tray.lines()
    lines = tray.lines()

    registration = only(lines, "RegisterClient ")
    m = re.match(r"RegisterClient pipe=(\S+) pid=(\d+) handle=(-?\d+) type=(\d+)$", registration)
    assert m, registration
    pipe, pid, handle, client_type = m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)
    assert pipe.startswith("\\\\.\\pipe\\{%08X-82EF-4BCF-" % pid), registration
    assert pipe.endswith("}_")
    assert handle not in (0, -1), "registered before the call-back pipe existed"
    assert client_type == "1"
    # The tray proved the installer's call-back pipe before relying on it.
    assert only(lines, "TestValueClient ") == "TestValueClient value=5769 answer=5769"
    assert only(lines, "SetAuthKey ") == f"SetAuthKey pid={pid} key={CLIENT_KEY} valid=1"
    assert only(lines, "SendMsg2Users ") == (
        f"SendMsg2Users session=-1 class=VantorSafeMonClass bytes=38 msg=74 tag={EXIT_TAG} "
        "windows=1")
    position = {line: n for n, line in enumerate(lines)}
    assert position[registration] < position[only(lines, "SetAuthKey ")]
    # The exit command reaches the window while SendMsg2Users is being answered.
    assert position["window exit command"] < position["window closed"] < position["exit"]
    assert lines[-1] == "exit"


@pytest.mark.parametrize("requests, expected", [
    (("stop",), ["stopService NvActiveDefense=absent"]),
    (("stop", "close"), ["stopService NvActiveDefense=absent", "window closed"]),
])
def test_requests_share_one_registration(prefix, requests, expected):
    tray = Tray(prefix, "NvSafeTray.exe")
    assert probe(prefix, *requests) == PROBE_OK
    if requests[-1] == "close":
        assert tray.exited(timeout=30), tray.lines()
    else:
        assert wait_until(lambda: expected[0] in tray.lines(), timeout=10), tray.lines()
    lines = tray.lines()
    assert sum(line.startswith("RegisterClient ") for line in lines) == 1, lines
    assert sum(line.startswith("SetAuthKey ") for line in lines) == 1, lines
    for line in expected:
        assert line in lines, (line, lines)
    if requests[-1] != "close":
        # A stop request leaves the tray serving: a later close request still reaches it.
        assert tray.proc.poll() is None, "the tray left without being asked to"
        assert probe(prefix, "close") == PROBE_OK
        assert tray.exited(timeout=30), tray.lines()
        assert "window closed" in tray.lines()


def test_without_a_tray_the_requests_send_nothing(prefix):
    assert probe(prefix, "close", "stop") == 10  # nothing was open, nothing sent
    assert not prefix.host_path(RECORD).exists()


def test_installer_asks_the_running_tray_to_close(prefix, small_setup):
    tray = installed_tray(prefix)
    assert prefix.install("/s", installer=small_setup) == 0
    assert tray.exited(timeout=30), tray.lines()
    lines = tray.lines()
    registration = only(lines, "RegisterClient ")
    assert only(lines, "SetAuthKey ").endswith(f"key={CLIENT_KEY} valid=1")
    close = only(lines, "SendMsg2Users ")
    assert "class=VantorSafeMonClass" in close and f"tag={EXIT_TAG}" in close
    assert lines.index(registration) < lines.index(close)


def test_a_tray_program_outside_the_install_folder_is_told_nothing(prefix, small_setup):
    tray = Tray(prefix, "NvSafeTray.exe")
    assert prefix.install("/s", installer=small_setup) == 0
    assert not any(line.startswith(("RegisterClient", "SetAuthKey", "SendMsg2Users"))
                   for line in tray.lines()), tray.lines()


def test_a_program_squatting_on_the_tray_pipe_is_told_nothing(prefix, small_setup):
    record = prefix.host_path("C:\\squat.txt")
    squatter = subprocess.Popen(
        ["wine", str(BWTEST), "squat-tray-pipe", "C:\\squat.txt", "600"], env=prefix.env(),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    prefix._children.append(squatter)
    assert wait_until(lambda: record.exists() and "squatting" in record.read_text(), timeout=60)
    assert prefix.install("/s", installer=small_setup) == 0
    clients = [line for line in record.read_text().splitlines() if line.startswith("client ")]
    # The installer opened the pipe to see who serves it, then left without a word.
    assert clients, "the installer never reached the pipe"
    assert set(clients) == {"client bytes=0"}, clients


@pytest.mark.parametrize("fault, seen", [
    ("mute", "RegisterClient left unanswered"),
    ("hang-close", "SendMsg2Users hanging"),
    ("crash-close", "SendMsg2Users crashing"),
])
def test_a_tray_that_hangs_or_dies_in_a_call_cannot_hold_up_the_silent_run(
        prefix, small_setup, fault, seen):
    tray = installed_tray(prefix, fault=fault)
    started = time.monotonic()
    # The run's own bounds end it; the timeout only keeps a hung run from hanging the suite.
    assert prefix.install("/s", installer=small_setup, timeout=240) == 0
    print(f"silent run with a {fault} tray: {time.monotonic() - started:.1f} s")
    lines = tray.lines()
    assert seen in lines, lines
    if fault == "mute":
        assert not any(line.startswith("SetAuthKey") for line in lines), lines
    else:
        assert only(lines, "SetAuthKey ").endswith(f"key={CLIENT_KEY} valid=1")
    # A tray that did not go when asked is ended with the product's other programs.
    assert tray.exited(timeout=30), lines
