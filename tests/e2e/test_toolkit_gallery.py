"""The skinned toolkit on a real screen: the gallery program (tests/helpers/gallery) under
Xvfb, driven with the mouse through xdotool and looked at through screenshots.

Each test runs the gallery in a prefix of its own whose display driver is X11 (the
templates use Wine's null driver). The gallery writes where its parts are and what it
received to an events file. Screenshots are kept in $BW_BUILD_DIR/artefacts/toolkit/.
"""
from __future__ import annotations

import os
import re
import subprocess
from pathlib import Path

import pytest

from harness import BUILD, Prefix, host_to_windows, wait_until
from xscreen import Screen, Shot, on_screen

GALLERY = BUILD / "tests" / "gallery.exe"
ARTEFACTS = BUILD / "artefacts" / "toolkit"


class Gallery:
    """The gallery running on `screen` in `prefix`, with its events file."""

    def __init__(self, prefix: Prefix, screen: Screen, events: Path):
        self.screen = screen
        self.events = events
        self.proc = subprocess.Popen(["wine", str(GALLERY), host_to_windows(events)],
                                     env=prefix.env({"DISPLAY": screen.display}),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        prefix._children.append(self.proc)
        self.wait_for("ready")

    def lines(self) -> list[str]:
        return self.events.read_text().splitlines() if self.events.exists() else []

    def wait_for(self, line: str, timeout: float = 60) -> None:
        assert wait_until(lambda: line in self.lines(), timeout=timeout), \
            f"no {line!r} from the gallery: {self.lines()}"

    def rect(self, name: str) -> tuple[int, int, int, int]:
        found = [tuple(map(int, m.groups())) for m in
                 (re.match(rf"^rect {re.escape(name)} (-?\d+) (-?\d+) (-?\d+) (-?\d+)$", line)
                  for line in self.lines()) if m]
        assert found, f"the gallery did not say where {name} is"
        return found[-1]

    def centre(self, name: str) -> tuple[int, int]:
        left, top, right, bottom = self.rect(name)
        return (left + right) // 2, (top + bottom) // 2

    def changes_at(self, point: tuple[int, int], before: tuple[int, int, int], shot_name: str):
        """Waits for the screen to show another colour at `point`; the last screenshot."""
        latest = []

        def changed():
            latest[:] = [self.screen.shot(shot_name)]
            return latest[0].pixel(*point) != before

        assert wait_until(changed, timeout=20), f"nothing changed at {point}"
        return latest[0]

    def hover(self, name: str, probe: tuple[int, int], before: Shot, shot_name: str) -> Shot:
        """Moves onto `name` and waits for its hover look at `probe`."""
        self.screen.xdotool("mousemove", *self.centre(name))
        return self.changes_at(probe, before.pixel(*probe), shot_name)


@pytest.fixture
def gallery_prefix(tmp_path):
    assert GALLERY.exists(), f"{GALLERY} is not built"
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-gallery")
    screen = on_screen(prefix, ARTEFACTS)
    yield prefix, screen
    prefix.close()
    screen.close()


def darker(a, b, margin=60) -> bool:
    return sum(a) + margin < sum(b)


def test_controls_answer_the_mouse_and_the_window_wears_its_shadow(gallery_prefix, tmp_path):
    prefix, screen = gallery_prefix
    gallery = Gallery(prefix, screen, tmp_path / "events.txt")
    first = screen.shot("gallery")

    # The shadow: dark within 20 pixels of the window's edge, the white root beyond.
    left, top, right, bottom = gallery.rect("window")
    middle = (top + bottom) // 2
    root = first.pixel(left - 40, middle)
    assert root == (255, 255, 255)
    for point in [(left - 10, middle), (right + 10, middle), ((left + right) // 2, bottom + 10)]:
        assert darker(first.pixel(*point), root), f"no shadow at {point}"

    # The progress bar at 50: the fill covers the left half of the track only.
    t_left, t_top, t_right, t_bottom = gallery.rect("progress-track")
    row = (t_top + t_bottom) // 2
    width = t_right - t_left
    track = first.pixel(t_left + 3 * width // 4, row)
    assert first.pixel(t_left + width // 4, row) != track
    assert first.pixel(t_left + width // 2 - 2, row) != track
    assert first.pixel(t_left + width // 2 + 2, row) == track

    # The Install button shows hover, then press, then reports the click.
    i_left, i_top, _, i_bottom = gallery.rect("install")
    probe = (i_left + 30, (i_top + i_bottom) // 2)
    hovered = gallery.hover("install", probe, first, "install-hover")
    screen.xdotool("mousedown", 1)
    pressed = gallery.changes_at(probe, hovered.pixel(*probe), "install-pressed")
    assert len({first.pixel(*probe), hovered.pixel(*probe), pressed.pixel(*probe)}) == 3
    screen.xdotool("mouseup", 1)
    gallery.wait_for("command 5000")

    # The check box starts checked and reports its new state.
    c_left, c_top, _, c_bottom = gallery.rect("check")
    box = (c_left + 10, (c_top + c_bottom) // 2)
    screen.xdotool("mousemove", *box)
    gallery.changes_at(box, first.pixel(*box), "check-hover")
    screen.xdotool("click", 1)
    gallery.wait_for("check 0")

    # The link sends its command.
    screen.xdotool("mousemove", *gallery.centre("link"))
    screen.xdotool("click", 1)
    gallery.wait_for("command 5006")

    # The close button ends the program with 0.
    x_left, x_top, x_right, x_bottom = gallery.rect("close")
    close_probe = ((x_left + x_right) // 2, (x_top + x_bottom) // 2)
    gallery.hover("close", close_probe, first, "close-hover")
    screen.xdotool("click", 1)
    assert gallery.proc.wait(timeout=60) == 0
    assert "command 8" in gallery.lines()


def test_framed_dialog_drags_by_an_empty_spot_and_closes_with_cancel(gallery_prefix, tmp_path):
    prefix, screen = gallery_prefix
    gallery = Gallery(prefix, screen, tmp_path / "events.txt")
    first = screen.shot("gallery-before-dialog")

    d_left, d_top, _, _ = gallery.rect("dialog-button")
    button_probe = (d_left + 8, d_top + 15)
    gallery.hover("dialog-button", button_probe, first, "dialog-button-hover")
    screen.xdotool("click", 1)
    gallery.wait_for("dialog-ready")
    shown = screen.shot("dialog")
    left, top, right, bottom = gallery.rect("dialog")
    middle = (top + bottom) // 2
    assert darker(shown.pixel(left - 10, middle), first.pixel(left - 10, middle)), \
        "the dialog has no shadow"

    # Drag by an empty spot below the text: the dialog follows the pointer.
    start = (left + 40, top + 150)
    screen.xdotool("mousemove", *start)
    screen.xdotool("mousedown", 1)
    screen.xdotool("mousemove", start[0] + 30, start[1] + 20)
    screen.xdotool("mousemove", start[0] + 60, start[1] + 40)
    screen.xdotool("mouseup", 1)
    gallery.wait_for(f"dialog-moved {left + 60} {top + 40}")
    moved = screen.shot("dialog-moved")
    assert moved.pixel(left + 5, top + 5) != shown.pixel(left + 5, top + 5)

    # The close button: its hover look, then the end of the dialog with IDCANCEL.
    c_left, c_top, c_right, c_bottom = [v + d for v, d in
                                        zip(gallery.rect("dialog-close"), (60, 40, 60, 40))]
    close_centre = ((c_left + c_right) // 2, (c_top + c_bottom) // 2)
    screen.xdotool("mousemove", *close_centre)
    gallery.changes_at(close_centre, moved.pixel(*close_centre), "dialog-close-hover")
    screen.xdotool("click", 1)
    gallery.wait_for("dialog-end 2")
    screen.shot("dialog-closed")
