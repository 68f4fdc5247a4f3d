"""The folders an elevated installer unpacks into, seen by someone else on the machine: a
payload file swapped between extraction and deployment, and links planted in the work
folder before it is removed."""
from __future__ import annotations

import contextlib
import os
import shutil
import subprocess
import threading
from pathlib import Path

from harness import BWTEST, wait_until
from payload_tools import APP_PATHS, DEFAULT_FOLDER, PRODUCT_ROOT, SMALL_PAYLOAD, work_folders


def run_in_background(prefix, setup, outcome: dict) -> threading.Thread:
    runner = threading.Thread(target=lambda: outcome.update(
        code=prefix.install("/s", installer=setup, timeout=300)))
    runner.start()
    return runner


def test_payload_file_swapped_before_deployment_is_not_installed(prefix, small_setup):
    """The unpacked NvService.exe is replaced after the extraction, once the sequence has
    begun (the product's configuration is written first, and closing the running product
    waits a second before the files are deployed)."""
    folder = prefix.host_path(DEFAULT_FOLDER[prefix.arch])
    foreign = b"MZ" + b"a program that is not the product's" * 64
    outcome = {}
    runner = run_in_background(prefix, small_setup, outcome)
    try:
        assert wait_until(lambda: (folder / "config.ini").exists(), timeout=120, step=0.02)
        victims = [p / "temp_files" / "NvService.exe" for p in work_folders(prefix)]
        assert len(victims) == 1 and victims[0].is_file()
        victims[0].write_bytes(foreign)
    finally:
        runner.join()
    assert outcome["code"] == 117, "a payload that is not what the archive packed"
    installed = folder / "NvService.exe"
    assert not installed.exists() or installed.read_bytes() != foreign
    # The files that were not touched are the shipped ones; nothing is registered.
    assert (folder / "NvSafeMain.exe").read_bytes() == (PRODUCT_ROOT / "NvSafeMain.exe").read_bytes()
    assert not prefix.reg_key_exists(f"{APP_PATHS}\\NvSafeMain.exe", view=32)
    assert work_folders(prefix) == []


def test_links_in_the_work_folder_are_never_followed(prefix, small_setup, tmp_path):
    """Links to a folder outside, planted in the work folder while the installer runs (a
    Unix symlink shows as a reparse point under Wine): the removal of the work folder
    never enters them and leaves what they point to. (A Unix symlink to a file shows as a
    plain file under Wine, so no program there can tell it from one: not tested.)"""
    outside = prefix.host_path("C:\\Precious")
    (outside / "inner").mkdir(parents=True)
    (outside / "inner" / "keep.txt").write_bytes(b"must survive")
    (outside / "keep.dat").write_bytes(b"must survive too")
    (outside / "empty").mkdir()
    outcome = {}
    runner = run_in_background(prefix, small_setup, outcome)
    try:
        assert wait_until(lambda: any((p / "temp_files").is_dir() for p in work_folders(prefix)),
                          timeout=120, step=0.02)
        (work,) = work_folders(prefix)
        (work / "folder_link").symlink_to(outside, target_is_directory=True)
        (work / "temp_files" / "nested_link").symlink_to(outside / "inner", target_is_directory=True)
        (work / "empty_link").symlink_to(outside / "empty", target_is_directory=True)
    finally:
        runner.join()
    assert outcome["code"] == 0
    assert (outside / "inner" / "keep.txt").read_bytes() == b"must survive"
    assert (outside / "keep.dat").read_bytes() == b"must survive too"
    # An empty folder is what a deletion by name through the link would remove.
    assert (outside / "inner").is_dir() and (outside / "empty").is_dir()
    # Everything of the installer's own is gone. A link is removed only through a handle
    # that shows the link itself; Wine opens what a link points to, so there the links stay
    # (with the folders that hold them) rather than be deleted by name.
    left = []
    for root, folders, files in os.walk(work, followlinks=False):
        for name in folders + files:
            if not (Path(root) / name).is_symlink():
                left.append(str((Path(root) / name).relative_to(work)))
    assert left in ([], ["temp_files"]), left


@contextlib.contextmanager
def swapping(prefix, parent: str, pattern: str, name: str, replacement: str, lines: list):
    """bwtest keeps trying to put `replacement` in place of `name` in the folders `pattern`
    of `parent` until the block ends; what worked is appended to `lines`."""
    proc = subprocess.Popen(["wine", str(BWTEST), "swap-files", parent, pattern, name, replacement,
                             "600"], env=prefix.env(), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    try:
        assert proc.stdout.readline().decode().strip() == "ready"
        yield
    finally:
        proc.kill()
        out, _ = proc.communicate()
        lines += out.decode("utf-8", "replace").replace("\r", "").splitlines()


def test_libraries_cannot_be_swapped_between_writing_and_loading(prefix, small_setup):
    """While the installer writes the base library into its staging folder and the archive
    handler into its work folder and loads them, a program of the user keeps trying to put
    another library in their place: it is refused, or the installer notices and does not use
    it. A foreign archive handler that got loaded would end the run with 117 (it offers no
    archive object); a noticed one ends it with 116."""
    prefix.set_temp_folder("C:\\RunTemp")
    prefix.host_path("C:\\RunTemp").mkdir(parents=True, exist_ok=True)
    system32 = prefix.host_path("C:\\windows\\syswow64" if prefix.arch == "win64"
                                else "C:\\windows\\system32")
    shutil.copyfile(system32 / "version.dll", prefix.host_path("C:\\foreign.dll"))
    lines: list[str] = []
    with swapping(prefix, "C:\\RunTemp", "Tovren_install_*", "7z.dll", "C:\\foreign.dll", lines), \
            swapping(prefix, "C:\\RunTemp", "*_base", "Tovrenbase.dll", "C:\\foreign.dll", lines):
        code = prefix.install("/s", installer=small_setup, timeout=300)
    print("\n".join(lines))
    assert code in (0, 116), lines
    if code == 0:
        folder = prefix.host_path(DEFAULT_FOLDER[prefix.arch])
        for relative in SMALL_PAYLOAD:
            assert (folder / relative).read_bytes() == (PRODUCT_ROOT / relative).read_bytes(), relative
