#!/usr/bin/env python3
"""Cuts a service's generated C++ file (the Thrift compiler's SERVICE.cpp) into one file per
part, so that a program links only the parts it uses.

    split_generated.py SERVICE.cpp OUTPUT_FOLDER

A static library's member enters a link whole, with every function the member defines:
the unwind tables of a PE object hold them all. One generated file defines a service's
client, concurrent client, processor and the argument structures of both sides, so a
program that only calls the service (or only answers it) would carry all of them. The
parts written, each with the generated file's includes and namespace:

    SERVICE_client.cpp      SERVICEClient
    SERVICE_concurrent.cpp  SERVICEConcurrentClient
    SERVICE_processor.cpp   SERVICEProcessor and SERVICEProcessorFactory
    SERVICE_calls.cpp       the caller's structures (SERVICE_*_pargs, SERVICE_*_presult)
    SERVICE_answers.cpp     the answerer's structures (SERVICE_*_args, SERVICE_*_result)

Every top-level definition of the generated file lands in exactly one part; one that
belongs to none stops the build.
"""
from __future__ import annotations

import re
import sys
from pathlib import Path

# The class a definition belongs to: the last "Name::member(" of its first line.
OWNER = re.compile(r"(\w+)::~?\w+\s*\(")


def part_of(service: str, owner: str) -> str | None:
    if owner == f"{service}Client":
        return "client"
    if owner == f"{service}ConcurrentClient":
        return "concurrent"
    if owner in (f"{service}Processor", f"{service}ProcessorFactory"):
        return "processor"
    if owner.startswith(f"{service}_"):
        if owner.endswith(("_pargs", "_presult")):
            return "calls"
        if owner.endswith(("_args", "_result")):
            return "answers"
    return None


def split(source: Path, folder: Path) -> list[Path]:
    service = source.stem
    lines = source.read_text().splitlines(keepends=True)
    opening = next(i for i, line in enumerate(lines) if line.startswith("namespace "))
    closing = max(i for i, line in enumerate(lines) if line.startswith("} // namespace"))
    head, body = lines[:opening + 1], lines[opening + 1:closing]
    parts: dict[str, list[str]] = {name: [] for name in
                                   ("client", "concurrent", "processor", "calls", "answers")}
    at = 0
    while at < len(body):
        line = body[at]
        if not line.strip():
            at += 1
            continue
        end = next(i for i in range(at, len(body)) if body[i].rstrip() == "}")
        owners = OWNER.findall(line)
        part = part_of(service, owners[-1]) if owners else None
        if part is None:
            raise SystemExit(f"split_generated: {source.name}:{opening + 2 + at}: "
                             f"a definition of no known part: {line.strip()}")
        parts[part] += body[at:end + 1] + ["\n"]
        at = end + 1
    written = []
    folder.mkdir(parents=True, exist_ok=True)
    for name, definitions in parts.items():
        path = folder / f"{service}_{name}.cpp"
        text = "".join(head + ["\n"] + definitions + lines[closing:])
        # Unchanged files keep their time, so that nothing is compiled again for nothing.
        if not path.exists() or path.read_text() != text:
            path.write_text(text)
        written.append(path)
    return written


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: split_generated.py SERVICE.cpp OUTPUT_FOLDER", file=sys.stderr)
        return 2
    split(Path(sys.argv[1]), Path(sys.argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
