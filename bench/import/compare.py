#!/usr/bin/env python3
"""Times the Word reader on one generated 150,000-word manuscript here and in pandoc.

Usage: compare.py [BUILD_DIR]      (default build/release)
Ours: DocxParser::parse and the section counts, in process (Google Benchmark). Pandoc:
`pandoc -f docx -t json` on the same file, best of three runs, process start included.
Without pandoc (Debian package pandoc, a benchmark need only) the comparison is skipped.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
bench = os.path.join(build, "bench", "bench_import")

with tempfile.TemporaryDirectory() as tmp:
    docx = os.path.join(tmp, "manuscript.docx")
    subprocess.run([bench, "--write", docx], check=True)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.5",
                          "--benchmark_filter=BM_Docx"], check=True, capture_output=True, text=True).stdout
    results = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    ours_ms = results["BM_DocxParseAndCount"]["real_time"]
    words = int(results["BM_DocxParseAndCount"]["words"])
    print(f"file: {os.path.getsize(docx) / 1048576:.2f} MiB, {words} words")
    print(f"ours: parse + counts {ours_ms:.1f} ms (parse alone {results['BM_DocxParse']['real_time']:.1f} ms)")

    pandoc = shutil.which("pandoc")
    if not pandoc:
        print("pandoc comparison skipped: install the Debian package pandoc")
        sys.exit(0)
    best = None
    for _ in range(3):
        t0 = time.perf_counter()
        subprocess.run([pandoc, "-f", "docx", "-t", "json", docx], check=True, stdout=subprocess.DEVNULL)
        elapsed = (time.perf_counter() - t0) * 1000
        best = elapsed if best is None else min(best, elapsed)
    version = subprocess.run([pandoc, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    print(f"{version}: -f docx -t json {best:.1f} ms")
    print(f"ratio (pandoc / ours): {best / ours_ms:.1f}x")
