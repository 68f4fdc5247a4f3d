#!/usr/bin/env bash
# Runs every test: builds everything, then the unit tests under Wine (CTest) and the
# end-to-end tests against the real installer in fresh Wine prefixes (pytest).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BW_BUILD_DIR:-$repo/build}
jobs=$(nproc)

bash "$repo/tools/build.sh" "$build"

status=0
echo "== unit tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs" || status=1

echo "== end-to-end tests"
export BW_BUILD_DIR=$build
bash "$repo/tests/make_prefix.sh" "$build/wine/templates/win64" win64
bash "$repo/tests/make_prefix.sh" "$build/wine/templates/win32" win32
workers=$(( jobs > 8 ? 8 : jobs ))
(cd "$repo/tests/e2e" && /usr/bin/python3 -m pytest -q -n "$workers" -p no:cacheprovider) || status=1

exit $status
