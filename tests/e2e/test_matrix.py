"""Every Windows the installer supports, and the ones it refuses: the main roads of the
installer in a template prefix per configuration (tools/run-tests.sh makes them all).

Supported: Windows XP (32-bit), 7, 8, 8.1 and 10, each 32- and 64-bit. Refused: Windows
2000, Server 2003 and XP x64. The other test modules run on the two Windows 10
configurations; this one repeats what depends on the version on each of the nine.
"""
from __future__ import annotations

import os
import re
import subprocess
import time

import pytest

from harness import BUILD, Prefix, wait_until
from payload_tools import (APP_PATHS, DEFAULT_FOLDER, SMALL_PAYLOAD, check_files, read_utf16_ini,
                           small_installer, work_folders)
from test_components import recorded_calls
from test_elevation import NOT_ELEVATED, place_installer, traced
from test_finishing import (assert_active_defense_runs, finishing_setup,  # noqa: F401
                            service_state, stand_in_count)
from test_interactive import (HEIGHT, INSTALL_BUTTON, INSTALLING_HEIGHT, WIDTH, Installer, centre,
                              start_session)
from test_silent_install import (check_configuration_files, check_registry, check_shortcuts,
                                 check_uninstall_entry, check_update_manifest)
from test_start_checks import installed
from test_upgrade import (changed_setup, replace_held_file_at_the_next_boot,  # noqa: F401
                          start_the_installed_product)
from xscreen import Screen, use_real_screen

ARTEFACTS = BUILD / "artefacts" / "matrix"
RECORD = "C:\\component_calls.txt"
MUI_CACHE = "HKCR\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache"

# (id, Wine architecture, winecfg version)
SUPPORTED = [
    ("xp-32", "win32", "winxp"),
    ("7-32", "win32", "win7"), ("7-64", "win64", "win7"),
    ("8-32", "win32", "win8"), ("8-64", "win64", "win8"),
    ("8.1-32", "win32", "win81"), ("8.1-64", "win64", "win81"),
    ("10-32", "win32", "win10"), ("10-64", "win64", "win10"),
]
REFUSED = [
    ("2000", "win32", "win2k"),
    ("2003-32", "win32", "win2003"), ("2003-64", "win64", "win2003"),
    ("xp-64", "win64", "winxp64"),
]
NOT_SUPPORTED = 107


def by_config(configs):
    return pytest.mark.parametrize("config", [c[1:] for c in configs], ids=[c[0] for c in configs],
                                   indirect=True)


every_supported = by_config(SUPPORTED)


def _root(request, tag: str):
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    return BUILD / "wine" / "e2e" / f"{worker}-matrix-{tag}-{request.node.callspec.id}"


@pytest.fixture
def config(request):
    arch, version = request.param
    p = Prefix(_root(request, request.node.originalname[5:25]), arch, version)
    yield p
    p.close()


def reported_version(prefix) -> str:
    """The version the prefix's Windows reports, as `ver` prints it."""
    out = prefix.wine("cmd", "/c", "ver").stdout
    found = re.search(r"Windows\D*(\d+\.\d+)", out)
    assert found, out
    return found.group(1)


EXPECTED_VERSION = {"winxp": "5.1", "win7": "6.1", "win8": "6.2", "win81": "6.3",
                    "win10": "10.0", "win2k": "5.0", "win2003": "5.2", "winxp64": "5.2"}


# --- the installation on each Windows ---------------------------------------------------------

@every_supported
def test_fresh_silent_install(config):
    prefix = config
    assert reported_version(prefix).startswith(EXPECTED_VERSION[prefix.version])
    folder = DEFAULT_FOLDER[prefix.arch]
    started = time.time()

    assert prefix.install("/s") == 0

    check_files(prefix, folder)
    check_configuration_files(prefix, folder)
    check_registry(prefix, folder, prefix.arch, started, prefix.version)
    check_uninstall_entry(prefix, folder, prefix.arch)
    check_shortcuts(prefix, folder, prefix.version)
    check_update_manifest(prefix, folder)
    assert work_folders(prefix) == []


