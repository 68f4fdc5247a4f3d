#!/usr/bin/env bash
# The main job: builds build/BrightwallSetup.exe with the sample product as its payload
# and runs a silent installation in a fresh Wine prefix, then shows what it installed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build

bash "$repo/tools/build.sh" "$build"
echo "installer: $build/BrightwallSetup.exe ($(stat -c %s "$build/BrightwallSetup.exe") bytes)"

prefix=$build/wine/main-job
rm -rf "$prefix"
bash "$repo/tests/make_prefix.sh" "$build/wine/templates/win64" win64
cp -a "$build/wine/templates/win64" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

echo "running: BrightwallSetup.exe /s in a fresh 64-bit Wine prefix"
out=$(wine "$build/tests/bwtest.exe" run "$(winepath -w "$build/BrightwallSetup.exe")" /s | tr -d '\r')
code=$(sed -n 's/^exit=//p' <<<"$out")
echo "exit code: ${code:-unknown}"

install_dir="$prefix/drive_c/Program Files (x86)/Tovren/Brightwall"
if [ -d "$install_dir" ]; then
  echo "installed files: $(find "$install_dir" -type f | wc -l) in C:\\Program Files (x86)\\Tovren\\Brightwall"
fi
wineserver -k || true
[ "${code:-1}" = 0 ]
