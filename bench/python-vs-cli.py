#!/usr/bin/env python3
"""tobelu-cli --no-limits beside the Python dict-of-Counters chain
(bench/python_chain.py) on the same 16 MB of the shared corpus, at orders 2
and 3: whole processes, learning and a walk of 32000 characters, wall time
and peak resident memory of each, fastest of RUNS runs, run in turn.

    bench/python-vs-cli.py [TOBELU_CLI [RUNS]]

The 16 MB are the first 16,000,000 bytes of the works of the extracted
shared corpus ($TOBELU_COLLECTION_FOLDER, by default
/tmp/tobelu-bench-aozora; extracted from ../shared/corpora/aozora-pd.tar.xz
when missing) in the order of their paths, as the corpus holds them (code
page 932, the last work cut at a line), decoded and written as one UTF-8
file, notation left in: both read the same text. Says so and stops when the corpus is
missing.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SAMPLE_BYTES = 16 * 1000 * 1000
TARGET = 30.0


def corpus_folder():
    folder = os.environ.get("TOBELU_COLLECTION_FOLDER", "/tmp/tobelu-bench-aozora")
    if os.path.isdir(folder):
        return folder
    archive = os.environ.get("TOBELU_COLLECTION_ARCHIVE",
                             os.path.join(ROOT, "..", "shared", "corpora", "aozora-pd.tar.xz"))
    if not os.path.exists(archive):
        return None
    partial = folder + ".part"
    os.makedirs(partial, exist_ok=True)
    print(f"python-vs-cli: extracting {archive} into {folder}", file=sys.stderr)
    subprocess.run(["tar", "-xJf", archive, "-C", partial], check=True)
    os.rename(partial, folder)
    return folder


def sample(folder, path):
    paths = sorted(os.path.join(d, f) for d, _, files in os.walk(folder) for f in files if f.endswith(".txt"))
    taken = 0
    characters = 0
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        for p in paths:
            with open(p, "rb") as f:
                data = f.read()
            if taken + len(data) > SAMPLE_BYTES:
                data = data[:SAMPLE_BYTES - taken]
                data = data[:data.rfind(b"\n") + 1]
            text = data.decode("cp932", errors="replace").replace("\r\n", "\n")
            out.write(text)
            taken += len(data)
            characters += len(text)
            if taken >= SAMPLE_BYTES - 4096:
                break
    return taken, characters


def run(command):
    """Wall seconds and peak resident MiB of one process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"python-vs-cli: {' '.join(command)} failed ({status})")
    return seconds, usage.ru_maxrss / 1024.0


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "src", "tobelu-cli")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    folder = corpus_folder()
    if folder is None:
        print("python-vs-cli: the shared corpus is missing (../shared/corpora/aozora-pd.tar.xz, "
              "or set TOBELU_COLLECTION_FOLDER): nothing measured")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        text = os.path.join(tmp, "sample.txt")
        size, characters = sample(folder, text)
        print(f"python-vs-cli: {size} bytes of {folder} ({characters} characters), a walk of 32000 characters, "
              f"fastest of {runs} runs, in turn; tobelu-cli on the threads that pay ({os.cpu_count()} processors)")
        for order in (2, 3):
            py = [sys.executable, os.path.join(HERE, "python_chain.py"), str(order), text, "32000", "1"]
            tb = [cli, "--no-limits", f"-n{order}", "-l32000", "--seed=1", "--encoding=utf-8", text]
            best = {"python": (1e300, 0.0), "tobelu-cli": (1e300, 0.0)}
            for _ in range(runs):
                for name, command in (("python", py), ("tobelu-cli", tb)):
                    seconds, mib = run(command)
                    if seconds < best[name][0]:
                        best[name] = (seconds, mib)
            (ps, pm), (ts, tm) = best["python"], best["tobelu-cli"]
            ratio = ps / ts
            verdict = "met" if ratio >= TARGET else "NOT met"
            print(f"  order {order}: python {ps:6.2f} s {pm:7.1f} MiB   tobelu-cli {ts:6.3f} s {tm:7.1f} MiB   "
                  f"python / tobelu-cli {ratio:6.1f} (target at least {TARGET:.0f}): {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
