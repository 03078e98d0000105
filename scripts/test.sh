#!/usr/bin/env bash
# Builds Tobelu and runs every test: the whole suite, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# fuzzers (learning, model files, archives, the wide model and its file) for a fixed number of runs, then builds the Debian package
# and checks it. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

suite() {
  local build=$1; shift
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build" --parallel "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$jobs"
}

echo "== The test suite"
suite build

echo "== The test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
suite build-asan -DTOBELU_SANITIZE=address,undefined -DTOBELU_BUILD_BENCHMARKS=OFF

echo "== The fuzzers: learning, model files, archives, the wide model, its file and morphemes"
bash scripts/fuzz.sh 20000

echo "== The Debian package"
# The suite has run twice above: the package build skips it.
DEB_BUILD_OPTIONS=nocheck bash scripts/check-package.sh build-deb
