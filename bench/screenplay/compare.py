#!/usr/bin/env python3
"""Fountain reading of one generated 120-page script here and in fountain-js under node.

Usage: compare.py BUILD_DIR [NODE_MODULES_PARENT] [--runs N]
Fair as far as it goes: both sides parse all of the script and render a document of it, timed as
whole processes from start to exit (tessarine-script-convert to PDF, which paginates and draws
every page, and to Final Draft XML; a node program with fountain-js writing its HTML), and in memory (our parse and Final
Draft XML beside fountain-js's parse with HTML, warmed up). The outputs differ (PDF or Final
Draft here, HTML there), so the rows say not like for like. Start-up is shown apart, each on a
three-line script. The second folder must hold node_modules/fountain-js (npm install
fountain-js@1.2.4 there); without node or that package its side is left empty.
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

TINY_SCRIPT = "INT. ROOM - DAY\n\nMARA\nHello.\n"

# argv: script, package, html out, [in-memory]
NODE_PROGRAM = """
const fs = require('fs');
const m = require(process.argv[2]);
const Fountain = m.Fountain || m.default || m;
const text = fs.readFileSync(process.argv[1], 'utf8');
const f = new Fountain();
if (process.argv[4] === 'memory') {
  for (let i = 0; i < 20; i++) f.parse(text, true);
  const n = 200; const t0 = process.hrtime.bigint();
  for (let i = 0; i < n; i++) f.parse(text, true);
  console.log(Number(process.hrtime.bigint() - t0) / 1e6 / n);
} else {
  const out = f.parse(text, true);
  fs.writeFileSync(process.argv[3], '<html><body>' + out.html.title_page + out.html.script + '</body></html>');
}
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/release")
    parser.add_argument("modules", nargs="?", default=os.getcwd())
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bench_screenplay")
    tool = os.path.join(args.build, "tessarine_export", "tessarine-script-convert")
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "script.fountain")
        tiny = os.path.join(tmp, "tiny.fountain")
        with open(tiny, "w") as f:
            f.write(TINY_SCRIPT)
        subprocess.run([bench, "--write", script], check=True)
        out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.5",
                              "--benchmark_filter=BM_FountainDecode"], check=True, capture_output=True,
                             text=True).stdout
        memory = {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}
        print(f"ours in memory: decode {memory['BM_FountainDecode']:.3f} ms, decode+paginate "
              f"{memory['BM_FountainDecodeAndPaginate']:.3f} ms, decode+Final Draft "
              f"{memory['BM_FountainDecodeAndRenderFdx']:.3f} ms")
        ours = best_wall_ms([tool, script, os.path.join(tmp, "ours.pdf")], args.runs)
        ours_fdx = best_wall_ms([tool, script, os.path.join(tmp, "ours.fdx")], args.runs)
        ours_start = best_wall_ms([tool, tiny, os.path.join(tmp, "tiny.pdf")], args.runs)
        print(f"ours as a process: to PDF {ours:.1f} ms, to Final Draft {ours_fdx:.1f} ms, "
              f"start-up {ours_start:.1f} ms")

        node = shutil.which("node")
        package = os.path.join(args.modules, "node_modules", "fountain-js")
        theirs = theirs_start = theirs_memory = None
        if node and os.path.isdir(package):
            run = [node, "-e", NODE_PROGRAM]
            theirs = best_wall_ms(run + [script, package, os.path.join(tmp, "theirs.html")], args.runs)
            theirs_start = best_wall_ms(run + [tiny, package, os.path.join(tmp, "tiny.html")], args.runs)
            theirs_memory = float(subprocess.run(run + [script, package, "-", "memory"], check=True,
                                                 capture_output=True, text=True).stdout)
            print(f"fountain-js as a process (to HTML): {theirs:.1f} ms, start-up {theirs_start:.1f} ms; "
                  f"in memory parse+HTML {theirs_memory:.3f} ms")
        else:
            print("fountain-js comparison skipped: needs node and node_modules/fountain-js in", args.modules)
        row("Fountain 120 pages to PDF / HTML, process", ours, theirs, like=False)
        row("Fountain 120 pages to Final Draft / HTML, process", ours_fdx, theirs, like=False)
        row("Fountain start-up, three-line script, process", ours_start, theirs_start)
        row("Fountain 120 pages parse + render (FDX / HTML), in memory", memory["BM_FountainDecodeAndRenderFdx"],
            theirs_memory, like=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
