#!/usr/bin/env bash
# Builds a Brightwall installer from any product folder:
#
#   tools/package.sh [--keys KEY_FOLDER]
#                    [--authenticode CERT.pfx [--password-file FILE] [--timestamp URL]]
#                    PRODUCT_FOLDER OUTPUT.exe
#
# The folder's whole tree becomes the payload and its versioned files the file manifest.
# The build runs in a folder of its own (BW_PACKAGE_BUILD_DIR, default build-package-<id>
# in the repository), so it does not disturb a developer's build.
#
# The installer carries the maker's signature, made with the keys in KEY_FOLDER (or
# BW_MAKER_KEYS_DIR; default: fresh keys in the build folder); the installer trusts only
# modules signed with those keys. Modules of the folder that carry no maker's signature are
# signed with them in a copy of the folder; modules that carry one are packed as they are.
#
# --authenticode adds an Authenticode signature with that certificate (tools/authenticode.py).
# Its password comes from FILE or from the environment variable BW_AUTHENTICODE_PASSWORD,
# never from the command line; --timestamp names an RFC 3161 time-stamp server.
#
# Times written into the installer are SOURCE_DATE_EPOCH, or else the commit's time, so that
# the same commit packed with the same keys gives the same file.
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

fail() {
  echo "package: $*" >&2
  exit 1
}
stage() { echo "== $*"; }
usage() {
  echo "usage: tools/package.sh [--keys KEY_FOLDER] [--authenticode CERT.pfx" \
       "[--password-file FILE] [--timestamp URL]] PRODUCT_FOLDER OUTPUT.exe" >&2
  exit 2
}

keys="${BW_MAKER_KEYS_DIR:-}"
certificate="" password_file="" timestamp=""
while [ $# -gt 0 ]; do
  case "$1" in
    --keys) [ $# -ge 2 ] || usage; keys="$2"; shift 2 ;;
    --authenticode) [ $# -ge 2 ] || usage; certificate="$2"; shift 2 ;;
    --password-file) [ $# -ge 2 ] || usage; password_file="$2"; shift 2 ;;
    --timestamp) [ $# -ge 2 ] || usage; timestamp="$2"; shift 2 ;;
    --password|--password=*|--pass|-pass)
      fail "a password never goes on the command line: use --password-file FILE or" \
           "BW_AUTHENTICODE_PASSWORD" ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
if [ -n "$certificate" ]; then
  [ -f "$certificate" ] || fail "certificate '$certificate' does not exist"
  certificate="$(cd "$(dirname "$certificate")" && pwd)/$(basename "$certificate")"
  if [ -n "$password_file" ]; then
    [ -f "$password_file" ] || fail "password file '$password_file' does not exist"
  elif [ -z "${BW_AUTHENTICODE_PASSWORD+set}" ]; then
    fail "no password for '$certificate': use --password-file FILE or BW_AUTHENTICODE_PASSWORD"
  fi
  command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (tools/deps.sh installs it)"
elif [ -n "$password_file$timestamp" ]; then
  fail "--password-file and --timestamp belong to --authenticode"
fi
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
KEYS="${keys:-$BUILD/maker-keys}"
mkdir -p "$KEYS"
KEYS="$(cd "$KEYS" && pwd)"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$REPO" log -1 --format=%ct 2>/dev/null || true)"
fi
[ -z "$SOURCE_DATE_EPOCH" ] || export SOURCE_DATE_EPOCH

stage "dependencies"
"$REPO/tools/deps.sh"

stage "signing keys in $KEYS"
python3 "$REPO/tools/pe_sign.py" keygen "$KEYS" || fail "cannot make signing keys in $KEYS"
mapfile -t unsigned < <(python3 "$REPO/tools/pe_sign.py" unsigned "$PRODUCT")
if [ "${#unsigned[@]}" -gt 0 ]; then
  # The folder is the maker's: its unsigned modules are signed in a copy.
  stage "signing ${#unsigned[@]} modules that carry no maker's signature, in $BUILD/signed-product"
  rm -rf "$BUILD/signed-product"
  mkdir -p "$BUILD"
  cp -a "$PRODUCT" "$BUILD/signed-product"
  (cd "$BUILD/signed-product" && python3 "$REPO/tools/pe_sign.py" sign "$KEYS" \
     --signer "Tovren Security Center" "${unsigned[@]}") || fail "signing the product's modules failed"
  PRODUCT="$BUILD/signed-product"
fi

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
  -DBW_MAKER_KEYS_DIR="$KEYS" > "$BUILD/configure.log" 2>&1 \
  || { tail -n 30 "$BUILD/configure.log" >&2; fail "configuration failed (log: $BUILD/configure.log)"; }

stage "packing $files files ($((bytes / 1048576)) MiB) from $PRODUCT"
rm -f "$OUTPUT"
cmake --build "$BUILD" --target BrightwallSetup || fail "build failed"
[ -f "$OUTPUT" ] || fail "the build did not produce $OUTPUT"

if [ -n "$certificate" ]; then
  stage "Authenticode signature with $certificate"
  python3 "$REPO/tools/authenticode.py" sign "$OUTPUT" --pfx "$certificate" \
    ${password_file:+--password-file "$password_file"} ${timestamp:+--timestamp "$timestamp"} \
    || fail "the Authenticode signature failed"
fi

payload="$(stat -c %s "$BUILD/res/payload.7z")"
sections="$(grep -c '^\[' "$BUILD/res/file_manifest.ini")"
stage "done: $OUTPUT"
echo "   payload archive: $((payload / 1048576)) MiB ($payload bytes) for $files files"
echo "   file manifest:   $((sections - 1)) versioned files"
echo "   installer:       $(stat -c %s "$OUTPUT") bytes, SHA-256 $(sha256sum "$OUTPUT" | cut -c1-64)"
echo "   signed with:     the maker's keys in $KEYS${certificate:+ and Authenticode}"
