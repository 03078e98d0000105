#!/usr/bin/env bash
# Builds Tobelu and starts it. Installs what the build and the window need first.
# Arguments are passed to the program (files to learn at start-up).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
build=${TOBELU_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel --target tobelu
exec "$build/src/tobelu" "$@"
