"""The options panel on a real screen: the panel under a stand-in of the main window
(tests/helpers/options_panel) under Xvfb, driven with the mouse through xdotool.

The stand-in's Options button unfolds and folds the panel; its Install button runs the
panel's disk check with messages and then the write test of the folder the installation
would use. The picker's answers come from a picks file, so that the panel can be handed
folders the system's picker cannot return (a "\\\\" path); the line "system" opens the
system's own picker. Screenshots are kept in $BW_BUILD_DIR/artefacts/options/.
"""
from __future__ import annotations

import os
import re
import subprocess
from pathlib import Path

import pytest

from harness import BUILD, Prefix, host_to_windows, wait_until
import test_toolkit_gallery as gallery

PANEL = BUILD / "tests" / "options_panel.exe"
ARTEFACTS = BUILD / "artefacts" / "options"
PANEL_HEIGHT = 98
DEFAULT_FOLDER = "C:\\Program Files (x86)\\Tovren\\Brightwall"


class Screen(gallery.Screen):
    def shot(self, name: str) -> gallery.Shot:
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        path = ARTEFACTS / f"{name}.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env(), check=True)
        return gallery.Shot(path)


class StandIn:
    """The stand-in and its panel running on `screen` in `prefix`."""

    def __init__(self, prefix: Prefix, screen: Screen, events: Path, picks: list[str]):
        self.screen = screen
        self.events = events
        picks_file = events.with_name("picks.txt")
        picks_file.write_text("".join(f"{pick}\n" for pick in picks), encoding="utf-8")
        self.proc = subprocess.Popen(
            ["wine", str(PANEL), host_to_windows(events), host_to_windows(picks_file)],
            env=prefix.env({"DISPLAY": screen.display}), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        prefix._children.append(self.proc)
        self.wait_for("ready")

    def lines(self) -> list[str]:
        return self.events.read_text(encoding="utf-8").splitlines() if self.events.exists() else []

    def wait_for(self, line: str, count: int = 1, timeout: float = 60) -> None:
        assert wait_until(lambda: self.lines().count(line) >= count, timeout=timeout), \
            f"no {line!r} (x{count}) from the stand-in: {self.lines()}"

    def last(self, prefix: str) -> str:
        found = [line[len(prefix) + 1:] for line in self.lines() if line.startswith(prefix + " ")]
        assert found, f"no {prefix!r} line: {self.lines()}"
        return found[-1]

    def rect(self, name: str) -> tuple[int, int, int, int]:
        return tuple(map(int, self.last(f"rect {name}").split()))

    def click(self, name: str) -> None:
        left, top, right, bottom = self.rect(name)
        self.screen.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2)
        self.screen.xdotool("click", 1)

    def toggle_options(self, expect_unfolded: bool) -> None:
        before = self.lines().count(f"unfolded {int(expect_unfolded)}")
        self.click("options")
        self.wait_for(f"unfolded {int(expect_unfolded)}", count=before + 1)

    def pick(self) -> None:
        """Clicks the folder field and waits for the pick's outcome."""
        before = len([line for line in self.lines() if line.startswith("folder ")])
        self.click("folder-button")
        assert wait_until(lambda: len([l for l in self.lines() if l.startswith("folder ")]) > before,
                          timeout=60), self.lines()


@pytest.fixture
def panel_screen(tmp_path):
    assert PANEL.exists(), f"{PANEL} is not built"
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-options")
    yield prefix, tmp_path
    prefix.close()


def on_screen(prefix: Prefix) -> Screen:
    """A real screen for the prefix: the null display driver goes, with its server."""
    prefix.stop()
    user_reg = prefix.root / "user.reg"
    user_reg.write_text(re.sub(r'^"Graphics"="null"\n', "", user_reg.read_text(), flags=re.M))
    return Screen()


