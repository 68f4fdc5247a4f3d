#!/usr/bin/env bash
# Side-by-side timing of a silent install against the installers and tools people would
# use instead, in one invocation. Each run starts every contender in a fresh copy of the
# same template prefix, contenders alternating run by run, after one warm-up round:
#   bw      this installer, silent (/s), split into its phases (below)
#   nsis    makensis (Debian's nsis) with a generated script installing the same tree,
#           SetCompressor /SOLID lzma, run with /S
#   7za     7-Zip's console 7za.exe extracting this installer's own payload archive from
#           disk: the unpacking floor
#   xcopy   Wine's xcopy of the same tree inside the prefix: the copying floor
#   cmd     cmd /c exit: the prefix's fixed cost, subtracted to give the net figures
# Phases of this installer, watched from outside (work folder, install folder):
#   start-up      start .. the work folder "Tovren_install_*" exists
#   unpack        .. every item of the payload is in the work folder's temp_files
#                 (7z.dll and temp.7z are written inside this phase)
#   deploy        .. every product file is in the install folder (includes the install
#                 script and the close of the running product)
#   registration  .. updatecfg.ini is written (settings, shortcuts, uninstall entry,
#                 context menu, update manifest)
#   finishing     .. the installer has exited (active-defense wait, tear-down)
#   fixed waits   time spent in Sleep by the installer's threads, from one extra run with
#                 Wine's relay trace limited to Sleep (not part of the timed runs)
# Peak memory is the maximum resident size of the program's wine process (/usr/bin/time).
# Upgrades (alternating with the contenders above):
#   bw-upgrade    this installer, silent, over the same product installed and running as a
#                 log-on leaves it: installed silently, the session ended and begun again
#                 (the active-defense service starts with it), the Run entries started;
#                 timed once the tray serves and the active defense is present
# The interactive road (an Xvfb screen with a window manager): start to the first painted
# window, and the whole install with Install clicked at first paint; the same over the
# running product.
# Packing: tools/package.sh of the sample product into a build folder of its own that was
# built before (the payload removed first, so that it is packed again).
# The last table is the issue's goals, side by side with what was measured.
#
# Usage: tools/bench-install.sh [--build DIR] [--arch win64|win32] [--runs N]
#                               [--installer EXE] [--product DIR] [--growth-factor N] [--growth] [--growth-runs N]
#                               [--no-interactive] [--no-upgrade] [--no-packing]
#   --installer EXE bench this build of the installer of the sample product (for example
#                   one kept from before a change) instead of the build folder's
#   --product DIR   bench an installer packed from DIR (tools/package.sh) instead of the
#                   sample product of the build folder
#   --growth        also a product 10x larger in files (small files) and one 10x larger in
#                   bytes, each packed with tools/package.sh, as a small table
#                   (--growth-factor N for another factor than 10)
#   --no-interactive, --no-upgrade, --no-packing  leave those rows out (--interactive, which
#                   used to add the interactive road, is still accepted)
# A benchmark, not a test: it fails only when something it needs cannot be run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build arch=win64 runs=5 product="" installer="" growth=false growth_runs=3 factor=10
interactive=true upgrade=true packing=true
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --product) product=$(cd "$2" && pwd); shift 2 ;;
    --installer) installer=$(realpath "$2"); shift 2 ;;
    --growth) growth=true; shift ;;
    --growth-runs) growth_runs=$2; shift 2 ;;
    --growth-factor) factor=$2; shift 2 ;;
    --interactive) interactive=true; shift ;;
    --no-interactive) interactive=false; shift ;;
    --no-upgrade) upgrade=false; shift ;;
    --no-packing) packing=false; shift ;;
    *) sed -n "2,52p" "$0" >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)
bwtest=$build/tests/bwtest.exe
[ -f "$build/BrightwallSetup.exe" ] && [ -f "$bwtest" ] || { echo "build first: $build" >&2; exit 1; }

