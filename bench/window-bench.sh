#!/usr/bin/env bash
# Runs bench_window on a private X server (Xvfb) with the xcb platform, so
# that the traffic between the window and the server is measured.
#
# Usage: bench/window-bench.sh [BUILD] [Google Benchmark flags...]   (BUILD: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xsession.sh
build=${1:-build}
[ $# -gt 0 ] && shift
ensure_x_tools
cmake --build "$build" --target bench_window
start_xvfb
trap stop_xvfb EXIT
QT_QPA_PLATFORM=xcb "$build/bench/bench_window" "$@"
