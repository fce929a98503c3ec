#!/usr/bin/env python3
"""The snapshot word diff beside git's word diff and Python's difflib on the same texts.

Two 10,000-word texts with 5 % of the words replaced, and two unrelated ones: the benchmark's own
time for computeWordDiff, `git diff --no-index --word-diff=porcelain --word-diff-regex='\\S+|\\s+'`
(best of RUNS whole runs) and difflib.SequenceMatcher over the same tokens (autojunk off, so it
finds the longest matches as the diff does); the peak memory of one unrelated diff in its own
process.

usage: compare.py [--build DIR] [--runs N]
"""

import argparse
import difflib
import json
import os
import re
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


def git_ms(a, b, runs):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(["git", "diff", "--no-index", "--word-diff=porcelain", r"--word-diff-regex=\S+|\s+", a, b],
                       capture_output=True)
        best = min(best, time.perf_counter() - start)
    return best * 1000


def difflib_ms(a, b):
    tokens = lambda path: re.findall(r"\S+|\s+", open(path, encoding="utf-8").read())
    x, y = tokens(a), tokens(b)
    start = time.perf_counter()
    difflib.SequenceMatcher(None, x, y, autojunk=False).get_opcodes()
    return (time.perf_counter() - start) * 1000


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
        peak = peak_mb(bench, old, unrelated)
        ours = bench_ms(bench)
        print(f"5 % edited:  computeWordDiff {ours['BM_WordDiffFivePercentEdited']:.1f} ms,"
              f" git {git_ms(old, edited, args.runs):.1f} ms, difflib {difflib_ms(old, edited):.1f} ms")
        print(f"unrelated:   computeWordDiff {ours['BM_WordDiffUnrelated']:.1f} ms,"
              f" git {git_ms(old, unrelated, args.runs):.1f} ms, difflib {difflib_ms(old, unrelated):.1f} ms")
        print(f"unrelated diff peak memory (whole process): {peak:.1f} MB")


if __name__ == "__main__":
    main()
