"""The installer's screens at 96, 120, 144 and 192 DPI (the prefix's LogPixels), on a large
real screen with a window manager: each window has its layout's size at the scale the DPI
reaches (100, 125, 150, 200 %), nothing runs into its margins, and the screens are kept, one
tile per screen and scale, in a contact sheet: $BW_BUILD_DIR/artefacts/dpi/contact-sheet.png.

The screens: the first screen, the options panel unfolded (reached with the keyboard, the
focus indicator on Options), the progress view finished under the restart prompt (the
install owes a restart: a product file is held open), and the question of a pending
uninstallation.
"""
from __future__ import annotations

import os
import subprocess

import pytest

from harness import BUILD, Prefix, wait_until
from payload_tools import RUN_ONCE
from test_interactive import Installer, start_session
from test_keyboard import restart_setup  # noqa: F401 (the fixture)
from test_restart_prompt import hold_old_file
from xscreen import Screen, require

ARTEFACTS = BUILD / "artefacts" / "dpi"
SIZE = (1600, 1200)
SCALES = {96: 100, 120: 125, 144: 150, 192: 200}
DESKTOP = "HKCU\\Control Panel\\Desktop"
FONTS = "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"
TABS_TO_OPTIONS = 6  # from Install: the licence box, its links, the second box, its link


def scaled(length: int, scale: int) -> int:
    return (length * scale + 50) // 100


@pytest.fixture
def dpi_screen(request, tmp_path):
    dpi = request.param
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-dpi", "win64")
    prefix.reg_add(DESKTOP, "LogPixels", str(dpi), kind="REG_DWORD")
    prefix.reg_add(FONTS, "LogPixels", str(dpi), kind="REG_DWORD")
    screen = Screen(ARTEFACTS / "shots", window_manager=True, size=SIZE)
    try:
        start_session(prefix, screen)
        yield prefix, screen, dpi
    finally:
        prefix.close()
        screen.close()


class Screens:
    """Where the windows of one scale are, and their tiles."""

    def __init__(self, screen: Screen, dpi: int):
        self.screen = screen
        self.dpi = dpi
        self.scale = SCALES[dpi]
        self.tiles = ARTEFACTS / f"{dpi}dpi"
        self.tiles.mkdir(parents=True, exist_ok=True)

    def s(self, length: int) -> int:
        return scaled(length, self.scale)

    def window(self, width: int, height: int, what: str):
        found = []

        def shown():
            found[:] = [self.screen.window_of_size(self.s(width), self.s(height))]
            return found[0] is not None

        assert wait_until(shown, timeout=120), \
            f"no {what} of {self.s(width)} x {self.s(height)}: {self.screen.windows()}"
        return found[0]

    def box(self):
        """The message box: a titled window at least 520 x 200 (scaled), not the main one."""
        found = []

        def shown():
            found[:] = [w for w in self.screen.windows() if w[4] and w[2] >= self.s(520)
                        and w[3] >= self.s(200) and w[2] != self.s(552)]
            return bool(found)

        assert wait_until(shown, timeout=300), f"no message box: {self.screen.windows()}"
        left, top, width, height, _ = min(found, key=lambda w: w[2] * w[3])
        return left, top, left + width, top + height

    def painted(self, rect, name: str, probe):
        """The screen once `probe` (window coordinates at 100 %) shows the window painted."""
        x, y = rect[0] + self.s(probe[0]), rect[1] + self.s(probe[1])
        latest = []

        def there():
            latest[:] = [self.screen.shot(f"{self.dpi}-{name}")]
            return latest[0].pixel(x, y) != (255, 255, 255)

        assert wait_until(there, timeout=60), f"{name} is not painted: {rect} {latest[0].pixel(x, y)}"
        return latest[0]

    def tile(self, shot, rect, name: str) -> None:
        left, top, right, bottom = rect
        subprocess.run(["convert", str(shot.path), "-crop",
                        f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
                        str(self.tiles / f"{name}.png")], check=True)

    def check_margins(self, shot, rect, name: str) -> None:
        """Inside the window's side margins (8 pixels at 100 %, beside the left border)
        every row is one colour: no text or control runs into them or is cut at the edge."""
        left, top, right, bottom = rect
        for y in range(top, bottom):
            row = [shot.pixel(x, y) for x in list(range(left + self.s(5), left + self.s(8))) +
                   list(range(right - self.s(8), right))]
            assert len(set(row)) == 1, f"{name}: something in the margin of row {y - top}"


def contact_sheet() -> None:
    """Every tile there is, a row per scale; written whole, then put in place."""
    rows = []
    for dpi in SCALES:
        tiles = sorted((ARTEFACTS / f"{dpi}dpi").glob("*.png"))
        if tiles:
            rows.append((dpi, tiles))
    if not rows:
        return
    parts = []
    for dpi, tiles in rows:
        part = ARTEFACTS / f".row-{dpi}-{os.getpid()}.png"
        subprocess.run([require("montage"), "-pointsize", "28", "-label", f"%t at {dpi} DPI",
                        *map(str, tiles),
                        "-tile", f"{len(tiles)}x1", "-geometry", "+8+8", "-background", "#d8dde3",
                        str(part)], check=True)
        parts.append(part)
    sheet = ARTEFACTS / f".sheet-{os.getpid()}.png"
    subprocess.run(["convert", *map(str, parts), "-background", "#d8dde3", "-gravity",
                    "northwest", "-append", str(sheet)], check=True)
    for part in parts:
        part.unlink()
    os.replace(sheet, ARTEFACTS / "contact-sheet.png")


