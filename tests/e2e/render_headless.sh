#!/usr/bin/env bash
# The same scripted run without a window: the null renderer takes the screenshot requests (and
# says there is nothing to capture), the script's quit ends the run early, and a malformed
# script stops the app before anything runs, naming the line.
# Usage: render_headless.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/run.script" <<SCRIPT
at 0.2 screenshot $work/shot.png
at 0.3 tap 540 1747
at 0.5 quit
SCRIPT
SP_ASSETS="$src/assets" "$bin" --headless --data-dir "$work/data" --scene render-test --script "$work/run.script" \
  --seconds 10 --screenshot "$work/exit.png" >"$work/run.log" 2>&1 || { echo "FAIL: exit $?"; cat "$work/run.log"; exit 1; }
grep -q "screenshot $work/shot.png: headless run, there is no frame to capture" "$work/run.log" ||
  { echo "FAIL: the script's screenshot was not reported"; cat "$work/run.log"; exit 1; }
grep -q "screenshot $work/exit.png: headless run" "$work/run.log" ||
  { echo "FAIL: the exit screenshot was not reported"; cat "$work/run.log"; exit 1; }
[[ ! -e "$work/shot.png" && ! -e "$work/exit.png" ]] || { echo "FAIL: a headless run wrote a picture"; exit 1; }
frames=$(sed -n 's/.*stopped after \([0-9]*\) frames.*/\1/p' "$work/run.log")
[[ -n "$frames" && "$frames" -lt 60 ]] || { echo "FAIL: quit at 0.5 s should stop the run early (frames: $frames)"; exit 1; }

printf '# fine\nat 0 tap 1 2\nat 1 tap 5\n' >"$work/bad.script"
set +e
SP_ASSETS="$src/assets" "$bin" --headless --data-dir "$work/data" --script "$work/bad.script" >"$work/bad.log" 2>&1
code=$?
set -e
[[ $code -ne 0 ]] || { echo "FAIL: a malformed script must fail the run"; exit 1; }
grep -q "bad.script:3: .*at 1 tap 5" "$work/bad.log" || { echo "FAIL: the error must name line 3"; cat "$work/bad.log"; exit 1; }
echo "PASS"
