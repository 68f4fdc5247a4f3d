"""Holding a run of a program at a point of its progress, without racing it: once its log
shows a line, its Wine host processes are stopped (SIGSTOP), the test looks or acts, and they
go on (SIGCONT). The host processes are found in /proc by their command line and the
prefix in their environment."""
from __future__ import annotations

import contextlib
import os
import signal
from pathlib import Path

from harness import wait_until


def host_processes(prefix, program: str) -> list[int]:
    """The process ids of the Linux processes that host `program` (a file name) in `prefix`."""
    found = []
    wanted = program.lower()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            argv = Path(f"/proc/{entry}/cmdline").read_bytes().split(b"\0")
            environ = Path(f"/proc/{entry}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        first = argv[0].decode("utf-8", "replace").replace("\\", "/").rsplit("/", 1)[-1]
        if first.lower() != wanted:
            continue
        if f"WINEPREFIX={prefix.root}".encode() in environ:
            found.append(int(entry))
    return found


def log_shows(path: Path, line: str) -> bool:
    try:
        return line.encode("utf-8") in path.read_bytes()
    except OSError:
        return False


@contextlib.contextmanager
def held_at(prefix, program: str, log: Path, line: str, ended=lambda: False,
            timeout: float = 300, may_have_ended: bool = False):
    """Waits until `log` shows `line` (a hang guard bounds the wait; `ended` says that the
    run is over without it), stops the run's host processes for the block, and lets them go
    on at its end. Yields the stopped process ids: none when `may_have_ended` allows the run
    to be over by the time it is looked for (a check that holds either way)."""
    assert wait_until(lambda: log_shows(log, line) or ended(), timeout=timeout, step=0.05), \
        f"the log never showed {line!r}"
    assert log_shows(log, line), f"the run ended before the log showed {line!r}"
    pids = host_processes(prefix, program)
    assert pids or may_have_ended, f"no running {program} in the prefix"
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        yield pids
    finally:
        for pid in pids:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGCONT)
