#!/usr/bin/env bash
# Installs and builds what the project needs, then configures and builds the installer,
# the sample product and the tests into BUILD_DIR (default: build/).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
shift || true

bash "$repo/tools/deps.sh"
deps_file=${BW_DEPS_CACHE:-$HOME/.cache/brightwall-deps}/deps.cmake
# The installer is built with the toolchain file of its dependencies.
toolchain="$repo/tools/deps/mingw-i686.cmake"
cache="$build/CMakeCache.txt"

configure() {
  cmake "$@" -S "$repo" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DBW_DEPS_FILE="$deps_file" "${options[@]}" >/dev/null
}

options=("$@")
if [ -f "$cache" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$cache"; then
  # A folder keeps the toolchain file it was first configured with, and stops configuring
  # once that file is gone: such a folder is configured afresh, with the options it had.
  mapfile -t options < <(sed -n 's/^\(BW_[A-Za-z0-9_]*\):\(BOOL\|STRING\|PATH\|FILEPATH\)=/-D\1:\2=/p' "$cache")
  options+=("$@")
  configure --fresh
elif [ ! -f "$build/build.ninja" ]; then
  configure
elif [ $# -gt 0 ]; then
  cmake "$build" "$@" >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