def shows_panel_colours(shot: gallery.Shot, rect) -> bool:
    """The panel's skin is not the white of the root window."""
    left, top, right, bottom = rect
    return shot.pixel((left + right) // 2, top + 5) != (255, 255, 255)


def test_the_panel_unfolds_takes_a_folder_on_a_second_drive_and_folds(panel_screen):
    prefix, tmp_path = panel_screen
    second = prefix.map_drive("d", tmp_path / "second-drive", kind="hd")
    screen = on_screen(prefix)
    try:
        stand_in = StandIn(prefix, screen, tmp_path / "events.txt", ["D:\\"])
        assert stand_in.last("folder") == DEFAULT_FOLDER
        left, _, right, bottom = stand_in.rect("window")

        stand_in.toggle_options(expect_unfolded=True)
        panel = stand_in.rect("panel")
        assert panel == (left, bottom, right, bottom + PANEL_HEIGHT)
        assert shows_panel_colours(screen.shot("unfolded"), panel)

        stand_in.pick()
        assert stand_in.last("folder") == "D:\\Tovren\\Brightwall"
        assert stand_in.last("state") == "0"
        screen.shot("picked-second-drive")

        stand_in.click("install")
        stand_in.wait_for("install-ok D:\\Tovren\\Brightwall")
        assert (second / "Tovren" / "Brightwall").is_dir()
        assert not any(p.is_file() for p in second.rglob("*")), "the write test left a file"

        stand_in.toggle_options(expect_unfolded=False)
        folded = screen.shot("folded")
        assert not shows_panel_colours(folded, panel)
    finally:
        screen.close()


def test_refused_picks_show_their_message_and_keep_the_folder(panel_screen):
    prefix, tmp_path = panel_screen
    prefix.map_drive("e", tmp_path / "removable", kind="floppy")
    long_name = "x" * 100
    (prefix.drive_c / long_name).mkdir()
    screen = on_screen(prefix)
    picks = [
        ("network-path", "\\\\?\\C:\\windows", "ERROR_NOUDISK"),
        ("removable-drive", "E:\\", "ERROR_NOUDISK"),
        ("missing-folder", "C:\\no such folder", "ERROR_NOTWRITEABLE"),
        ("too-long", "C:\\" + long_name, "ERROR_TOO_LANG"),
    ]
    try:
        stand_in = StandIn(prefix, screen, tmp_path / "events.txt", [p for _, p, _ in picks])
        stand_in.toggle_options(expect_unfolded=True)
        for count, (name, _, key) in enumerate(picks, start=1):
            stand_in.click("folder-button")
            stand_in.wait_for(f"message {key}", count=sum(k == key for _, _, k in picks[:count]))
            wait_for_window(screen, "^Tovren Brightwall$", f"refused-{name}")
            # The box is the modal one of the stand-in: Enter answers its OK.
            screen.xdotool("key", "Return")
            assert wait_until(lambda: len([l for l in stand_in.lines()
                                           if l.startswith("folder ")]) >= count + 1, 60)
            assert stand_in.last("folder") == DEFAULT_FOLDER, name
    finally:
        screen.close()


def wait_for_window(screen: Screen, title: str, name: str) -> gallery.Shot:
    """Waits for a visible window whose title matches `title`; the screenshot with it."""
    def found():
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                                env=screen.env(), stdout=subprocess.PIPE, text=True)
        return bool(result.stdout.split())

    assert wait_until(found, timeout=30), f"no window {title!r} appeared"
    return screen.shot(name)


def test_the_system_picker_opens_and_cancelling_it_keeps_the_folder(panel_screen):
    prefix, tmp_path = panel_screen
    screen = on_screen(prefix)
    try:
        stand_in = StandIn(prefix, screen, tmp_path / "events.txt", ["system"])
        stand_in.toggle_options(expect_unfolded=True)
        stand_in.click("folder-button")
        stand_in.wait_for("picker-open")
        wait_for_window(screen, "Browse", "system-picker")
        screen.xdotool("key", "Escape")
        stand_in.wait_for("picker-closed")
        assert wait_until(lambda: stand_in.lines()[-2:] == [f"folder {DEFAULT_FOLDER}", "state 0"],
                          timeout=30), stand_in.lines()
    finally:
        screen.close()
