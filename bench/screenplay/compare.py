#!/usr/bin/env python3
"""Times Fountain reading of one generated 120-page script here and in fountain-js under node.

Usage: compare.py BUILD_DIR [NODE_MODULES_PARENT]
The second folder must hold node_modules/fountain-js (npm install fountain-js@1.2.4 there);
without node or that package the comparison is skipped with a message.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
modules = sys.argv[2] if len(sys.argv) > 2 else os.getcwd()
bench = os.path.join(build, "bench", "bench_screenplay")

with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "script.fountain")
    subprocess.run([bench, "--write", script], check=True)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True).stdout
    ours = {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}
    decode_ms = ours["BM_FountainDecode"]
    both_ms = ours["BM_FountainDecodeAndPaginate"]
    print(f"ours: decode {decode_ms:.3f} ms, decode+paginate {both_ms:.3f} ms")

    node = shutil.which("node")
    package = os.path.join(modules, "node_modules", "fountain-js")
    if not node or not os.path.isdir(package):
        print("fountain-js comparison skipped: needs node and node_modules/fountain-js in", modules)
        sys.exit(0)
    js = """
const fs = require('fs');
const m = require(process.argv[2]);
const Fountain = m.Fountain || m.default || m;
const text = fs.readFileSync(process.argv[1], 'utf8');
const f = new Fountain();
for (let i = 0; i < 20; i++) f.parse(text, true);
const n = 200; const t0 = process.hrtime.bigint();
for (let i = 0; i < n; i++) f.parse(text, true);
console.log(Number(process.hrtime.bigint() - t0) / 1e6 / n);
"""
    theirs = float(subprocess.run([node, "-e", js, script, package], check=True,
                                  capture_output=True, text=True).stdout)
    print(f"fountain-js: parse {theirs:.3f} ms")
    print(f"ratio (fountain-js / ours decode+paginate): {theirs / both_ms:.1f}x")
