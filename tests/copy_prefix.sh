#!/usr/bin/env bash
# Copies the Wine prefix SRC to DST (DST is replaced). Wine's own libraries in system32 and
# syswow64 are most of a prefix (1.2 of its 1.4 GB) and nothing writes them in place, so
# the copy hard-links them to SRC's files; everything else (registry, profiles, Program
# Files, configuration files) is a copy of its own that the copy's programs may change.
set -euo pipefail
src=$1 dst=$2
shared='^\./drive_c/windows/(system32|syswow64)/[^/]+\.(dll|exe|drv|sys|ocx|cpl|acm|tlb|ax|ds|nls|mui)$'
rm -rf "$dst"
mkdir -p "$(dirname "$dst")"
cp -al "$src" "$dst"
cd "$src"
find . -type f | grep -Ev "$shared" | xargs -r -d '\n' cp -a --reflink=auto --parents --remove-destination -t "$dst"
