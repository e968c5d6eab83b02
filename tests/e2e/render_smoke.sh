#!/usr/bin/env bash
# Windowed run of the render-test scene under a private Xvfb: a script screenshots, taps the
# interface button (which recolours the ball), screenshots, taps the ball itself (a ray from the
# camera), screenshots and quits. The frames must show a real scene (many distinct colours) and
# each tap must change what is drawn; the --screenshot at exit must be written too.
# Usage: render_smoke.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
source "$(dirname "$0")/lib/xvfb.sh"
start_private_xvfb 140 199

cat >"$work/run.script" <<SCRIPT
# the button sits at the bottom centre; the camera looks straight at the ball in the middle
at 0.4 screenshot $work/before.png
at 0.6 tap 540 1747
at 1.0 screenshot $work/button.png
at 1.2 tap 540 960
at 1.6 screenshot $work/ball.png
at 1.8 quit
SCRIPT

DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 SP_ASSETS="$src/assets" \
  "$bin" --data-dir "$work/data" --scene render-test --window 540x960 --script "$work/run.script" \
  --screenshot "$work/exit.png" --seconds 5 >"$work/run.log" 2>&1 || {
  echo "FAIL: the run exited with $?"; cat "$work/run.log"; exit 1; }

for f in before button ball exit; do
  [[ -s "$work/$f.png" ]] || { echo "FAIL: $f.png was not written"; cat "$work/run.log"; exit 1; }
done
if grep -E "error: (renderer|shader)" "$work/run.log"; then echo "FAIL: renderer errors"; exit 1; fi
if grep -E "(warning|error): .*render-test" "$work/run.log"; then echo "FAIL: the test scene has bad data"; exit 1; fi

python3 "$src/tests/e2e/render_png_check.py" "$work/before.png" "$work/button.png" "$work/ball.png"
echo "PASS"
