#!/usr/bin/env bash
# The main job: builds build/BrightwallSetup.exe with the sample product as its payload
# and runs a silent installation in a fresh Wine prefix, then shows what it installed.
# With --interactive it runs the interactive road instead, on an Xvfb screen: it waits for
# the window, clicks Install and keeps screenshots in build/artefacts/main-job/.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
interactive=false
[ "${1:-}" = --interactive ] && interactive=true

bash "$repo/tools/build.sh" "$build"
echo "installer: $build/BrightwallSetup.exe ($(stat -c %s "$build/BrightwallSetup.exe") bytes)"

prefix=$build/wine/main-job
rm -rf "$prefix"
bash "$repo/tests/make_prefix.sh" "$build/wine/templates/win64" win64
bash "$repo/tests/copy_prefix.sh" "$build/wine/templates/win64" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Polls `$@` every 0.2 s until it succeeds, at most $1 seconds.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# The id of the visible window of size $1 x $2 on $DISPLAY, if there is one.
window_of_size() {
  local id
  for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    if xdotool getwindowgeometry --shell "$id" | grep -qx "WIDTH=$1" &&
       xdotool getwindowgeometry --shell "$id" | grep -qx "HEIGHT=$2"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

run_interactive() {
  local shots=$build/artefacts/main-job id X Y
  mkdir -p "$shots"
  # A real screen: the null display driver of the template goes.
  wineserver -k || true
  sed -i '/^"Graphics"="null"$/d' "$prefix/user.reg"
  rm -f "$shots/display"  # a number left by an earlier run would be read before the new one
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -wr >"$shots/display" 2>/dev/null &
  xvfb_pid=$!
  wait_for 30 test -s "$shots/display"
  export DISPLAY=:$(head -n1 "$shots/display")

  echo "running: BrightwallSetup.exe (interactive) on the Xvfb screen $DISPLAY"
  wine "$build/tests/bwtest.exe" run "$(winepath -w "$build/BrightwallSetup.exe")" \
    >"$shots/run.txt" 2>/dev/null &
  local run_pid=$!
  wait_for 180 window_of_size 552 434 >/dev/null
  id=$(window_of_size 552 434)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  sleep 1  # let the first paint finish before the picture is taken
  import -window root "$shots/1-first-screen.png"
  # Onto the Install button (its hover look), then the click.
  xdotool mousemove $((X + 276)) $((Y + 328))
  sleep 0.5
  xdotool click 1
  wait_for 60 window_of_size 552 366 >/dev/null
  import -window root "$shots/2-progress.png"
  wait $run_pid || true
  import -window root "$shots/3-closed.png"
  wineserver -k || true
  kill "$xvfb_pid" 2>/dev/null || true
  echo "screenshots: $shots"
  code=$(tr -d '\r' <"$shots/run.txt" | sed -n 's/^exit=//p')
}

# The sample product sends its reports to a loopback address (BW_URL_ENDPOINT, by default
# http://127.0.0.1:18080/): a small server there records what the installer sent.
reports=$build/artefacts/main-job/reports.txt
mkdir -p "$(dirname "$reports")"
: >"$reports"
/usr/bin/python3 - "$reports" <<'PY' &
import http.server, sys
log = open(sys.argv[1], "a", buffering=1)
class Recorder(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log.write(self.requestline + "\n")
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()
    def log_message(self, *args):
        pass
try:
    http.server.ThreadingHTTPServer(("127.0.0.1", 18080), Recorder).serve_forever()
except OSError as error:
    print(f"report server not started: {error}", file=sys.stderr)
PY
report_server=$!
xvfb_pid=
# A run that fails half-way leaves neither server behind.
trap 'kill $report_server $xvfb_pid 2>/dev/null || true' EXIT

if $interactive; then
  run_interactive
else
  echo "running: BrightwallSetup.exe /s in a fresh 64-bit Wine prefix"
  out=$(wine "$build/tests/bwtest.exe" run "$(winepath -w "$build/BrightwallSetup.exe")" /s | tr -d '\r')
  code=$(sed -n 's/^exit=//p' <<<"$out")
fi
echo "exit code: ${code:-unknown}"

install_dir="$prefix/drive_c/Program Files (x86)/Tovren/Brightwall"
if [ -d "$install_dir" ]; then
  echo "installed files: $(find "$install_dir" -type f | wc -l) in C:\\Program Files (x86)\\Tovren\\Brightwall"
fi
# The product's active defense runs after the install.
service_state=$(wine sc query NvActiveDefense 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *[0-9]* *//p')
echo "service NvActiveDefense: ${service_state:-not found}"
echo "reports sent to the loopback server:"
sed 's/^/  /' "$reports"
wineserver -k || true
[ "${code:-1}" = 0 ]
