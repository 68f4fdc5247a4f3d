"""The installer as a deployment tool runs it (a start-up script, a software-distribution
server, a configuration-management agent): as SYSTEM or elevated, nobody at the screen, the
exit code and the log the only answers. A silent run never shows a window and never waits;
the switches administrators type from habit are the silent road; a restart that is owed can
be told apart from a plain success; and what earlier runs left behind does not pile up."""
from __future__ import annotations

import os
import re
import subprocess

import pytest

from harness import BUILD, BWTEST, Prefix, host_to_windows, installer_with_resources, wait_until
from payload_tools import (DEFAULT_FOLDER, PRODUCT_ROOT, UNINSTALL_KEY, work_folders)
from run_hold import held_at
from test_browser_launch import damaged_main_setup, report_server  # noqa: F401 (fixtures)
from test_log import log_lines
from test_start_checks import without_signature
from test_startup import staging_folders
from test_upgrade import changed_setup  # noqa: F401 (fixture)
from xscreen import SCREEN, on_screen

LOG = "C:\\Logs\\setup.log"
MUTEX = "Local\\VantorSafeI18NInstaller"
ARTEFACTS = BUILD / "artefacts" / "deployment"


def logged_install(prefix, setup, *args: str, log: str = LOG) -> tuple[int, list[str]]:
    prefix.host_path(log).parent.mkdir(parents=True, exist_ok=True)
    code = prefix.install(*args, f"/log:{log}", installer=setup)
    return code, log_lines(prefix, log)


def installed(prefix) -> bool:
    view = 64 if prefix.arch == "win64" else 32
    return prefix.reg_key_exists(f"{UNINSTALL_KEY}\\TovrenBrightwall", view=view)


def removed_names(lines: list[str]) -> list[str]:
    """The last path component of everything the run removed as a leftover, lower case."""
    marker = "left by an earlier run, removed: "
    return [line[len(marker):].rsplit("\\", 1)[-1].lower() for line in lines
            if line.startswith(marker)]


# --- nothing is shown, nothing waits ---------------------------------------------------------

@pytest.fixture(scope="module")
def unusable_base_setup(small_setup, resource_tools, tmp_path_factory):
    """The small installer whose base library carries no signature: nothing is trusted."""
    directory = tmp_path_factory.mktemp("unusable_base")
    unsigned = directory / "Tovrenbase.dll"
    unsigned.write_bytes(without_signature((PRODUCT_ROOT / "Tovrenbase.dll").read_bytes()))
    packed = directory / "Tovrenbase.amzl"
    subprocess.run([str(BUILD / "host-tools" / "bin" / "amzl_pack"), str(unsigned), str(packed)],
                   check=True)
    return installer_with_resources(resource_tools, directory, "UnusableBase.exe",
                                    {("FILE", 504): packed.read_bytes()}, source=small_setup)


@pytest.fixture
def screen_prefix(tmp_path):
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    prefix = Prefix(BUILD / "wine" / "e2e" / f"{worker}-{tmp_path.name}-deploy")
    screen = on_screen(prefix, ARTEFACTS)
    yield prefix, screen
    prefix.close()
    screen.close()


def windows_shown(screen) -> list:
    """The windows on the screen but the root window: a box always has a caption."""
    return [w for w in screen.windows() if w[4] or (w[2], w[3]) != SCREEN]


@pytest.mark.parametrize("setup_name, joined", [("damaged_main_setup", True),
                                                ("damaged_main_setup", False),
                                                ("unusable_base_setup", True)],
                         ids=["main-program-changed", "main-program-changed-opted-out",
                              "base-library-unusable"])
