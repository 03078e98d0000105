#!/usr/bin/env bash
# Builds Tobelu and runs every test. Installs what the build needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
build=${TOBELU_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)"
