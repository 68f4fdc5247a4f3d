"""Elevation: a start without administrator rights asks the shell once for an elevated copy
of the installer, and only for an installer file that passes the trust check.

The runs are traced (bwtest trace-limited): the limited-token start is debugged together
with every process it starts, so each new process and its command line is seen the moment
it is created, whatever that process does afterwards; the program's windows are reported
and closed.
"""
import re
import shutil
import subprocess
import sys

import pytest

from harness import BUILD, BWTEST, INSTALLER, REPO

SETUP = "C:\\setup\\BrightwallSetup.exe"
NOT_ELEVATED = 106
# The texts of the language table's default language.
UAC_TITLE = "Tovren Brightwall"


def place_installer(prefix, signed: bool) -> str:
    """The installer in C:\\setup; `signed`: as the maker ships it, with the maker's signature."""
    folder = prefix.host_path("C:\\setup")
    folder.mkdir(exist_ok=True)
    copy = folder / "BrightwallSetup.exe"
    shutil.copyfile(INSTALLER, copy)
    if signed:
        subprocess.run([sys.executable, str(REPO / "tools" / "pe_sign.py"), "sign",
                        str(BUILD / "maker-keys"), str(copy)], check=True)
    return SETUP


def traced(prefix, *args: str):
    """Runs the installer with the limited token: the command lines of that process and of
    those it started, the titles of its windows, and its exit code."""
    out = prefix.wine(str(BWTEST), "trace-limited", SETUP, *args, timeout=300).stdout
    exit_code = re.search(r"^exit=(\d+)$", out, re.M)
    assert exit_code, out
    return (re.findall(r"^process=(.*)$", out, re.M), re.findall(r"^window=(.*)$", out, re.M),
            int(exit_code.group(1)))


@pytest.mark.parametrize("signed", [True, False], ids=["signed", "unsigned"])
def test_an_interactive_limited_start_asks_once_for_an_elevated_copy(prefix, signed):
    place_installer(prefix, signed)
    processes, windows, exit_code = traced(prefix, "/ent")
    assert exit_code == NOT_ELEVATED
    assert windows == [], "the first run shows nothing"
    if not signed:
        # The trust check refuses the installer's own file: nothing is started.
        assert len(processes) == 1, processes
        return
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
