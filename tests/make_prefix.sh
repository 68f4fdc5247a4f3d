#!/usr/bin/env bash
# Creates a Wine prefix (win64: 64-bit with WoW64, win32: 32-bit) unless it exists in
# the current layout (the stamp names what this script puts into a prefix).
set -euo pipefail
prefix=$1 arch=${2:-win64}
layout="nulldisplay-1 $arch"
[ "$(cat "$prefix/.bw-prefix" 2>/dev/null)" = "$layout" ] && exit 0
mkdir -p "$(dirname "$prefix")"
tmp="$prefix.tmp.$$"
rm -rf "$tmp"
export WINEPREFIX="$tmp" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH="$arch"
wineboot -i >/dev/null 2>&1
# Wine's null display driver lets programs create windows without any X display; a test
# that needs a real screen (Xvfb) deletes this value in its own prefix.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w
echo "$layout" > "$tmp/.bw-prefix"
rm -rf "$prefix"
mv "$tmp" "$prefix"
