#!/usr/bin/env python3
"""Assembles the sample product folder: built modules at their places, the data files,
and filler up to the real product's 755 files (profile "full") or a handful ("small").

The folder is brought up to date in place: a file whose bytes are already right is left
alone (with its time), and the stamp is written only when a file was added, changed or
removed, so that the payload is packed again only then. The destinations of the built
modules are listed beside the folder (ROOT.built), for the packer.

With SOURCE_DATE_EPOCH set, the packer records no time later than it. A module, a filler
file or a folder kept from an earlier assembly may be older than a later commit's date,
where a fresh assembly's would be newer: it takes the date itself, so that both pack alike."""
from __future__ import annotations

import argparse
import filecmp
import hashlib
import os
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import filler  # noqa: E402

FULL_FILE_COUNT = 755
SMALL_FILLER_COUNT = 5


def put(source: Path, target: Path, with_time: bool) -> bool:
    """Copies `source` to `target` (with its time and mode when `with_time`) unless it
    holds the same bytes (and then, with `with_time`, the same time); True when it changed
    anything."""
    if target.is_file() and filecmp.cmp(source, target, shallow=False):
        if not with_time or source.stat().st_mtime_ns == target.stat().st_mtime_ns:
            return False
        shutil.copystat(source, target)
        return True
    target.parent.mkdir(parents=True, exist_ok=True)
    if target.exists() and not target.is_file():
        shutil.rmtree(target)
    (shutil.copy2 if with_time else shutil.copyfile)(source, target)
    return True


def filler_key(template: bytes, count: int, profile: str) -> str:
    """What the filler is made from: the template, the plan and the generator itself."""
    digest = hashlib.sha256(template)
    digest.update(f"{count} {profile}".encode())
    digest.update(Path(filler.__file__).read_bytes())
    return digest.hexdigest()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--data", required=True, type=Path)
    parser.add_argument("--profile", choices=["full", "small"], default="full")
    parser.add_argument("--filler-template", required=True, type=Path)
    parser.add_argument("--stamp", required=True, type=Path)
    parser.add_argument("--file", action="append", default=[], metavar="SOURCE=DESTINATION")
    args = parser.parse_args()

    root = args.root
    wanted: dict[str, Path] = {}  # relative path (lower case) -> source
    names: dict[str, str] = {}    # relative path (lower case) -> as given
    built: list[str] = []
    for item in args.file:
        source, _, destination = item.partition("=")
        key = destination.lower()
        if key in wanted:
            print(f"assemble: {destination} given twice", file=sys.stderr)
            return 1
        wanted[key], names[key] = Path(source), destination
        built.append(destination)
    for path in sorted(args.data.rglob("*")):
        if path.is_file():
            relative = path.relative_to(args.data).as_posix()
            wanted[relative.lower()], names[relative.lower()] = path, relative

    count = FULL_FILE_COUNT - len(wanted) if args.profile == "full" else SMALL_FILLER_COUNT
    if count < 0:
        print(f"assemble: {len(wanted)} files already exceed {FULL_FILE_COUNT}", file=sys.stderr)
        return 1
    planned = {relative.lower(): relative for relative, _, _ in filler.plan(count, args.profile)}

    changed = not args.stamp.exists() or not root.is_dir()
    root.mkdir(parents=True, exist_ok=True)
    # The data files keep their own times, the built modules take the time they arrive.
    for key, source in wanted.items():
        changed |= put(source, root / names[key], with_time=names[key] not in built)

    # The filler is made again only when what it is made from changed, or a file of it is
    # missing; it is deterministic, so an unchanged key means unchanged bytes.
    template = args.filler_template.read_bytes()
    key_file = root.with_name(root.name + ".filler")
    key = filler_key(template, count, args.profile)
    current = key_file.read_text() if key_file.is_file() else ""
    if current != key or not all((root / rel).is_file() for rel in planned.values()):
        filler.generate(root, template, count, args.profile)
        key_file.write_text(key)
        changed = True

    keep = set(wanted) | set(planned)
    for path in sorted(root.rglob("*"), reverse=True):
        relative = path.relative_to(root).as_posix().lower()
        if path.is_file() and relative not in keep:
            path.unlink()
            changed = True
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
            changed = True

    # Nothing this assembly made itself may look older than a fresh assembly's would.
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
    if epoch.isdigit():
        made = [root / rel for rel in planned.values()] + [root / name for name in built]
        made += [path for path in root.rglob("*") if path.is_dir()]
        for path in made:
            if path.exists() and path.stat().st_mtime < int(epoch):
                os.utime(path, (int(epoch), int(epoch)))
                changed = True

    built_list = root.with_name(root.name + ".built")
    listing = "".join(f"{name}\n" for name in sorted(built))
    if not built_list.is_file() or built_list.read_text() != listing:
        built_list.write_text(listing)
        changed = True

    files = [p for p in root.rglob("*") if p.is_file()]
    total = sum(p.stat().st_size for p in files)
    if changed:
        args.stamp.touch()
        print(f"assemble: {len(files)} files, {total / 1e6:.1f} MB in {root}")
    else:
        print(f"assemble: {len(files)} files in {root}, all as they were")
    return 0


if __name__ == "__main__":
    sys.exit(main())
