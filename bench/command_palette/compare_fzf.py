#!/usr/bin/env python3
"""The command palette's keystrokes against fzf on the same 10,045 lines, and the server search.

Runs bench_command_palette: each keystroke of the typed script with 10,000 hits held (matching,
rebuilding the list, repainting the card offscreen), and the local server's search over 10,000
titled records and 2,000 scenes. Writes the same 10,045 lines (45 commands, 10,000 hits) and times
`fzf --filter` (Debian fzf) on them for each prefix of the same script (best of RUNS, process
start included). Without fzf its side is skipped.

usage: compare_fzf.py [--build DIR] [--runs N]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def bench_results(bench):
    out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    results = {}
    for entry in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        results[entry["name"]] = (entry["real_time"] * scale, entry)
    return results


def best_wall_ms(command, stdin_path, runs):
    best = None
    for _ in range(runs):
        with open(stdin_path, "rb") as source:
            start = time.perf_counter()
            subprocess.run(command, stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            elapsed = (time.perf_counter() - start) * 1000.0
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bench_command_palette")
    typed = subprocess.run([bench, "--typed"], check=True, capture_output=True, text=True).stdout.rstrip("\n")
    results = bench_results(bench)
    def find(prefix):
        return next(v for k, v in results.items() if k.split("/")[0] == prefix)

    keystrokes_ms, entry = find("BM_PaletteKeystroke")
    per_key = keystrokes_ms / entry["keystrokes"]
    search_ms, search = find("BM_ServerSearch")
    print(f"palette keystroke, {int(entry['rows'])} rows held: {per_key:.3f} ms (goal < 16 ms)")
    print(f"server search, 10,000 titled records and 2,000 scenes: {search_ms:.1f} ms for "
          f"{int(search['hits'])} hits (goal < 100 ms)")
    fzf = shutil.which("fzf")
    if not fzf:
        print("fzf: not installed, its side skipped")
        return 0
    with tempfile.TemporaryDirectory() as folder:
        lines = os.path.join(folder, "lines.txt")
        subprocess.run([bench, "--lines", lines], check=True)
        times = [best_wall_ms([fzf, "--filter", typed[:n]], lines, args.runs) for n in range(1, len(typed) + 1)]
    mean = sum(times) / len(times)
    print(f"fzf --filter per keystroke over the same lines: mean {mean:.3f} ms, "
          f"fastest {min(times):.3f} ms, slowest {max(times):.3f} ms")
    print(f"palette / fzf: {per_key / mean:.3f} (goal <= 1)")
    return 0 if per_key < 16 and per_key <= mean and search_ms < 100 else 1


if __name__ == "__main__":
    sys.exit(main())
