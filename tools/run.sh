#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see README for the flags).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/build.sh >&2
exec ./build/bin/survival-party "$@"
