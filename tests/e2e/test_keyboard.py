"""The interactive road with the keyboard alone, on a real screen with a window manager
(openbox under Xvfb, so that the installer's window takes the keyboard as on a desktop):
key presses from the first screen to the installed product, the focus indicator, the
licence box and the options panel reached with Tab, and a check box that looks after twenty
hovers as it did at first. Screenshots are kept in $BW_BUILD_DIR/artefacts/keyboard/.
"""
from __future__ import annotations

import contextlib
import os
from pathlib import Path

import pytest

from harness import BUILD, Prefix, wait_until
from payload_tools import DEFAULT_FOLDER, small_installer, work_folders
from test_interactive import (HEIGHT, INSTALL_BUTTON, INSTALLING_HEIGHT, LICENCE_ROW, WIDTH,
                              Installer, start_session)
from test_log import log_lines
from test_restart_prompt import hold_old_file, main_program_starts, restart_prompt
from test_silent_install import check_files, check_shortcuts, check_uninstall_entry
from xscreen import Screen

ARTEFACTS = BUILD / "artefacts" / "keyboard"
ACCENT = (0x00, 0xAE, 0xFF)  # the skin's accent blue, the colour of the focus indicator
PANEL_HEIGHT = 98
# From the licence box: its two links, the user-experience box, its link, then Options.
TABS_TO_OPTIONS = 5


@contextlib.contextmanager
def managed_screen(tmp_path, artefacts: Path, suffix: str):
    """A fresh 64-bit prefix on a screen with a window manager, its session started."""
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-{suffix}", "win64")
    screen = Screen(artefacts, window_manager=True)
    try:
        start_session(prefix, screen)
        yield prefix, screen
    finally:
        prefix.close()
        screen.close()


@pytest.fixture
def keyboard_screen(tmp_path):
    with managed_screen(tmp_path, ARTEFACTS, "keys") as prefix_and_screen:
        yield prefix_and_screen


def check_installed_and_started(prefix) -> None:
    """The whole product in place and registered, no work folder left, the product started
    by the finishing step (which only a window that saw its installation's end runs)."""
    folder = DEFAULT_FOLDER[prefix.arch]
    check_files(prefix, folder)
    check_uninstall_entry(prefix, folder, prefix.arch)
    check_shortcuts(prefix, folder)
    assert work_folders(prefix) == []
    assert wait_until(lambda: main_program_starts(prefix) == 1, timeout=60), \
        "the product was not started"


def accent_left_of(setup: Installer, shot, x: int, row: int, reach: int = 6) -> bool:
    """Whether the accent colour stands in the few pixels left of `x` on `row` (window
    coordinates): the indicator's left line beside a check box."""
    return any(shot.pixel(*setup.at(x - d, row)) == ACCENT for d in range(1, reach + 1))


def wait_for_shot(setup: Installer, name: str, predicate, what: str):
    latest = []

    def there():
        latest[:] = [setup.screen.shot(name)]
        return predicate(latest[0])

    assert wait_until(there, timeout=60), what
    return latest[0]


