#!/usr/bin/env python3
"""A fleet rehearsal: N machines (fresh Wine prefixes, copies of one template) install the
product silently at the same moment, as a deployment tool would start them, and every one of
them reports to one loopback report server that stands in for the maker's.

Each machine gets a channel of its own (/c:FL.0001.<machine>), which its install report
carries, so that the server's requests can be matched with the installs: an install that
ended 0 must have sent exactly one install report, no more (duplicated) and no fewer (lost).

It prints a table of the exit codes, the install times (start of the process to its exit,
each machine's own Wine start-up included: median and maximum) and the report requests
received against the installs made. A benchmark, not a test: it fails only when something it
needs cannot be run (CI never runs it).

Usage: python3 tools/bench-fleet.py [--count N] [--build DIR] [--arch win64|win32] [--keep]
  --count N   machines installing at once (default 20)
  --keep      leave the prefixes and their logs in BUILD/fleet/ afterwards
"""
from __future__ import annotations

import argparse
import re
import shutil
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse
from collections import Counter
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]


def cache_value(build: Path, name: str) -> str:
    text = (build / "CMakeCache.txt").read_text()
    return re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M).group(1)


def windows_path(path: Path) -> str:
    return "Z:" + str(path.resolve()).replace("/", "\\")


class ReportServer:
    """Answers every GET with "ok" and keeps its request line."""

    def __init__(self, host: str, port: int):
        self.lines: list[str] = []
        self.lock = threading.Lock()
        server = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):  # noqa: N802 (the handler's name)
                with server.lock:
                    server.lines.append(self.path)
                self.send_response(200)
                self.send_header("Content-Length", "2")
                self.end_headers()
                self.wfile.write(b"ok")

            def log_message(self, *args):
                pass

        try:
            self.httpd = ThreadingHTTPServer((host, port), Handler)
        except OSError as error:
            sys.exit(f"the report server cannot listen on {host}:{port} ({error}); "
                     "another job or benchmark may be using it")
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Machine:
    def __init__(self, index: int, root: Path, env: dict):
        self.index = index
        self.root = root
        self.channel = f"FL.0001.{index:04d}"
        self.env = {**env, "WINEPREFIX": str(root)}
        self.output = root.parent / f"{root.name}.out"
        self.started = 0.0
        self.seconds = None
        self.code = None
        self.process = None

    def start(self, bwtest: Path, installer: Path):
        self.started = time.monotonic()
        with open(self.output, "wb") as out:
            self.process = subprocess.Popen(
                ["wine", str(bwtest), "run", windows_path(installer), "/s", f"/c:{self.channel}",
                 "/log:C:\\fleet.log"], env=self.env, stdout=out, stderr=subprocess.DEVNULL)

    def wait(self, timeout: float):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.seconds = time.monotonic() - self.started
        found = re.search(r"^exit=(\d+)", self.output.read_text(errors="replace"), re.M)
        self.code = int(found.group(1)) if found else None

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)


def table(rows: list[tuple[str, str]]) -> str:
    lines = ["| what | figure |", "|---|---|"]
    lines += [f"| {what} | {figure} |" for what, figure in rows]
    return "\n".join(lines)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--build", type=Path, default=REPO / "build")
    parser.add_argument("--arch", choices=["win64", "win32"], default="win64")
    parser.add_argument("--timeout", type=float, default=1800, help="per machine, seconds")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    build = args.build.resolve()
    installer, bwtest = build / "BrightwallSetup.exe", build / "tests" / "bwtest.exe"
    if not installer.is_file() or not bwtest.is_file():
        sys.exit(f"build first: {build}")

    template = build / "wine" / "templates" / args.arch
    subprocess.run(["bash", str(REPO / "tests" / "make_prefix.sh"), str(template), args.arch],
                   check=True)
    endpoint = urllib.parse.urlsplit(cache_value(build, "BW_URL_ENDPOINT"))
    server = ReportServer(endpoint.hostname, endpoint.port or 80)
    env = {"PATH": "/usr/bin:/bin", "HOME": str(Path.home()), "WINEDEBUG": "-all",
           "WINEDLLOVERRIDES": "mscoree,mshtml="}
    fleet = build / "fleet"
    shutil.rmtree(fleet, ignore_errors=True)
    fleet.mkdir(parents=True)
    machines = [Machine(i + 1, fleet / f"machine{i + 1:02d}", env) for i in range(args.count)]
    print(f"preparing {args.count} machines from {template} ...", flush=True)
    for machine in machines:
        subprocess.run(["bash", str(REPO / "tests" / "copy_prefix.sh"), str(template),
                        str(machine.root)], check=True)

    print(f"{args.count} silent installs at once, reporting to {endpoint.geturl()} ...",
          flush=True)
    begun = time.monotonic()
    try:
        for machine in machines:
            machine.start(bwtest, installer)
        for machine in machines:
            machine.wait(args.timeout)
        wall = time.monotonic() - begun
        # A report still on its way when its installer ended is given its bound to arrive.
        time.sleep(1)
    finally:
        for machine in machines:
            machine.stop()
        server.close()

    codes = Counter(machine.code for machine in machines)
    installed = [m for m in machines if m.code == 0]
    times = sorted(m.seconds for m in machines)
    install_reports = Counter()
    others = 0
    for line in server.lines:
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(line).query)
        if "/ins.htm" in line and "ch" in query:
            install_reports[query["ch"][0]] += 1
        else:
            others += 1
    lost = [m.index for m in installed if install_reports[m.channel] == 0]
    duplicated = [m.index for m in machines if install_reports[m.channel] > 1]
    # The port is the build's default: installers of other jobs on this machine may
    # report there too, under channels of their own.
    ours = {m.channel for m in machines}
    received = sum(count for channel, count in install_reports.items() if channel in ours)
    strangers = sum(count for channel, count in install_reports.items() if channel not in ours)
    code_text = ", ".join(f"{code if code is not None else 'none'}: {count}"
                          for code, count in sorted(codes.items(), key=lambda kv: str(kv[0])))
    rows = [
        ("machines installing at once", str(args.count)),
        ("exit codes (code: machines)", code_text),
        ("install time, median / max", f"{statistics.median(times):.1f} s / {times[-1]:.1f} s"),
        ("whole fleet, first start to last exit", f"{wall:.1f} s"),
        ("installs made (exit 0)", str(len(installed))),
        ("install reports received from the fleet", str(received)),
        ("installs whose report was lost", str(len(lost)) + (f" ({lost})" if lost else "")),
        ("installs reported more than once",
         str(len(duplicated)) + (f" ({duplicated})" if duplicated else "")),
        ("other requests (other reports; installers outside the fleet)",
         f"{others}; {strangers}"),
    ]
    print()
    print(table(rows))
    if args.keep:
        print(f"\nprefixes and logs (C:\\fleet.log) kept in {fleet}")
    else:
        shutil.rmtree(fleet, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
