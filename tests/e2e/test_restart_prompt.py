"""The restart prompt of an interactive install, on a real screen (Xvfb).

An install owes a restart when a file of the product is in use and is replaced only at the
next boot, or when an earlier uninstallation left its continuation in RunOnce (a
"Tovrensafeuninst…" value that runs "removeTovren.bat"). The prompt then asks: "Restart
later" starts the product's main program (its stand-in records each start and its command
line), "Restart now" starts nothing and asks Windows to restart once the installer has
ended: a program with a hidden window in the prefix (bwtest watch-end-session) hears the
end of the session and writes it down. Screenshots are kept in
$BW_BUILD_DIR/artefacts/restart/.
"""
from __future__ import annotations

import hashlib
import subprocess

import pytest

from harness import BUILD, BWTEST, host_to_windows, wait_until
from payload_tools import DEFAULT_FOLDER, RUN_ONCE, pending_renames, small_installer
from test_finishing import STAND_IN
from test_interactive import (HEIGHT, INSTALL_BUTTON, INSTALLING_HEIGHT, WIDTH, Installer,
                              centre, screen_prefix)  # noqa: F401 (the fixture)

ARTEFACTS = BUILD / "artefacts" / "restart"
INSTANCE_MUTEX = "Local\\VantorSafeI18NInstaller"
BUTTON_WIDTH, BUTTON_HEIGHT, BUTTON_MARGIN, BUTTON_GAP = 138, 30, 20, 10


@pytest.fixture(scope="module")
def restart_setup(tmp_path_factory, resource_tools):
    return small_installer(resource_tools, tmp_path_factory.mktemp("restart"), "RestartSetup.exe")


def main_program_starts(prefix) -> int:
    # The stand-ins are 32-bit programs: their key is in the 32-bit view.
    value = prefix.reg_query(f"{STAND_IN}\\NvSafeMain", "Starts", view=32)
    return int(value, 16) if value else 0


def main_program_command_line(prefix) -> str | None:
    return prefix.reg_query(f"{STAND_IN}\\NvSafeMain", "CommandLine", view=32)


def hold_old_file(prefix, name: str):
    """An older copy of `name` in the (not yet installed) install folder, held open without
    delete sharing: the install can only replace it at the next boot."""
    folder = DEFAULT_FOLDER[prefix.arch]
    host = prefix.host_path(folder)
    host.mkdir(parents=True, exist_ok=True)
    (host / name).write_bytes(b"MZ an older build")
    return prefix.hold_file(f"{folder}\\{name}")


def press_box_button(screen, box, from_right: int) -> None:
    """The box's button `from_right` places from the right (0: "Restart now", 1: "later"),
    reached in two moves as a hand does, so that it is hovered when pressed."""
    _left, _top, right, bottom = box
    x = right - BUTTON_MARGIN - BUTTON_WIDTH // 2 - from_right * (BUTTON_WIDTH + BUTTON_GAP)
    y = bottom - BUTTON_MARGIN - BUTTON_HEIGHT // 2
    screen.xdotool("mousemove", x - 2, y)
    screen.xdotool("mousemove", x, y)
    screen.xdotool("click", 1)


def restart_prompt(screen, timeout: float = 300):
    """The prompt on the screen: a titled box of at least 520 x 200 that is not the main
    window (before or while installing)."""
    found = []

    def shown():
        found[:] = [w for w in screen.windows() if w[4] and w[2] >= 520 and w[3] >= 200
                    and (w[2], w[3]) not in ((WIDTH, HEIGHT), (WIDTH, INSTALLING_HEIGHT))]
        return bool(found)

    assert wait_until(shown, timeout=timeout), f"no restart prompt: {screen.windows()}"
    left, top, width, height, _ = min(found, key=lambda w: w[2] * w[3])
    return left, top, left + width, top + height