def test_a_refused_main_program_shows_nothing_on_a_silent_run_and_the_run_ends(
        screen_prefix, request, report_server, tmp_path, setup_name, joined):  # noqa: F811
    from test_reports import EXPERIENCE
    prefix, screen = screen_prefix
    setup = request.getfixturevalue(setup_name)
    report_server.mode = "answer"
    report_server.request_lines.clear()
    if not joined:
        prefix.reg_add(EXPERIENCE, "UserExperience", "0", kind="REG_DWORD", view=32)
    prefix.host_path("C:\\Logs").mkdir(parents=True)
    # The set-up ran without a display: its server goes before the run on the screen.
    prefix.wait_for_server_end()
    exit_file = tmp_path / "installer-exit.txt"
    with open(exit_file, "wb") as out:
        subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(setup), "/s", "/show",
                          f"/log:{LOG}"], env=prefix.env({"DISPLAY": screen.display}),
                         stdout=out, stderr=subprocess.DEVNULL)

    def ended() -> bool:
        return "exit=" in exit_file.read_text(errors="replace")

    # The finishing step is over (a box would hold it there for ever); nothing is on the
    # screen while the run is held, or once it has ended.
    with held_at(prefix, setup.name, prefix.host_path(LOG), "silent install status 0", ended,
                 may_have_ended=True):
        screen.save(f"{setup_name}-held")
        assert windows_shown(screen) == []
    assert wait_until(ended, timeout=120), "the run did not end"
    assert re.search(r"^exit=0$", exit_file.read_text(errors="replace"), re.M)
    assert windows_shown(screen) == []
    assert "nvsafemain.exe" not in prefix.processes()
    lines = log_lines(prefix, LOG)
    main = DEFAULT_FOLDER[prefix.arch] + "\\NvSafeMain.exe"
    assert f"file refused by the trust check, not started: {main}".lower() in \
        [line.lower() for line in lines], lines
    assert "damaged-file warning not shown: a silent run" in lines
    assert lines[-1] == "exit code 0: installed (silent road)"
    if setup_name == "damaged_main_setup":
        # The report still goes, as after "No" (the page was not opened), unless the user
        # opted out of the user-experience programme.
        damaged = [p for p in report_server.paths() if "nosign.htm" in p]
        if joined:
            assert len(damaged) == 1 and "re=n" in damaged[0], report_server.paths()
        else:
            assert damaged == [], report_server.paths()


# --- the switches administrators type --------------------------------------------------------

@pytest.mark.parametrize("switch", ["/quiet", "/silent", "/verysilent", "-s"])
def test_the_habitual_silent_switches_install_silently(prefix, small_setup, switch):
    code, lines = logged_install(prefix, small_setup, switch)
    assert code == 0
    assert installed(prefix)
    assert prefix.find_host_path(DEFAULT_FOLDER[prefix.arch]) is not None
    assert f"option {switch}" in lines
    assert not [line for line in lines if line.startswith("ignored option")], lines
    assert lines[-1] == "exit code 0: installed (silent road)"


# --- a restart that is owed --------------------------------------------------------------------

@pytest.mark.parametrize("option, held, code", [
    ("/restartcode:3010", True, 3010),
    ("/restartcode:3010", False, 0),       # nothing waits for the next boot
    ("/restartcode:105", True, 0),         # one of the installer's own codes: not taken
    (None, True, 0),                       # without the option nothing changes
], ids=["owed", "not-owed", "own-code-refused", "without-option"])
def test_the_restart_code_says_that_a_file_waits_for_the_next_boot(
        prefix, small_setup, changed_setup, option, held, code):  # noqa: F811
    setup, new_bytes = changed_setup
    folder = DEFAULT_FOLDER[prefix.arch]
    assert prefix.install("/s", installer=small_setup) == 0
    host = prefix.find_host_path(folder)
    args = ["/s"] + ([option] if option else [])
    if held:
        with prefix.hold_file(f"{folder}\\MenuEx.dll"):
            result, lines = logged_install(prefix, setup, *args)
    else:
        result, lines = logged_install(prefix, setup, *args)
    assert result == code
    if code:
        assert lines[-1] == (f"exit code {code}: installed, a file waits for the next boot "
                             "(/restartcode) (silent road)")
    else:
        assert lines[-1] == "exit code 0: installed (silent road)"
    if option == "/restartcode:105":
        assert [line for line in lines if line.startswith('restart code "105" not taken')]
    if held:
        assert (host / "MenuEx.dll").read_bytes() != new_bytes
        prefix.restart_windows()
    # After the restart the product is whole.
    assert (host / "MenuEx.dll").read_bytes() == new_bytes


# --- what earlier runs left behind -----------------------------------------------------------

