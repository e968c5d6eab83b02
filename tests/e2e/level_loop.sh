#!/usr/bin/env bash
# The whole loop around a level, windowed under a private Xvfb: from the home screen open and
# close the shop, the settings and the level selector, play test level 1 to a win, watch the
# reward room, take the five-times payout (test mode grants the video at once) and arrive in
# level 2. Every step leaves a screenshot that must be a real frame; the state line and the
# saved record in prefs.sqlite3 must show level 2 reached and 2500 coins paid.
# Usage: level_loop.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
source "$(dirname "$0")/lib/xvfb.sh"
start_private_xvfb 260 319

# Reference pixels (1080x1920): starting-skin offer 540,1290; shop 240,1670 (close 90,100);
# settings 110,110 (close 970,550); levels 840,1670 (close 980,300); play 540,1470; the test
# level starts on a tap and a tap on the right half wins; the reward's x5 button 540,900 (above the medium-rectangle ad).
shots="home shop settings selector level won reward next"
cat >"$work/run.script" <<SCRIPT
at 7.0 tap 540 1290
at 7.4 screenshot $work/home.png
at 7.5 tap 240 1670
at 8.5 screenshot $work/shop.png
at 9.0 tap 90 100
at 9.6 tap 110 110
at 10.1 screenshot $work/settings.png
at 10.2 tap 970 550
at 10.8 tap 840 1670
at 11.4 screenshot $work/selector.png
at 11.5 tap 980 300
at 12.5 tap 540 1470
at 13.6 screenshot $work/level.png
at 13.8 tap 540 960
at 14.3 tap 900 960
at 15.0 screenshot $work/won.png
at 20.0 screenshot $work/reward.png
at 26.0 tap 540 900
at 30.0 screenshot $work/next.png
at 30.5 quit
SCRIPT

DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 SP_ASSETS="$src/assets" \
  "$bin" --data-dir "$work/data" --level-path TestLevel/ --for-testing --window 540x960 \
  --script "$work/run.script" --seconds 32 --dump-state --quiet >"$work/state.txt" 2>"$work/run.log" || {
  echo "FAIL: the run exited with $?"; cat "$work/run.log"; exit 1; }

python3 - "$work" "$src" $shots <<'PY'
import json, os, sqlite3, sys
work, src, shots = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path.insert(0, os.path.join(src, "tests", "e2e"))
from render_png_check import check_shots

check_shots(work, shots)

state = json.loads(open(f"{work}/state.txt").read().strip().splitlines()[-1])
gc = state["GlobalController"]
if state["scene"] != "Game" or state["screen"] != "InGame" or gc["CurrentLevelIndex"] != 2:
    sys.exit(f"FAIL: the run did not arrive in level 2: {state}")
db = sqlite3.connect(f"{work}/data/prefs.sqlite3")
row = db.execute("SELECT type, value FROM prefs WHERE key = ?", ("com.survivalparty.game..gamedata",)).fetchone()
if not row or row[0] != "string":
    sys.exit(f"FAIL: no saved progress record: {row}")
data = json.loads(row[1])
keys = list(data.keys())
if keys[:5] != ["ChestKey", "Coin", "BestScore", "LevelCycleCount", "LevelIndex"]:
    sys.exit(f"FAIL: members out of order: {keys}")
if data["LevelIndex"] != 2 or data["Coin"] != 2500 or data["LevelCycleCount"] != 1:
    sys.exit(f"FAIL: saved progress {data}, wanted level 2, 2500 coins, season 1")
if row[1] != json.dumps(data, separators=(",", ":")):
    sys.exit("FAIL: the saved record is not compact JSON")
print("level loop ok:", row[1])
PY
