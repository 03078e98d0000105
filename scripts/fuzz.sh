#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each from its seed inputs: learning
# from fuzz/seeds, the model file reader from fuzz/model-seeds (a valid
# file of every order) under a memory limit, the archive reader from small
# archives of each form that fuzz/make_collection_seeds.cpp writes, under a
# bound on any one allocation (-malloc_limit_mb) besides the bound on memory,
# the wide model from fuzz/wide-seeds, and the wide model's file reader from
# fuzz/widemodel-seeds (small models of orders 1 to 8, of characters in
# files of versions 2 and 1 and of morphemes) under the model file's memory
# limit, and the morphemes (MeCab's split, with its dictionary) from
# fuzz/morpheme-seeds.
# Usage: scripts/fuzz.sh [runs] (default 20000; 0 runs until stopped).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh fuzz
runs=${1:-20000}
build=${TOBELU_FUZZ_BUILD_DIR:-build-fuzz}
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOBELU_FUZZ=ON \
  -DTOBELU_BUILD_GUI=OFF -DTOBELU_BUILD_TESTS=OFF -DTOBELU_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_learn fuzz_model fuzz_collection make_collection_seeds fuzz_widemodel \
  fuzz_widemodelfile fuzz_morphemes
"$build/fuzz/make_collection_seeds" "$build/collection-seeds"
args=(-max_len=4096 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1)
if [ "$runs" -gt 0 ]; then
  args+=(-runs="$runs" -max_total_time=60 -seed=1)
fi
# run FUZZER SEEDS [libFuzzer flags of its own]
run() {
  local fuzzer=$1 seeds=$2 corpus="$build/corpus-$1"
  shift 2
  mkdir -p "$corpus"
  cp -n "$seeds"/* "$corpus"/
  echo "== $fuzzer"
  "$build/fuzz/$fuzzer" "${args[@]}" "$@" "$corpus"
}
run fuzz_learn fuzz/seeds
# A model file of at most 4096 bytes needs little memory to read: an
# allocation of 64 MB, or 1 GB in all, is a finding.
run fuzz_model fuzz/model-seeds -rss_limit_mb=1024 -malloc_limit_mb=64
run fuzz_collection "$build/collection-seeds" -malloc_limit_mb=256
run fuzz_widemodel fuzz/wide-seeds
run fuzz_widemodelfile fuzz/widemodel-seeds -rss_limit_mb=1024 -malloc_limit_mb=64
run fuzz_morphemes fuzz/morpheme-seeds
