"""The options panel of the real installer on a real screen (Xvfb): the Options button
unfolds it under the main window and folds it again, and a folder picked in the system's
folder picker becomes the install folder, or is refused with its message while the panel
keeps the folder it had.

The picker is the system's own (SHBrowseForFolder); `bwtest answer-picker` answers it as a
person does, by selecting the folder in its tree and pressing OK. What the installer told
the user comes from its log (/log): one "message KEY" line per box. Screenshots are kept in
$BW_BUILD_DIR/artefacts/options/.
"""
from __future__ import annotations

import os
import subprocess

import pytest

from harness import BUILD, BWTEST, Prefix, wait_until
from payload_tools import DEFAULT_FOLDER, check_files
from test_interactive import (HEIGHT, INSTALL_BUTTON, INSTALLING_HEIGHT, WIDTH, Installer,
                              centre, click_box_button, message_box, start_session)
from test_log import log_lines
from xscreen import Screen, Shot

ARTEFACTS = BUILD / "artefacts" / "options"
PANEL_HEIGHT = 98
# In the main window: the Options button at the right end above the bottom edge.
OPTIONS_BUTTON = (527, 415)
# In the panel: the middle of the folder field (500 wide, 26 from either side, under the
# label row).
FOLDER_FIELD = (276, 68)
LOG = "C:\\options.log"


@pytest.fixture
def panel_prefix(tmp_path):
    """A fresh prefix and a screen; the test prepares the prefix, then calls go()."""
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-options")
    screen = Screen(ARTEFACTS)

    def go() -> Installer:
        start_session(prefix, screen)
        setup = Installer(prefix, screen, args=(f"/log:{LOG}",))
        setup.wait_for_window()
        return setup

    yield prefix, screen, go
    prefix.close()
    screen.close()