@every_supported
def test_upgrade_over_the_running_product_restarts_its_service(config, finishing_setup):
    prefix = config
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=finishing_setup) == 0
    assert_active_defense_runs(prefix)
    host = prefix.find_host_path(folder)
    channel = read_utf16_ini(host / "config.ini")["ui"]["channel"]

    programs = start_the_installed_product(prefix, folder)

    assert prefix.install("/s", installer=finishing_setup) == 0

    assert wait_until(lambda: all(p.poll() is not None for p in programs), timeout=5), \
        "the running programs were not ended"
    assert service_state(prefix, "NvService") is None, "the old service is still registered"
    assert_active_defense_runs(prefix)
    assert stand_in_count(prefix, "NvActiveDefense", "Starts") == 2, "it was not started again"
    assert read_utf16_ini(host / "config.ini")["ui"]["channel"] == channel
    assert prefix.reg_query(f"{APP_PATHS}\\NvSafeMain.exe", "Path", view=32).lower() == \
        folder.lower()


@every_supported
def test_held_file_is_replaced_after_the_restart(config, small_setup, changed_setup):  # noqa: F811
    replace_held_file_at_the_next_boot(config, small_setup, changed_setup)


# --- the start checks that depend on the version -------------------------------------------------

@by_config(REFUSED)
def test_refused_windows_ends_at_the_start_checks(config, small_setup):
    prefix = config
    assert reported_version(prefix).startswith(EXPECTED_VERSION[prefix.version])
    # Wine answers the token-elevation query on every version, so these runs pass the
    # elevation step (real Windows before Vista would end there with 106, except on XP x64).
    assert prefix.install("/s", installer=small_setup) == NOT_SUPPORTED
    assert not installed(prefix)
    assert work_folders(prefix) == []


@every_supported
def test_display_name_cache_is_cleaned_only_on_windows_8_and_8_1(config, small_setup):
    prefix = config
    setup_copy = prefix.host_path("C:\\setup\\SmallSetup.exe")
    setup_copy.parent.mkdir()
    setup_copy.write_bytes(small_setup.read_bytes())
    value = "C:\\setup\\SmallSetup.exe.FriendlyAppName"
    prefix.reg_add(MUI_CACHE, value, "Small Setup")

    assert prefix.install("/s", installer="C:\\setup\\SmallSetup.exe") == 0

    cleaned = prefix.version in ("win8", "win81")
    assert (prefix.reg_query(MUI_CACHE, value) is None) == cleaned
    assert installed(prefix)


# --- elevation -----------------------------------------------------------------------------------

@every_supported
def test_a_start_without_administrator_rights(config):
    prefix = config
    place_installer(prefix, signed=True)
    processes, windows, exit_code = traced(prefix, "/s")
    if prefix.version == "winxp":
        # XP has no elevation: only IsUserAnAdmin is asked, and Wine's answer counts the
        # limited token's deny-only Administrators group, so the run goes on as an
        # administrator's does (a real XP user outside that group ends with 106).
        assert exit_code == 0 and installed(prefix), processes
        return
    # A process whose command line the 32-bit tracer cannot read ("?") is a 64-bit one, so
    # never a copy of the 32-bit installer: Wine's own, such as the desktop program it starts
    # for a session's first window.
    started = [line for line in processes[1:] if line != "?"]
    assert (exit_code, windows, started) == (NOT_ELEVATED, [], []), processes
    assert not installed(prefix)

    # The interactive road asks once for an elevated copy (Windows XP: the shell's "runas").
    processes, windows, exit_code = traced(prefix)
    assert exit_code == NOT_ELEVATED
    assert windows == []
    assert len(processes) == 2, processes
    assert processes[1].endswith(" " + processes[0] + " /elevated"), processes


# --- the interactive road ------------------------------------------------------------------------

@pytest.fixture
def screen_config(request, config):
    """The configuration's prefix on an X screen of its own."""
    screen = Screen(ARTEFACTS)
    start_session(config, screen)
    yield config, screen, request.node.callspec.id
    screen.close()


