"""The interactive road on a real screen: the installer started without options under Xvfb
and driven as a person drives it, with the mouse and the keyboard through xdotool, and
looked at through screenshots.

Every test runs the real installer in a fresh prefix whose display driver is X11. The
controls are windowless, so what they show is read from the screen; where they are comes
from the window's fixed layout (the window is 552 x 434 before installing, 366 while).
Screenshots are kept in $BW_BUILD_DIR/artefacts/interactive/, with a contact sheet of the
first screen in every language (languages.png).
"""
from __future__ import annotations

import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from harness import (BUILD, BWTEST, INSTALLER, REPO, Prefix, host_to_windows,
                     installer_with_resources, wait_until)
from payload_tools import APP_PATHS, DEFAULT_FOLDER, RUN_ONCE, work_folders
from test_silent_install import (check_configuration_files, check_files, check_registry,
                                 check_shortcuts, check_uninstall_entry, check_update_manifest)
from test_log import log_lines
from test_start_checks import VERSION_MODULES, nothing_installed, plant_uninstaller
from xscreen import SCREEN, Screen, Shot, require, use_real_screen

ARTEFACTS = BUILD / "artefacts" / "interactive"
LANG_TABLE = REPO / "resources" / "lang_table.ini"
EXPERIENCE_KEY = "HKLM\\SOFTWARE\\TovrenBrightwall\\Experience"

# The first screen's layout, relative to the window (fixed by the window's design).
WIDTH, HEIGHT, INSTALLING_HEIGHT = 552, 434, 366
INSTALL_BUTTON = (173, 310, 379, 346)
LANGUAGE_ARROW = (497, 23)        # the arrow at the drop-down's right end
CLOSE_BUTTON = (531, 21)
LICENCE_ROW, EXPERIENCE_ROW = 372, 394   # middle of the two check-box rows
LANGUAGE_BUTTON = (300, 10, 510, 36)     # where the drop-down may be, whatever its caption
# The languages the menu offers, in its order, and the one only force_lang reaches.
OFFERED = ["en", "zh-TW", "ru", "tr", "es", "pt", "vi", "zh-CN", "hi", "ja"]
FORCED_ONLY = "ar"


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


