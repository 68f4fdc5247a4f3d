"""The help switch: "/?", "/help" or the forms administrators know from other installers
prints the switches and exit codes and ends with 0 before the start-up touches anything;
without an output to write to it shows a box. Asked for together with a silent switch, it
is no install: it ends with 104, and shows no box that nobody would answer."""
from __future__ import annotations

import os
import re
import subprocess

import pytest

from harness import BUILD, BWTEST, INSTALLER, REPO, Prefix, host_to_windows, wait_until
from payload_tools import work_folders
from xscreen import on_screen

SHOTS = BUILD / "artefacts" / "help"
INSTANCE_MUTEX = "Local\\VantorSafeI18NInstaller"


def named_codes() -> set[int]:
    """Every status and exit code the program names."""
    header = (REPO / "src" / "base" / "status_codes.h").read_text()
    return {int(n) for n in re.findall(r"^\s*k\w+ = (\d+),", header, re.M)}


def temp_entries(prefix) -> set[str]:
    """What the users' temporary folders hold."""
    users = prefix.host_path("C:\\users")
    return {str(p.relative_to(users)) for p in users.glob("*/AppData/Local/Temp/*")} | \
        {str(p.relative_to(users)) for p in users.glob("*/Temp/*")}


HELP_WITH_SILENT_RUN = 104

HELP_CASES = [
    (["/?"], 0, "question-mark"), (["/help"], 0, "help"), (["/HELP"], 0, "upper-case"),
    (["/?", "/log"], 0, "with-log"), (["/h"], 0, "h"), (["-?"], 0, "dash-question-mark"),
    (["-h"], 0, "dash-h"), (["--help"], 0, "double-dash-help"),
    # A deployment tool reads 0 as "installed": help is not an install.
    (["/s", "/?"], HELP_WITH_SILENT_RUN, "with-s"),
    (["/s:D:\\Apps", "/help"], HELP_WITH_SILENT_RUN, "with-s-folder"),
    (["/quiet", "-h"], HELP_WITH_SILENT_RUN, "with-quiet"),
    (["-s", "--help"], HELP_WITH_SILENT_RUN, "with-dash-s"),
]


@pytest.mark.parametrize("args, code", [c[:2] for c in HELP_CASES], ids=[c[2] for c in HELP_CASES])
def test_help_is_printed_and_nothing_else_happens(prefix, args, code):
    before = temp_entries(prefix)
    # An installer holding the instance mutex would make any other start end with 105.
    with prefix.hold_mutex(INSTANCE_MUTEX):
        result = prefix.wine(str(BWTEST), "run", host_to_windows(INSTALLER), *args)
    assert re.search(rf"^exit={code}$", result.stdout, re.M), result.stdout
    text = result.stdout
    for switch in ("/s[:<folder>]", "/quiet", "/verysilent", "/show", "/c:", "/pmode:", "/ent",
                   "/autodeploy", "/post", "/restartcode:<n>", "/log[:<file>]", "/?", "-?"):
        assert f"  {switch}" in text, switch
    listed = set()
    for first, last in re.findall(r"^  (\d+)(?:-(\d+))? +\S", text, re.M):
        listed |= set(range(int(first), int(last or first) + 1))
    assert named_codes() <= listed, text
    assert temp_entries(prefix) == before
    assert work_folders(prefix) == []
    assert not prefix.reg_key_exists("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
                                     "\\Uninstall\\TovrenBrightwall", view=64)


@pytest.fixture
def screen_prefix(tmp_path):
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-help")
    screen = on_screen(prefix, SHOTS)
    yield prefix, screen
    prefix.close()
    screen.close()


def test_without_an_output_the_help_shows_in_a_box(screen_prefix):
    prefix, screen = screen_prefix
    before = temp_entries(prefix)
    # Started by the shell, as from the desktop: the program gets no standard handles.
    proc = subprocess.Popen(["wine", "start", "/wait", host_to_windows(INSTALLER), "/?"],
                            env=prefix.env({"DISPLAY": screen.display}), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    prefix._children.append(proc)
    assert wait_until(lambda: "Tovren Brightwall Setup" in screen.window_names(), timeout=60), \
        f"no help box: {screen.window_names()}"
    screen.save("help-box")
    assert proc.poll() is None, "the box did not wait for its answer"
    screen.xdotool("key", "Return")
    assert proc.wait(timeout=60) == 0
    assert b"Switches" not in proc.stdout.read()
    assert temp_entries(prefix) == before


def test_help_with_a_silent_switch_shows_no_box_and_ends_with_its_code(screen_prefix):
    prefix, screen = screen_prefix
    before = temp_entries(prefix)
    # As from a deployment tool's start-up script without a console: no standard handles.
    proc = subprocess.Popen(["wine", "start", "/wait", host_to_windows(INSTALLER), "/s", "/?"],
                            env=prefix.env({"DISPLAY": screen.display}), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    prefix._children.append(proc)
    # A box would hold the run until someone answered it; the hang guard bounds the wait.
    assert proc.wait(timeout=120) == HELP_WITH_SILENT_RUN
    screen.save("help-with-s")
    assert [name for name in screen.window_names() if name] == []
    assert temp_entries(prefix) == before
