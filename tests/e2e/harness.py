"""End-to-end harness: the real installer in a fresh Wine prefix of its own.

Each test gets a copy of a template prefix made once per run (64-bit with WoW64, or
32-bit), runs programs in it, and reads back its files and registry.
"""
from __future__ import annotations

import contextlib
import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from pe_resources import drop_resource

REPO = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("BW_BUILD_DIR", REPO / "build")).resolve()
INSTALLER = BUILD / "BrightwallSetup.exe"
BWTEST = BUILD / "tests" / "bwtest.exe"
TEMPLATES = BUILD / "wine" / "templates"
MAKE_PREFIX = REPO / "tests" / "make_prefix.sh"
COPY_PREFIX = REPO / "tests" / "copy_prefix.sh"

BASE_ENV = {
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
}


def template_name(arch: str, version: str = "win10") -> str:
    """The folder name of the template prefix of a configuration: "win64" and "win32" report
    Windows 10, the others are named after their version ("win32-winxp")."""
    return arch if version == "win10" else f"{arch}-{version}"


def template(arch: str, version: str = "win10") -> Path:
    """The template prefix for `arch` ("win64" or "win32") set to Windows `version` (winecfg's
    name), created on first use; make_prefix.sh keeps parallel workers from making one twice."""
    path = TEMPLATES / template_name(arch, version)
    TEMPLATES.mkdir(parents=True, exist_ok=True)
    subprocess.run(["bash", str(MAKE_PREFIX), str(path), arch, version], check=True)
    return path


