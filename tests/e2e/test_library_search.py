"""Libraries planted next to the installer: a downloaded installer often sits in a folder
that others can write to, and Windows looks for a library that is not one of its KnownDLLs
in the program's own folder first. Each planted library (tests/helpers/planted) leaves a
"<name>.loaded" file beside itself when a process loads it.

Wine prefers its built-in system libraries whatever lies in the program's folder; the
overrides make it search as Windows does, so that these tests could fail (without the
entry point's narrowing of the search, a silent run marks crypt32, uxtheme and wininet).
Two names are not planted, because Wine's own system libraries import them and Wine looks
for those imports in the program's folder: version.dll (Wine's user32 imports it, before
any entry point) and propsys.dll (imported by Wine's image codecs, which GDI+ loads from
System32; Windows looks in the codecs' own folder first). The installer imports neither
(installer_imports_only_known_dlls) and loads the version library by its System32 path.
"""
from __future__ import annotations

import shutil
from pathlib import Path

import pytest

from harness import BUILD
from payload_tools import DEFAULT_FOLDER
from test_interactive import INSTALL_BUTTON, INSTALLING_HEIGHT, Installer, centre
from test_interactive import screen_prefix  # noqa: F401  (fixture)

PLANTED = BUILD / "tests" / "planted"
ARTEFACTS = BUILD / "artefacts" / "library_search"


def planted_names() -> list[str]:
    names = sorted(path.stem for path in PLANTED.glob("*.dll"))
    assert names, f"no planted libraries in {PLANTED}"
    return names


def overrides() -> dict:
    modes = ";".join(f"{name}=n,b" for name in planted_names())
    return {"WINEDLLOVERRIDES": f"mscoree,mshtml=;{modes}"}


def planted_folder(name: str, installer: Path) -> Path:
    """A fresh folder of artefacts with a copy of `installer` and every planted library (and,
    after a run, the marks of what was loaded); the copy's path."""
    folder = ARTEFACTS / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for library in PLANTED.glob("*.dll"):
        shutil.copyfile(library, folder / library.name)
    target = folder / "BrightwallSetup.exe"
    shutil.copyfile(installer, target)
    return target


def loaded(folder: Path) -> list[str]:
    return sorted(path.name for path in folder.glob("*.loaded"))


def test_a_silent_install_loads_no_library_from_its_own_folder(prefix, small_setup):
    setup = planted_folder(f"{prefix.arch}-silent", small_setup)
    assert prefix.run(setup, "/s", env=overrides()) == 0
    assert loaded(setup.parent) == []
    assert prefix.host_path(DEFAULT_FOLDER[prefix.arch] + "\\NvSafeMain.exe").is_file()


def test_an_interactive_install_loads_no_library_from_its_own_folder(screen_prefix, small_setup):
    prefix, go = screen_prefix
    setup_path = planted_folder(f"{prefix.arch}-interactive", small_setup)
    prefix, screen = go()
    setup = Installer(prefix, screen, setup_path, env=overrides())
    setup.wait_for_window()
    setup.settled("planted-first-screen")
    setup.press(*centre(INSTALL_BUTTON), "planted-install-hover")
    setup.wait_for_window(INSTALLING_HEIGHT)
    screen.shot("planted-progress")
    assert setup.exit_code() == 0
    assert loaded(setup_path.parent) == []



@pytest.mark.parametrize("prefix", ["win64", "win32"], indirect=True)
def test_gdiplus_outside_system32_comes_from_the_side_by_side_store(prefix, small_setup):
    """Windows XP and 7 keep GDI+ only in the side-by-side store: the installer names it in
    its manifest and takes that copy, never the one planted beside it."""
    system = "syswow64" if prefix.arch == "win64" else "system32"
    (prefix.drive_c / "windows" / system / "gdiplus.dll").unlink()
    setup = planted_folder(f"{prefix.arch}-side-by-side", small_setup)
    assert prefix.run(setup, "/s", env=overrides()) == 0
    assert loaded(setup.parent) == []
    assert prefix.host_path(DEFAULT_FOLDER[prefix.arch] + "\\NvSafeMain.exe").is_file()