deps_cache=${BW_DEPS_CACHE:-$HOME/.cache/brightwall-deps}
bash "$repo/tools/deps.sh" --bench >/dev/null
# shellcheck disable=SC1091 # written by tools/deps.sh --bench
. "$deps_cache/bench.env"
# Without a window manager Wine waits about 2 s for one each time a window is hidden or
# shown again: the interactive road runs under openbox, as a desktop always has one.
missing=""
command -v makensis >/dev/null || missing+=" nsis"
command -v openbox >/dev/null || missing+=" openbox"
if [ -n "$missing" ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  # shellcheck disable=SC2086 # a list of package names
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null
fi
for tool in makensis openbox /usr/bin/time Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
template=$build/wine/templates/$arch
bash "$repo/tests/make_prefix.sh" "$template" "$arch"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$arch" = win64 ]; then sub="Program Files (x86)"; else sub="Program Files"; fi
scratch=$build/bench${BW_BENCH_TAG:+-$BW_BENCH_TAG}
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
keeper=""
cleanup() {
  [ -z "$keeper" ] || kill "$keeper" 2>/dev/null || true
  [ ! -d "$prefix" ] || WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

now() { date +%s.%N; }
sub_s() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# ------------------------------------------------------------------------ contenders
# A set is one product: its installer, its tree, its payload archive and the NSIS build.
# set_prepare NAME INSTALLER ROOT PAYLOAD
set_prepare() {
  local name=$1 dir=$scratch/$1
  mkdir -p "$dir"
  S_INSTALLER=$2 S_ROOT=$3 S_PAYLOAD=$4 S_DIR=$dir
  S_FILES=$(find "$S_ROOT" -type f | wc -l)
  S_BYTES=$(du -sb "$S_ROOT" | cut -f1)
  # Files the installer writes before deploying that the product folder does not hold.
  local f extras=0
  for f in config.ini i18n/i18n.ini softmgr/AdvUtils.ini; do
    [ -n "$(find "$S_ROOT" -ipath "$S_ROOT/$f" -print -quit)" ] || extras=$((extras + 1))
  done
  S_EXPECTED=$((S_FILES + extras))
  cat >"$dir/bench.nsi" <<EOF
Unicode true
SetCompressor /SOLID lzma
Name "Brightwall"
OutFile "$dir/nsis-setup.exe"
InstallDir "\$PROGRAMFILES\\Tovren\\Brightwall"
RequestExecutionLevel admin
Section
  SetOutPath "\$INSTDIR"
  File /r "$S_ROOT/*"
SectionEnd
EOF
  S_NSIS=$dir/nsis-setup.exe
}

# A fresh prefix with one Windows session that stays up for the whole run.
fresh_prefix() {
  rm -rf "$prefix"
  cp -a "$template" "$prefix"
  export WINEPREFIX=$prefix
  start_session
}
# Starts the session's keeper, an ordinary program without which Wine ends the services.
start_session() {
  wine "$bwtest" hold-mutex 'Local\bw_bench_keeper' 3600 >/dev/null 2>&1 &
  keeper=$!
  keeper_up
}
# Ends every program of the session and Wine's server with them.
end_session() {
  kill "$keeper" 2>/dev/null || true
  keeper=""
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
# Waits until the keeper holds its mutex: the session's server and services are up.
keeper_up() {
  until wine "$bwtest" mutex-exists 'Local\bw_bench_keeper' 2>/dev/null | grep -q '=exists'; do
    sleep 0.1
  done
}
end_prefix() {
  kill "$keeper" 2>/dev/null || true
  keeper=""
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}

# timed OUT_PREFIX COMMAND...: runs the command under /usr/bin/time; sets T_START, T_END,
# T_PEAK (KiB) and T_CODE.
timed() {
  local out=$1; shift
  T_START=$(now)
  /usr/bin/time -f '%M %x' -o "$out.time" "$@" >"$out.out" 2>&1 || true
  T_END=$(now)
  read -r T_PEAK T_CODE <"$out.time" || true
}

work_folder() {
  compgen -G "$prefix/drive_c/users/*/AppData/Local/Temp/Tovren_install_*" | head -n1 ||
    compgen -G "$prefix/drive_c/users/*/Temp/Tovren_install_*" | head -n1 || true
}

# Result rows: set contender run seconds peak_kib [phase=seconds ...]
results=$scratch/results.tsv
: >"$results"
record() { printf '%s\n' "$*" >>"$results"; }

run_bw() {
  local set=$1 run=$2 dir="$prefix/drive_c/$sub/Tovren/Brightwall" out=$scratch/bw
  fresh_prefix
  T_START=$(now)
  /usr/bin/time -f '%M %x' -o "$out.time" wine "$S_INSTALLER" /s >"$out.out" 2>&1 &
  local pid=$! t t_work="" work="" t_unpacked="" t_deployed="" t_registered=""
  while kill -0 "$pid" 2>/dev/null; do
    t=$(now)
    if [ -z "$t_work" ]; then
      work=$(work_folder)
      [ -z "$work" ] || t_work=$t
    fi
    if [ -n "$t_work" ] && [ -z "$t_unpacked" ] &&
       { [ "$(find "$work/temp_files" -type f 2>/dev/null | wc -l)" -ge "$S_FILES" ] ||
         [ -f "$dir/config.ini" ]; }; then
      t_unpacked=$t
    fi
    if [ -n "$t_unpacked" ] && [ -z "$t_deployed" ] &&
       [ "$(find "$dir" -type f 2>/dev/null | wc -l)" -ge "$S_EXPECTED" ]; then
      t_deployed=$t
    fi
    if [ -z "$t_registered" ] && [ -f "$dir/updatecfg.ini" ]; then t_registered=$t; fi
    sleep 0.02
  done
  wait "$pid" || true
  T_END=$(now)
  read -r T_PEAK T_CODE <"$out.time" || true
  : "${t_work:=$T_START}" "${t_unpacked:=$t_work}" "${t_deployed:=$t_unpacked}" "${t_registered:=$t_deployed}"
  local installed
  installed=$(find "$dir" -type f 2>/dev/null | wc -l)
  [ "$installed" -ge "$S_EXPECTED" ] || echo "  warning: bw run $run installed $installed of $S_EXPECTED files (exit $T_CODE)" >&2
  record "$set bw $run $(sub_s "$T_START" "$T_END") $T_PEAK" \
    "start-up=$(sub_s "$T_START" "$t_work")" "unpack=$(sub_s "$t_work" "$t_unpacked")" \
    "deploy=$(sub_s "$t_unpacked" "$t_deployed")" "registration=$(sub_s "$t_deployed" "$t_registered")" \
    "finishing=$(sub_s "$t_registered" "$T_END")"
  end_prefix
}

run_nsis() {
  local set=$1 run=$2 dir="$prefix/drive_c/$sub/Tovren/Brightwall"
  fresh_prefix
  timed "$scratch/nsis" wine "$S_NSIS" /S
  local installed
  installed=$(find "$dir" -type f 2>/dev/null | wc -l)
  [ "$installed" -ge "$S_FILES" ] || echo "  warning: nsis run $run installed $installed of $S_FILES files" >&2
  record "$set nsis $run $(sub_s "$T_START" "$T_END") $T_PEAK"
  end_prefix
}

run_7za() {
  local set=$1 run=$2
  fresh_prefix
  cp "$S_PAYLOAD" "$prefix/drive_c/temp.7z"
  cp "$BW_7ZA_EXE" "$prefix/drive_c/7za.exe"
  timed "$scratch/7za" wine 'C:\7za.exe' x -y -bd -bso0 '-oC:\out' 'C:\temp.7z'
  local got
  got=$(find "$prefix/drive_c/out" -type f 2>/dev/null | wc -l)
  [ "$got" -ge "$S_FILES" ] || echo "  warning: 7za run $run extracted $got of $S_FILES files" >&2
  record "$set 7za $run $(sub_s "$T_START" "$T_END") $T_PEAK"
  end_prefix
}

run_xcopy() {
  local set=$1 run=$2
  fresh_prefix
  cp -a "$S_ROOT" "$prefix/drive_c/src"
  sync
  timed "$scratch/xcopy" wine xcopy 'C:\src' 'C:\dst\' /E /I /Q /H /Y
  local got
  got=$(find "$prefix/drive_c/dst" -type f 2>/dev/null | wc -l)
  [ "$got" -ge "$S_FILES" ] || echo "  warning: xcopy run $run copied $got of $S_FILES files" >&2
  record "$set xcopy $run $(sub_s "$T_START" "$T_END") $T_PEAK"
  end_prefix
}

run_cmd() {
  local set=$1 run=$2
  fresh_prefix
  timed "$scratch/cmd" wine cmd /c exit
  record "$set cmd $run $(sub_s "$T_START" "$T_END") $T_PEAK"
  end_prefix
}

# The installed product as a log-on leaves it: installed silently, the session ended and
# begun again (the active-defense service is set to start with it), the Run entries
# started. Returns once the tray serves and the active defense is present.
logged_on_product() {
  local record=$prefix/drive_c/bench-tray.txt command
  wine "$S_INSTALLER" /s >/dev/null 2>&1 || true
  end_session
  start_session
  rm -f "$record"
  while IFS= read -r command; do
    eval "set -- $command"
    BW_TRAY_RECORD='C:\bench-tray.txt' wine "$@" >/dev/null 2>&1 &
  done < <(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /reg:32 2>/dev/null |
           tr -d '\r' | sed -n 's/^ *[^ ].* REG_\(EXPAND_\)\?SZ *//p')
  local waited=0
  until grep -qs serving "$record" &&
        wine "$bwtest" mutex-exists "$presence_mutex" 2>/dev/null | grep -q '=exists'; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 600 ] || { echo "  warning: the logged-on product did not come up" >&2; break; }
  done
}
presence_mutex='Global\3BE39BB5-CAC7-388b-1E0D-8C714DF3D776__'

run_bw_upgrade() {
  local set=$1 run=$2
  fresh_prefix
  logged_on_product
  timed "$scratch/upgrade" wine "$S_INSTALLER" /s
  [ "$T_CODE" = 0 ] || echo "  warning: upgrade run $run ended $T_CODE" >&2
  record "$set bw-upgrade $run $(sub_s "$T_START" "$T_END") $T_PEAK"
  end_prefix
}

# The time the installer's threads spend in Sleep, from one traced run (KIND: fresh, or
# upgrade over the logged-on product).
fixed_waits() {
  local set=$1 kind=${2:-fresh} log=$scratch/relay.log
  fresh_prefix
  [ "$kind" = fresh ] || logged_on_product
  wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d 'kernel32.Sleep;kernel32.SleepEx' /f >/dev/null 2>&1
  WINEDEBUG=+pid,+timestamp,+relay,+loaddll wine "$S_INSTALLER" /s >/dev/null 2>"$log" || true
  local secs
  secs=$(/usr/bin/python3 - "$log" <<'PY'
import re, sys
lines = open(sys.argv[1], errors="replace").read().splitlines()
# The installer is the process that loads the archive handler from its work folder.
pid = next((m.group(1) for l in lines
            for m in [re.match(r"^[\d.]+:([0-9a-f]+):[0-9a-f]+:trace:loaddll:.*Tovren_install_.*7z\.dll", l, re.I)] if m), None)
open_calls, total = {}, 0.0
for l in lines:
    m = re.match(r"^([\d.]+):([0-9a-f]+):([0-9a-f]+):(Call|Ret )\s+KERNEL32\.Sleep(Ex)?\(", l, re.I)
    if not m or m.group(2) != pid:
        continue
    t, tid = float(m.group(1)), m.group(3)
    if m.group(4) == "Call":
        open_calls[tid] = t
    elif tid in open_calls:
        total += t - open_calls.pop(tid)
print(f"{total:.2f}")
PY
)
  if [ "$kind" = fresh ]; then record "$set bw-waits 0 $secs 0"; else record "$set bw-upgrade-waits 0 $secs 0"; fi
  rm -f "$log"
  end_prefix
}

# bench_set NAME RUNS: a warm-up round, then RUNS rounds of every contender, alternating.
bench_set() {
  local set=$1 n=$2 run c order=(bw nsis 7za xcopy cmd)
  if $upgrade && [ "$set" = "$main_set" ]; then order+=(bw_upgrade); fi
  echo "== $set: $S_FILES files, $((S_BYTES / 1048576)) MiB; warm-up and $n runs" >&2
  makensis -V1 "$S_DIR/bench.nsi" >/dev/null
  for c in "${order[@]}"; do "run_$c" "$set-warmup" 0; done
  for run in $(seq 1 "$n"); do
    for c in "${order[@]}"; do "run_$c" "$set" "$run"; done
    echo "   run $run done" >&2
  done
  fixed_waits "$set"
  if $upgrade && [ "$set" = "$main_set" ]; then fixed_waits "$set" upgrade; fi
  printf '%s\n' "$set $S_FILES $S_BYTES $(stat -c %s "$S_INSTALLER") $(stat -c %s "$S_NSIS") $(stat -c %s "$S_PAYLOAD")" >>"$scratch/sets.txt"
}

# package_set NAME PRODUCT_DIR: an installer packed from the folder by tools/package.sh,
# in one package build folder that later sets reuse (only the payload changes).
package_set() {
  local name=$1 root=$2 out=$scratch/$1/BrightwallSetup.exe
  mkdir -p "$scratch/$1"
  # The product's modules were signed with the build folder's keys: an installer made with
  # fresh keys of its own would trust none of them and take another road.
  BW_PACKAGE_BUILD_DIR=$build/bench-package BW_MAKER_KEYS_DIR=$build/maker-keys \
    bash "$repo/tools/package.sh" "$root" "$out" >"$scratch/$1/package.log" 2>&1 ||
    { tail -n 20 "$scratch/$1/package.log" >&2; exit 1; }
  set_prepare "$name" "$out" "$root" "$build/bench-package/res/payload.7z"
}

# ------------------------------------------------------------------------ interactive
# Start .. the main window is mapped and a screenshot of it is not of one colour; then a
# click on Install and the wait for the installer's exit. KIND fresh: a fresh prefix;
# upgrade: over the product installed and running as a log-on leaves it.
interactive_road() {
  local n=$1 run kind xvfb_pid wm_pid display_file=$scratch/display shots=$build/artefacts/bench kinds=(fresh)
  $upgrade && kinds+=(upgrade)
  mkdir -p "$shots"
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -wr >"$display_file" 2>/dev/null &
  xvfb_pid=$!
  until [ -s "$display_file" ]; do sleep 0.1; done
  export DISPLAY=:$(head -n1 "$display_file")
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  for run in $(seq 0 "$n"); do
    for kind in "${kinds[@]}"; do
      fresh_prefix
      end_session
      sed -i '/^"Graphics"="null"$/d' "$prefix/user.reg"
      start_session
      [ "$kind" = fresh ] || logged_on_product
      local t0 t_paint="" t_click id="" geo colours pid X Y WIDTH HEIGHT t
      t0=$(now)
      wine "$S_INSTALLER" >/dev/null 2>&1 &
      pid=$!
      while [ -z "$t_paint" ] && kill -0 "$pid" 2>/dev/null; do
        t=$(now)
        for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
          geo=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
          eval "$geo"
          [ "$WIDTH" = 552 ] && [ "$HEIGHT" = 434 ] || continue
          colours=$(import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -format %k info: 2>/dev/null || echo 1)
          if [ "${colours:-1}" -gt 1 ]; then t_paint=$t; break; fi
        done
      done
      [ -n "$t_paint" ] || { echo "  interactive $kind run $run: no window" >&2; end_prefix; continue; }
      import -window root "$shots/first-paint-$kind.png"
      t_click=$(now)
      xdotool mousemove $((X + 276)) $((Y + 328)) click 1
      wait "$pid" || true
      t=$(now)
      local contender=bw-ui
      [ "$kind" = fresh ] || contender=bw-ui-upgrade
      [ "$run" = 0 ] || record "interactive $contender $run $(sub_s "$t0" "$t") 0" \
        "first-paint=$(sub_s "$t0" "$t_paint")" "click-to-exit=$(sub_s "$t_click" "$t")"
      end_prefix
    done
  done
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  unset DISPLAY
}

# ------------------------------------------------------------------------ packing
# tools/package.sh of the sample product: once to build its folder, then timed with the
# payload removed, so that the payload is packed again and the installer linked again.
packing_time() {
  local root=$1 dir=$scratch/packing out=$scratch/packing/BrightwallSetup.exe
  local folder=$build/bench-package-sample
  mkdir -p "$dir"
  echo "== packing: tools/package.sh of $root" >&2
  BW_PACKAGE_BUILD_DIR=$folder BW_MAKER_KEYS_DIR=$build/maker-keys \
    bash "$repo/tools/package.sh" "$root" "$out" >"$dir/first.log" 2>&1 ||
    { tail -n 20 "$dir/first.log" >&2; exit 1; }
  rm -f "$folder/res/payload.7z"
  timed "$dir/package" env BW_PACKAGE_BUILD_DIR="$folder" BW_MAKER_KEYS_DIR="$build/maker-keys" \
    bash "$repo/tools/package.sh" "$root" "$out"
  [ "$T_CODE" = 0 ] || { tail -n 20 "$dir/package.out" >&2; exit 1; }
  record "packing package $((1)) $(sub_s "$T_START" "$T_END") $T_PEAK"
  printf '%s\n' "$(stat -c %s "$out")" >"$scratch/packed-size.txt"
}

# ------------------------------------------------------------------------ the sets
if [ -n "$product" ]; then
  package_set product "$product"
else
  set_prepare sample "${installer:-$build/BrightwallSetup.exe}" "$build/product/root" "$build/res/payload.7z"
fi
main_set=$(basename "$S_DIR")
main_installer=$S_INSTALLER
: >"$scratch/sets.txt"
[ "$runs" = 0 ] || bench_set "$main_set" "$runs"  # --runs 0: only what the other options ask

if $growth; then
  base_root=$S_ROOT
  # N times the files: the product and N-1 times its number of small files (1-4 KiB of text).
  files_set=files$factor bytes_set=bytes$factor
  files_root=$scratch/$files_set/root
  rm -rf "$files_root"; mkdir -p "$(dirname "$files_root")"; cp -a "$base_root" "$files_root"
  /usr/bin/python3 - "$files_root/bench_small" $((S_FILES * (factor - 1))) <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4096)]