class Panel:
    """The options panel of `setup`, found on the screen by its size."""

    def __init__(self, setup: Installer):
        self.setup = setup
        self.screen = setup.screen

    def rect(self):
        return self.screen.window_of_size(WIDTH, PANEL_HEIGHT)

    def toggle(self, unfolded: bool, name: str) -> Shot:
        self.setup.press(*OPTIONS_BUTTON, name)
        self.screen.xdotool("mousemove", 0, 0)
        assert wait_until(lambda: bool(self.rect()) == unfolded, timeout=30), \
            f"the panel is not {'unfolded' if unfolded else 'folded'}: {self.screen.windows()}"
        return self.setup.settled(name)

    def crop(self, shot: Shot) -> bytes:
        """The folder field's row (the space line above it follows the drive's free space,
        which other programs change)."""
        left, top, right, _ = self.rect()
        return shot.crop(left, top + FOLDER_FIELD[1] - 14, right, top + FOLDER_FIELD[1] + 14)

    def pick(self, prefix: Prefix, folder: str) -> None:
        """Clicks the folder field and answers the picker with `folder` ("cancel": Cancel)."""
        answer = subprocess.Popen(["wine", str(BWTEST), "answer-picker", folder],
                                  env=prefix.env({"DISPLAY": self.screen.display}),
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        prefix._children.append(answer)
        left, top, _, _ = self.rect()
        x, y = left + FOLDER_FIELD[0], top + FOLDER_FIELD[1]
        self.screen.xdotool("mousemove", x - 2, y)
        self.screen.xdotool("mousemove", x, y)
        self.screen.xdotool("click", 1)
        out, _ = answer.communicate(timeout=120)
        assert answer.returncode == 0 and b"answered" in out, \
            f"the picker was not answered ({answer.returncode}): {self.screen.windows()}"
        self.screen.xdotool("mousemove", 0, 0)


def messages(prefix: Prefix) -> list[str]:
    return [line.split(" ", 1)[1] for line in log_lines(prefix, LOG)
            if line.startswith("message ")]


def test_the_panel_unfolds_and_folds_and_a_folder_on_a_second_drive_is_installed_to(
        panel_prefix, tmp_path):
    prefix, screen, go = panel_prefix
    second = prefix.map_drive("d", tmp_path / "second-drive", kind="hd")
    setup = go()
    panel = Panel(setup)
    left, top, right, bottom = screen.window_of_size(WIDTH, HEIGHT)
    assert panel.rect() is None, "the panel shows before Options is pressed"

    # Unfolded directly under the window, as wide as it; folded, it goes; again, it is back.
    unfolded = panel.toggle(True, "unfolded")
    assert panel.rect() == (left, bottom, right, bottom + PANEL_HEIGHT)
    assert unfolded.pixel(left + 10, bottom + 5) != (255, 255, 255), "the panel has no skin"
    panel.toggle(False, "folded")
    before = panel.crop(panel.toggle(True, "unfolded-again"))
    assert before == panel.crop(unfolded)

    panel.pick(prefix, "D:\\")
    field = (0, HEIGHT + FOLDER_FIELD[1] - 14, WIDTH, HEIGHT + FOLDER_FIELD[1] + 14)
    setup.wait_for_change(field, before, "picked-second-drive")
    assert messages(prefix) == []
    setup.settled("picked-second-drive")

    setup.press(*centre(INSTALL_BUTTON), "install-hover")
    setup.wait_for_window(INSTALLING_HEIGHT)
    assert panel.rect() is None, "the panel stays while installing"
    assert setup.exit_code() == 0
    check_files(prefix, "D:\\Tovren\\Brightwall")
    assert (second / "Tovren" / "Brightwall").is_dir()
    assert prefix.find_host_path(DEFAULT_FOLDER[prefix.arch]) is None, \
        "the default folder was installed to"


def prepare_removable(prefix: Prefix, tmp_path) -> None:
    prefix.map_drive("e", tmp_path / "removable", kind="floppy")


def prepare_full(prefix: Prefix, tmp_path) -> None:
    # 80 MB free: far below what the product needs.
    prefix.mount_small_drive(81920000)


def prepare_long(prefix: Prefix, tmp_path) -> None:
    (prefix.drive_c / ("x" * 100)).mkdir()


REFUSALS = [
    # id, how the machine is prepared, the folder picked, the message (None: no box)
    ("removable-drive", prepare_removable, "E:\\", "ERROR_NOUDISK"),
    ("full-drive", prepare_full, "D:\\", "ERROR_NODISKSPACE"),
    ("too-long", prepare_long, "C:\\" + "x" * 100, "ERROR_TOO_LANG"),
    ("cancelled", lambda prefix, tmp_path: None, "cancel", None),
]


@pytest.mark.parametrize("case, prepare, folder, key", REFUSALS, ids=[c[0] for c in REFUSALS])
def test_a_refused_pick_shows_its_message_and_the_panel_keeps_its_folder(
        panel_prefix, tmp_path, case, prepare, folder, key):
    prefix, screen, go = panel_prefix
    prepare(prefix, tmp_path)
    setup = go()
    panel = Panel(setup)
    before = panel.crop(panel.toggle(True, f"refused-{case}-before"))

    panel.pick(prefix, folder)
    if key:
        box = message_box(screen)
        assert wait_until(lambda: messages(prefix) == [key], timeout=30), messages(prefix)
        screen.save(f"refused-{case}-box", crop=box)
        click_box_button(screen, box)
        assert wait_until(lambda: message_box_gone(screen), timeout=30), screen.windows()
    screen.xdotool("mousemove", 0, 0)
    after = setup.settled(f"refused-{case}-after")
    assert panel.crop(after) == before, "the panel no longer shows the folder it had"
    assert messages(prefix) == ([key] if key else [])

    # The installation goes to the folder the panel kept.
    setup.press(*centre(INSTALL_BUTTON), f"refused-{case}-install")
    setup.wait_for_window(INSTALLING_HEIGHT)
    assert setup.exit_code() == 0
    check_files(prefix, DEFAULT_FOLDER[prefix.arch])


def message_box_gone(screen: Screen) -> bool:
    return not [w for w in screen.windows() if w[4] and w[2] >= 520 and w[3] >= 200
                and (w[2], w[3]) not in ((WIDTH, HEIGHT), (WIDTH, PANEL_HEIGHT))]
