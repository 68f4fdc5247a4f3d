"""A real screen for the installer's windows: an Xvfb display, xdotool for the mouse and
the keyboard, screenshots through ImageMagick's `import`, and the top-level windows as X
sees them (Wine gives every top-level window an X window of the same place and size)."""
from __future__ import annotations

import os
import re
import shutil
import subprocess
from pathlib import Path

SCREEN = (1024, 768)


def require(tool: str) -> str:
    path = shutil.which(tool)
    assert path, f"{tool} is missing: tools/deps.sh installs it"
    return path


class Shot:
    """A screenshot, read back as raw RGB."""

    def __init__(self, path: Path):
        self.path = path
        raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        assert len(raw) == SCREEN[0] * SCREEN[1] * 3, path
        self.raw = raw

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        i = (y * SCREEN[0] + x) * 3
        return tuple(self.raw[i:i + 3])

    def crop(self, left: int, top: int, right: int, bottom: int) -> bytes:
        """The pixels of a rectangle, row by row, for comparing two shots."""
        rows = []
        for y in range(max(top, 0), min(bottom, SCREEN[1])):
            start = (y * SCREEN[0] + max(left, 0)) * 3
            rows.append(self.raw[start:start + (min(right, SCREEN[0]) - max(left, 0)) * 3])
        return b"".join(rows)


class Screen:
    """An Xvfb display with a white root window (so that a shadow shows on it)."""

    def __init__(self, artefacts: Path):
        self.artefacts = artefacts
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            [require("Xvfb"), "-displayfd", str(write_end), "-screen", "0",
             f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-wr"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        assert number, "Xvfb did not start"
        self.display = f":{number}"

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

    def window_of_size(self, width: int, height: int):
        """The rectangle (left, top, right, bottom) of the visible window of that size."""
        for left, top, w, h, _ in self.windows():
            if (w, h) == (width, height):
                return left, top, left + w, top + h
        return None

    def shot(self, name: str) -> Shot:
        self.artefacts.mkdir(parents=True, exist_ok=True)
        path = self.artefacts / f"{name}.png"
        subprocess.run([require("import"), "-window", "root", str(path)], env=self.env(),
                       check=True)
        return Shot(path)

    def close(self) -> None:
        self.proc.kill()
        self.proc.wait()


def use_real_screen(prefix) -> None:
    """Takes the null display driver out of a prefix copied from a template (the server
    that loaded it goes first); the prefix's programs then draw on $DISPLAY."""
    prefix.stop()
    user_reg = prefix.root / "user.reg"
    user_reg.write_text(re.sub(r'^"Graphics"="null"\n', "", user_reg.read_text(), flags=re.M))
