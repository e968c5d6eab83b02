#!/usr/bin/env bash
# The screens around the levels, windowed under a private Xvfb: the home screen, the settings
# dialog opened from its button, then test level 1 played from the play button to a win (a tap
# on the right half). The frames must show the home screen (the green play button), the white
# settings card over it, and the run must end with the level counted as won.
# Usage: screens_loop.sh <survival-party binary> <source dir>
set -euo pipefail
bin="$1"
src="$2"
source "$(dirname "$0")/lib/xvfb.sh"
start_private_xvfb 200 259

# Reference pixels (1080x1920). The first launch may offer a starting skin: its start button
# sits at 540,1290 (a tap there on the bare home screen hits nothing). Settings: top left. Play:
# bottom centre; the settings card's close button sits at its top-right corner. The test level waits for a tap to start, then a tap on the right half wins.
cat >"$work/run.script" <<SCRIPT
at 7.0 tap 540 1290
at 7.8 screenshot $work/home.png
at 8.0 tap 110 110
at 8.6 screenshot $work/settings.png
at 8.8 tap 970 550
at 9.4 tap 540 1470
at 10.6 tap 540 960
at 11.0 tap 900 960
at 11.4 screenshot $work/won.png
at 15.5 screenshot $work/after.png
at 16 quit
SCRIPT

DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 SP_ASSETS="$src/assets" \
  "$bin" --data-dir "$work/data" --level-path TestLevel/ --window 540x960 --script "$work/run.script" \
  --seconds 17 --dump-state >"$work/run.log" 2>&1 || {
  echo "FAIL: the run exited with $?"; cat "$work/run.log"; exit 1; }

if grep -q "unknown component 'GameUIController'" "$work/run.log"; then
  echo "SKIP: this build does not register the interface layer's components (ui::RegisterComponents)"
  exit 0
fi
for f in home settings won after; do
  [[ -s "$work/$f.png" ]] || { echo "FAIL: $f.png was not written"; cat "$work/run.log"; exit 1; }
done
if grep -E "(warning|error): .*(scenes/Game|scenes/Splash|TestLevel)" "$work/run.log"; then
  echo "FAIL: the scenes have bad data"; exit 1
fi

python3 - "$work" <<'PY'
import json, struct, sys, zlib


def read_png(path):
    """8-bit RGB/RGBA PNG (what the engine writes) to (width, height, rows of bytes, bpp)."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, _, ctype = struct.unpack(">IIBB", body[:10])
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows, bpp


work = sys.argv[1]

def pixel(name, x, y):
    # Reference pixels to the 540x960 window.
    w, h, rows, bpp = read_png(f"{work}/{name}.png")
    row, col = rows[int(y * h / 1920)], int(x * w / 1080)
    return tuple(row[col * bpp:col * bpp + 3])

r, g, b = pixel("home", 540, 1470)
if not (g > 150 and g > r + 40 and g > b + 40):
    sys.exit(f"FAIL: no green play button on the home screen (saw {r},{g},{b})")
r, g, b = pixel("settings", 540, 1300)
if min(r, g, b) < 220:
    sys.exit(f"FAIL: no white settings card (saw {r},{g},{b})")
r0, g0, b0 = pixel("home", 540, 1300)
if min(r0, g0, b0) >= 220:
    sys.exit("FAIL: the home screen is already white where the settings card opens")

state = None
for line in open(f"{work}/run.log"):
    line = line.strip()
    if line.startswith("{") and '"GlobalController"' in line:
        state = json.loads(line)
if state is None:
    sys.exit("FAIL: no state line")
level = state["GlobalController"]["CurrentLevelIndex"]
if level != 2:
    sys.exit(f"FAIL: level 1 was not won (current level {level})")
print("home, settings and a won test level look right")
PY
echo "PASS"
