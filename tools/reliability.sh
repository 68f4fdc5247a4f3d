#!/usr/bin/env bash
# The long forms of the reliability tests and one table of their figures:
#   - every kill point of tests/e2e/test_faults.py (first install and upgrade), the two
#     installers at once, the full disk and the refused files and keys;
#   - every fuzzing driver of tests/fuzz with many more inputs than CI gives them.
# Usage: tools/reliability.sh [BUILD_DIR]   (BW_FUZZ_LONG_COUNT: inputs per parser, 800)
# The build folder must be built (tools/build.sh) and its e2e templates made.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
count=${BW_FUZZ_LONG_COUNT:-800}
out="$build/artefacts/reliability"
rm -rf "$out"
mkdir -p "$out"
began=$(date +%s)

# --- bad input: every parser, in parallel, two at a time ---------------------------------------
prefix="$build/wine/fuzz"
bash "$repo/tests/make_prefix.sh" "$prefix" win32
fuzz_began=$(date +%s)
while read -r name exe seeds; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086  # the seeds are separate words
  "$repo/tests/wine_run.sh" "$prefix" "$exe" --count "$count" --seed 7 --limit-ms 20000 \
    --failures "Z:$build/fuzz-failures" $seeds > "$out/fuzz_$name.txt" 2>&1 &
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do sleep 1; done
done < "$build/fuzz-drivers.txt"
wait
fuzz_seconds=$(( $(date +%s) - fuzz_began ))

# --- faults: the real installer in fresh prefixes ------------------------------------------------
bash "$repo/tests/make_prefix.sh" "$build/wine/templates/win64" win64
rm -f "$build/artefacts/faults.jsonl"
faults_began=$(date +%s)
(cd "$repo/tests/e2e" && BW_RELIABILITY_LONG=1 BW_BUILD_DIR="$build" /usr/bin/python3 -m pytest -q \
   -n 4 -p no:cacheprovider test_faults.py \
   "test_exit_codes.py::test_disk_filled_by_another_program_during_an_upgrade_keeps_each_file_whole" \
   "test_exit_codes.py::test_disk_full_during_deployment_is_no_success") > "$out/faults.txt" 2>&1
faults_rc=$?
faults_seconds=$(( $(date +%s) - faults_began ))

/usr/bin/python3 - "$out" "$build/artefacts/faults.jsonl" "$faults_rc" "$faults_seconds" \
  "$fuzz_seconds" "$(( $(date +%s) - began ))" <<'EOF'
import json, re, sys
from pathlib import Path
out, record, faults_rc, faults_s, fuzz_s, total_s = sys.argv[1:]
rows = [json.loads(l) for l in Path(record).read_text().splitlines()] if Path(record).exists() else []
kills = [r for r in rows if r["kind"] == "power loss"]
recovered = [r for r in rows if r["kind"] == "recovered"]
races = [r for r in rows if r["kind"] == "two at once"]
summary = (Path(out) / "faults.txt").read_text()
passed = int((re.search(r"(\d+) passed", summary) or [0, 0])[1])
failed = int((re.search(r"(\d+) failed", summary) or [0, 0])[1])
print("| what | figure |")
print("|---|---|")
print(f"| power losses injected (kill points x first install/upgrade) | {len(kills)} |")
print(f"| runs recovered (exit 0 after the restart) | {sum(1 for r in kills if r['exit'] == 0)} of {len(kills)} |")
print(f"| product files lost or damaged after recovery | {sum(r['lost'] for r in recovered)} |")
print(f"| two installers at once | {sum(r['tries'] for r in races)} tries, "
      f"{sum(1 for r in races for o in r['outcomes'] if o == [0, 105])} ended 0 and 105 |")
print(f"| fault tests passed / failed | {passed} / {failed} |")
for path in sorted(Path(out).glob("fuzz_*.txt")):
    text = path.read_text()
    m = re.search(r"fuzz (\S+) inputs=(\d+) crashes=(\d+) hangs=(\d+) escapes=(\d+) wrong=(\d+) ms=(\d+)", text)
    if m:
        name, inputs, crashes, hangs, escapes, wrong, ms = m.groups()
        print(f"| parser {name}: inputs, crashes+hangs, escapes, wrong answers, time | "
              f"{inputs}, {int(crashes) + int(hangs)}, {escapes}, {wrong}, {int(ms) / 1000:.0f} s |")
    else:
        last = (text.strip().splitlines() or ["no output"])[-1]
        print(f"| parser {path.stem[5:]} | stopped: {last} |")
print(f"| time: faults, fuzzing, total | {faults_s} s, {fuzz_s} s, {total_s} s |")
EOF