def test_a_keyboard_only_install(keyboard_screen):
    prefix, screen = keyboard_screen
    setup = Installer(prefix, screen)
    setup.wait_for_window()
    screen.wait_for_keyboard(WIDTH, HEIGHT)
    install_probe = setup.at(INSTALL_BUTTON[0] + 30, (INSTALL_BUTTON[1] + INSTALL_BUTTON[3]) // 2)
    first = wait_for_shot(setup, "first-screen",
                          lambda shot: shot.pixel(*install_probe) != (255, 255, 255),
                          "the first screen is not painted")
    enabled_look = first.pixel(*install_probe)
    box = setup.box_left(first, LICENCE_ROW)
    assert not accent_left_of(setup, first, box, LICENCE_ROW), "an indicator before any key"

    # Tab: from Install (where the keyboard starts) to the licence box, with the indicator.
    screen.key("Tab")
    wait_for_shot(setup, "licence-box-focused",
                  lambda shot: accent_left_of(setup, shot, box, LICENCE_ROW),
                  "no focus indicator at the licence box")
    # Space unchecks it, which disables Install; Space again enables it.
    screen.key("space")
    wait_for_shot(setup, "install-disabled",
                  lambda shot: shot.pixel(*install_probe) != enabled_look,
                  "Space on the licence box did not disable Install")
    screen.key("Return")
    screen.key("space")
    wait_for_shot(setup, "install-enabled",
                  lambda shot: shot.pixel(*install_probe) == enabled_look,
                  "Space on the licence box did not enable Install again")
    assert screen.window_of_size(WIDTH, INSTALLING_HEIGHT) is None, \
        "Enter started a disabled Install"

    # Tab reaches Options; Space unfolds the panel, whose folder field is the next stop.
    screen.key(*["Tab"] * TABS_TO_OPTIONS)
    screen.key("space")
    assert wait_until(lambda: screen.window_of_size(WIDTH, PANEL_HEIGHT), timeout=60), \
        "Options did not unfold the panel"
    left, top, right, bottom = screen.window_of_size(WIDTH, PANEL_HEIGHT)
    unfolded = screen.shot("options-unfolded")
    screen.key("Tab")
    wait_for_shot(setup, "folder-field-focused",
                  lambda shot: shot.crop(left, top, right, bottom) !=
                  unfolded.crop(left, top, right, bottom),
                  "no focus indicator in the panel")
    # Back to Options, which folds the panel again.
    screen.key("shift+Tab", "space")
    assert wait_until(lambda: screen.window_of_size(WIDTH, PANEL_HEIGHT) is None, timeout=60), \
        "Options did not fold the panel"

    # Back on the licence box, Enter is Install.
    screen.key(*["shift+Tab"] * TABS_TO_OPTIONS)
    wait_for_shot(setup, "licence-box-again",
                  lambda shot: accent_left_of(setup, shot, box, LICENCE_ROW),
                  "Shift+Tab did not come back to the licence box")
    screen.key("Return")
    setup.wait_for_window(INSTALLING_HEIGHT)
    screen.shot("progress")
    assert setup.exit_code() == 0
    check_installed_and_started(prefix)


def test_esc_closes_the_first_screen(keyboard_screen):
    prefix, screen = keyboard_screen
    setup = Installer(prefix, screen)
    setup.wait_for_window()
    screen.wait_for_keyboard(WIDTH, HEIGHT)
    screen.key("Escape")
    assert setup.exit_code(timeout=120) == 0
    assert not (prefix.host_path(DEFAULT_FOLDER[prefix.arch])).exists()


def test_a_check_box_after_twenty_hovers_looks_as_at_first(keyboard_screen):
    prefix, screen = keyboard_screen
    setup = Installer(prefix, screen)
    setup.wait_for_window()
    first = wait_for_shot(setup, "box-first", lambda shot: setup.box_left(shot, LICENCE_ROW) > 0,
                          "the first screen is not painted")
    box = setup.box_left(first, LICENCE_ROW)
    area = (box - 6, LICENCE_ROW - 12, box + 22, LICENCE_ROW + 12)
    before = setup.crop(first, area)
    inside = setup.at(box + 8, LICENCE_ROW)
    outside = setup.at(box + 8, LICENCE_ROW - 60)
    for _ in range(20):
        screen.xdotool("mousemove", *inside)
        screen.xdotool("mousemove", *outside)
    last = wait_for_shot(setup, "box-after-hovers", lambda shot: setup.crop(shot, area) == before,
                         "the check box looks otherwise after twenty hovers")
    assert setup.crop(last, area) == before
    screen.wait_for_keyboard(WIDTH, HEIGHT)
    screen.key("Escape")
    assert setup.exit_code(timeout=120) == 0


# --- the restart prompt ----------------------------------------------------------------------

RESTART_LOG = "C:\\restart.log"


@pytest.fixture(scope="module")
def restart_setup(tmp_path_factory, resource_tools):
    return small_installer(resource_tools, tmp_path_factory.mktemp("keys-restart"),
                           "RestartSetup.exe")


@pytest.mark.parametrize("keys", [["Escape"], ["alt+F4"], ["Return"], ["Tab", "shift+Tab",
                                                                      "space"]],
                         ids=["esc", "alt-f4", "enter", "tab-back-space"])
def test_dismissing_the_restart_prompt_from_the_keyboard_restarts_nothing(
        keyboard_screen, restart_setup, keys):
    prefix, screen = keyboard_screen
    with hold_old_file(prefix, "MenuEx.dll"):
        setup = Installer(prefix, screen, restart_setup, args=(f"/log:{RESTART_LOG}",))
        setup.wait_for_window()
        screen.wait_for_keyboard(WIDTH, HEIGHT)
        screen.key("Return")
        box = restart_prompt(screen)
        screen.wait_for_keyboard(box[2] - box[0], box[3] - box[1])
        screen.shot(f"prompt-{keys[0]}")
        screen.key(*keys)
        assert setup.exit_code() == 0
    log = log_lines(prefix, RESTART_LOG)
    assert "restart: later" in log and not any(line.startswith("restart: now") for line in log)
    assert wait_until(lambda: main_program_starts(prefix) == 1, timeout=60), \
        "the product was not started"