def test_a_later_run_removes_what_a_run_ended_by_force_left(prefix, small_setup):
    killed_log = "C:\\Logs\\killed.log"
    prefix.host_path(killed_log).parent.mkdir(parents=True)
    run = subprocess.Popen(["wine", str(BWTEST), "run", host_to_windows(small_setup), "/s",
                            f"/log:{killed_log}"], env=prefix.env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        with held_at(prefix, small_setup.name, prefix.host_path(killed_log),
                     "step deploy files: begun", lambda: run.poll() is not None):
            prefix.stop()  # the power is cut while the run is held
    finally:
        run.kill()
        run.wait()
    prefix.restart_windows()
    (old_work,) = work_folders(prefix)
    (old_staging,) = staging_folders(prefix)
    assert (old_work / "temp.7z").exists() or (old_work / "temp_files").is_dir()

    code, lines = logged_install(prefix, small_setup, "/s")

    assert code == 0
    assert work_folders(prefix) == []
    (own_staging,) = staging_folders(prefix)
    assert own_staging != old_staging
    assert {old_work.name.lower(), old_staging.name.lower()} <= set(removed_names(lines)), lines


def test_each_run_removes_the_staging_folders_of_the_runs_before(prefix, small_setup):
    seen = []
    for run in range(3):
        code, lines = logged_install(prefix, small_setup, "/s", log=f"C:\\Logs\\run{run}.log")
        assert code == 0
        (staging,) = staging_folders(prefix)
        if seen:
            assert seen[-1].name.lower() in removed_names(lines)
        seen.append(staging)


def test_old_files_moved_aside_outside_the_program_files_go_with_the_next_run(prefix, small_setup):
    folder = "C:\\Apps\\Brightwall"
    assert prefix.install("/s:C:\\Apps", installer=small_setup) == 0
    # The active defense runs: its program is in use when the upgrade replaces it.
    assert prefix.install("/s", installer=small_setup) == 0
    host = prefix.find_host_path(folder)
    aside = {p: p.stat().st_ino for p in host.rglob("*") if re.fullmatch(r"(?i)tov[0-9a-f]{1,4}\.tmp", p.name)}
    assert aside, "the upgrade moved no file aside"

    code, lines = logged_install(prefix, small_setup, "/s")

    assert code == 0
    for path, inode in aside.items():
        assert not path.exists() or path.stat().st_ino != inode, path
        assert path.name.lower() in removed_names(lines), lines


def test_a_folder_another_run_still_uses_is_kept(prefix, small_setup):
    """A run restarted without its compatibility layer waits for its copy and keeps its
    staging folder until then: the copy, which removes leftovers, leaves it alone."""
    program = "C:\\setup\\BrightwallSetup.exe"
    prefix.host_path("C:\\setup").mkdir()
    prefix.host_path(program).write_bytes(small_setup.read_bytes())
    layers = "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"
    prefix.reg_add(layers, program, "WINXPSP3")

    assert prefix.install("/s", "/log", installer=program) == 0

    logs = sorted(prefix.host_path("C:\\users").rglob("BrightwallSetup_*.log"))
    assert len(logs) == 2, logs
    texts = [log_lines(prefix, "C:\\" + str(p.relative_to(prefix.drive_c)).replace("/", "\\"))
             for p in logs]
    (parent,) = [lines for lines in texts if lines[-1].endswith("without the compatibility layer)")]
    (copy,) = [lines for lines in texts if lines[-1].endswith("(silent road)")]
    (parent_staging,) = [line[len("staging folder "):] for line in parent
                         if line.startswith("staging folder ")]
    kept = [line.lower() for line in copy if line.startswith("left by an earlier run, kept")]
    assert f"left by an earlier run, kept (in use): {parent_staging}".lower() in kept, copy
    assert copy[-1] == "exit code 0: installed (silent road)"


def test_with_another_installer_running_nothing_is_removed(prefix, small_setup):
    prefix.set_temp_folder("C:\\RunTemp")
    planted = prefix.host_path("C:\\RunTemp\\Tovren_install_20261219000951_4242")
    (planted / "temp_files").mkdir(parents=True)
    (planted / "temp.7z").write_bytes(b"7z")
    with prefix.hold_mutex(MUTEX):
        assert prefix.install("/s", installer=small_setup) == 105
    assert (planted / "temp.7z").read_bytes() == b"7z"
    code, lines = logged_install(prefix, small_setup, "/s")
    assert code == 0 and not planted.exists()


def test_links_named_like_leftovers_are_not_followed(prefix, small_setup):
    prefix.set_temp_folder("C:\\RunTemp")
    temp = prefix.host_path("C:\\RunTemp")
    temp.mkdir(parents=True)
    precious = prefix.host_path("C:\\Precious")
    (precious / "inner").mkdir(parents=True)
    (precious / "inner" / "keep.txt").write_bytes(b"must survive")
    (precious / "Tovrenbase.dll").write_bytes(b"must survive too")
    links = [temp / "Tovren_install_20261219000951_4242", temp / "1766102991_00123456_base"]
    for link in links:
        link.symlink_to(precious, target_is_directory=True)

    code, lines = logged_install(prefix, small_setup, "/s")

    assert code == 0
    assert (precious / "inner" / "keep.txt").read_bytes() == b"must survive"
    assert (precious / "Tovrenbase.dll").read_bytes() == b"must survive too"
    kept = [line for line in lines if line.startswith("left by an earlier run, kept (a link")]
    assert len(kept) == 2, lines
