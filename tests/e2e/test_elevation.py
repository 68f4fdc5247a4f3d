"""Elevation: a start without administrator rights asks the shell once for an elevated copy
of the installer, and only for an installer file that passes the trust check.

The runs are traced (bwtest trace-limited): the limited-token start is debugged together
with every process it starts, so each new process and its command line is seen the moment
it is created, whatever that process does afterwards; the program's windows are reported
and closed. An installer file that fails the trust check is run on a real screen (Xvfb)
instead, where the damaged-file warning it shows is looked at and answered.
"""
import os
import re
import shutil
import subprocess
import sys

import pytest

from harness import BUILD, BWTEST, INSTALLER, REPO, Prefix, wait_until
from xscreen import Screen, use_real_screen

ARTEFACTS = BUILD / "artefacts" / "elevation"

SETUP = "C:\\setup\\BrightwallSetup.exe"
NOT_ELEVATED = 106
# The texts of the language table's default language.
UAC_TITLE = "Tovren Brightwall"
# The damaged-file warning's caption (without a product language: English).
WARNING_TITLE = "Tovren Brightwall"
# The main window's size and the place of its close button in it.
MAIN_WINDOW = (552, 434)
CLOSE_BUTTON = (531, 21)


def place_installer(prefix, signed: bool) -> str:
    """The installer in C:\\setup; `signed`: as it is built, with the maker's signature;
    otherwise without it."""
    folder = prefix.host_path("C:\\setup")
    folder.mkdir(exist_ok=True)
    copy = folder / "BrightwallSetup.exe"
    shutil.copyfile(INSTALLER, copy)
    if not signed:
        subprocess.run([sys.executable, str(REPO / "tools" / "pe_sign.py"), "unsign", str(copy)],
                       check=True)
    return SETUP


def trace_of(out: str):
    """The command lines of the traced process and of those it started, the titles of its
    windows, and its exit code."""
    exit_code = re.search(r"^exit=(\d+)$", out, re.M)
    assert exit_code, out
    return (re.findall(r"^process=(.*)$", out, re.M), re.findall(r"^window=(.*)$", out, re.M),
            int(exit_code.group(1)))


def traced(prefix, *args: str):
    """Runs the installer with the limited token, traced."""
    return trace_of(prefix.wine(str(BWTEST), "trace-limited", SETUP, *args, timeout=300).stdout)


def test_an_interactive_limited_start_asks_once_for_an_elevated_copy(prefix):
    place_installer(prefix, signed=True)
    processes, windows, exit_code = traced(prefix, "/ent")
    assert exit_code == NOT_ELEVATED
    assert windows == [], "the first run shows nothing"
    assert len(processes) == 2, processes
    first, copy = processes
    # The copy's parameters are the whole first command line, its program path included,
    # with the marker after the options.
    assert copy.endswith(" " + first + " /elevated"), copy
    assert copy.lower().count("brightwallsetup.exe") == 2, copy


def test_an_elevated_copy_that_still_lacks_rights_shows_the_box_once_and_stops(prefix):
    place_installer(prefix, signed=True)
    processes, windows, exit_code = traced(prefix, "/ent", "/ELEVATED")
    assert exit_code == NOT_ELEVATED
    assert windows == [UAC_TITLE]
    assert len(processes) == 1, f"a marked copy relaunched: {processes}"


def test_a_silent_limited_start_ends_with_106_and_starts_nothing(prefix):
    place_installer(prefix, signed=True)
    processes, windows, exit_code = traced(prefix, "/s")
    assert exit_code == NOT_ELEVATED
    assert windows == []
    assert len(processes) == 1, processes


@pytest.fixture
def screen_prefix(tmp_path):
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-elevation")
    screen = Screen(ARTEFACTS)
    yield prefix, screen
    prefix.close()
    screen.close()


