#!/usr/bin/env python3
"""A character chain as its users write it in Python: a dict from each state
(the N characters before) to a collections.Counter of the characters that
followed it, then a walk of LENGTH characters drawn by the counts.

    python_chain.py ORDER FILE [LENGTH [SEED]]

FILE is read as UTF-8 (universal newlines). The text goes to standard
output; the time of learning and of the walk to standard error.
"""
import collections
import random
import sys
import time


def learn(text, order):
    model = collections.defaultdict(collections.Counter)
    state = "\n" * order
    for ch in text:
        model[state][ch] += 1
        state = state[1:] + ch
    return model


def walk(model, order, length, rng):
    state = "\n" * order
    out = []
    for _ in range(length):
        counter = model.get(state)
        if not counter:
            break
        ch = rng.choices(list(counter), weights=list(counter.values()))[0]
        out.append(ch)
        state = state[1:] + ch
    return "".join(out)


def main():
    order = int(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        text = f.read()
    length = int(sys.argv[3]) if len(sys.argv) > 3 else 32000
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    start = time.perf_counter()
    model = learn(text, order)
    learned = time.perf_counter()
    out = walk(model, order, length, random.Random(seed))
    walked = time.perf_counter()
    sys.stdout.write(out + "\n")
    print(f"python_chain: order {order}: {len(model)} states, learning {learned - start:.2f} s, "
          f"the walk {(walked - learned) * 1e3:.1f} ms", file=sys.stderr)


if __name__ == "__main__":
    main()
