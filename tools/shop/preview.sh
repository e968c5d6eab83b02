#!/bin/sh
# Screenshots of the shop, the starting-skin offer, the level selector and the reward room.
#   tools/shop/preview.sh BUILD_DIR OUT_DIR      (needs an X display, e.g. Xvfb :96)
set -e
build=${1:-build}
out=${2:-/tmp/shop-preview}
mkdir -p "$out"
shot() {  # name, button y (reference px from the top), seconds
  rm -rf "$out/data-$1"
  printf 'at 0.5 tap 540 %s\n' "$2" > "$out/$1.script"
  "$build/bin/survival-party" --scene shop-preview --script "$out/$1.script" --seconds "$3" \
    --screenshot "$out/$1.png" --data-dir "$out/data-$1" --quiet
}
shot shop 1770 2.5
shot offer 1620 2
shot levels 1470 2
shot reward-burst 1320 1.6
shot reward 1320 4
shot reward-panel 1320 9
