"""Exit codes a deployment tool can trust: a silent run that did not install the product,
or installed it only in part, never ends with success."""
from __future__ import annotations

import re

import pytest

from harness import REPO
from payload_tools import APP_PATHS, DEFAULT_FOLDER, SMALL_PAYLOAD, work_folders


def _named_codes() -> dict[str, int]:
    """The installer's status and exit codes by name, as its one code header gives them."""
    header = (REPO / "src" / "base" / "status_codes.h").read_text()
    return {name: int(value) for name, value in re.findall(r"\b(k\w+) = (\d+)", header)}


CODES = _named_codes()


def product_path(prefix) -> str | None:
    return prefix.reg_query(f"{APP_PATHS}\\NvSafeMain.exe", "Path", view=32)


# --- the silent road cannot start its install -------------------------------------------------

def use_a_display_driver_without_display(prefix):
    """Wine's X11 driver without DISPLAY: no process of the prefix can create a window."""
    prefix.wine("reg", "delete", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/f",
                check=True)
    prefix.stop()  # the old desktop process keeps the old driver until the server ends
    prefix.keep_alive()


def test_silent_run_that_cannot_create_its_window_fails_and_installs_nothing(prefix, small_setup):
    use_a_display_driver_without_display(prefix)

    assert prefix.install("/s", installer=small_setup) == CODES["kStatusSilentStartFailed"]

    # The start checks may leave the folder they tested; no product file arrives in it.
    folder = prefix.find_host_path(DEFAULT_FOLDER[prefix.arch])
    assert folder is None or not any(p.is_file() for p in folder.rglob("*"))
    assert product_path(prefix) is None
    assert work_folders(prefix) == []
