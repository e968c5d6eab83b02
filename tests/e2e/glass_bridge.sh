#!/usr/bin/env bash
# The first glass bridge crossed by a scripted run under a private Xvfb (tests/e2e/scripts/
# glass_bridge.txt): intro, hints, four jumps, the landing. Every screenshot must be a real
# frame and the run must end with level 1 won (level 2 saved).
# Usage: glass_bridge.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
source "$(dirname "$0")/lib/xvfb.sh"
start_private_xvfb 440 459

cd "$work"
DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 SP_ASSETS="$src/assets" \
  "$bin" --data-dir "$work/data" --seed 3 --for-testing --level 1 --window 540x960 \
  --script "$src/tests/e2e/scripts/glass_bridge.txt" --seconds 24 --dump-state --quiet \
  >"$work/state.txt" 2>"$work/run.log" || { echo "FAIL: the run exited with $?"; cat "$work/run.log"; exit 1; }

python3 - "$work" "$src" <<'PY'
import glob, json, os, sys
work, src = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(src, "tests", "e2e"))
from render_png_check import read_png, check_frame
shots = sorted(glob.glob(f"{work}/gb_*.png"))
if len(shots) != 11:
    sys.exit(f"FAIL: {len(shots)} of 11 screenshots written")
for path in shots:
    _, _, pixels = read_png(path)
    print(f"{os.path.basename(path)}: {check_frame(path, pixels)} colours")
state = json.loads(open(f"{work}/state.txt").read().strip().splitlines()[-1])
if state["GlobalController"]["CurrentLevelIndex"] != 2:
    sys.exit(f"FAIL: the bridge was not crossed: {state}")
print("glass bridge crossed")
PY
