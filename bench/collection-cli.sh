#!/usr/bin/env bash
# Times tobelu-cli learning a collection as whole processes, side by side
# in one run: the shared corpus archive learned straight (--stats, both
# limits at 32767) beside `xz -dc > /dev/null` of it and beside learning the
# same works extracted to a folder; and the folder beside the same text as
# one file (its files joined in the order the program learns them). Each
# at orders 1 and 2. Learning stops at the limits long before the end of
# the corpus (a count of 32767 at order 1, 32767 states at order 2): the
# script says how many works and what share of the bytes were learned.
# Then the same three with --no-limits at order 2 (the wide model), which
# learns the whole corpus. Each figure is the fastest of several
# interleaved runs (the whole corpus: of a third as many, at least 2).
#
#   bench/collection-cli.sh [path/to/tobelu-cli] [runs]
#   TOBELU_COLLECTION_ARCHIVE=FILE (default ../shared/corpora/aozora-pd.tar.xz beside the source tree)
#   TOBELU_COLLECTION_FOLDER=DIR (default /tmp/tobelu-bench-aozora, extracted
#   from the archive with tar when missing, as bench_collection does)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/src/tobelu-cli}
runs=${2:-7}
archive=${TOBELU_COLLECTION_ARCHIVE:-$(dirname "$0")/../../shared/corpora/aozora-pd.tar.xz}
folder=${TOBELU_COLLECTION_FOLDER:-/tmp/tobelu-bench-aozora}
if [ ! -x "$cli" ]; then
  echo "error: needs $cli (build it)" >&2
  exit 2
fi
if [ ! -s "$archive" ]; then
  echo "the corpus archive $archive is missing (it is in ../shared/corpora beside a clone); nothing measured"
  exit 0
fi
if [ ! -d "$folder" ]; then
  mkdir -p "$folder"
  tar -xJf "$archive" -C "$folder"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The folder's files in the program's order: the corpus is one flat folder
# of ASCII names, whose order is the C locale's.
(cd "$folder" && find . -maxdepth 1 -type f ! -name '.*' -printf '%f\n' | LC_ALL=C sort) > "$tmp/order"
(cd "$folder" && xargs -d '\n' cat < "$tmp/order") > "$tmp/one.txt"
works=$(wc -l < "$tmp/order")
total=$(stat -c %s "$tmp/one.txt")

# The time of one run of the command in microseconds (bash's clock).
once() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" > /dev/null 2>&1
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}
ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "corpus: $archive ($(stat -c %s "$archive") bytes), $works works, $total bytes extracted in $folder"
best_xz=
for order in 1 2; do
  limits=(--stats --seed=1 --order=$order --kinds-limit=32767 --states-limit=32767)
  # What the run learns: the works listed, and their bytes.
  "$cli" "${limits[@]}" "$folder" 2> /dev/null | sed -n 's|^ *[0-9]*\. '"$folder"'/||p' > "$tmp/learned"
  learned=$(wc -l < "$tmp/learned")
  bytes=$( (cd "$folder" && xargs -d '\n' stat -c %s < "$tmp/learned") | awk '{ s += $1 } END { print s + 0 }')
  best_a= best_f= best_o=
  for _ in $(seq "$runs"); do
    t=$(once sh -c 'xz -dc "$1" > /dev/null' sh "$archive"); [ -z "$best_xz" ] || [ "$t" -lt "$best_xz" ] && best_xz=$t
    t=$(once "$cli" "${limits[@]}" "$archive"); [ -z "$best_a" ] || [ "$t" -lt "$best_a" ] && best_a=$t
    t=$(once "$cli" "${limits[@]}" "$folder"); [ -z "$best_f" ] || [ "$t" -lt "$best_f" ] && best_f=$t
    t=$(once "$cli" "${limits[@]}" "$tmp/one.txt"); [ -z "$best_o" ] || [ "$t" -lt "$best_o" ] && best_o=$t
  done
  larger=$best_xz
  [ "$best_f" -gt "$larger" ] && larger=$best_f
  echo
  echo "order $order, limits 32767 and 32767: learning stops after $learned of $works works," \
    "$bytes of $total bytes ($(awk -v a="$bytes" -v b="$total" 'BEGIN { printf "%.2f", 100 * a / b }')%)"
  printf '  %-40s %10s ms\n' "xz -dc > /dev/null (the whole archive)" "$(ms "$best_xz")" \
    "tobelu-cli --stats, the archive" "$(ms "$best_a")" \
    "tobelu-cli --stats, the extracted folder" "$(ms "$best_f")" \
    "tobelu-cli --stats, the same text as one file" "$(ms "$best_o")"
  echo "  archive / larger of xz and folder: $(ratio "$best_a" "$larger") (target at most 1.1)"
  echo "  folder / one file:                 $(ratio "$best_f" "$best_o") (target at most 1.1)"
done

# The whole corpus: --no-limits learns every work.
whole=(--stats --seed=1 --order=2 --no-limits)
best_a= best_f= best_o=
for _ in $(seq $(( (runs + 2) / 3 > 2 ? (runs + 2) / 3 : 2 ))); do
  t=$(once "$cli" "${whole[@]}" "$archive"); [ -z "$best_a" ] || [ "$t" -lt "$best_a" ] && best_a=$t
  t=$(once "$cli" "${whole[@]}" "$folder"); [ -z "$best_f" ] || [ "$t" -lt "$best_f" ] && best_f=$t
  t=$(once "$cli" "${whole[@]}" "$tmp/one.txt"); [ -z "$best_o" ] || [ "$t" -lt "$best_o" ] && best_o=$t
done
larger=$best_xz
[ "$best_f" -gt "$larger" ] && larger=$best_f
echo
echo "order 2, --no-limits: the whole corpus, $works works, $total bytes"
printf '  %-40s %10s ms\n' "xz -dc > /dev/null (the whole archive)" "$(ms "$best_xz")" \
  "tobelu-cli --stats, the archive" "$(ms "$best_a")" \
  "tobelu-cli --stats, the extracted folder" "$(ms "$best_f")" \
  "tobelu-cli --stats, the same text as one file" "$(ms "$best_o")"
echo "  archive / larger of xz and folder: $(ratio "$best_a" "$larger") (target at most 1.1)"
echo "  folder / one file:                 $(ratio "$best_f" "$best_o") (target at most 1.1)"
