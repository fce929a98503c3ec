#!/usr/bin/env python3
"""The snapshot word diff beside git's word diff on the same texts.

Two 10,000-word texts with 5 % of the words replaced, and two unrelated ones. Both sides do the
same work: read both files, split them into runs of non-space and of space and find a short edit
script over them (both stop searching for the shortest past a cost limit on texts far apart).
Like for like, as whole processes from start to exit (best of RUNS): `bench_manuscript_review
--diff A B` against `git diff --no-index --word-diff=porcelain --word-diff-regex='\\S+|\\s+'`, each
with its start-up (the same command on two empty files) shown apart. In memory: the benchmark's
own time for computeWordDiff, which has no in-memory peer (difflib's matcher is quadratic here and
takes minutes). Also the peak memory of one unrelated diff in its own process.

usage: compare.py [--build DIR] [--runs N]
"""

import argparse
import json
import os
import resource
import subprocess
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def bench_ms(bench):
    out = subprocess.run([bench, "--benchmark_filter=BM_WordDiff", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for entry in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        times[entry["name"].split("/")[0]] = entry["real_time"] * scale
    return times


def process_ms(command, runs):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, capture_output=True)
        best = min(best, time.perf_counter() - start)
    return best * 1000


def git_command(a, b):
    return ["git", "diff", "--no-index", "--word-diff=porcelain", r"--word-diff-regex=\S+|\s+", a, b]


def peak_mb(bench, a, b):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run([bench, "--diff", a, b], check=True, capture_output=True)
    return max(before, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bench_manuscript_review")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([bench, "--write-texts", tmp], check=True)
        old, edited, unrelated = (os.path.join(tmp, n) for n in ("old.txt", "edited.txt", "unrelated.txt"))
        empty = os.path.join(tmp, "empty.txt")
        open(empty, "w").close()
        peak = peak_mb(bench, old, unrelated)
        ours = bench_ms(bench)
        ours_start = process_ms([bench, "--diff", empty, empty], args.runs)
        git_start = process_ms(git_command(empty, empty), args.runs)
        print(f"start-up (whole process, two empty files): ours {ours_start:.1f} ms, git {git_start:.1f} ms")
        print(f"BENCH-ROW\tword diff start-up, two empty files (process)\t{ours_start:.1f}\t{git_start:.1f}\tyes")
        for name, other, key in (("5 % edited", edited, "BM_WordDiffFivePercentEdited"),
                                 ("unrelated", unrelated, "BM_WordDiffUnrelated")):
            ours_run = process_ms([bench, "--diff", old, other], args.runs)
            git_run = process_ms(git_command(old, other), args.runs)
            print(f"{name:11s} whole process: ours {ours_run:.1f} ms, git {git_run:.1f} ms"
                  f" ({ours_run / git_run:.2f}x, like for like);"
                  f" in memory: computeWordDiff {ours[key]:.1f} ms")
            print(f"BENCH-ROW\tword diff, 10,000 words, {name} (process)\t{ours_run:.1f}\t{git_run:.1f}\tyes")
        print(f"unrelated diff peak memory (whole process): {peak:.1f} MB")


if __name__ == "__main__":
    main()
