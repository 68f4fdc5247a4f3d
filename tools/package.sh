#!/usr/bin/env bash
# Builds a Brightwall installer from any product folder:
#
#   tools/package.sh PRODUCT_FOLDER OUTPUT.exe
#
# The folder's whole tree becomes the payload and its versioned files the file manifest.
# The build runs in a folder of its own (BW_PACKAGE_BUILD_DIR, default build-package-<id>
# in the repository), so it does not disturb a developer's build. BW_MAKER_KEYS_DIR names
# the maker's signing keys (default: fresh keys in the build folder); the product's
# libraries must carry the signature of those keys for the installer to load them.
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

fail() {
  echo "package: $*" >&2
  exit 1
}
stage() { echo "== $*"; }

[ $# -eq 2 ] || { echo "usage: tools/package.sh PRODUCT_FOLDER OUTPUT.exe" >&2; exit 2; }
[ -e "$1" ] || fail "product folder '$1' does not exist"
[ -d "$1" ] || fail "'$1' is not a folder"
[ -r "$1" ] && [ -x "$1" ] || fail "product folder '$1' is not readable"
PRODUCT="$(cd "$1" && pwd)"
unreadable="$(find "$PRODUCT" \( ! -readable -o \( -type d ! -executable \) \) -print -quit 2>/dev/null || true)"
[ -z "$unreadable" ] || fail "'$unreadable' in the product folder is not readable"
[ -n "$(find "$PRODUCT" -type f -print -quit)" ] || fail "product folder '$PRODUCT' holds no files"
[ -n "$2" ] || fail "no output file given"
mkdir -p "$(dirname "$2")" || fail "cannot create the folder of '$2'"
OUTPUT="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
[ ! -d "$OUTPUT" ] || fail "output '$OUTPUT' is a folder"

files="$(find "$PRODUCT" -type f | wc -l)"
bytes="$(du -sb "$PRODUCT" | cut -f1)"
id="$(printf '%s\n%s\n' "$PRODUCT" "$OUTPUT" | md5sum | cut -c1-8)"
BUILD="${BW_PACKAGE_BUILD_DIR:-$REPO/build-package-$id}"

stage "dependencies"
"$REPO/tools/deps.sh"

stage "configuring $BUILD"
mkdir -p "$BUILD"
# The installer is built with the toolchain file of its dependencies. A folder keeps the
# toolchain file it was first configured with, so one set up with another is set up afresh.
TOOLCHAIN="$REPO/tools/deps/mingw-i686.cmake"
fresh=()
if [ -f "$BUILD/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$TOOLCHAIN" "$BUILD/CMakeCache.txt"; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DBW_BUILD_TESTS=OFF -DBW_PRODUCT_DIR="$PRODUCT" -DBW_INSTALLER_OUTPUT="$OUTPUT" \
  ${BW_MAKER_KEYS_DIR:+-DBW_MAKER_KEYS_DIR="$BW_MAKER_KEYS_DIR"} > "$BUILD/configure.log" 2>&1 \
  || { tail -n 30 "$BUILD/configure.log" >&2; fail "configuration failed (log: $BUILD/configure.log)"; }

stage "packing $files files ($((bytes / 1048576)) MiB) from $PRODUCT"
rm -f "$OUTPUT"
cmake --build "$BUILD" --target BrightwallSetup || fail "build failed"
[ -f "$OUTPUT" ] || fail "the build did not produce $OUTPUT"

payload="$(stat -c %s "$BUILD/res/payload.7z")"
sections="$(grep -c '^\[' "$BUILD/res/file_manifest.ini")"
stage "done: $OUTPUT"
echo "   payload archive: $((payload / 1048576)) MiB ($payload bytes) for $files files"
echo "   file manifest:   $((sections - 1)) versioned files"
echo "   installer:       $(stat -c %s "$OUTPUT") bytes"
