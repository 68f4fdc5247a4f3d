"""Holding a program of a prefix still at a known moment, so that a test acts while the
program is exactly there instead of racing it: the program's Wine host process (found in
/proc by its command line and WINEPREFIX) is stopped with SIGSTOP once its log shows a line,
and continued with SIGCONT when the test has done what it came for."""
from __future__ import annotations

import contextlib
import os
import signal
from pathlib import Path

from harness import wait_until


def host_processes(prefix, exe_name: str) -> list[int]:
    """The Linux processes of `prefix` that run the Windows program `exe_name`: its own
    host process, not the launchers that name it on their command lines."""
    marker = f"WINEPREFIX={prefix.root}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            argv = Path(f"/proc/{entry}/cmdline").read_bytes().split(b"\0")
            environ = Path(f"/proc/{entry}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if marker not in environ or not argv or not argv[0]:
            continue
        program = argv[0].decode("utf-8", "replace").replace("/", "\\")
        if program.lower().rsplit("\\", 1)[-1] == exe_name.lower():
            found.append(int(entry))
    return found


@contextlib.contextmanager
def held(pids: list[int]):
    """The processes stopped for the block, continued after it (also when it fails)."""
    assert pids, "nothing to hold"
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        yield pids
    finally:
        for pid in pids:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGCONT)


def wait_for_log_line(log: Path, text: str, timeout: float = 300, alive=None) -> None:
    """Waits until a line of the UTF-8 log at `log` contains `text`; `alive` (a callable)
    ends the wait early with a failure when the program has gone."""
    def there():
        if alive and not alive():
            raise AssertionError(f"the program ended before its log said {text!r}")
        return log.exists() and text.encode() in log.read_bytes()

    assert wait_until(there, timeout=timeout, step=0.02), f"the log never said {text!r}"


@contextlib.contextmanager
def held_at_log_line(prefix, exe_name: str, log: Path, text: str, alive=None,
                     timeout: float = 300):
    """The program `exe_name` of `prefix` stopped right after its log said `text`."""
    wait_for_log_line(log, text, timeout, alive)
    with held(host_processes(prefix, exe_name)) as pids:
        yield pids
