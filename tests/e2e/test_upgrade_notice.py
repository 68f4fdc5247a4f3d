"""The silent run's notice and the message boxes on a real screen (Xvfb).

A silent upgrade puts its icon into the notification area (Wine's own tray window, which
shows only while it holds an icon) and refuses shutdown and log-off; a fresh silent install
shows nothing and ends with its code. The message box and the restart prompt are shown by
tests/helpers/screens_probe with the installer's skin and language table, screenshotted and
answered with the mouse. Screenshots are kept in $BW_BUILD_DIR/artefacts/screens/.
"""
from __future__ import annotations

import os
import re
import subprocess
from pathlib import Path

import pytest

from harness import BUILD, BWTEST, Prefix, host_to_windows, wait_until
from xscreen import Screen, on_screen

PROBE = BUILD / "tests" / "screens_probe.exe"
ARTEFACTS = BUILD / "artefacts" / "screens"
TRAY_WINDOW = "Wine System Tray"


@pytest.fixture
def screen_prefix(request, tmp_path):
    """A fresh prefix (32-bit unless parametrized indirectly) on an Xvfb screen."""
    assert PROBE.exists(), f"{PROBE} is not built"
    arch = getattr(request, "param", "win32")
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-notice", arch)
    screen = on_screen(prefix, ARTEFACTS)
    yield prefix, screen
    prefix.close()
    screen.close()


def start_silent_install(prefix: Prefix, screen: Screen, installer: Path) -> subprocess.Popen:
    proc = subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(installer), "/s"],
                            env=prefix.env({"DISPLAY": screen.display}),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    prefix._children.append(proc)
    return proc


def exit_code(proc: subprocess.Popen) -> int:
    out, _ = proc.communicate(timeout=300)
    m = re.search(r"^exit=(\d+)$", out, re.M)
    assert m, f"no exit code: {out!r}"
    return int(m.group(1))


def ask_to_end_session(prefix: Prefix, screen: Screen, logoff: bool) -> str:
    result = subprocess.run(["wine", str(PROBE), "query-end-session", "1" if logoff else "0", "60"],
                            env=prefix.env({"DISPLAY": screen.display}), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, timeout=120)
    return result.stdout.strip()


@pytest.mark.parametrize("screen_prefix", ["win64", "win32"], indirect=True)
def test_a_fresh_silent_install_shows_nothing_and_a_silent_upgrade_keeps_the_user_from_leaving(
        screen_prefix, small_setup):
    prefix, screen = screen_prefix

    # Fresh: no icon at any moment of the run, and the run ends with its code.
    fresh = start_silent_install(prefix, screen, small_setup)
    icon_seen = False
    while fresh.poll() is None:
        icon_seen = icon_seen or screen.shows(TRAY_WINDOW)
    assert exit_code(fresh) == 0
    assert not icon_seen, "a fresh silent install showed a notification-area icon"

    # Upgrade: the icon comes, shutdown and log-off are refused while the window lives.
    upgrade = start_silent_install(prefix, screen, small_setup)
    assert wait_until(lambda: screen.shows(TRAY_WINDOW) or upgrade.poll() is not None,
                      timeout=120)
    assert screen.shows(TRAY_WINDOW), "the silent upgrade showed no notification-area icon"
    screen.save(f"upgrade-tray-icon-{prefix.arch}", crop=(0, 0, 200, 60))
    assert ask_to_end_session(prefix, screen, logoff=False) == "refused"
    assert ask_to_end_session(prefix, screen, logoff=True) == "refused"
    assert exit_code(upgrade) == 0
    # The icon goes with the notice.
    assert wait_until(lambda: not screen.shows(TRAY_WINDOW), timeout=30)


class ProbeBox:
    """A box shown by screens_probe, with the rectangles it reports."""

    def __init__(self, prefix: Prefix, screen: Screen, events: Path, *args: str):
        self.events = events
        self.proc = subprocess.Popen(["wine", str(PROBE), args[0], host_to_windows(events),
                                      *args[1:]],
                                     env=prefix.env({"DISPLAY": screen.display}),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        prefix._children.append(self.proc)
        assert wait_until(lambda: "ready" in self.lines(), timeout=60), \
            f"the box did not come up: {self.lines()}"

    def lines(self) -> list[str]:
        return self.events.read_text().splitlines() if self.events.exists() else []

    def rect(self, name: str) -> tuple[int, int, int, int]:
        for line in self.lines():
            m = re.match(rf"^rect {name} (-?\d+) (-?\d+) (-?\d+) (-?\d+)$", line)
            if m:
                return tuple(map(int, m.groups()))
        raise AssertionError(f"no rect {name}: {self.lines()}")

    def names(self) -> list[str]:
        return [line.split()[1] for line in self.lines() if line.startswith("rect ")]

    def click(self, screen: Screen, name: str) -> None:
        left, top, right, bottom = self.rect(name)
        screen.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2)
        screen.xdotool("click", "1")

    def answer(self) -> str:
        assert wait_until(lambda: any(l.startswith("answer ") for l in self.lines()), timeout=30)
        self.proc.wait(timeout=30)
        return next(l for l in self.lines() if l.startswith("answer ")).split(" ", 1)[1]


@pytest.mark.parametrize("button,answer", [("middle", "later"), ("right", "now")])
def test_the_restart_prompt_answers_with_the_button_clicked(screen_prefix, tmp_path, button,
                                                             answer):
    prefix, screen = screen_prefix
    box = ProbeBox(prefix, screen, tmp_path / "events.txt", "restart", "en")
    assert box.names() == ["box", "middle", "right"]
    if answer == "later":
        screen.save("restart-prompt", crop=box.rect("box"))
    box.click(screen, button)
    assert box.answer() == answer


@pytest.mark.parametrize("language", ["en", "zh-CN"])
def test_a_message_box_shows_its_lines_and_ends_with_ok(screen_prefix, tmp_path, language):
    prefix, screen = screen_prefix
    # A two-line text of the table.
    box = ProbeBox(prefix, screen, tmp_path / "events.txt", "box", language, "ERROR_NODISKSPACE")
    assert box.names() == ["box", "right"]
    left, top, right, bottom = box.rect("box")
    assert right - left >= 520 and bottom - top >= 200
    screen.save(f"message-box-{language}", crop=box.rect("box"))
    box.click(screen, "right")
    assert box.answer() == "1"
