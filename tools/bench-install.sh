#!/usr/bin/env bash
# Times a silent install of the whole sample product in a fresh Wine prefix and splits it
# into its phases, measured from outside by watching the work folder and the install
# folder:
#   start-up      start .. the work folder "Tovren_install_*" exists
#   unpack        .. config.ini is in the install folder (the sequence's first step comes
#                 right after unpacking)
#   deploy        .. every product file is in the install folder (includes the install
#                 script and the close of the running product)
#   registration  .. updatecfg.ini is written (settings, shortcuts, uninstall entry,
#                 context menu, update manifest)
#   finishing     .. the installer has exited (active-defense wait, tear-down)
# Usage: tools/bench-install.sh [build-dir] [win64|win32] [runs]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
arch=${2:-win64}
runs=${3:-1}
installer=$build/BrightwallSetup.exe
bwtest=$build/tests/bwtest.exe
root=$build/product/root
for f in "$installer" "$bwtest"; do [ -f "$f" ] || { echo "missing $f (build first)" >&2; exit 1; }; done

template=$build/wine/templates/$arch
bash "$repo/tests/make_prefix.sh" "$template" "$arch"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$arch" = win64 ]; then sub="Program Files (x86)"; else sub="Program Files"; fi
# Files the installer writes before deploying that the product folder does not hold.
product_count=$(find "$root" -type f | wc -l)
extras=0
for f in config.ini i18n/i18n.ini softmgr/AdvUtils.ini; do
  [ -n "$(find "$root" -ipath "$root/$f" -print -quit)" ] || extras=$((extras + 1))
done
expected=$((product_count + extras))

now() { date +%s.%N; }
work_folder_exists() {
  compgen -G "$prefix/drive_c/users/*/AppData/Local/Temp/Tovren_install_*" >/dev/null ||
    compgen -G "$prefix/drive_c/users/*/Temp/Tovren_install_*" >/dev/null
}
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%7.2f", b - a }'; }

for run in $(seq 1 "$runs"); do
  prefix=$build/wine/bench-$arch
  rm -rf "$prefix"
  cp -a "$template" "$prefix"
  export WINEPREFIX=$prefix
  dir="$prefix/drive_c/$sub/Tovren/Brightwall"
  # One Windows session for the whole run: the server stays up between the programs.
  wine "$bwtest" hold-mutex 'Local\bw_bench_keeper' 3600 >/dev/null 2>&1 &
  keeper=$!
  sleep 2

  t0=$(now)
  wine "$bwtest" run "$(winepath -w "$installer")" /s >"$prefix.out" 2>&1 &
  pid=$!
  t_work="" t_unpacked="" t_deployed="" t_registered=""
  while kill -0 "$pid" 2>/dev/null; do
    t=$(now)
    if [ -z "$t_work" ] && work_folder_exists; then t_work=$t; fi
    if [ -z "$t_unpacked" ] && [ -f "$dir/config.ini" ]; then t_unpacked=$t; fi
    if [ -n "$t_unpacked" ] && [ -z "$t_deployed" ] && \
       [ "$(find "$dir" -type f 2>/dev/null | wc -l)" -ge "$expected" ]; then
      t_deployed=$t
    fi
    if [ -z "$t_registered" ] && [ -f "$dir/updatecfg.ini" ]; then t_registered=$t; fi
    sleep 0.05
  done
  wait "$pid" || true
  t_end=$(now)
  code=$(tr -d '\r' <"$prefix.out" | sed -n 's/^exit=//p')
  kill "$keeper" 2>/dev/null || true
  wineserver -k 2>/dev/null || true

  : "${t_work:=$t0}" "${t_unpacked:=$t_work}" "${t_deployed:=$t_unpacked}" "${t_registered:=$t_deployed}"
  echo "run $run ($arch, $product_count files): exit code ${code:-unknown}"
  echo "  start-up      $(elapsed "$t0" "$t_work") s"
  echo "  unpack        $(elapsed "$t_work" "$t_unpacked") s"
  echo "  deploy        $(elapsed "$t_unpacked" "$t_deployed") s"
  echo "  registration  $(elapsed "$t_deployed" "$t_registered") s"
  echo "  finishing     $(elapsed "$t_registered" "$t_end") s"
  echo "  total         $(elapsed "$t0" "$t_end") s"
  rm -rf "$prefix" "$prefix.out"
done
