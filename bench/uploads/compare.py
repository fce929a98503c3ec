#!/usr/bin/env python3
"""Writes an 8 MiB attachment into a call body here (from the bytes, and one JSON value per byte)
and with Python's json.dumps of the same bytes as a list; time and memory beyond the input.

Usage: compare.py [BUILD_DIR]   (default build/release)
"""
import os
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
bench = os.path.join(build, "bench", "bench_uploads")

PY = """
import json, random, resource, sys, time
def rss_kib():
    for line in open('/proc/self/status'):
        if line.startswith('VmRSS:'): return int(line.split()[1])
data = random.Random(84).randbytes(8 * 1024 * 1024)
before = rss_kib()
start = time.perf_counter()
body = json.dumps({"fileBytes": list(data), "fileName": "attachment.bin", "method": "uploadAttachment"},
                  separators=(",", ":"))
ms = (time.perf_counter() - start) * 1000
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(f"{ms:.1f} {peak - before} {len(body)}")
"""


def best_of(command, runs=3):
    results = []
    for _ in range(runs):
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()
        results.append((float(out[0]), int(out[1]), int(out[2])))
    return min(r[0] for r in results), max(r[1] for r in results), results[0][2]


rows = [("from the bytes", best_of([bench, "--peak", "direct"])),
        ("a JSON value per byte", best_of([bench, "--peak", "values"])),
        ("python json.dumps", best_of([sys.executable, "-c", PY]))]
for name, (ms, kib, size) in rows:
    print(f"{name:24s} {ms:8.1f} ms  {kib / 1024:7.1f} MiB beyond the input  body {size / 2**20:.1f} MiB")
ours, python = rows[0][1][0], rows[2][1][0]
print(f"ratio (python / ours): {python / ours:.1f}x")
