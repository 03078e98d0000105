#!/usr/bin/env bash
# Runs bench_window on a private X server (Xvfb) with the xcb platform, so
# that the traffic between the window and the server is measured.
#
# Usage: bench/window-bench.sh [BUILD] [Google Benchmark flags...]   (BUILD: build)
# TOBELU_WINDOW_BENCH=bench_window_collection runs that benchmark instead.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xsession.sh
build=${1:-build}
[ $# -gt 0 ] && shift
ensure_x_tools
bench=${TOBELU_WINDOW_BENCH:-bench_window}
cmake --build "$build" --target "$bench"
start_xvfb
trap stop_xvfb EXIT
QT_QPA_PLATFORM=xcb "$build/bench/$bench" "$@"
