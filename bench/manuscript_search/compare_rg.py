#!/usr/bin/env python3
"""The manuscript search against rg and grep on the same 3,000 scene texts.

Runs bench_manuscript_search for the index build and each keystroke's search (queries of 1 to 12
characters of what an author types), exports the texts one file per scene, and times
`rg -c -F -i` (Debian ripgrep) and `grep -rc -F -i` on the folder for the same queries (best of
RUNS whole runs, process start included). A missing tool's side is skipped.

usage: compare_rg.py [--build DIR] [--runs N]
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


def bench_ms(bench):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.3"], check=True,
                         capture_output=True, text=True).stdout
    times = {}
    for entry in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        times[entry["name"]] = entry["real_time"] * scale
    return times


def best_wall_ms(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = (time.perf_counter() - start) * 1000.0
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bench_manuscript_search")
    typed = subprocess.run([bench, "--typed"], check=True, capture_output=True, text=True).stdout.strip()
    times = bench_ms(bench)
    print(f"index from the cache (3,000 scenes, 300,000 words): {times['BM_IndexFromCache']:.1f} ms (goal < 1000)")
    rg = shutil.which("rg")
    grep = shutil.which("grep")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--export", folder], check=True)
        print(f"{'chars':>5} {'query':<14} {'search ms':>10} {'rg ms':>8} {'grep ms':>8}  goal: < 16 ms and no slower than rg")
        worst = 0.0
        slower = 0
        for n in range(1, 13):
            query = typed[:n]
            ours = times[f"BM_SearchKeystroke/{n}"]
            worst = max(worst, ours)
            rg_ms = best_wall_ms([rg, "-c", "-F", "-i", "--", query, folder], args.runs) if rg else None
            grep_ms = best_wall_ms([grep, "-rc", "-F", "-i", "--", query, folder], args.runs) if grep else None
            if rg_ms is not None and ours > rg_ms:
                slower += 1
            fmt = lambda v: f"{v:8.2f}" if v is not None else "       -"
            print(f"{n:>5} {query!r:<14} {ours:10.2f} {fmt(rg_ms)} {fmt(grep_ms)}")
    print(f"slowest keystroke: {worst:.2f} ms; keystrokes slower than rg: {slower}")
    return 0 if worst < 16.0 and slower == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
