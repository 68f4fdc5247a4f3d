#!/usr/bin/env bash
# Runs a Win32 program in the given Wine prefix, quietly, with Wine's CRLF turned into LF.
set -uo pipefail
prefix=$1; shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine "$@" 2>&1 | tr -d '\r'
exit "${PIPESTATUS[0]}"
