"""A real screen for the installer's windows and the test programs': an Xvfb display,
xdotool for the mouse and the keyboard, screenshots through ImageMagick's `import`, and the
top-level windows as X sees them (Wine gives every top-level window an X window of the same
place and size). Every screen test starts its display here."""
from __future__ import annotations

import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

SCREEN = (1024, 768)


def require(tool: str) -> str:
    path = shutil.which(tool)
    assert path, f"{tool} is missing: tools/deps.sh installs it"
    return path


class Shot:
    """A screenshot (of a screen of `size`), read back as raw RGB."""

    def __init__(self, path: Path, size: tuple[int, int] = SCREEN):
        self.path = path
        self.size = size
        raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        assert len(raw) == size[0] * size[1] * 3, path
        self.raw = raw

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        i = (y * self.size[0] + x) * 3
        return tuple(self.raw[i:i + 3])

    def crop(self, left: int, top: int, right: int, bottom: int) -> bytes:
        """The pixels of a rectangle, row by row, for comparing two shots."""
        width, height = self.size
        rows = []
        for y in range(max(top, 0), min(bottom, height)):
            start = (y * width + max(left, 0)) * 3
            rows.append(self.raw[start:start + (min(right, width) - max(left, 0)) * 3])
        return b"".join(rows)


class Screen:
    """An Xvfb display with a white root window (so that a shadow shows on it); its
    screenshots go to `artefacts`. With `window_manager` openbox manages its windows, so that
    they take the keyboard focus as on a desktop, and Alt+F4 asks a window to close."""

    def __init__(self, artefacts: Path, window_manager: bool = False,
                 size: tuple[int, int] = SCREEN):
        self.artefacts = artefacts
        self.size = size
        self.window_manager = None
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            [require("Xvfb"), "-displayfd", str(write_end), "-screen", "0",
             f"{size[0]}x{size[1]}x24", "-nolisten", "tcp", "-wr"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        assert number, "Xvfb did not start"
        self.display = f":{number}"
        if window_manager:
            self.start_window_manager()

    def start_window_manager(self) -> None:
        ready = Path(tempfile.mkdtemp()) / "ready"
        self.window_manager = subprocess.Popen(
            [require("openbox"), "--sm-disable", "--startup", f"touch {ready}"], env=self.env(),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not ready.exists():
            assert self.window_manager.poll() is None, "openbox ended"
            assert time.monotonic() < deadline, "openbox did not start"
            time.sleep(0.05)
        shutil.rmtree(ready.parent, ignore_errors=True)

    def wait_for_keyboard(self, width: int, height: int, timeout: float = 60) -> None:
        """Waits until the window of that size has X's input focus, so that keys typed next
        reach it (a window manager gives a new window the focus a moment after it shows)."""
        deadline = time.monotonic() + timeout
        while True:
            out = self.xdotool("getwindowfocus", "getwindowgeometry", "--shell", check=False)
            values = dict(re.findall(r"^(\w+)=(-?\d+)$", out, re.M))
            if values and (int(values["WIDTH"]), int(values["HEIGHT"])) == (width, height):
                return
            assert time.monotonic() < deadline, f"no keyboard for the {width} x {height} window"
            time.sleep(0.05)

    def key(self, *keys: str) -> None:
        """Key presses (xdotool's names: Tab, shift+Tab, space, Return, Escape, alt+F4) to the
        window that has the keyboard."""
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)

    def env(self) -> dict:
        return {**os.environ, "DISPLAY": self.display}

    def xdotool(self, *args, check: bool = True) -> str:
        result = subprocess.run([require("xdotool"), *map(str, args)], env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=check)
        return result.stdout.decode("utf-8", "replace")

    def click(self, x: int, y: int) -> None:
        self.xdotool("mousemove", x, y)
        self.xdotool("click", 1)

    def windows(self) -> list[tuple[int, int, int, int, str]]:
        """The visible top-level windows: (left, top, width, height, title)."""
        ids = self.xdotool("search", "--onlyvisible", "--name", ".*", check=False).split()
        found = []
        for wid in ids:
            geometry = self.xdotool("getwindowgeometry", "--shell", wid, check=False)
            values = dict(re.findall(r"^(\w+)=(-?\d+)$", geometry, re.M))
            if not values:
                continue
            title = self.xdotool("getwindowname", wid, check=False).strip()
            found.append((int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                          int(values["HEIGHT"]), title))
        return found

    def shows(self, title: str) -> bool:
        """Whether a visible window has exactly that title."""
        return self.window_ids(f"^{re.escape(title)}$") != []

    def window_ids(self, pattern: str) -> list[str]:
        """The X ids of the visible windows whose title matches the regular expression."""
        return self.xdotool("search", "--onlyvisible", "--name", pattern, check=False).split()

    def window_names(self) -> list[str]:
        return [title for *_, title in self.windows()]

    def window_of_size(self, width: int, height: int):
        """The rectangle (left, top, right, bottom) of the visible window of that size."""
        for left, top, w, h, _ in self.windows():
            if (w, h) == (width, height):
                return left, top, left + w, top + h
        return None

    def shot(self, name: str) -> Shot:
        return Shot(self.save(name), self.size)

    def save(self, name: str, crop: tuple[int, int, int, int] | None = None) -> Path:
        """The screen (or the rectangle `crop` of it) as artefacts/NAME.png."""
        self.artefacts.mkdir(parents=True, exist_ok=True)
        path = self.artefacts / f"{name}.png"
        subprocess.run([require("import"), "-window", "root", str(path)], env=self.env(),
                       check=True)
        if crop:
            left, top, right, bottom = crop
            subprocess.run([require("mogrify"), "-crop",
                            f"{right - left}x{bottom - top}+{left}+{top}", "+repage", str(path)],
                           check=True)
        return path

    def close(self) -> None:
        if self.window_manager:
            self.window_manager.kill()
            self.window_manager.wait()
        self.proc.kill()
        self.proc.wait()


def use_real_screen(prefix) -> None:
    """Takes the null display driver out of a prefix copied from a template (the server
    that loaded it goes first); the prefix's programs then draw on $DISPLAY."""
    prefix.stop()
    user_reg = prefix.root / "user.reg"
    user_reg.write_text(re.sub(r'^"Graphics"="null"\n', "", user_reg.read_text(), flags=re.M))


def on_screen(prefix, artefacts: Path) -> Screen:
    """A screen for a prefix copied from a template, which then draws on it."""
    use_real_screen(prefix)
    return Screen(artefacts)
