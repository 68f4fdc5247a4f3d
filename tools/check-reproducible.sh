#!/usr/bin/env bash
# Checks that the installer can be reproduced byte for byte: builds it once more, from
# nothing, in another folder (BUILD_DIR/reproduce), with the first build's settings and
# maker's keys, and compares the SHA-256 of the two installers. The second build builds the
# installer alone (no tests), so it costs a build of the installer and its payload.
#
#   tools/check-reproducible.sh [BUILD_DIR]     default: build/, built first if needed
#
# It fails when the two files differ (and names the embedded parts that differ) or when
# either build folder's path appears in the installer or in the product's files.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
first=$(cd "${1:-$repo/build}" && pwd)
second=$first/reproduce
cache=$first/CMakeCache.txt
[ -f "$cache" ] || { echo "reproduce: $first is not a build folder" >&2; exit 2; }

# The first folder's time stamps come from the commit it was configured at: configured
# again, it takes this commit's, as a fresh folder does.
cmake "$first" >/dev/null
cmake --build "$first" --target BrightwallSetup -- -j"$(nproc)" >/dev/null

# Every setting of the first folder that shapes the installer, except where it goes.
mapfile -t options < <(sed -n 's/^\(BW_[A-Za-z0-9_]*\):\(BOOL\|STRING\|PATH\)=/-D\1:\2=/p' "$cache" |
                       grep -v '^-DBW_BUILD_TESTS:')
rm -rf "$second"
start=$SECONDS
cmake -S "$repo" -B "$second" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/tools/deps/mingw-i686.cmake" \
  -DBW_DEPS_FILE="$(sed -n 's/^BW_DEPS_FILE:[A-Z]*=//p' "$cache")" \
  "${options[@]}" -DBW_BUILD_TESTS=OFF >"$first/reproduce.log" 2>&1 ||
  { tail -n 20 "$first/reproduce.log" >&2; echo "reproduce: configuring failed" >&2; exit 1; }
cmake --build "$second" --target BrightwallSetup -- -j"$(nproc)" >>"$first/reproduce.log" 2>&1 ||
  { tail -n 20 "$first/reproduce.log" >&2; echo "reproduce: the second build failed" >&2; exit 1; }
echo "reproduce: second build in $((SECONDS - start)) s ($second)"

status=0
a=$(sha256sum <"$first/BrightwallSetup.exe" | cut -c1-64)
b=$(sha256sum <"$second/BrightwallSetup.exe" | cut -c1-64)
echo "reproduce: $a  $first/BrightwallSetup.exe"
echo "reproduce: $b  $second/BrightwallSetup.exe"
if [ "$a" != "$b" ]; then
  status=1
  echo "reproduce: the installers differ; embedded parts that differ:" >&2
  for part in res/payload.7z res/tovrenbase.bin res/archive_handler.bin res/file_manifest.utf16; do
    cmp -s "$first/$part" "$second/$part" || echo "  $part" >&2
  done
  if [ -d "$first/product/root" ] && [ -d "$second/product/root" ]; then
    diff -rq "$first/product/root" "$second/product/root" | sed 's/^/  /' >&2 || true
  fi
fi
# No build path in the installer or in the product's files, as text or as UTF-16.
python3 - "$first" "$second" <<'PY' || status=1
import sys
from pathlib import Path
first, second = sys.argv[1:3]
files = [Path(second, "BrightwallSetup.exe")] + sorted(
    p for p in Path(second, "product", "root").rglob("*") if p.is_file())
needles = [n for folder in (first, second) for n in (folder.encode(), folder.encode("utf-16-le"))]
found = [str(f) for f in files if any(n in f.read_bytes() for n in needles)]
for name in found:
    print(f"reproduce: {name} holds a build folder's path", file=sys.stderr)
sys.exit(1 if found else 0)
PY
# Kept for a look when something differs.
[ $status -ne 0 ] || rm -rf "$second"
exit $status