def host_to_windows(path: Path | str) -> str:
    """A host path as Wine's Z: drive sees it."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class Prefix:
    """A throw-away Wine prefix copied from a template."""

    def __init__(self, root: Path, arch: str = "win64", version: str = "win10"):
        self.root = root
        self.arch = arch
        self.version = version
        shutil.rmtree(root, ignore_errors=True)
        root.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["bash", str(COPY_PREFIX), str(template(arch, version)), str(root)],
                       check=True)
        self._children: list[subprocess.Popen] = []
        self._mounts: list[Path] = []
        self._keeper = None
        self.keep_alive()

    def keep_alive(self) -> None:
        """Keeps one ordinary process running in the prefix until close() or stop().

        Wine treats every fresh start of its server as a boot: pending renames are carried
        out and services end with the last process. The keeper makes a test's runs one
        Windows session, so that only restart_windows() restarts it.
        """
        if self._keeper and self._keeper.poll() is None:
            return
        self._keeper = subprocess.Popen(["wine", str(BWTEST), "hold-mutex", "Local\\bw_test_keeper",
                                         "36000"], env=self.env(), stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        line = self._keeper.stdout.readline().decode("utf-8", "replace").strip()
        assert line == "ready", f"keeper did not start: {line!r}"

    # --- environment -------------------------------------------------------------
    def env(self, extra: dict | None = None) -> dict:
        env = dict(os.environ)
        env.update(BASE_ENV)
        env["WINEPREFIX"] = str(self.root)
        env.pop("DISPLAY", None)
        if extra:
            env.update(extra)
        return env

    @property
    def drive_c(self) -> Path:
        return self.root / "drive_c"

    def host_path(self, windows_path: str) -> Path:
        """C:\\x\\y -> <prefix>/drive_c/x/y (case as written)."""
        m = re.match(r"^([A-Za-z]):\\?(.*)$", windows_path)
        assert m, windows_path
        drive = m.group(1).lower()
        rest = m.group(2).replace("\\", "/")
        base = (self.root / "dosdevices" / f"{drive}:").resolve()
        return base / rest if rest else base

    def find_host_path(self, windows_path: str) -> Path | None:
        """Like host_path, but matches every component without regard to case."""
        path = self.host_path(windows_path)
        current = path.anchor and Path(path.anchor)
        for part in path.parts[1:]:
            candidates = [p for p in current.iterdir() if p.name.lower() == part.lower()] \
                if current.is_dir() else []
            if not candidates:
                return None
            current = candidates[0]
        return current

    # --- running -------------------------------------------------------------------
    def wine(self, *args: str, timeout: float = 300, env: dict | None = None,
             check: bool = False) -> subprocess.CompletedProcess:
        # The output goes to a file, not a pipe: a process the program starts (a service, the
        # watchdog, Wine's own service manager) inherits it and may outlive the program, and a
        # pipe would keep the run open until that process ends. The run ends with the program;
        # a caller that needs the prefix's server gone as well says so (wait_for_server_end).
        with tempfile.TemporaryFile() as output:
            process = subprocess.Popen(["wine", *args], env=self.env(env), stdout=output,
                                       stderr=subprocess.STDOUT)
            try:
                returncode = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise
            output.seek(0)
            text = output.read().decode("utf-8", "replace").replace("\r", "")
        result = subprocess.CompletedProcess(["wine", *args], returncode, text)
        if check:
            assert result.returncode == 0, result.stdout
        return result

    def run(self, exe: Path | str, *args: str, timeout: float = 300, env: dict | None = None,
            limited: bool = False, raw: str | None = None) -> int:
        """Runs a program through bwtest and returns its full 32-bit exit code.

        `raw` passes the parameters verbatim (no re-quoting); `limited` runs the program
        with the limited linked token, as a user without elevation.
        """
        exe_w = exe if isinstance(exe, str) else host_to_windows(exe)
        if raw is not None:
            cmd = ["run-cmdline", exe_w, raw]
        else:
            cmd = ["run-limited" if limited else "run", exe_w, *args]
        result = self.wine(str(BWTEST), *cmd, timeout=timeout, env=env)
        m = re.search(r"^exit=(\d+)$", result.stdout, re.M)
        assert m, f"no exit code from {exe_w}: {result.stdout}"
        return int(m.group(1))

    def processes(self) -> list[str]:
        """The image names of the processes that run in the prefix, lower-cased."""
        result = subprocess.run(["wine", "wmic", "process", "get", "name"], env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
        assert result.returncode == 0, "wmic could not list the processes"
        lines = result.stdout.decode("utf-16", "replace").splitlines()
        return [line.strip().lower() for line in lines[1:] if line.strip()]

    def install(self, *args: str, installer: Path | None = None, **kw) -> int:
        return self.run(installer or INSTALLER, *args, **kw)

    @contextlib.contextmanager
    def background(self, *args: str, env: dict | None = None):
        """Runs `wine bwtest ARGS` until the block ends; waits for its "ready" line."""
        proc = subprocess.Popen(["wine", str(BWTEST), *args], env=self.env(env),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._children.append(proc)
        try:
            line = proc.stdout.readline().decode("utf-8", "replace").strip()
            assert line == "ready", f"helper did not start: {line!r}"
            yield proc
        finally:
            proc.kill()
            proc.wait()

    def hold_mutex(self, name: str, seconds: int = 600):
        return self.background("hold-mutex", name, str(seconds))

    def hold_file(self, windows_path: str, seconds: int = 600):
        return self.background("hold-file", windows_path, str(seconds))

    def stop(self) -> None:
        """Ends every process and the prefix's Wine server (its registry is written to disk)."""
        if self._keeper:
            self._keeper.kill()
            self._keeper.wait()
            self._keeper = None
        subprocess.run(["wineserver", "-k"], env=self.env(), stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env(), stderr=subprocess.DEVNULL)

    def wait_for_server_end(self, timeout: float = 120) -> None:
        """Waits until the prefix's Wine server has ended by itself (its system processes
        go soon after the last ordinary one). A prefix prepared by commands run without a
        display needs this before a program is started on a screen: a server still running
        from that phase would keep its desktop without the display."""
        assert self._keeper is None or self._keeper.poll() is not None, \
            "the keeper holds the server: stop() ends it"
        subprocess.run(["wineserver", "-w"], env=self.env(), stderr=subprocess.DEVNULL,
                       timeout=timeout)

    def restart_windows(self) -> None:
        """A Windows restart: every process ends and pending file renames are carried out."""
        self.stop()
        self.wine("wineboot", "-r", timeout=120)
        self.keep_alive()

    def map_drive(self, letter: str, host_dir: Path, kind: str | None = None) -> Path:
        """Maps drive `letter` to `host_dir` (created when missing); `kind` sets its type
        ("hd", "network", "floppy", "cdrom"), which Wine reads at boot: the prefix restarts."""
        host_dir.mkdir(parents=True, exist_ok=True)
        link = self.root / "dosdevices" / f"{letter.lower()}:"
        if link.is_symlink() or link.exists():
            link.unlink()
        link.symlink_to(host_dir)
        if kind:
            # Wine reads the drive types from the 64-bit view.
            self.reg_add("HKLM\\Software\\Wine\\Drives", f"{letter.lower()}:", kind, view=64)
            self.restart_windows()
        return host_dir

    def start(self, exe: Path | str, *args: str) -> subprocess.Popen:
        """Starts a program in the prefix without waiting; close() ends it."""
        exe_w = exe if isinstance(exe, str) else host_to_windows(exe)
        proc = subprocess.Popen(["wine", exe_w, *args], env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self._children.append(proc)
        return proc

    def set_temp_folder(self, windows_path: str) -> None:
        """Points the user's TEMP and TMP at another folder (Wine takes them from the registry)."""
        for name in ("TEMP", "TMP"):
            self.reg_add("HKCU\\Environment", name, windows_path)

    # --- registry ----------------------------------------------------------------
    def reg_add(self, key: str, name: str, value: str, kind: str = "REG_SZ",
                view: int | None = None) -> None:
        args = ["reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f"]
        if view:
            args.append(f"/reg:{view}")
        self.wine(*args, check=True)

    def reg_query(self, key: str, name: str | None = None, view: int | None = None) -> str | None:
        """The value's data as `reg query` prints it, or None when absent."""
        args = ["reg", "query", key]
        args += ["/v", name] if name else ["/ve"]
        if view:
            args.append(f"/reg:{view}")
        result = self.wine(*args)
        if result.returncode != 0:
            return None
        for line in result.stdout.splitlines():
            parts = re.split(r"\s{4}", line.strip(), maxsplit=2)
            if len(parts) >= 2 and parts[0].lower() == (name or "(default)").lower():
                return parts[2] if len(parts) == 3 else ""
        return None

    def reg_key_exists(self, key: str, view: int | None = None) -> bool:
        args = ["reg", "query", key]
        if view:
            args.append(f"/reg:{view}")
        return self.wine(*args).returncode == 0

    def mount_small_drive(self, size: int, files: int | None = None) -> Path:
        """Drive D: as a fixed disk on a tmpfs of `size` bytes (and at most `files` entries),
        unmounted at close; skips the test where this user may not mount."""
        point = self.root / "small_d"
        point.mkdir()
        options = f"size={size}" + (f",nr_inodes={files}" if files else "")
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(point)],
                                stderr=subprocess.PIPE)
        if result.returncode != 0:
            import pytest
            pytest.skip(f"cannot mount a small drive here: {result.stderr.decode().strip()}")
        self._mounts.append(point)
        self.map_drive("d", point, "hd")
        return point

    def close(self) -> None:
        for proc in self._children:
            if proc.poll() is None:
                proc.kill()
        self.stop()
        for point in self._mounts:
            subprocess.run(["umount", "-l", str(point)])
        shutil.rmtree(self.root, ignore_errors=True)


