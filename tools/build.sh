#!/usr/bin/env bash
# Installs and builds what the project needs, then configures and builds the installer,
# the sample product and the tests into BUILD_DIR (default: build/).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
shift || true

bash "$repo/tools/deps.sh"
deps_file=${BW_DEPS_CACHE:-$HOME/.cache/brightwall-deps}/deps.cmake

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repo" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-i686-mingw.cmake" \
    -DBW_DEPS_FILE="$deps_file" "$@" >/dev/null
elif [ $# -gt 0 ]; then
  cmake "$build" "$@" >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
