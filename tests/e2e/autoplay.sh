#!/usr/bin/env bash
# --autoplay end to end, headless: the bots play four tap test levels from a fresh save through
# the game's own screens and print one line per level; the event log then holds what the game
# must report for exactly those levels (level, checkpoint, attribution, currency and
# interstitial events). A second run aiming to lose must leave the fail events of a replayed
# level and no earnings. A third run on the shipped levels, aiming to lose the first (a glass
# bridge, which offers a revive on the first fall), must decline the revive: no rewarded video
# is asked for.
# Usage: autoplay.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() {  # run <data dir> <args...>
  local data="$1"; shift
  SP_ASSETS="$src/assets" "$bin" --headless --data-dir "$data" --quiet "$@" \
    >"$data.out" 2>"$data.err" || { echo "FAIL: '$*' exited with $?"; cat "$data.err"; exit 1; }
}
run "$work/win" --autoplay 4 --seed 1 --level-path TestLevel/
run "$work/lose" --autoplay 2 --seed 1 --autoplay-mode lose --level-path TestLevel/
run "$work/shipped" --autoplay 2 --seed 1 --autoplay-mode lose
# Mixed aims come from the seed: the same seed plays the same levels the same way.
run "$work/mixed1" --autoplay 6 --seed 5 --autoplay-mode mixed --level-path TestLevel/
run "$work/mixed2" --autoplay 6 --seed 5 --autoplay-mode mixed --level-path TestLevel/
cmp -s "$work/mixed1.out" "$work/mixed2.out" || { echo "FAIL: one seed, two runs:"; diff "$work/mixed1.out" "$work/mixed2.out"; exit 1; }
grep -q " win " "$work/mixed1.out" && grep -q " lose " "$work/mixed1.out" || {
  echo "FAIL: six mixed attempts without both outcomes:"; cat "$work/mixed1.out"; exit 1; }

python3 - "$work" "$src" <<'PY'
import json, re, sqlite3, sys
work, src = sys.argv[1], sys.argv[2]
# The level cycle's length, from the game scene's stage controller.
def find_limit(o):
    if isinstance(o, dict):
        if o.get("type") == "StageController":
            return o["levelLimit"]
        o = list(o.values())
    for v in o if isinstance(o, list) else []:
        n = find_limit(v)
        if n:
            return n
    return None
limit = find_limit(json.load(open(f"{src}/assets/scenes/Game.json")))
line_re = re.compile(r"^level (\d+) template (\d+) (\S+) (win|lose) (\d+\.\d)s coins (\d+)$")

def lines(name, want):
    out = open(f"{work}/{name}.out").read().splitlines()
    if len(out) != want:
        sys.exit(f"FAIL: {name}: {len(out)} lines, wanted {want}: {out}")
    rows = []
    for l in out:
        m = line_re.match(l)
        if not m:
            sys.exit(f"FAIL: {name}: line not in the format: {l!r}")
        rows.append((int(m[1]), int(m[2]), m[3], m[4] == "win", float(m[5]), int(m[6])))
    return rows

def events(name):
    db = sqlite3.connect(f"{work}/{name}/events.sqlite3")
    return [(sink, ev, json.loads(p)) for sink, ev, p in db.execute("SELECT sink, name, params FROM events ORDER BY id")]

def named(evs, sink, name):
    return [p for s, n, p in evs if s == sink and n == name]

def one(evs, sink, name, params):
    got = named(evs, sink, name)
    if len(got) != 1 or got[0] != params or [type(v) for v in got[0].values()] != [type(v) for v in params.values()]:
        sys.exit(f"FAIL: wanted one {sink} {name} {params}, got {got}")

# ---- four levels aiming to win ----
rows = lines("win", 4)
coins = 0
for i, (level, template, kind, win, seconds, after) in enumerate(rows):
    if (level, template, kind, win) != (i + 1, i % limit + 1, "TapLevel", True):
        sys.exit(f"FAIL: line {i + 1}: {rows[i]}")
    if after <= coins:
        sys.exit(f"FAIL: coins did not rise on a win: {rows}")
    coins = after