def installer_copy(directory: Path, name: str = "BrightwallSetup.exe") -> Path:
    """A copy of the installer under another name."""
    directory.mkdir(parents=True, exist_ok=True)
    target = directory / name
    shutil.copyfile(INSTALLER, target)
    return target


def installer_with_resource(prefix: Prefix, directory: Path, res_type: str, res_id: int,
                            data: bytes | None) -> Path:
    """A copy of the installer whose resource is replaced by `data` (None: removed)."""
    target = installer_copy(directory, f"setup_{res_type}_{res_id}.exe")
    if data is None:
        drop_resource(target, res_type, res_id)
        return target
    blob = directory / f"res_{res_type}_{res_id}.bin"
    blob.write_bytes(data)
    args = ["set-resource", host_to_windows(target), res_type, str(res_id), host_to_windows(blob)]
    result = prefix.wine(str(BWTEST), *args)
    assert result.returncode == 0, f"resource update failed: {result.returncode} {result.stdout}"
    return target


def installer_with_resources(prefix: Prefix, directory: Path, name: str,
                             resources: dict, source: Path | None = None) -> Path:
    """A copy of `source` (the installer) named `name` with several resources replaced:
    {(type, id): bytes, or None to drop it}."""
    directory.mkdir(parents=True, exist_ok=True)
    target = directory / name
    shutil.copyfile(source or INSTALLER, target)
    for (res_type, res_id), data in resources.items():
        if data is None:
            drop_resource(target, res_type, res_id)
            continue
        blob = directory / f"{target.stem}_{res_type}_{res_id}.bin"
        blob.write_bytes(data)
        args = ["set-resource", host_to_windows(target), res_type, str(res_id),
                host_to_windows(blob)]
        result = prefix.wine(str(BWTEST), *args)
        assert result.returncode == 0, f"resource update failed: {result.stdout}"
        blob.unlink()
    return target


def wait_until(predicate, timeout: float = 30.0, step: float = 0.2) -> bool:
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()
