#!/usr/bin/env bash
# Times tobelu-cli as a whole process: learning the corpus (order 2, both
# limits at 32767) and generating 32000 characters, and, by running less of
# the same work, where that time goes. Each figure is the fastest of several
# runs, so that a busy machine disturbs it less.
#
#   bench/time-cli.sh [path/to/tobelu-cli] [runs]
#   TOBELU_CORPUS=FILE picks another corpus (code page 932).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/src/tobelu-cli}
runs=${2:-9}
corpus=${TOBELU_CORPUS:-bench/corpus/ja-1mb.txt}
if [ ! -x "$cli" ] || [ ! -s "$corpus" ]; then
  echo "error: needs $cli (build it) and $corpus (bench/make-corpus.sh)" >&2
  exit 2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '\x82\xa0\r\n' > "$tmp/one.txt"                       # one kana: the code page tables are made
head -c 100000 "$corpus" > "$tmp/100k.txt"                    # the first 100 KB of the corpus
limits=(--order=2 --kinds-limit=32767 --states-limit=32767 --encoding=cp932)

# The fastest of $runs runs of the command, in milliseconds (bash's clock,
# so that no other process is started around it).
fastest() {
  local best=
  for _ in $(seq "$runs"); do
    local start end ms
    start=${EPOCHREALTIME/./}
    "$@" > /dev/null
    end=${EPOCHREALTIME/./}
    ms=$(( end - start ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  printf '%d.%03d' $((best / 1000)) $((best % 1000))
}

floor=$(fastest /bin/true)
start=$(fastest "$cli" --version)
tables=$(fastest "$cli" "${limits[@]}" --stats "$tmp/one.txt")
small=$(fastest "$cli" "${limits[@]}" --stats "$tmp/100k.txt")
learned=$(fastest "$cli" "${limits[@]}" --stats "$corpus")
whole=$(fastest "$cli" "${limits[@]}" --seed=1 --length=32000 "$corpus")

awk -v floor="$floor" -v start="$start" -v tables="$tables" -v small="$small" -v learned="$learned" -v whole="$whole" \
    -v corpus="$corpus" -v runs="$runs" 'BEGIN {
  printf "tobelu-cli, %s, order 2, both limits at 32767, 32000 characters; fastest of %d runs, in ms\n", corpus, runs
  printf "  the whole process:                            %8.1f\n", whole
  printf "  start (--version: the process, Qt, the arguments): %8.1f (of which %.1f start any process, /bin/true)\n", start, floor
  printf "  code page tables (learning one kana, less start): %8.1f\n", tables - start
  printf "  learning the corpus (less the one-kana run):  %8.1f\n", learned - tables
  printf "  the walk and the output (less learning):      %8.1f\n", whole - learned
  printf "  learning the first 100 KB (less the one-kana run): %8.1f\n", small - tables
  printf "  start beyond any process vs learning 100 KB: %8.2f (at most 1)\n", (start - floor) / (small - tables)
  printf "  code page tables vs learning 100 KB:          %8.2f (at most 1)\n", (tables - start) / (small - tables)
}'
