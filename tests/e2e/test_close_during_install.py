"""An interactive installation cannot be ended half-way: a close request to the installer's
windows (what `taskkill` without /f sends) and the end of the session (`wineboot -e`) while
its files are being written leave the window until the end, a complete installation and
the product started, as without them.

The installer is held (SIGSTOP of its Wine host process) once its log says that the files
are being deployed; the request is made while it stands still and it goes on afterwards,
so the request always comes in the middle of the installation. Screenshots are kept in
$BW_BUILD_DIR/artefacts/close/.
"""
from __future__ import annotations

import subprocess

import pytest

from harness import BUILD, INSTALLER, wait_until
from run_hold import held_at
from test_interactive import HEIGHT, INSTALLING_HEIGHT, WIDTH, Installer
from test_keyboard import check_installed_and_started, managed_screen
from test_log import log_lines

ARTEFACTS = BUILD / "artefacts" / "close"
LOG = "C:\\close.log"
HOLD_AT = "step deploy files: begun"
REFUSED = "end of the session refused: the installation runs"


@pytest.fixture
def install_screen(tmp_path):
    with managed_screen(tmp_path, ARTEFACTS, "close") as prefix_and_screen:
        yield prefix_and_screen


def close_request(prefix, screen):
    """taskkill without /f: a close request to every window of the installer."""
    sent = prefix.wine("taskkill", "/im", INSTALLER.name, env={"DISPLAY": screen.display})
    assert "WM_CLOSE" in sent.stdout or "close" in sent.stdout.lower(), sent.stdout


def end_of_session(prefix, screen):
    """wineboot -e asks each program in turn whether the session may end. The held
    installer cannot answer, so wineboot shows its wait dialog after a while: then the
    question is on its way to the installer, which answers when it goes on."""
    titled = {w for w in screen.windows() if w[4]}
    ending = subprocess.Popen(["wine", "wineboot", "-e"],
                              env=prefix.env({"DISPLAY": screen.display}),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    prefix._children.append(ending)
    assert wait_until(lambda: ending.poll() is not None or
                      any(w[4] and w not in titled for w in screen.windows()), timeout=120), \
        "wineboot neither waited for the installer nor ended"
    assert ending.poll() is None, "wineboot ended the session without asking the installer"
    screen.shot("end-of-session-waiting")
    return ending


@pytest.mark.parametrize("request_end", [close_request, end_of_session],
                         ids=["close-request", "end-of-session"])
def test_an_installation_asked_to_end_half_way_completes(install_screen, request_end):
    prefix, screen = install_screen
    setup = Installer(prefix, screen, args=(f"/log:{LOG}",))
    setup.wait_for_window()
    screen.wait_for_keyboard(WIDTH, HEIGHT)
    screen.key("Return")
    setup.wait_for_window(INSTALLING_HEIGHT)
    with held_at(prefix, INSTALLER.name, prefix.host_path(LOG), HOLD_AT,
                 ended=lambda: setup.proc.poll() is not None):
        ending = request_end(prefix, screen)
    if ending:
        ending.wait(timeout=120)
    assert setup.exit_code() == 0
    check_installed_and_started(prefix)
    if request_end is end_of_session:
        assert REFUSED in log_lines(prefix, LOG)
