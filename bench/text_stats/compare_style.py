#!/usr/bin/env python3
"""TextStats::analyze against GNU style on the same generated 100,000-word scene.

Writes the scene with `bench_text_stats --write-scene`, takes the analysis time from the
benchmark's own report, and times `style` on the file (best of RUNS whole runs, process start
included; the time of `style` on an empty file is printed beside it). `style` comes with the
Debian package diction (apt-get install diction); without it that side is skipped.

usage: compare_style.py [--build DIR] [--runs N] [--goal-ms MS] [--goal-ratio R]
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


def analyze_ms(bench):
    out = subprocess.run([bench, "--benchmark_filter=BM_TextStats", "--benchmark_format=json",
                          "--benchmark_min_time=0.5"], check=True, capture_output=True, text=True).stdout
    report = json.loads(out)
    times = {}
    for entry in report["benchmarks"]:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        times[entry["name"]] = (entry["real_time"] * scale, entry.get("words"))
    return times


def best_wall_ms(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = (time.perf_counter() - start) * 1000.0
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--goal-ms", type=float, default=20.0)
    parser.add_argument("--goal-ratio", type=float, default=5.0)
    args = parser.parse_args()

    bench = os.path.join(args.build, "bench", "bench_text_stats")
    if not os.access(bench, os.X_OK):
        sys.exit(f"compare_style: {bench} is missing; build the benchmarks first (scripts/bench builds them)")

    times = analyze_ms(bench)
    ours, words = times["BM_TextStatsAnalyze"]
    decoded, _ = times["BM_TextStatsDecodeAndAnalyze"]
    print(f"TextStats::analyze            {ours:9.2f} ms  ({int(words or 0)} words; goal under {args.goal_ms:g} ms: "
          f"{'met' if ours < args.goal_ms else 'MISSED'})")
    print(f"  with UTF-8 decoding         {decoded:9.2f} ms")

    style = shutil.which("style")
    if not style:
        print("style: not installed, that side is skipped (it comes with the Debian package diction: "
              "apt-get install diction)")
        return

    with tempfile.TemporaryDirectory(prefix="text_stats_bench_") as folder:
        scene = os.path.join(folder, "scene.txt")
        empty = os.path.join(folder, "empty.txt")
        subprocess.run([bench, "--write-scene", scene], check=True)
        open(empty, "w").close()
        theirs = best_wall_ms([style, scene], args.runs)
        startup = best_wall_ms([style, empty], args.runs)
    ratio = theirs / ours
    print(f"style (GNU diction)           {theirs:9.2f} ms  (best of {args.runs}; on an empty file {startup:.2f} ms)")
    print(f"ratio style / TextStats       {ratio:9.1f}x  (goal at least {args.goal_ratio:g}x: "
          f"{'met' if ratio >= args.goal_ratio else 'MISSED'})")


if __name__ == "__main__":
    main()
