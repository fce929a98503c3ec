#!/usr/bin/env python3
"""The manuscript search against rg and grep on the same 3,000 scene texts.

Fair: tessarine-manuscript-search, rg (`-c -F -i`) and grep (`-rc -F -i`) each run as a whole
process on the folder of scene files (one file per scene, written by bench_manuscript_search
--export): read every file, search, print the counts; ours builds its index inside that time.
Start-up is shown apart, each on a folder of one short file. In the studio the index is built
once and each keystroke searches it; that figure (in memory, index already built) is printed
beside rg too, marked not like for like.

usage: compare_rg.py [--build DIR] [--runs N]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "bench"))
from bench_process import best_wall_ms, row  # noqa: E402


def bench_ms(bench):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.3"], check=True,
                         capture_output=True, text=True).stdout
    times = {}
    for entry in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        times[entry["name"]] = entry["real_time"] * scale
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bench_manuscript_search")
    tool = os.path.join(args.build, "tessarine_studio", "tessarine-manuscript-search")
    typed = subprocess.run([bench, "--typed"], check=True, capture_output=True, text=True).stdout.strip()
    times = bench_ms(bench)
    print(f"ours in memory: index from the cache (3,000 scenes, 300,000 words) "
          f"{times['BM_IndexFromCache']:.1f} ms (goal < 1000)")
    rg = shutil.which("rg")
    grep = shutil.which("grep")
    fmt = lambda v: f"{v:8.2f}" if v is not None else "       -"
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "scenes")
        tiny = os.path.join(tmp, "tiny")
        os.mkdir(tiny)
        with open(os.path.join(tiny, "scene_0000.txt"), "w") as f:
            f.write("The keeper climbed the stairs.")
        subprocess.run([bench, "--export", folder], check=True)

        def processes(query, where):
            ours = best_wall_ms([tool, where, query], args.runs)
            found = (0, 1)  # 1: nothing found
            theirs = best_wall_ms([rg, "-c", "-F", "-i", "--", query, where], args.runs, ok=found) if rg else None
            plain = best_wall_ms([grep, "-rc", "-F", "-i", "--", query, where], args.runs, ok=found) if grep else None
            return ours, theirs, plain

        print(f"{'chars':>5} {'query':<14} {'keystroke':>9} {'ours ms':>8} {'rg ms':>8} {'grep ms':>8}"
              "   keystroke: in memory, index built; the others: whole processes over the files")
        worst = 0.0
        for n in range(1, 13):
            query = typed[:n]
            keystroke = times[f"BM_SearchKeystroke/{n}"]
            worst = max(worst, keystroke)
            ours, theirs, plain = processes(query, folder)
            print(f"{n:>5} {query!r:<14} {keystroke:9.3f} {fmt(ours)} {fmt(theirs)} {fmt(plain)}")
            if n in (1, 12):
                row(f"search 3,000 scene files for {query!r}, process", ours, theirs)
                row(f"search keystroke {query!r}, ours in memory / rg process", keystroke, theirs, like=False)
        ours, theirs, plain = processes(typed, tiny)
        print(f"start-up (one short file): ours {fmt(ours)}  rg {fmt(theirs)}  grep {fmt(plain)}")
        row("search start-up, one short file, process", ours, theirs)
    print(f"slowest keystroke in memory: {worst:.2f} ms (goal < 16 ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