evs = events("win")
for level, _, _, _, seconds, after in rows:
    n = f"{level:03d}"
    for name in ("level_complete", f"complete_level_{n}"):
        got = [p for p in named(evs, "analytics", name) if p.get("level") == n]
        t = got[0].get("timeplayed") if len(got) == 1 else None
        if len(got) != 1 or list(got[0]) != ["level", "timeplayed"] or got[0]["level"] != n or type(t) is not int or not 0 <= t <= seconds:
            sys.exit(f"FAIL: wanted one {name} with level {n} and whole seconds played, got {got}")
    one(evs, "analytics", f"checkpoint_{n}", {"": ""})
achieved = named(evs, "attribution", "af_level_achieved")
if achieved != [{"af_level": f"{r[0]:03d}", "af_currency": "USD"} for r in rows]:
    sys.exit(f"FAIL: af_level_achieved events {achieved}")
earn = named(evs, "analytics", "earn_virtual_currency")
deltas = [b - a for a, b in zip([0] + [r[5] for r in rows], [r[5] for r in rows])]
if earn != [{"virtual_currency_name": "cash", "value": d, "source": "levelpass"} for d in deltas]:
    sys.exit(f"FAIL: currency events {earn}, wanted the payouts {deltas}")
if named(evs, "analytics", "level_fail"):
    sys.exit("FAIL: a fail event in a run of wins")
passed = len(named(evs, "attribution", "af_inters_logicgame"))
shown = len(named(evs, "analytics", "ad_inter_show"))
displayed = len(named(evs, "attribution", "af_inters_displayed"))
paid = len([p for p in named(evs, "analytics", "ad_impression") if p.get("ad_unit_name") == "inter_main"])
if not (1 <= shown == displayed == paid <= passed <= 4):
    sys.exit(f"FAIL: interstitials: {passed} passed the throttle, {shown} shown, {displayed} displayed, {paid} paid")
if named(evs, "attribution", "af_rewarded_logicgame"):
    sys.exit("FAIL: a rewarded video was asked for although the bots take the plain payout")
if len(named(evs, "attribution", "af_mrec_logicgame")) < 2 * len(rows) or len(named(evs, "analytics", "ad_mrec_show")) < len(rows):
    sys.exit("FAIL: the result and reward screens did not ask for the medium rectangle")
# Every impression is reported three times: analytics twice, the attribution's revenue once.
impressions = named(evs, "analytics", "ad_impression")
if not impressions or len(named(evs, "analytics", "ad_impression_abi")) != len(impressions) \
        or len([1 for snk, _, _ in evs if snk == "adrevenue"]) != len(impressions):
    sys.exit(f"FAIL: {len(impressions)} impressions, not matched by their abi and revenue reports")

# ---- two attempts aiming to lose: the same level twice, nothing earned ----
rows = lines("lose", 2)
if [(r[0], r[3], r[5]) for r in rows] != [(1, False, 0), (1, False, 0)]:
    sys.exit(f"FAIL: losing run {rows}")
evs = events("lose")
fails = named(evs, "analytics", "level_fail")
if fails != [{"level": "001", "failcount": 0}, {"level": "001", "failcount": 1}]:
    sys.exit(f"FAIL: level_fail events {fails}")
if len(named(evs, "analytics", "fail_level_001")) != 2:
    sys.exit("FAIL: fail_level_001 not logged once per loss")
if named(evs, "analytics", "earn_virtual_currency") or named(evs, "analytics", "level_complete"):
    sys.exit("FAIL: a losing run earned or completed something")
# ---- the shipped first level, lost twice with the revive declined ----
rows = lines("shipped", 2)
if [r[:4] for r in rows] != [(1, 1, "GlassBridge", False)] * 2:
    sys.exit(f"FAIL: shipped level 1 aiming to lose: {rows}")
evs = events("shipped")
if len(named(evs, "analytics", "level_fail")) != 2:
    sys.exit("FAIL: the shipped level's losses were not logged")
if named(evs, "attribution", "af_rewarded_logicgame"):
    sys.exit("FAIL: a rewarded video was asked for: the revive offer was not declined")
if "revive offer is declined" not in open(f"{work}/shipped/survival-party.log").read():
    sys.exit("FAIL: no revive offer was met on the shipped glass bridge")
print("autoplay ok:", open(f"{work}/win.out").read().splitlines()[-1])
PY