def window_shot(setup: Installer, shot, name: str) -> None:
    """Keeps the installer's window of `shot` as build/artefacts/matrix/<name>.png."""
    left, top = setup.origin
    subprocess.run(["convert", str(shot.path), "-crop", f"{WIDTH}x{HEIGHT}+{left}+{top}",
                    "+repage", str(ARTEFACTS / f"{name}.png")], check=True)
    shot.path.unlink()


@every_supported
def test_interactive_install_by_clicks(screen_config):
    prefix, screen, name = screen_config
    folder = DEFAULT_FOLDER[prefix.arch]
    setup = Installer(prefix, screen)
    setup.wait_for_window()
    window_shot(setup, setup.settled(f"{name}-first"), name)

    setup.press(*centre(INSTALL_BUTTON), f"{name}-install")
    setup.wait_for_window(INSTALLING_HEIGHT)
    assert setup.exit_code() == 0

    check_files(prefix, folder)
    check_uninstall_entry(prefix, folder, prefix.arch)
    check_shortcuts(prefix, folder, prefix.version)
    assert work_folders(prefix) == []


# --- the self-protection release -----------------------------------------------------------------

XP = by_config([SUPPORTED[0]])


@pytest.fixture(scope="module")
def protected_setup(tmp_path_factory, resource_tools):
    """The small installer with the product's self-protection tool."""
    return small_installer(resource_tools, tmp_path_factory.mktemp("protected"),
                           "ProtectedSetup.exe", files=SMALL_PAYLOAD + ["safemon/TovrenSPTool.exe"])


def install_recording(prefix, installer, *options, env=None) -> int:
    return prefix.install(*options, installer=installer,
                          env={"BW_COMPONENT_RECORD": RECORD, **(env or {})})


def release_calls(prefix) -> list[str]:
    return [line for line in recorded_calls(prefix) if line.startswith("TovrenSPTool")]


@by_config([SUPPORTED[0], SUPPORTED[7]])
def test_a_silent_upgrade_releases_the_self_protection_on_xp_only(config, protected_setup):
    prefix = config
    assert prefix.install("/s", installer=protected_setup) == 0
    assert release_calls(prefix) == []

    assert install_recording(prefix, protected_setup, "/s") == 0

    # Windows XP asks the tool; later Windows ask the driver, which (absent) consents.
    expected = ["TovrenSPTool release 0"] if prefix.version == "winxp" else []
    assert release_calls(prefix) == expected


@XP
def test_a_refused_release_stops_the_silent_upgrade_on_xp(config, protected_setup):
    prefix = config
    assert prefix.install("/s", installer=protected_setup) == 0
    host = prefix.find_host_path(DEFAULT_FOLDER[prefix.arch])
    before = (host / "NvSafeMain.exe").stat().st_mtime_ns

    assert install_recording(prefix, protected_setup, "/s", env={"BW_SPTOOL_REFUSE": "1"}) == 114

    assert release_calls(prefix) == ["TovrenSPTool release 0"]
    assert (host / "NvSafeMain.exe").stat().st_mtime_ns == before, "the upgrade went ahead"


@XP
def test_install_in_the_main_window_releases_the_self_protection_on_xp(config, protected_setup,
                                                                       request):
    prefix = config
    assert prefix.install("/s", installer=protected_setup) == 0
    screen = Screen(ARTEFACTS)
    request.addfinalizer(screen.close)
    use_real_screen(prefix)
    setup = Installer(prefix, screen, protected_setup, env={"BW_COMPONENT_RECORD": RECORD})
    setup.wait_for_window()
    window_shot(setup, setup.settled("xp-32-upgrade-first"), "xp-32-upgrade")
    setup.press(*centre(INSTALL_BUTTON), "xp-upgrade-install")
    assert setup.exit_code() == 0
    assert release_calls(prefix) == ["TovrenSPTool release 0"]
    assert installed(prefix)
