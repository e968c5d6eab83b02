#!/usr/bin/env bash
# The real binary, headless: runs for 5 simulated seconds, prints its state line, keeps its
# settings file, and refuses bad flags with status 2.
set -euo pipefail
bin="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

out=$("$bin" --headless --seconds 5 --seed 3 --dump-state --quiet --data-dir "$data")
line=$(printf '%s\n' "$out" | tail -n 1)
python3 - "$line" <<'PY'
import json, sys
state = json.loads(sys.argv[1])
assert state["frames"] == 300, state
assert abs(state["time"] - 5.0) < 1e-3, state
# A first launch opens the game behind the splash as soon as it is loaded: the home screen.
assert state["scene"] == "Game", state
assert state["screen"] == "Home", state
assert state["GlobalController"]["Holiday"] == -1, state
PY
test -s "$data/prefs.sqlite3" || { echo "no settings database written"; exit 1; }
test -s "$data/survival-party.log" || { echo "no log written"; exit 1; }

set +e
"$bin" --headless --no-such-flag >/dev/null 2>&1; code=$?
set -e
[ "$code" -eq 2 ] || { echo "unknown flag exited with $code, wanted 2"; exit 1; }
echo "headless run ok"

# Two runs with the same seed print the same state.
a=$("$bin" --headless --frames 120 --seed 11 --dump-state --quiet --data-dir "$data" | tail -n 1)
b=$("$bin" --headless --frames 120 --seed 11 --dump-state --quiet --data-dir "$data" | tail -n 1)
[ "$a" = "$b" ] || { echo "same seed, different state:"; echo "$a"; echo "$b"; exit 1; }
echo "repeatable"