class Installer:
    """The installer running on `screen` in `prefix`; its exit code comes from bwtest."""

    def __init__(self, prefix: Prefix, screen: Screen, installer: Path = INSTALLER,
                 env: dict | None = None, args: tuple[str, ...] = ()):
        self.screen = screen
        # The output goes to a file: the product programs the installer starts at the end
        # inherit it and keep running, and a pipe would stay open for as long as they do.
        self.output = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["wine", str(BWTEST), "run", host_to_windows(installer), *args],
            env=prefix.env({"DISPLAY": screen.display, **(env or {})}), stdout=self.output,
            stderr=subprocess.DEVNULL)
        prefix._children.append(self.proc)
        self.origin = (0, 0)

    def wait_for_window(self, height: int = HEIGHT, timeout: float = 120):
        found = []

        def shown():
            found.append(self.screen.window_of_size(WIDTH, height))
            return found[-1] or self.proc.poll() is not None

        assert wait_until(shown, timeout=timeout) and found[-1], \
            f"no {WIDTH} x {height} window: {self.screen.windows()}, installer: " + \
            ("running" if self.proc.poll() is None else self.proc.stdout.read().decode())
        self.origin = found[-1][:2]
        return found[-1]

    def at(self, x: int, y: int) -> tuple[int, int]:
        return self.origin[0] + x, self.origin[1] + y

    def click(self, x: int, y: int) -> None:
        self.screen.click(*self.at(x, y))

    def press(self, x: int, y: int, name: str) -> None:
        """Moves onto the control at (x, y) in two steps and clicks. The control takes the
        press only while it is hovered, and the first move into the window after the pointer
        was outside it does not hover a control yet; a person's hand always moves more."""
        self.screen.xdotool("mousemove", *self.at(x - 2, y))
        self.screen.xdotool("mousemove", *self.at(x, y))
        self.screen.xdotool("click", 1)

    def crop(self, shot: Shot, rect) -> bytes:
        left, top = self.at(rect[0], rect[1])
        right, bottom = self.at(rect[2], rect[3])
        return shot.crop(left, top, right, bottom)

    def wait_for_change(self, rect, before: bytes, name: str) -> Shot:
        latest = []

        def changed():
            latest[:] = [self.screen.shot(name)]
            return self.crop(latest[0], rect) != before

        assert wait_until(changed, timeout=30), f"nothing changed in {rect}"
        return latest[0]

    def settled(self, name: str) -> Shot:
        """The screen once two screenshots in a row agree (a repaint has finished)."""
        shots = [self.screen.shot(name)]

        def same():
            shots.append(self.screen.shot(name))
            return shots[-1].raw == shots[-2].raw

        assert wait_until(same, timeout=30), "the screen does not settle"
        return shots[-1]

    def exit_code(self, timeout: float = 600) -> int:
        self.proc.wait(timeout=timeout)
        self.output.seek(0)
        out = self.output.read().decode("utf-8", "replace")
        codes = [line.split("=", 1)[1] for line in out.splitlines() if line.startswith("exit=")]
        assert codes, f"no exit code: {out}"
        return int(codes[0].strip())

    def box_left(self, shot: Shot, row: int) -> int:
        """The left edge of the check box in `row`: the first strongly coloured pixel."""
        for x in range(0, WIDTH // 2):
            r, g, b = shot.pixel(*self.at(x, row))
            if b > 150 and r < 120:
                return x
        raise AssertionError(f"no check box in row {row}")


def message_box(screen: Screen, timeout: float = 120):
    """The message box on the screen: a titled window that is not the main window."""
    found = []

    def shown():
        boxes = [w for w in screen.windows() if w[4] and (w[2], w[3]) != (WIDTH, HEIGHT)
                 and w[2] >= 520 and w[3] >= 200]
        found[:] = boxes
        return bool(boxes)

    assert wait_until(shown, timeout=timeout), f"no message box: {screen.windows()}"
    left, top, width, height, _ = min(found, key=lambda w: w[2] * w[3])
    return left, top, left + width, top + height


def click_box_button(screen: Screen, box) -> None:
    """The right-hand button of a message box (OK, or Cancel of an OK-Cancel box)."""
    left, top, right, bottom = box
    screen.click(right - 20 - 138 // 2, bottom - 20 - 30 // 2)


@pytest.fixture
def screen_prefix(request, tmp_path):
    """A fresh prefix (win64 unless parametrized) and an X screen; the test prepares the
    prefix, then calls go() to switch it to the screen."""
    arch = getattr(request, "param", "win64")
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-ui", arch)
    screen = Screen(ARTEFACTS)

    def go():
        start_session(prefix, screen)
        return prefix, screen

    yield prefix, go
    prefix.close()
    screen.close()


def start_session(prefix: Prefix, screen: Screen) -> None:
    """Moves the prefix onto the screen and keeps one session there from now on: the keeper
    boots the prefix (Wine then runs and empties RunOnce, so values planted afterwards stay
    for the installer)."""
    use_real_screen(prefix)
    keeper = subprocess.Popen(
        ["wine", str(BWTEST), "hold-mutex", "Local\\bw_test_screen_keeper", "36000"],
        env=prefix.env({"DISPLAY": screen.display}), stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL)
    prefix._children.append(keeper)
    assert keeper.stdout.readline().decode().strip() == "ready", "the keeper did not start"


def lang_table_with(edit) -> bytes:
    """The shipped language table changed by `edit` (text to text), as the resource holds it."""
    return "\ufeff".encode("utf-16-le") + edit(LANG_TABLE.read_text("utf-8")).encode("utf-16-le")


# --- the whole road ------------------------------------------------------------------------------

@pytest.mark.parametrize("screen_prefix", ["win64", "win32"], indirect=True)
def test_interactive_install_as_a_person_does_it(screen_prefix):
    prefix, go = screen_prefix
    arch = prefix.arch
    folder = DEFAULT_FOLDER[arch]
    started = time.time()
    prefix, screen = go()
    setup = Installer(prefix, screen)
    setup.wait_for_window()
    first = setup.settled(f"{arch}-first-screen")
    install_probe = setup.at(INSTALL_BUTTON[0] + 30, (INSTALL_BUTTON[1] + INSTALL_BUTTON[3]) // 2)
    enabled_look = first.pixel(*install_probe)

    # The user-experience box writes its value at once: 0 unchecked, 1 checked again.
    experience = (setup.box_left(first, EXPERIENCE_ROW) + 8, EXPERIENCE_ROW)
    for expected in ("0x0", "0x1"):
        setup.press(*experience, f"{arch}-experience-{expected}")
        assert wait_until(lambda: prefix.reg_query(EXPERIENCE_KEY, "UserExperience",
                                                   view=32) == expected, timeout=30), expected

    # The licence box gates Install: unchecked, the button is disabled and a click on it does
    # nothing; checked again, it is enabled.
    licence = (setup.box_left(first, LICENCE_ROW) + 8, LICENCE_ROW)
    setup.press(*licence, f"{arch}-licence-hover")
    disabled = setup.wait_for_change(INSTALL_BUTTON, setup.crop(first, INSTALL_BUTTON),
                                     f"{arch}-install-disabled")
    assert disabled.pixel(*install_probe) != enabled_look
    setup.press(*centre(INSTALL_BUTTON), f"{arch}-install-disabled-press")
    screen.xdotool("mousemove", 0, 0)
    still = setup.settled(f"{arch}-install-disabled-clicked")
    assert screen.window_of_size(WIDTH, HEIGHT), "a disabled Install started the installation"
    assert setup.crop(still, INSTALL_BUTTON) == setup.crop(disabled, INSTALL_BUTTON)
    setup.press(*licence, f"{arch}-licence-hover")
    screen.xdotool("mousemove", 0, 0)
    assert wait_until(lambda: screen.shot(f"{arch}-install-enabled").pixel(*install_probe)
                      == enabled_look, timeout=30)

    # Install: the progress view, then the window closes and the run ends with 0.
    setup.press(*centre(INSTALL_BUTTON), f"{arch}-install-hover")
    setup.wait_for_window(INSTALLING_HEIGHT)
    screen.shot(f"{arch}-progress")
    assert setup.exit_code() == 0

    # The product is installed exactly as the silent road installs it.
    check_files(prefix, folder)
    check_configuration_files(prefix, folder)
    check_registry(prefix, folder, arch, started)
    check_uninstall_entry(prefix, folder, arch)
    check_shortcuts(prefix, folder)
    check_update_manifest(prefix, folder)
    assert prefix.reg_query(EXPERIENCE_KEY, "UserExperience", view=32) == "0x1"
    assert work_folders(prefix) == []


# --- languages -----------------------------------------------------------------------------------

def save_window(shot: Shot, setup: Installer, path: Path) -> None:
    left, top = setup.origin
    subprocess.run(["convert", str(shot.path), "-crop", f"{WIDTH}x{HEIGHT}+{left}+{top}",
                    "+repage", str(path)], check=True)


SUBSTITUTES = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes"


def table_font_lists() -> dict[str, list[str]]:
    """Each language's `font` list of the shipped table, in its order."""
    lists, section = {}, None
    for line in LANG_TABLE.read_text("utf-8").splitlines():
        if line.startswith("[") and "]" in line:
            section = line[1:line.index("]")]
        elif line.startswith("font=") and section not in (None, "default", "font"):
            lists[section] = line[len("font="):].split(",")
    return lists


def logged_faces(prefix, log: str) -> dict[str, tuple[str, str]]:
    """Language code -> (the face the skin's fonts were made with, the face GDI draws them
    with), as the installer logged it at the last switch to that language."""
    faces = {}
    for line in log_lines(prefix, log):
        found = re.match(r"^language (\S+): texts in (.*), drawn with (.*)$", line)
        if found:
            faces[found[1]] = (found[2], found[3])
    return faces


def check_faces(prefix, faces: dict[str, tuple[str, str]], codes: list[str]) -> None:
    """Every language's texts use the first face of its list that the machine has (the test
    prefixes have the table's faces as substitutes of the Noto families), and GDI draws
    them with the family the face stands for."""
    lists = table_font_lists()
    assert sorted(faces) == sorted(codes), faces
    for code in codes:
        substitutes = {face: prefix.reg_query(SUBSTITUTES, face) for face in lists[code]}
        expected = next(face for face in lists[code] if substitutes[face])
        assert faces[code] == (expected, substitutes[expected]), code


def test_every_language_of_the_menu_and_the_forced_one(screen_prefix, resource_tools, tmp_path):
    prefix, go = screen_prefix
    forced = installer_with_resources(resource_tools, tmp_path, "ForcedArabic.exe", {
        ("FILE", 502): lang_table_with(lambda text: text.replace(
            "[default]\n", f"[default]\nforce_lang=1\n", 1).replace(
            "appname=en", f"appname={FORCED_ONLY}", 1))})
    prefix, screen = go()
    windows = ARTEFACTS / "languages"
    shutil.rmtree(windows, ignore_errors=True)
    windows.mkdir(parents=True)

    setup = Installer(prefix, screen, args=("/log:C:\\languages.log",))
    setup.wait_for_window()
    shot = setup.settled("language-start")
    start = setup.crop(shot, (0, 0, WIDTH, HEIGHT))
    seen = {start}
    # Every other language in turn, then back to the first one.
    order = list(range(1, len(OFFERED))) + [0]
    for index in order:
        code = OFFERED[index]
        before = setup.crop(shot, LANGUAGE_BUTTON)
        setup.press(*LANGUAGE_ARROW, f"language-{code}-menu")
        assert wait_until(lambda: len(screen.windows()) > 3, timeout=30), "no language menu"
        screen.xdotool("key", *["Down"] * (index + 1), "Return")
        screen.xdotool("mousemove", 0, 0)
        setup.wait_for_change(LANGUAGE_BUTTON, before, f"language-{code}")
        assert wait_until(lambda: len(screen.windows()) == 3, timeout=30), "the menu stays"
        shot = setup.settled(f"language-{code}")
        window = setup.crop(shot, (0, 0, WIDTH, HEIGHT))
        if index == 0:
            # Back to the first language: the first screen again, as it was.
            assert window == start, "English again does not look as at the start"
        else:
            assert window not in seen, f"{code}: the captions did not change"
        seen.add(window)
        save_window(shot, setup, windows / f"{index:02d}-{code}.png")
    setup.press(*CLOSE_BUTTON, "close-hover")
    assert setup.exit_code() == 0
    check_faces(prefix, logged_faces(prefix, "C:\\languages.log"), OFFERED)

    # force_lang reaches the language that the menu does not offer; there is no drop-down.
    setup = Installer(prefix, screen, forced, args=("/log:C:\\forced.log",))
    setup.wait_for_window()
    shot = setup.settled(f"language-{FORCED_ONLY}")
    assert setup.crop(shot, (0, 0, WIDTH, HEIGHT)) not in seen
    english = Shot(screen.artefacts / "language-en.png")
    assert setup.crop(shot, LANGUAGE_BUTTON) != setup.crop(english, LANGUAGE_BUTTON)
    save_window(shot, setup, windows / f"{len(OFFERED):02d}-{FORCED_ONLY}.png")
    setup.press(*CLOSE_BUTTON, "close-hover")
    assert setup.exit_code() == 0
    check_faces(prefix, {code: face for code, face in
                         logged_faces(prefix, "C:\\forced.log").items() if code == FORCED_ONLY},
                [FORCED_ONLY])

    # The contact sheet, for a person to look at every language at once.
    tiles = sorted(windows.glob("*.png"))
    assert len(tiles) == len(OFFERED) + 1
    subprocess.run([require("montage"), "-label", "%t", *map(str, tiles), "-tile", "4x",
                    "-geometry", "+6+6", str(ARTEFACTS / "languages.png")], check=True)


# --- start checks ---------------------------------------------------------------------------------

def plant_newer_version(prefix):
    host = prefix.host_path("C:\\Old\\Brightwall")
    host.mkdir(parents=True)
    shutil.copyfile(VERSION_MODULES["10.0.0.0"], host / "NvVer.dll")
    prefix.reg_add(f"{APP_PATHS}\\NvSafeMain.exe", "Path", "C:\\Old\\Brightwall", view=32)


def plant_older_product_on_d(prefix):
    host = prefix.host_path("D:\\Old\\Brightwall")
    host.mkdir(parents=True)
    shutil.copyfile(VERSION_MODULES["2.9.9.9999"], host / "NvVer.dll")
    prefix.reg_add(f"{APP_PATHS}\\NvSafeMain.exe", "Path", "D:\\Old\\Brightwall", view=32)


START_CHECKS = [
    # id, a drive to mount first, how the machine is prepared, whether Install is pressed
    ("conflicting-product", False, lambda p: plant_uninstaller(p, "Corvane Antivirus", False),
     False),
    ("newer-version", False, plant_newer_version, False),
    ("unsupported-windows", False, lambda p: p.wine("winecfg", "-v", "win2003", check=True),
     False),
    ("pending-removal", False,
     lambda p: p.reg_add(RUN_ONCE, "sdel", "C:\\Other\\remove.bat", view=32), False),
    # An older product on a drive with too little room: the check before installing refuses.
    ("no-space", True, plant_older_product_on_d, True),
]


@pytest.mark.parametrize("case, small_drive, prepare, press_install", START_CHECKS,
                         ids=[c[0] for c in START_CHECKS])
def test_a_start_check_shows_its_message_and_the_run_ends_with_0(screen_prefix, case,
                                                                  small_drive, prepare,
                                                                  press_install):
    prefix, go = screen_prefix
    # Drive D: with 80 MB free (the prefix restarts to learn its kind).
    if small_drive:
        prefix.mount_small_drive(81920000)
    prefix, screen = go()
    prepare(prefix)
    setup = Installer(prefix, screen)
    if press_install:
        setup.wait_for_window()
        setup.settled(f"check-{case}-first")
        setup.press(*centre(INSTALL_BUTTON), f"check-{case}-press")
    box = message_box(screen)
    shot = setup.settled(f"check-{case}")
    subprocess.run(["convert", str(shot.path), "-crop",
                    f"{box[2] - box[0]}x{box[3] - box[1]}+{box[0]}+{box[1]}", "+repage",
                    str(ARTEFACTS / f"check-{case}-box.png")], check=True)
    click_box_button(screen, box)
    assert setup.exit_code() == 0
    if case == "pending-removal":
        # Declined: no continuation after a restart, and the removal still waits.
        assert prefix.reg_query(RUN_ONCE, "Tovrents", view=32) is None
        assert prefix.reg_query(RUN_ONCE, "sdel", view=32) == "C:\\Other\\remove.bat"
    if case in ("conflicting-product", "unsupported-windows", "pending-removal"):
        assert nothing_installed(prefix)


# --- bad input ------------------------------------------------------------------------------------

LONG = "Averyveryverylongword " * 30
BROKEN_TEXTS = {
    "name": LONG,
    "install": LONG,
    "custom": LONG,
    "check": "{&#a=button:%d}{&#acolor=0xffae00}" + LONG + "{&#/acolor}{&#a=button:%d}%s%n%p",
    "configcheck": "{&#font=77}{&#color=0xzz}{&#a=button:" + LONG,
    "intstalling_text": "{&#font=5}{&#color=0x70",
}


def broken_texts(text: str) -> str:
    """Every language section ends with the broken texts (the last of a repeated key wins)."""
    out, section = [], None
    for line in text.split("\n") + ["[end]"]:
        if line.startswith("[") and "]" in line:
            if section not in (None, "default", "font"):
                out += [f"{key}={value}" for key, value in BROKEN_TEXTS.items()]
            section = line[1:line.index("]")]
            if section == "end":
                break
        out.append(line)
    return "\n".join(out) + "\n"


EDGE = 8   # the window's own margin at either side, where no control reaches


def edge_strips(setup: Installer, shot: Shot) -> tuple[bytes, bytes]:
    return (setup.crop(shot, (0, 0, EDGE, HEIGHT)),
            setup.crop(shot, (WIDTH - EDGE, 0, WIDTH, HEIGHT)))


def test_long_texts_and_broken_markup_stay_inside_the_window(screen_prefix, resource_tools,
                                                             tmp_path):
    prefix, go = screen_prefix
    setup_exe = installer_with_resources(resource_tools, tmp_path, "BrokenTexts.exe",
                                         {("FILE", 502): lang_table_with(broken_texts)})
    prefix, screen = go()
    # The shipped texts first: what the window's margins show when nothing reaches them.
    setup = Installer(prefix, screen)
    setup.wait_for_window()
    margins = edge_strips(setup, setup.settled("normal-texts"))
    setup.press(*CLOSE_BUTTON, "close-hover")
    assert setup.exit_code() == 0

    setup = Installer(prefix, screen, setup_exe)
    left, top, right, bottom = setup.wait_for_window()
    shot = setup.settled("broken-texts")
    # Nothing but the white root beyond the window's shadow.
    margin = 21
    white = bytes([255, 255, 255])
    for y in range(SCREEN[1]):
        row = shot.raw[y * SCREEN[0] * 3:(y + 1) * SCREEN[0] * 3]
        if top - margin <= y < bottom + margin:
            outside = row[:(left - margin) * 3] + row[(right + margin) * 3:]
        else:
            outside = row
        assert outside == white * (len(outside) // 3), f"drawn outside the window in row {y}"
    # Inside, no text runs into the window's margins (cut off at its edge), and both check
    # boxes are still in view beside their texts.
    assert edge_strips(setup, shot) == margins, "a text runs to the window's edge"
    for row in (LICENCE_ROW, EXPERIENCE_ROW):
        assert setup.box_left(shot, row) >= EDGE, f"the check box of row {row} is cut off"
    setup.press(*CLOSE_BUTTON, "close-hover")
    assert setup.exit_code() == 0