def watched(prefix, screen, tmp_path, verb: str, *args: str):
    """Starts the installer traced on the screen (bwtest watch or watch-limited): its
    windows stay for the test to answer. The run, and the file its trace goes to."""
    trace = tmp_path / "trace.txt"
    with open(trace, "wb") as out:
        run = subprocess.Popen(["wine", str(BWTEST), verb, SETUP, *args],
                               env=prefix.env({"DISPLAY": screen.display}), stdout=out,
                               stderr=subprocess.DEVNULL)
    prefix._children.append(run)
    return run, trace


def answer_damaged_file_warning(screen, run, trace, name: str) -> None:
    """Waits for the damaged-file warning, keeps its picture, checks that the run waits for
    the answer, and answers No."""
    def warnings():
        return [w for w in screen.windows()
                if w[4] == WARNING_TITLE and (w[2], w[3]) != MAIN_WINDOW]

    assert wait_until(warnings, timeout=120), f"no warning: {screen.windows()}"
    left, top, width, height, _ = warnings()[0]
    for box in screen.xdotool("search", "--onlyvisible", "--name", f"^{WARNING_TITLE}$").split():
        screen.xdotool("windowfocus", "--sync", box, check=False)

    # The box is drawn once its middle row is no longer the white of the root window.
    def drawn():
        shot = screen.shot(name)
        return any(shot.pixel(x, top + height // 2) != (255, 255, 255)
                   for x in range(left + 4, left + width - 4, 4))

    assert wait_until(drawn, timeout=60), "the warning was never drawn"
    subprocess.run(["convert", str(ARTEFACTS / f"{name}.png"), "-crop",
                    f"{width}x{height}+{left}+{top}", "+repage",
                    str(ARTEFACTS / f"{name}-box.png")], check=True)
    assert run.poll() is None and "exit=" not in trace.read_text(errors="replace"), \
        "the run did not wait for the answer"
    screen.xdotool("key", "n")
    assert wait_until(lambda: not warnings(), timeout=60), "the warning stays"


def test_an_installer_file_that_fails_the_trust_check_is_not_elevated_and_the_user_is_warned(
        screen_prefix, tmp_path):
    prefix, screen = screen_prefix
    place_installer(prefix, signed=False)
    use_real_screen(prefix)
    run, trace = watched(prefix, screen, tmp_path, "watch-limited", "/ent")
    answer_damaged_file_warning(screen, run, trace, "untrusted-installer-elevation")
    run.wait(timeout=120)

    processes, windows, exit_code = trace_of(trace.read_text(errors="replace"))
    assert exit_code == NOT_ELEVATED
    # The damaged-file warning, and nothing was started: the trust check refused the
    # installer's own file.
    assert windows == [WARNING_TITLE], windows
    assert len(processes) == 1, processes


@pytest.mark.parametrize("signed", [True, False], ids=["signed", "unsigned"])
def test_the_continuation_after_a_restart_hands_on_only_to_a_trusted_installer_file(
        screen_prefix, tmp_path, signed):
    prefix, screen = screen_prefix
    place_installer(prefix, signed)
    use_real_screen(prefix)
    run, trace = watched(prefix, screen, tmp_path, "watch", "/post")
    if not signed:
        # Not handed on, and nothing to tell: this run goes on by itself, to its first
        # screen; closed there.
        assert wait_until(lambda: screen.window_of_size(*MAIN_WINDOW), timeout=120), \
            screen.windows()
        left, top, _, _ = screen.window_of_size(*MAIN_WINDOW)
        for dx in (-2, 0):
            screen.xdotool("mousemove", left + CLOSE_BUTTON[0] + dx, top + CLOSE_BUTTON[1])
        screen.xdotool("click", 1)
    run.wait(timeout=300)

    processes, windows, exit_code = trace_of(trace.read_text(errors="replace"))
    assert exit_code == 0
    if not signed:
        assert len(processes) == 1, f"a refused file was started: {processes}"
        return
    # The trusted copy does the quiet-system wait; this run ends without a window. The
    # copy's command line names no program: it is the options alone, after a blank.
    assert windows == [], windows
    assert len(processes) == 2, processes
    first, copy = processes
    assert copy == " /post:wait", repr(copy)
