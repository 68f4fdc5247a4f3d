#!/usr/bin/env bash
# Creates a Wine prefix (win64: 64-bit with WoW64, win32: 32-bit) unless it exists.
set -euo pipefail
prefix=$1 arch=${2:-win64}
[ -f "$prefix/system.reg" ] && exit 0
mkdir -p "$(dirname "$prefix")"
tmp="$prefix.tmp.$$"
rm -rf "$tmp"
export WINEPREFIX="$tmp" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH="$arch"
wineboot -i >/dev/null 2>&1
wineserver -w
rm -rf "$prefix"
mv "$tmp" "$prefix"
