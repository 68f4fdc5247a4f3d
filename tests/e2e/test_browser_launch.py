"""The default-browser launch in a fresh prefix: stand-in browsers under the names of the
browser table, signed with the build's keys under a publisher's name or unsigned, registered
as the prefix's default browser the way Windows records the user's choice; each records the
integrity level and command line it was started with. Wine starts every child at the
parent's level whatever label its token carries, so the level is recorded for reading, not
asserted: which browser received the page, and how, is.

Also the damaged-file warning on a real screen (Xvfb): an installer whose main program was
changed after signing shows the system's box on the interactive road instead of starting it
(a silent run shows nothing: test_deployment.py); Yes opens the download page in the user's
browser, and the damaged-file report reaches a loopback server unless the user opted out of
the user-experience programme.
"""
from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from harness import BUILD, REPO, host_to_windows, wait_until

PROBE = BUILD / "tests" / "browser_probe.exe"
ARTEFACTS = BUILD / "artefacts" / "integrity"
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


# --- the damaged-file warning --------------------------------------------------------------

@pytest.fixture(scope="module")
def report_server():
    from test_reports import ReportServer, cache_value
    port = re.search(r":(\d+)/", cache_value("BW_URL_ENDPOINT")).group(1)
    server = ReportServer(len(port))
    yield server
    server.close()


@pytest.fixture(scope="module")
def damaged_main_setup(tmp_path_factory, resource_tools, report_server):
    """An installer whose payload has the product's links on the loopback server and a main
    program changed after signing."""
    from harness import installer_with_resources
    from payload_tools import build_archive
    from test_reports import PAYLOAD_FILES, payload_root
    directory = tmp_path_factory.mktemp("damaged_main")
    root = payload_root(directory, report_server.endpoint)
    main = root / "NvSafeMain.exe"
    data = bytearray(main.read_bytes())
    data[0x400 + 16] ^= 0xFF  # a byte of the first section's code
    main.write_bytes(bytes(data))
    archive = build_archive(root, PAYLOAD_FILES, directory / "payload.7z")
    return installer_with_resources(resource_tools, directory, "DamagedMainSetup.exe",
                                    {("FILE", 501): archive})
@pytest.fixture
def screen_prefix(tmp_path):
    from harness import Prefix
    from xscreen import on_screen
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-damaged")
    screen = on_screen(prefix, ARTEFACTS)
    yield prefix, screen
    prefix.close()
    screen.close()


# The main window writes the user-experience choice of its own box, so the opt-out is shown
# on the silent road (test_deployment.py).
@pytest.mark.parametrize("answer", ["y", "n"], ids=["yes-opens-the-page", "no-opens-nothing"])
def test_a_main_program_that_fails_the_trust_check_is_not_started_and_the_user_is_warned(
        screen_prefix, damaged_main_setup, report_server, tmp_path, answer):
    from harness import BWTEST
    from test_reports import CHANNEL
    prefix, screen = screen_prefix
    report_server.mode = "answer"
    report_server.request_lines.clear()
    # The download page goes to the user's browser.
    browser = install_browser(prefix, "C:\\Browsers\\Surf\\webview.exe", None)
    prefix.reg_add(USER_CHOICE, "Progid", "BwTestURL")
    register_class(prefix, "BwTestURL", "C:\\Browsers\\Surf\\webview.exe")
    # The set-up ran without a display: its server goes before the run on the screen.
    prefix.wait_for_server_end()
    exit_file = tmp_path / "installer-exit.txt"
    with open(exit_file, "wb") as out:
        # The interactive road, which installs by itself and then starts the main program.
        subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(damaged_main_setup),
                          "/autodeploy"], env=prefix.env({"DISPLAY": screen.display}), stdout=out,
                         stderr=subprocess.DEVNULL)

    def warning_windows() -> list[str]:
        # The main window has the same caption and its own width.
        def width(window: str) -> str:
            return screen.xdotool("getwindowgeometry", "--shell", window, check=False)
        return [w for w in screen.window_ids("^Tovren Brightwall$")
                if "WIDTH=552\n" not in width(w)]

    assert wait_until(warning_windows, timeout=300), "no damaged-file warning appeared"
    box = warning_windows()[0]
    # The box is drawn once the middle of the screen is no longer all white.
    screen.xdotool("windowfocus", "--sync", box)

    def box_drawn() -> bool:
        shot = screen.shot(f"damaged_file_warning-{answer}")
        return any(shot.pixel(x, y) != (255, 255, 255)
                   for x in range(300, 724, 4) for y in (360, 384, 408))

    assert wait_until(box_drawn, timeout=60), "the warning was never drawn"
    assert "exit=" not in exit_file.read_text(errors="replace"), "the run did not wait"
    # The answer by the box's keyboard mnemonic.
    screen.xdotool("key", answer)
    assert wait_until(lambda: "exit=" in exit_file.read_text(errors="replace"), timeout=120), \
        "the installer did not end after the answer"
    assert re.search(r"exit=0\b", exit_file.read_text(errors="replace"))
    assert "nvsafemain.exe" not in prefix.processes()
    damaged_reports = [p for p in report_server.paths() if "nosign.htm" in p]
    assert len(damaged_reports) == 1, report_server.paths()
    assert "NvSafeMain.exe" in damaged_reports[0] and f"re={answer}" in damaged_reports[0]
    if answer == "y":
        assert wait_until(lambda: browser_log(browser), timeout=60), "no download page opened"
        ((_level, command_line),) = browser_log(browser)
        # The download page of the product's language and the installer's channel.
        page = command_line.split('" "', 1)[1].rstrip('"')
        assert page.startswith(report_server.endpoint) and page.endswith(f"/en/{CHANNEL}/"), page
    else:
        assert browser_log(browser) == []
