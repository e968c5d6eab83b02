#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs every test: unit, scene, bots and the
# end-to-end runs of the real binary (headless and under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSP_WERROR=ON
cmake --build build --parallel "$(nproc)"
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
