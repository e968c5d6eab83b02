#!/usr/bin/env bash
# The ad flow around a level, windowed under a private Xvfb, with the local ad network's
# defaults (every format fills after a short load; no --for-testing):
#   1. first launch: no app-open ad (the game opens as soon as it has loaded);
#   2. second launch on the same data: the splash with its loading bar, an app-open ad over it
#      (ads.json makes it load in 2 s, so the splash shows first), then the home screen;
#      test level 1 played to a win once the game clock has passed the interstitial interval,
#      so the interstitial after it shows; its close button once it is offered; the reward
#      room's x5 button starts a rewarded video that runs to its end and pays five times the
#      level's 500 coins; the next level opens.
# Every step leaves a screenshot that must be a real frame; the saved progress, the state
# line, the log and the event log must show exactly that.
# Usage: ad_flow.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
source "$(dirname "$0")/lib/xvfb.sh"
start_private_xvfb 320 379

run() {  # run <name> <seconds> ; the script is $work/<name>.script
  DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 SP_ASSETS="$src/assets" \
    "$bin" --data-dir "$work/data" --level-path TestLevel/ --window 540x960 --seed 3 \
    --script "$work/$1.script" --seconds "$2" --dump-state --quiet >"$work/$1.state" 2>"$work/$1.err" || {
    echo "FAIL: the $1 run exited with $?"; cat "$work/$1.err"; exit 1; }
  cp "$work/data/survival-party.log" "$work/$1.log"
}

# Reference pixels (1080x1920): play 540,1470; the test level starts on a tap and a tap on the
# right half wins; the full-screen ad's close button 970,190; the reward room's x5 button 540,900.
cat >"$work/first.script" <<SCRIPT
at 2.5 quit
SCRIPT
run first 3
mkdir -p "$work/data"
echo '{"appOpen": {"loadLatency": 2}}' >"$work/data/ads.json"

# The interstitial interval is 20 s of game time: the level ends after it.
cat >"$work/second.script" <<SCRIPT
at 1.0 screenshot $work/splash.png
at 4.0 screenshot $work/appopen.png
at 12.0 screenshot $work/home.png
at 19.0 tap 540 1470
at 20.5 tap 540 960
at 21.0 tap 900 960
at 23.0 screenshot $work/interstitial.png
at 25.5 tap 970 190
at 28.0 screenshot $work/reward.png
at 28.5 tap 540 900
at 32.0 screenshot $work/rewarded.png
at 50.0 screenshot $work/next.png
SCRIPT
run second 51

python3 - "$work" "$src" <<'PY'
import json, os, sqlite3, sys
work, src = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(src, "tests", "e2e"))
from render_png_check import check_shots

check_shots(work, ["splash", "appopen", "home", "interstitial", "reward", "rewarded", "next"])

first, second = open(f"{work}/first.log").read(), open(f"{work}/second.log").read()
second = second[len(first):]  # the log file keeps every run
if "Displayed app open ad" in first:
    sys.exit("FAIL: an app-open ad on the first launch")
if "Displayed app open ad" not in second or "Closed app open ad" not in second:
    sys.exit("FAIL: no app-open ad shown and closed on the second launch")

before = json.loads(open(f"{work}/first.state").read().strip().splitlines()[-1])
after = json.loads(open(f"{work}/second.state").read().strip().splitlines()[-1])
coins_before = (before.get("GameData") or {}).get("Coin", 0)
if coins_before != 0:
    sys.exit(f"FAIL: a fresh save with coins: {before}")
data = after["GameData"]
if data["Coin"] != 2500 or data["LevelIndex"] != 2:
    sys.exit(f"FAIL: after the x5 video: {data}, wanted 2500 coins (5 x 500) and level 2")
if after["scene"] != "Game" or after["screen"] != "InGame" or after["GlobalController"]["CurrentLevelIndex"] != 2:
    sys.exit(f"FAIL: the run did not move on to level 2: {after}")
db = sqlite3.connect(f"{work}/data/prefs.sqlite3")
saved = json.loads(db.execute("SELECT value FROM prefs WHERE key = ?", ("com.survivalparty.game..gamedata",)).fetchone()[0])
if saved["Coin"] != 2500:
    sys.exit(f"FAIL: saved progress {saved}")

ev = sqlite3.connect(f"{work}/data/events.sqlite3")
def named(sink, name):
    return [json.loads(p) for (p,) in ev.execute("SELECT params FROM events WHERE sink = ? AND name = ? ORDER BY id", (sink, name))]
checks = {
    "interstitial shown": len(named("analytics", "ad_inter_show")) == 1 and len(named("attribution", "af_inters_displayed")) == 1,
    "rewarded requested and shown": len(named("attribution", "af_rewarded_logicgame")) == 1
                                     and len(named("analytics", "ad_reward_show")) == 1,
    "reward completed": len(named("analytics", "ad_reward_complete")) == 1,
    "x5 payout logged": named("analytics", "earn_virtual_currency")
                        == [{"virtual_currency_name": "cash", "value": 2500, "source": "x5watchads"}],
    "level 1 complete": named("analytics", "complete_level_001") != [],
}
for what, ok in checks.items():
    if not ok:
        sys.exit(f"FAIL: event log: {what}")
print("ad flow ok: 2500 coins after the rewarded video, level 2 open")
PY