for i in range(count):
    folder = os.path.join(root, f"d{i // 100:03d}")
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(1024, 4096)
    text = " ".join(rng.choice(words) for _ in range(size // 5))[:size]
    open(os.path.join(folder, f"f{i:05d}.txt"), "w").write(text)
PY
  # N times the bytes: the product and N-1 times its size in a few large files of text-like
  # data (about as compressible as the product).
  bytes_root=$scratch/$bytes_set/root
  rm -rf "$bytes_root"; mkdir -p "$(dirname "$bytes_root")"; cp -a "$base_root" "$bytes_root"
  /usr/bin/python3 - "$bytes_root/bench_large" $((S_BYTES * (factor - 1))) <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2])
os.makedirs(root, exist_ok=True)
rng = random.Random(2)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz0123456789") for _ in range(rng.randint(2, 9))) for _ in range(65536)]
chunk = 16 << 20
for i in range((total + chunk - 1) // chunk):
    with open(os.path.join(root, f"large{i:02d}.bin"), "wb") as f:
        left = min(chunk, total - i * chunk)
        while left > 0:
            piece = b" ".join(rng.choice(words) for _ in range(8192))[:left]
            f.write(piece); left -= len(piece)
PY
  package_set "$files_set" "$files_root"
  bench_set "$files_set" "$growth_runs"
  package_set "$bytes_set" "$bytes_root"
  bench_set "$bytes_set" "$growth_runs"
  rm -rf "$files_root" "$bytes_root"
fi

if $interactive; then
  S_INSTALLER=$main_installer
  interactive_road "$((runs > 0 ? runs : 1))"
fi

if $packing && [ -z "$product" ] && [ -z "$installer" ]; then
  packing_time "$build/product/root"
fi

# ------------------------------------------------------------------------ the table
echo
echo "machine: $(nproc) cores, $(free -g | awk '/^Mem:/ { print $2 }') GiB RAM; prefix $arch; $(wine --version 2>/dev/null)"
echo "load before the runs: ${load_before:-?}; after: $(cut -d' ' -f1-3 /proc/loadavg)"
: >>"$scratch/packed-size.txt"
/usr/bin/python3 - "$results" "$scratch/sets.txt" "$main_set" "$scratch/packed-size.txt" <<'PY'
import statistics, sys
from collections import defaultdict
rows = defaultdict(list)     # (set, contender) -> [(seconds, peak, phases)]
for line in open(sys.argv[1]):
    parts = line.split()
    if not parts or parts[0].endswith("-warmup"):
        continue
    phases = dict(p.split("=") for p in parts[5:])
    rows[(parts[0], parts[1])].append((float(parts[3]), int(parts[4] or 0),
                                       {k: float(v) for k, v in phases.items()}))
sets = [l.split() for l in open(sys.argv[2])]
main = sys.argv[3]
packed_sizes = [int(l) for l in open(sys.argv[4]) if l.strip()]
nan = float("nan")
med = lambda xs: statistics.median(xs) if xs else nan
def col(s, c, key=None):
    data = rows.get((s, c), [])
    return [d[0] if key is None else d[2].get(key, nan) for d in data]
def peak(s, c):
    return max((d[1] for d in rows.get((s, c), [])), default=0) / 1024
def ratio(a, b):
    return a / b if b == b and b > 0 else nan

goals = []  # (figure, measured text, goal text, met)
def goal(figure, value, text, limit):
    goals.append((figure, text, f"<= {limit:g}", value == value and value <= limit))

for s, files, nbytes, bw_size, nsis_size, payload_size in sets:
    base = med(col(s, "cmd"))
    print(f"\n{s}: {files} files, {int(nbytes) / 1048576:.1f} MiB; runs per contender: {len(col(s, 'bw'))}")
    print(f"  {'contender':<18}{'median s':>9}{'min':>8}{'max':>8}{'net s':>8}{'peak MiB':>10}")
    for c in ["bw", "nsis", "7za", "xcopy", "cmd", "bw-upgrade"]:
        xs = col(s, c)
        if not xs:
            continue
        print(f"  {c:<18}{med(xs):9.2f}{min(xs):8.2f}{max(xs):8.2f}{med(xs) - base:8.2f}{peak(s, c):10.1f}")
    for ph in ["start-up", "unpack", "deploy", "registration", "finishing"]:
        xs = col(s, "bw", ph)
        print(f"    bw {ph:<13}{med(xs):9.2f}{min(xs):8.2f}{max(xs):8.2f}")
    for kind, name in [("bw-waits", "fresh install"), ("bw-upgrade-waits", "upgrade")]:
        waits = col(s, kind)
        if waits:
            print(f"    bw fixed waits {waits[0]:9.2f}  (time in Sleep, all of the installer's threads, {name})")
    bw_net, nsis_net = med(col(s, "bw")) - base, med(col(s, "nsis")) - base
    whole = ratio(bw_net, nsis_net)
    unpack = ratio(med(col(s, "bw", "unpack")), med(col(s, "7za")) - base)
    deploy = ratio(med(col(s, "bw", "deploy")), med(col(s, "xcopy")) - base)
    size = int(bw_size) / int(nsis_size)
    print(f"  ratios (medians, net of cmd):")
    print(f"    whole install  bw / nsis   {whole:5.2f}   (goal <= 0.40)")
    print(f"    unpack         bw / 7za    {unpack:5.2f}")
    print(f"    deploy         bw / xcopy  {deploy:5.2f}   (goal <= 1.20)")
    print(f"    peak memory    bw {peak(s, 'bw'):.1f} MiB, nsis {peak(s, 'nsis'):.1f} MiB, 7za {peak(s, '7za'):.1f} MiB   (goal <= 32 MiB)")
    print(f"    size           bw {int(bw_size)} B / nsis {int(nsis_size)} B = {size:.3f}"
          f"   (payload archive {int(payload_size)} B; goal <= 0.97)")
    upgrade = col(s, "bw-upgrade")
    if upgrade:
        up = ratio(med(upgrade) - base, bw_net)
        print(f"    upgrade        bw-upgrade / bw  {up:5.2f}   (net; goal <= 1.30)")
    if s == main:
        goal("installer size / NSIS's, " + s, size, f"{size:.3f} ({int(bw_size)} / {int(nsis_size)} B)", 0.97)
        if packed_sizes:
            packed = packed_sizes[0] / int(nsis_size)
            goal("installer size / NSIS's, the same packed by tools/package.sh", packed,
                 f"{packed:.3f} ({packed_sizes[0]} B)", 0.97)
        goal("peak memory of a silent install, MiB", peak(s, "bw"), f"{peak(s, 'bw'):.1f}", 32)
        goal("whole silent install / NSIS", whole, f"{whole:.2f} ({bw_net:.2f} / {nsis_net:.2f} s)", 0.40)
        goal("deploy / xcopy", deploy,
             f"{deploy:.2f} ({med(col(s, 'bw', 'deploy')):.2f} / {med(col(s, 'xcopy')) - base:.2f} s)", 1.2)
        if upgrade:
            goal("silent upgrade over the running product / a fresh install", up,
                 f"{up:.2f} ({med(upgrade) - base:.2f} / {bw_net:.2f} s)", 1.3)
    elif s != main:
        goal(f"installer size / NSIS's, {s} (tools/package.sh)", size, f"{size:.3f}", 0.97)

for contender, name in [("bw-ui", "interactive"), ("bw-ui-upgrade", "interactive upgrade")]:
    ui = rows.get(("interactive", contender), [])
    if not ui:
        continue
    paint = [d[2]["first-paint"] for d in ui]
    total = [d[0] for d in ui]
    after = [d[2].get("click-to-exit", nan) for d in ui]
    print(f"\n{name} ({len(ui)} runs): first paint median {med(paint):.2f} s (min {min(paint):.2f}, max {max(paint):.2f}),"
          f" start to exit median {med(total):.2f} s (min {min(total):.2f}, max {max(total):.2f}),"
          f" Install clicked to exit {med(after):.2f} s")
    if contender == "bw-ui":
        goal("interactive: start -> first painted window, s", med(paint), f"{med(paint):.2f}", 0.30)
    else:
        goals.append(("interactive upgrade: start -> exit, Install clicked at first paint, s",
                      f"{med(total):.2f} (click to exit {med(after):.2f})", "", None))

pack = col("packing", "package")
if pack:
    print(f"\npacking the sample product: tools/package.sh {pack[0]:.1f} s (its build folder built before, the payload packed again)")
    goal("packing the sample product (tools/package.sh), s", pack[0], f"{pack[0]:.1f}", 60)

if len(sets) > 1:
    print("\ngrowth (medians, net of cmd, seconds)")
    print(f"  {'set':<10}{'files':>7}{'MiB':>8}{'bw':>8}{'nsis':>8}{'7za':>8}{'xcopy':>8}{'unpack':>8}{'deploy':>8}{'regist.':>8}{'finish':>8}{'bw MiB':>8}{'bw/nsis':>8}")
    for s, files, nbytes, *_ in sets:
        base = med(col(s, "cmd"))
        net = {c: med(col(s, c)) - base for c in ["bw", "nsis", "7za", "xcopy"]}
        print(f"  {s:<10}{files:>7}{int(nbytes) / 1048576:8.1f}{net['bw']:8.2f}{net['nsis']:8.2f}{net['7za']:8.2f}{net['xcopy']:8.2f}"
              + "".join(f"{med(col(s, 'bw', ph)):8.2f}" for ph in ["unpack", "deploy", "registration", "finishing"])
              + f"{peak(s, 'bw'):8.1f}{net['bw'] / net['nsis']:8.2f}")

if goals:
    print("\ngoals (medians of this run)")
    width = max(len(g[0]) for g in goals)
    measured = max(len(g[1]) for g in goals) + 2
    print(f"  {'figure':<{width}}  {'measured':<{measured}}{'goal':<10}")
    for figure, text, limit, met in goals:
        mark = "" if met is None else ("met" if met else "missed")
        print(f"  {figure:<{width}}  {text:<{measured}}{limit:<10}{mark}")
PY
