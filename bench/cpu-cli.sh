#!/usr/bin/env bash
# Times tobelu-cli as whole processes, wall time and CPU time (user and
# system, from the kernel's accounting of the child): learning the corpus
# (order 2, both limits at 32767), learning it and generating 32000
# characters, and learning a large text to its end (a 48 MB file of kana
# lines made here, order 2, the start-up limits, which it reaches neither);
# each with every processor, on one (taskset -c 0), on two (taskset -c 0,1)
# and on four processors that stress-ng keeps busy meanwhile (one worker
# each; installed from Debian when missing, with sudo when not root), and,
# when asked for (mode allbusy), with every processor of the machine busy,
# which slows everything else on it. Given
# a second tobelu-cli (another build, say of older code), both run in turn,
# so that the machine's swings fall on both alike, and the ratios of their
# medians are printed.
#
#   bench/cpu-cli.sh [path/to/tobelu-cli [path/to/other/tobelu-cli]]
#   ROUNDS=N (default 9) runs of each case and build; MODES="all one two busy"
#   picks the processor settings (add allbusy for the whole machine busy); TOBELU_CORPUS=FILE picks another corpus
#   (code page 932); TOBELU_LARGE=FILE another large text.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
cli=${1:-build/src/tobelu-cli}
other=${2:-}
rounds=${ROUNDS:-9}
modes=${MODES:-all one two busy}
corpus=${TOBELU_CORPUS:-bench/corpus/ja-1mb.txt}
if [ ! -x "$cli" ] || [ ! -s "$corpus" ] || { [ -n "$other" ] && [ ! -x "$other" ]; }; then
  echo "error: needs $cli ${other:+and $other }(build it) and $corpus (bench/make-corpus.sh)" >&2
  exit 2
fi
case " $modes " in *" busy "* | *" allbusy "*) install_missing_packages stress-ng ;; esac
tmp=$(mktemp -d)
stress=
cleanup() {
  if [ -n "$stress" ]; then kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

large=${TOBELU_LARGE:-}
if [ -z "$large" ]; then
  large=$tmp/kana-48mb.txt
  python3 - "$large" <<'PYTHON'
import random
import sys
# Lines of 20 to 80 kana drawn alike, in code page 932 with CR LF: 46 kinds
# and about 2000 states at order 2, so that learning reaches no limit.
kana = 'あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん'
draw = random.Random(1)
out = bytearray()
while len(out) < 48_000_000:
    out += ''.join(draw.choice(kana) for _ in range(draw.randint(20, 80))).encode('cp932') + b'\r\n'
with open(sys.argv[1], 'wb') as f:
    f.write(out)
PYTHON
fi

run_mode() {
  local mode=$1 prefix=()
  case "$mode" in
    all) ;;
    one) prefix=(taskset -c 0) ;;
    two) prefix=(taskset -c 0,1) ;;
    busy)
      prefix=(taskset -c 0-3)
      stress-ng --cpu 4 --taskset 0-3 --timeout 600 --quiet &
      stress=$!
      sleep 1
      ;;
    allbusy)
      stress-ng --cpu 0 --timeout 600 --quiet &
      stress=$!
      sleep 1
      ;;
  esac
  python3 - "$mode" "$rounds" "$corpus" "$large" "$cli" "$other" "${prefix[@]}" <<'PYTHON'
import os
import statistics
import subprocess
import sys
import time

mode, rounds, corpus, large, cli, other = sys.argv[1:7]
prefix = sys.argv[7:]
rounds = int(rounds)
limits = ['--order=2', '--kinds-limit=32767', '--states-limit=32767', '--encoding=cp932']
cases = [
    ('learning the corpus (--stats)', limits + ['--stats', corpus]),
    ('the corpus and 32000 characters', limits + ['--seed=1', '--length=32000', corpus]),
    ('the large text to its end (--stats)', ['--order=2', '--encoding=cp932', '--stats', large]),
]
builds = [cli] + ([other] if other else [])


def run(build, args):
    """One process: its wall time and CPU time in ms."""
    with open(os.devnull, 'wb') as null:
        start = time.perf_counter()
        child = subprocess.Popen(prefix + [build] + args, stdout=null, stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f'error: {build} {" ".join(args)} ended with status {status}')
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3


load = os.getloadavg()[0]
print(f'{mode}: {" ".join(prefix) or "every processor"}; {rounds} rounds, builds in turn; load {load:.1f}')
for name, args in cases:
    times = {b: [] for b in builds}
    for _ in range(rounds):
        for b in builds:
            times[b].append(run(b, args))
    print(f'  {name}')
    medians = []
    for i, b in enumerate(builds):
        wall = [t[0] for t in times[b]]
        cpu = [t[1] for t in times[b]]
        medians.append((statistics.median(wall), statistics.median(cpu)))
        print(f'    {"first" if i == 0 else "other"}: wall median {medians[-1][0]:8.1f} ms ({min(wall):.1f} to {max(wall):.1f}),'
              f' CPU median {medians[-1][1]:8.1f} ms ({min(cpu):.1f} to {max(cpu):.1f}), CPU / wall {medians[-1][1] / medians[-1][0]:.2f}')
    if other:
        print(f'    first / other: wall {medians[0][0] / medians[1][0]:.2f}, CPU {medians[0][1] / medians[1][1]:.2f}')
PYTHON
  if [ -n "$stress" ]; then
    kill "$stress" 2>/dev/null || true
    wait "$stress" 2>/dev/null || true
    stress=
  fi
}

for mode in $modes; do
  run_mode "$mode"
done
