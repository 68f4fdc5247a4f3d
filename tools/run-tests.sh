#!/usr/bin/env bash
# Runs every test: builds everything, then the unit tests under Wine (CTest), the end-to-end
# tests against the real installer in fresh Wine prefixes (pytest), and the check that a
# second build gives the same installer (tools/check-reproducible.sh).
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
# The template prefixes, one per Windows configuration the tests run on: the two Windows 10
# prefixes first (side by side), then the others, which each derive from one of those in a
# few seconds, as many at once as there are cores.
templates=$build/wine/templates
printf '%s\n' win64 win32 |
  xargs -P 2 -I{} bash "$repo/tests/make_prefix.sh" "$templates/{}" {}
printf '%s\n' win32:winxp win32:win7 win64:win7 win32:win8 win64:win8 win32:win81 win64:win81 \
               win32:win2k win32:win2003 win64:win2003 win64:winxp64 |
  xargs -P "$jobs" -I{} sh -c 'c={}; exec bash "$1" "$2/${c%%:*}-${c#*:}" "${c%%:*}" "${c#*:}"' \
        _ "$repo/tests/make_prefix.sh" "$templates"
workers=$(( jobs > 8 ? 8 : jobs ))
(cd "$repo/tests/e2e" && /usr/bin/python3 -m pytest -q -n "$workers" -p no:cacheprovider) || status=1

# Last, on its own: a second build of the installer in another folder must give the same file.
echo "== reproducible build"
bash "$repo/tools/check-reproducible.sh" "$build" || status=1

exit $status
