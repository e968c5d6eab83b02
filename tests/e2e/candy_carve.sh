#!/usr/bin/env bash
# Candy carving, windowed under a private Xvfb: from the home screen into level 2, start, pick the
# front box, tap every piece of the pressed outline round the circle (tests/e2e/scripts/
# candy_carve.txt, written by tools/levels/make_candy.py) and see the win. Every step leaves a
# screenshot that must be a real frame; the carving frames must show the honey candy; the state
# line and the saved record must show level 2 won.
# Usage: candy_carve.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
source "$(dirname "$0")/lib/xvfb.sh"
start_private_xvfb 400 419

shots="candy_intro candy_choose candy_opening candy_carve candy_half candy_done candy_win candy_result"
(cd "$work" && DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 SP_ASSETS="$src/assets" \
  "$bin" --data-dir "$work/data" --for-testing --level 2 --window 540x960 \
  --script "$src/tests/e2e/scripts/candy_carve.txt" --dump-state --quiet >"$work/state.txt" 2>"$work/run.log") || {
  echo "FAIL: the run exited with $?"; cat "$work/run.log"; exit 1; }

python3 - "$work" "$src" $shots <<'PY'
import json, os, sqlite3, sys
work, src, shots = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path.insert(0, os.path.join(src, "tests", "e2e"))
from render_png_check import read_png, check_frame

def honey(pixels):
    # The candy's lit honey yellow; the table, the tins and the room are far redder or darker
    # (about 4% of the frame while choosing a box, 19% once the camera is over the candy).
    return sum(1 for (r, g, b) in pixels if r > 225 and g > 195 and b < 140)

for name in shots:
    path = f"{work}/{name}.png"
    if not os.path.exists(path):
        sys.exit(f"FAIL: {name}.png was not written")
    w, h, pixels = read_png(path)
    line = f"{name}: {check_frame(path, pixels)} colours"
    if name in ("candy_carve", "candy_half"):
        share = honey(pixels) / (w * h)
        line += f", candy {share:.0%} of the frame"
        if share < 0.12:
            sys.exit(f"FAIL: {name}.png does not show the candy up close ({share:.1%} honey pixels)")
    print(line)

state = json.loads(open(f"{work}/state.txt").read().strip().splitlines()[-1])
gc = state["GlobalController"]
if state["scene"] != "Game" or gc["CurrentLevelIndex"] != 3:
    sys.exit(f"FAIL: level 2 was not won: {state}")
db = sqlite3.connect(f"{work}/data/prefs.sqlite3")
row = db.execute("SELECT value FROM prefs WHERE key LIKE '%.gamedata'").fetchone()
if not row or json.loads(row[0])["LevelIndex"] != 3:
    sys.exit(f"FAIL: the saved progress does not show level 2 won: {row}")
print("candy carving ok")
PY
