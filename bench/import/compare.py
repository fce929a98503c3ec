#!/usr/bin/env python3
"""The Word reader on one generated 150,000-word manuscript here and in pandoc, both as processes.

Fair: `tessarine-import-dump FILE` and `pandoc -f docx -t json FILE` each read the same .docx and
write all of its text and structure as JSON, timed as whole processes from start to exit (best
of RUNS runs, output to /dev/null). Start-up is shown apart, each on a one-paragraph .docx. The
in-memory figure of bench_import is printed with no anchor. Without pandoc (Debian package
pandoc, a benchmark need only) its side is left empty.

usage: compare.py [BUILD_DIR] [--runs N]      (default build/release)
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from bench_process import best_wall_ms, row  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/release")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bench_import")
    tool = os.path.join(args.build, "tessarine_studio", "features", "import", "readers", "tessarine-import-dump")
    with tempfile.TemporaryDirectory() as tmp:
        docx = os.path.join(tmp, "manuscript.docx")
        tiny = os.path.join(tmp, "tiny.docx")
        subprocess.run([bench, "--write", docx], check=True)
        subprocess.run([bench, "--write-tiny", tiny], check=True)
        out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.5",
                              "--benchmark_filter=BM_Docx"], check=True, capture_output=True, text=True).stdout
        results = {b["name"]: b for b in json.loads(out)["benchmarks"]}
        memory_ms = results["BM_DocxParseAndCount"]["real_time"]
        words = int(results["BM_DocxParseAndCount"]["words"])
        print(f"file: {os.path.getsize(docx) / 1048576:.2f} MiB, {words} words")
        print(f"ours in memory: parse + counts {memory_ms:.1f} ms "
              f"(parse alone {results['BM_DocxParse']['real_time']:.1f} ms)")
        ours = best_wall_ms([tool, docx], args.runs)
        ours_start = best_wall_ms([tool, tiny], args.runs)
        print(f"ours as a process: {ours:.1f} ms, start-up {ours_start:.1f} ms")

        pandoc = shutil.which("pandoc")
        theirs = theirs_start = None
        if pandoc:
            theirs = best_wall_ms([pandoc, "-f", "docx", "-t", "json", docx], args.runs)
            theirs_start = best_wall_ms([pandoc, "-f", "docx", "-t", "json", tiny], args.runs)
            version = subprocess.run([pandoc, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
            print(f"{version}: {theirs:.1f} ms, start-up {theirs_start:.1f} ms")
            print(f"pandoc / ours: {theirs / ours:.1f}x")
        else:
            print("pandoc comparison skipped: install the Debian package pandoc")
        row("DOCX import 150,000 words, process", ours, theirs)
        row("DOCX import start-up, one-paragraph file, process", ours_start, theirs_start)
    return 0


if __name__ == "__main__":
    sys.exit(main())