def install_until_prompt(prefix, screen, setup_exe, name: str):
    """Presses Install and waits for the restart prompt; its screenshot is kept."""
    setup = Installer(prefix, screen, setup_exe)
    setup.wait_for_window()
    setup.settled(f"{name}-first-screen")
    setup.press(*centre(INSTALL_BUTTON), f"{name}-install")
    box = restart_prompt(screen)
    shot = setup.settled(f"{name}-prompt")
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    subprocess.run(["convert", str(shot.path), "-crop",
                    f"{box[2] - box[0]}x{box[3] - box[1]}+{box[0]}+{box[1]}", "+repage",
                    str(ARTEFACTS / f"{name}-prompt-box.png")], check=True)
    # The two buttons of the prompt differ from the box's plain background.
    left, top, right, bottom = box
    y = bottom - BUTTON_MARGIN - BUTTON_HEIGHT // 2
    background = shot.pixel(left + 10, y)
    for from_right in (0, 1):
        x = right - BUTTON_MARGIN - BUTTON_WIDTH // 2 - from_right * (BUTTON_WIDTH + BUTTON_GAP)
        assert shot.pixel(x - BUTTON_WIDTH // 2 + 4, y) != background, "a button is missing"
    return setup, box


def expected_main_command_line(prefix) -> str:
    return f'"{DEFAULT_FOLDER[prefix.arch]}\\NvSafeMain.exe" /install'


@pytest.mark.parametrize("screen_prefix", ["win64", "win32"], indirect=True)
def test_restart_later_starts_the_main_program(screen_prefix, restart_setup):
    prefix, go = screen_prefix
    prefix, screen = go()
    with hold_old_file(prefix, "MenuEx.dll"):
        setup, box = install_until_prompt(prefix, screen, restart_setup,
                                          f"{prefix.arch}-later")
        assert main_program_starts(prefix) == 0, "the product started before the answer"
        press_box_button(screen, box, from_right=1)
        assert setup.exit_code() == 0
        targets = [t.lower() for _, t in pending_renames(prefix)]
        assert f"!\\??\\{DEFAULT_FOLDER[prefix.arch]}\\MenuEx.dll".lower() in targets
    assert wait_until(lambda: main_program_starts(prefix) == 1, timeout=60), \
        "the main program was not started"
    assert main_program_command_line(prefix).lower() == expected_main_command_line(prefix).lower()


def test_restart_now_starts_nothing_and_ends_the_session_last(screen_prefix, restart_setup,
                                                              tmp_path):
    prefix, go = screen_prefix
    prefix, screen = go()
    log = tmp_path / "session.txt"
    watcher = prefix.background("watch-end-session", host_to_windows(log), "600",
                                INSTANCE_MUTEX, env={"DISPLAY": screen.display})
    with watcher, hold_old_file(prefix, "MenuEx.dll"):
        setup, box = install_until_prompt(prefix, screen, restart_setup, "now")
        held = prefix.wine(str(BWTEST), "mutex-exists", INSTANCE_MUTEX, check=True).stdout
        assert "mutex=exists" in held, "the asking installer holds its instance mutex"
        press_box_button(screen, box, from_right=0)
        assert setup.exit_code() == 0
        # The session's programs hear the question and then its end; when the question
        # comes the installer has already let go of its instance mutex, so the restart
        # was asked for after its tear-down, as its very last act.
        assert wait_until(lambda: log.exists() and "\nend-session" in log.read_text(),
                          timeout=120), "the session did not end"
        lines = log.read_text().splitlines()
        assert lines[0].startswith("query-end-session ") and lines[1] == "mutex=absent", lines
        assert any(line.startswith("end-session 1 ") for line in lines[2:]), lines
    assert main_program_starts(prefix) == 0, "the main program was started"


def own_continuation(prefix) -> str:
    """The name under which an uninstallation of this very install folder continues."""
    folder = DEFAULT_FOLDER[prefix.arch]
    return "Tovrensafeuninst_" + hashlib.md5(folder.encode("utf-16-le")).hexdigest()


# (case, name of the RunOnce value, its data, whether it owes a restart)
CONTINUATIONS = [
    pytest.param(lambda p: "Tovrensafeuninst_0123456789abcdef0123456789abcdef",
                 '"C:\\Other\\Uninstall.exe" /continue C:\\Other\\removeTovren.bat', True,
                 id="removal-batch-of-another-folder"),
    pytest.param(lambda p: "Tovrensafeuninst_0123456789abcdef0123456789abcdef",
                 '"C:\\Other\\Uninstall.exe" /continue', False, id="no-removal-batch"),
    # The install script removes the continuation of the folder it installs into.
    pytest.param(own_continuation, '"C:\\Old\\Uninstall.exe" /continue removeTovren.bat', False,
                 id="this-folder"),
]


@pytest.mark.parametrize("name_of, data, owes", CONTINUATIONS)
def test_an_uninstall_continuation_owes_a_restart_only_with_its_removal_batch(
        screen_prefix, restart_setup, name_of, data, owes):
    prefix, go = screen_prefix
    # RunOnce is planted after the screen's session has booted: Wine empties it at boot.
    prefix, screen = go()
    name = name_of(prefix)
    prefix.reg_add(RUN_ONCE, name, data, view=32)
    case = "owed" if owes else "not-owed"
    if owes:
        setup, box = install_until_prompt(prefix, screen, restart_setup, f"continuation-{case}")
        press_box_button(screen, box, from_right=1)
    else:
        setup = Installer(prefix, screen, restart_setup)
        setup.wait_for_window()
        setup.settled(f"continuation-{case}-first-screen")
        setup.press(*centre(INSTALL_BUTTON), f"continuation-{case}-install")
    # Without a prompt the run ends by itself once the product is started.
    assert setup.exit_code(timeout=300) == 0
    assert wait_until(lambda: main_program_starts(prefix) == 1, timeout=60), \
        "the main program was not started"
    left = prefix.reg_query(RUN_ONCE, name, view=32)
    assert (left is None) == (name == own_continuation(prefix)), left
