"""The default-browser launch in a fresh prefix: stand-in browsers under the names of the
browser table, signed with the build's keys under a publisher's name or unsigned, registered
as the prefix's default browser the way Windows records the user's choice; each records the
integrity level and command line it was started with. Wine starts every child at the
parent's level whatever label its token carries, so the level is recorded for reading, not
asserted: which browser received the page, and how, is.
"""
from __future__ import annotations

import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from harness import BUILD, REPO, host_to_windows, wait_until

PROBE = BUILD / "tests" / "browser_probe.exe"
STANDIN = BUILD / "tests" / "standin_browser.exe"
BASE_LIBRARY = BUILD / "product" / "bin" / "Tovrenbase.dll"
PE_SIGN = REPO / "tools" / "pe_sign.py"
URL = "http://127.0.0.1:18080/page?x=1"
USER_CHOICE = ("HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations"
               "\\http\\UserChoice")
# The next source after the user's choice: a browser the table does not know.
FALLBACK = "C:\\Browsers\\Other\\surf.exe"


def maker_keys() -> Path:
    cache = (BUILD / "CMakeCache.txt").read_text()
    return Path(re.search(r"^BW_MAKER_KEYS_DIR:PATH=(.*)$", cache, re.M).group(1))


def install_browser(prefix, windows_path: str, signer: str | None) -> Path:
    host = prefix.host_path(windows_path)
    host.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(STANDIN, host)
    if signer:
        subprocess.run([sys.executable, str(PE_SIGN), "sign", str(maker_keys()), str(host),
                        "--signer", signer], check=True)
    return host


def register_class(prefix, progid: str, executable: str) -> None:
    prefix.reg_add(f"HKCR\\{progid}\\shell\\open\\command", "",
                   f'"{executable}" -osint -url "%1"')


def browser_log(host: Path) -> list[tuple[str, str]]:
    log = host.with_name(host.name + ".log")
    if not log.exists():
        return []
    lines = log.read_text(encoding="utf-8").splitlines()
    return [tuple(line.split(" ", 1)) for line in lines if " " in line]


def open_page(prefix) -> str:
    result = prefix.wine(str(PROBE), host_to_windows(BASE_LIBRARY), URL, timeout=120)
    return result.stdout


@pytest.fixture
def browsers(prefix):
    """The prefix with the fallback browser as the http class's command."""
    fallback = install_browser(prefix, FALLBACK, None)
    prefix.reg_add("HKCR\\http\\shell\\open\\command", "", f'"{FALLBACK}" "%1"')
    return prefix, fallback


# (path of the default browser, signer or None, who must receive the page)
CASES = [
    pytest.param("C:\\Browsers\\Mozilla Firefox\\firefox.exe", "Mozilla Corporation", "default",
                 id="signed-firefox"),
    pytest.param("C:\\Browsers\\Google\\chrome.exe", None, "fallback", id="unsigned-chrome"),
    pytest.param("C:\\Browsers\\Google\\chrome.exe", "Tovren Security Center", "fallback",
                 id="chrome-by-another-signer"),
    pytest.param("C:\\Browsers\\Surf\\webview.exe", None, "default", id="unknown-browser"),
]


@pytest.mark.parametrize("path, signer, receiver", CASES)
def test_the_default_browser_gets_the_page_as_its_row_says(browsers, path, signer, receiver):
    prefix, fallback = browsers
    default = install_browser(prefix, path, signer)
    prefix.reg_add(USER_CHOICE, "Progid", "BwTestURL")
    register_class(prefix, "BwTestURL", path)

    assert "opened=1" in open_page(prefix)
    started = default if receiver == "default" else fallback
    assert wait_until(lambda: browser_log(started), timeout=60), "no browser was started"
    ((_level, command_line),) = browser_log(started)
    # The path quoted, then the address quoted.
    assert command_line == f'"{prefix_path(prefix, started)}" "{URL}"'
    if receiver == "fallback":
        assert browser_log(default) == []


def test_a_running_browser_of_the_running_test_is_started_directly(browsers):
    prefix, fallback = browsers
    path = "C:\\Browsers\\Mozilla Firefox\\firefox.exe"
    default = install_browser(prefix, path, "Mozilla Corporation")
    prefix.reg_add(USER_CHOICE, "Progid", "BwTestURL")
    register_class(prefix, "BwTestURL", path)
    prefix.keep_alive()
    prefix.start(path, "--linger")
    assert wait_until(lambda: "firefox.exe" in prefix.processes(), timeout=60)

    assert "opened=1" in open_page(prefix)
    assert wait_until(lambda: browser_log(default), timeout=60), "the browser was not started"
    ((_level, command_line),) = browser_log(default)
    assert command_line == f'"{path}" "{URL}"'
    assert browser_log(fallback) == []


def prefix_path(prefix, host: Path) -> str:
    """The Windows path of a file placed under the prefix's C: drive."""
    relative = host.relative_to(prefix.host_path("C:\\"))
    return "C:\\" + str(relative).replace("/", "\\")
