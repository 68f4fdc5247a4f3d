#!/usr/bin/env python3
"""Assembles the sample product folder: built modules at their places, the data files,
and filler up to the real product's 755 files (profile "full") or a handful ("small")."""
from __future__ import annotations

import argparse
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import filler  # noqa: E402

FULL_FILE_COUNT = 755
SMALL_FILLER_COUNT = 5


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--data", required=True, type=Path)
    parser.add_argument("--profile", choices=["full", "small"], default="full")
    parser.add_argument("--filler-template", required=True, type=Path)
    parser.add_argument("--file", action="append", default=[], metavar="SOURCE=DESTINATION")
    args = parser.parse_args()

    shutil.rmtree(args.root, ignore_errors=True)
    args.root.mkdir(parents=True)
    seen: dict[str, str] = {}
    for item in args.file:
        source, _, destination = item.partition("=")
        key = destination.lower()
        if key in seen:
            print(f"assemble: {destination} given twice", file=sys.stderr)
            return 1
        seen[key] = source
        target = args.root / destination
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
    shutil.copytree(args.data, args.root, dirs_exist_ok=True)

    present = sum(1 for p in args.root.rglob("*") if p.is_file())
    count = FULL_FILE_COUNT - present if args.profile == "full" else SMALL_FILLER_COUNT
    if count < 0:
        print(f"assemble: {present} files already exceed {FULL_FILE_COUNT}", file=sys.stderr)
        return 1
    filler.generate(args.root, args.filler_template.read_bytes(), count, args.profile)
    total = sum(p.stat().st_size for p in args.root.rglob("*") if p.is_file())
    files = sum(1 for p in args.root.rglob("*") if p.is_file())
    print(f"assemble: {files} files, {total / 1e6:.1f} MB in {args.root}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