@pytest.mark.parametrize("dpi_screen", list(SCALES), indirect=True, ids=lambda d: f"{d}dpi")
def test_every_screen_at_the_scale_of_the_dpi(dpi_screen, restart_setup):
    prefix, screen, dpi = dpi_screen
    at = Screens(screen, dpi)

    with hold_old_file(prefix, "MenuEx.dll"):
        setup = Installer(prefix, screen, restart_setup)
        main = at.window(552, 434, "first screen")
        shot = at.painted(main, "first-screen", (200, 328))
        at.tile(shot, main, "1-first-screen")
        at.check_margins(shot, main, "the first screen")
        screen.wait_for_keyboard(main[2] - main[0], main[3] - main[1])

        # Options, with the keyboard: the panel unfolds under the window, as wide.
        screen.key(*["Tab"] * TABS_TO_OPTIONS, "space")
        panel = at.window(552, 98, "options panel")
        assert (panel[0], panel[1]) == (main[0], main[3]), "the panel is not under the window"
        shot = at.painted(panel, "options", (300, 60))
        at.tile(shot, (main[0], main[1], main[2], panel[3]), "2-options")
        at.check_margins(shot, panel, "the options panel")
        screen.key("space")
        assert wait_until(lambda: screen.window_of_size(at.s(552), at.s(98)) is None,
                          timeout=60), "the panel did not fold"

        # Install (Enter on the licence box): the restart prompt over the progress view.
        screen.key(*["shift+Tab"] * (TABS_TO_OPTIONS - 1), "Return")
        box = at.box()
        progress = at.window(552, 366, "progress view")
        shot = at.painted(box, "restart-prompt", (37, 87))  # the information icon
        at.tile(shot, box, "4-restart-prompt")
        at.tile(shot, progress, "3-progress")
        screen.wait_for_keyboard(box[2] - box[0], box[3] - box[1])
        screen.key("Escape")
        assert setup.exit_code() == 0

    # A message box of the start checks: the question of a pending uninstallation.
    prefix.reg_add(RUN_ONCE, "sdel", "C:\\Other\\remove.bat", view=32)
    setup = Installer(prefix, screen, restart_setup)
    box = at.box()
    shot = at.painted(box, "pending-removal", (37, 87))
    at.tile(shot, box, "5-pending-removal")
    screen.wait_for_keyboard(box[2] - box[0], box[3] - box[1])
    screen.key("Escape")
    assert setup.exit_code() == 0
    assert prefix.reg_query(RUN_ONCE, "Tovrents", view=32) is None, "Esc asked for a restart"

    for _, _, width, height, _ in screen.windows():
        assert width <= SIZE[0] and height <= SIZE[1]
    contact_sheet()
    assert (ARTEFACTS / "contact-sheet.png").exists()


@pytest.mark.parametrize("dpi_screen", [96], indirect=True, ids=["from-96dpi"])
def test_a_change_of_dpi_lays_the_window_out_as_a_start_at_that_dpi(dpi_screen, restart_setup):
    """A window that reaches a monitor of another DPI gets WM_DPICHANGED: it is drawn again,
    and looks exactly as it does when it starts at that DPI."""
    prefix, screen, _ = dpi_screen
    probe = BUILD / "tests" / "acc_probe.exe"
    at = Screens(screen, 144)

    setup = Installer(prefix, screen, restart_setup)
    Screens(screen, 96).window(552, 434, "first screen at 96 DPI")
    told = prefix.wine(str(probe), "dpi", restart_setup.name, "VantorInstallerClass", "144",
                       env={"DISPLAY": screen.display})
    assert "done" in told.stdout, told.stdout
    changed = at.window(552, 434, "first screen at 150 %")
    shot = at.painted(changed, "changed-to-144", (200, 328))
    at.check_margins(shot, changed, "the changed first screen")
    screen.xdotool("mousemove", 0, 0)
    screen.wait_for_keyboard(changed[2] - changed[0], changed[3] - changed[1])
    after_change = at.painted(changed, "changed-to-144", (200, 328)).crop(*changed)
    screen.key("Escape")
    assert setup.exit_code() == 0

    prefix.reg_add(DESKTOP, "LogPixels", "144", kind="REG_DWORD")
    prefix.reg_add(FONTS, "LogPixels", "144", kind="REG_DWORD")
    setup = Installer(prefix, screen, restart_setup)
    native = at.window(552, 434, "first screen started at 144 DPI")
    started = at.painted(native, "started-at-144", (200, 328)).crop(*native)
    assert after_change == started, "the changed window differs from one started at 144 DPI"
    screen.key("Escape")
    assert setup.exit_code() == 0
