#!/usr/bin/env python3
"""Makes one table of our figures beside their anchors from a folder of benchmark results.

usage: bench_rows.py RESULTS...     (files, or folders of *.json and *.txt)

Two kinds of input feed it:
- Google Benchmark JSON (`--benchmark_out=FILE --benchmark_out_format=json`): a case whose label
  reads `row=<work>;side=ours|anchor[;like=no]` gives that side of the row its real time;
- text from the comparison scripts: lines `BENCH-ROW<TAB>work<TAB>ours ms<TAB>anchor ms<TAB>yes|no`
  give a whole row ("-" for a side that was not measured).

Rows keep the order they were first seen in. The ratio is ours over the anchor: below 1 we are
faster. A row is like for like unless either side says otherwise.
"""

import json
import os
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


class Row:
    def __init__(self, work):
        self.work = work
        self.ours = None
        self.anchor = None
        self.like = True

    def ratio(self):
        if self.ours is None or self.anchor is None or self.anchor <= 0:
            return None
        return self.ours / self.anchor


class Table:
    def __init__(self):
        self.rows = {}
        self.problems = []

    def row(self, work):
        if work not in self.rows:
            self.rows[work] = Row(work)
        return self.rows[work]

    def add_side(self, work, side, ms, like=True, where=""):
        row = self.row(work)
        if side not in ("ours", "anchor"):
            self.problems.append(f"{where}: side {side!r} of row {work!r} is neither ours nor anchor")
            return
        if getattr(row, side) is not None:
            self.problems.append(f"{where}: row {work!r} has its {side} side twice; the later one is kept")
        setattr(row, side, ms)
        row.like = row.like and like

    def read_benchmark_json(self, text, where):
        try:
            runs = json.loads(text).get("benchmarks", [])
        except (ValueError, AttributeError) as e:
            self.problems.append(f"{where}: not benchmark JSON ({e})")
            return
        # With repetitions the median stands for the case; without, its one iteration run.
        medians = {r.get("run_name") for r in runs if r.get("aggregate_name") == "median"}
        for run in runs:
            if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
                continue
            if run.get("run_type") != "aggregate" and run.get("run_name", run.get("name")) in medians:
                continue
            label = parse_label(run.get("label", ""))
            if label is None:
                continue
            if run.get("error_occurred"):
                self.problems.append(f"{where}: {run.get('name')} failed: {run.get('error_message', '')}")
                continue
            ms = float(run["real_time"]) * UNIT_MS.get(run.get("time_unit", "ns"), 1e-6)
            self.add_side(label["row"], label["side"], ms, label.get("like", "yes") != "no", where)

    def read_text(self, text, where):
        for line in text.splitlines():
            if not line.startswith("BENCH-ROW\t"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                self.problems.append(f"{where}: BENCH-ROW line with {len(fields) - 1} fields: {line!r}")
                continue
            _, work, ours, anchor, like = fields
            try:
                values = [None if v.strip() == "-" else float(v) for v in (ours, anchor)]
            except ValueError:
                self.problems.append(f"{where}: BENCH-ROW figures are not numbers: {line!r}")
                continue
            if like not in ("yes", "no"):
                self.problems.append(f"{where}: like for like must be yes or no: {line!r}")
                continue
            row = self.row(work)
            for side, value in zip(("ours", "anchor"), values):
                if value is not None:
                    self.add_side(work, side, value, like == "yes", where)
            row.like = row.like and like == "yes"

    def read_path(self, path):
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.endswith((".json", ".txt")):
                    self.read_path(os.path.join(path, name))
            return
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if path.endswith(".json"):
            self.read_benchmark_json(text, path)
        else:
            self.read_text(text, path)

    def format(self):
        head = ("work", "ours ms", "anchor ms", "ours/anchor", "like for like")
        body = []
        for row in self.rows.values():
            ratio = row.ratio()
            body.append((row.work, fmt_ms(row.ours), fmt_ms(row.anchor),
                         "-" if ratio is None else f"{ratio:.2f}", "yes" if row.like else "no"))
        widths = [max(len(r[i]) for r in [head] + body) for i in range(len(head))]
        lines = []
        for r in [head] + body:
            cells = [r[0].ljust(widths[0])] + [r[i].rjust(widths[i]) for i in range(1, len(r))]
            lines.append("  ".join(cells).rstrip())
        lines.insert(1, "  ".join("-" * w for w in widths))
        return "\n".join(lines)


def parse_label(label):
    """The row label's fields, or None when the case is not a table row."""
    fields = {}
    for part in label.split(";"):
        key, sep, value = part.partition("=")
        if sep:
            fields[key.strip()] = value.strip()
    if "row" not in fields or "side" not in fields:
        return None
    return fields


def fmt_ms(ms):
    if ms is None:
        return "-"
    return f"{ms:.3f}" if ms < 10 else f"{ms:.1f}"


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    table = Table()
    for path in argv[1:]:
        table.read_path(path)
    print(table.format())
    for problem in table.problems:
        print("note:", problem, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
