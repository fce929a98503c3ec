#!/usr/bin/env python3
"""The table of ours beside the anchors, made from the fixture outputs in bench_rows_fixtures/."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bench_process  # noqa: E402
import bench_rows  # noqa: E402

FIXTURES = os.path.join(HERE, "bench_rows_fixtures")


def table_of(*names):
    table = bench_rows.Table()
    for name in names:
        table.read_path(os.path.join(FIXTURES, name))
    return table


class BenchmarkJsonTest(unittest.TestCase):
    def setUp(self):
        self.table = table_of("bench_example.json")

    def test_sides_pair_into_rows_in_milliseconds(self):
        row = self.table.rows["export EPUB"]
        self.assertAlmostEqual(row.ours, 2.5)
        self.assertAlmostEqual(row.anchor, 10.0)  # 10,000 us
        self.assertAlmostEqual(row.ratio(), 0.25)
        self.assertTrue(row.like)

    def test_median_stands_for_repeated_case_and_like_no_marks_the_row(self):
        row = self.table.rows["layout 5,000 nodes"]
        self.assertAlmostEqual(row.ours, 40.0)
        self.assertAlmostEqual(row.anchor, 80.0)  # 80,000,000 ns
        self.assertFalse(row.like)

    def test_cases_without_a_row_label_are_not_rows(self):
        self.assertEqual(list(self.table.rows), ["export EPUB", "layout 5,000 nodes", "drag frame"])

    def test_failed_case_is_reported_not_counted(self):
        self.assertNotIn("offline rename", self.table.rows)
        self.assertTrue(any("the tree was not patched" in p for p in self.table.problems))

    def test_one_sided_row_has_no_ratio(self):
        row = self.table.rows["drag frame"]
        self.assertAlmostEqual(row.ours, 1.5)
        self.assertIsNone(row.anchor)
        self.assertIsNone(row.ratio())

    def test_not_json_is_a_problem_not_a_crash(self):
        table = bench_rows.Table()
        table.read_benchmark_json("{not json", "broken.json")
        self.assertEqual(table.rows, {})
        self.assertEqual(len(table.problems), 1)


class ScriptLinesTest(unittest.TestCase):
    def setUp(self):
        self.table = table_of("compare_example.txt")

    def test_rows_from_script_lines(self):
        cases = [
            ("PDF 300 pages (process)", 250.5, 2004.0, True),
            ("start-up (process)", 40.0, 1800.0, True),
            ("search keystroke", 0.8, None, False),
        ]
        for work, ours, anchor, like in cases:
            with self.subTest(work=work):
                row = self.table.rows[work]
                self.assertEqual((row.ours, row.anchor, row.like), (ours, anchor, like))

    def test_malformed_lines_are_reported(self):
        self.assertNotIn("broken line", self.table.rows)
        self.assertNotIn("not a number", self.table.rows)
        self.assertEqual(len(self.table.problems), 2)

    def test_a_side_given_twice_keeps_the_later_and_says_so(self):
        table = bench_rows.Table()
        table.read_text("BENCH-ROW\tw\t1\t2\tyes\nBENCH-ROW\tw\t3\t-\tyes\n", "twice.txt")
        self.assertEqual((table.rows["w"].ours, table.rows["w"].anchor), (3.0, 2.0))
        self.assertEqual(len(table.problems), 1)


class ScriptRowTest(unittest.TestCase):
    def test_a_printed_row_reads_back_with_an_empty_side(self):
        import contextlib
        import io
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            bench_process.row("PDF, process", 12.3456, None, like=False)
            bench_process.row("EPUB, process", 1.5, 30.0)
        table = bench_rows.Table()
        table.read_text(printed.getvalue(), "printed")
        self.assertEqual(table.problems, [])
        pdf, epub = table.rows["PDF, process"], table.rows["EPUB, process"]
        self.assertEqual((pdf.ours, pdf.anchor, pdf.like), (12.346, None, False))
        self.assertEqual((epub.ours, epub.anchor, epub.like), (1.5, 30.0, True))
        self.assertAlmostEqual(epub.ratio(), 0.05)


class TableTest(unittest.TestCase):
    def test_printed_table_of_a_folder(self):
        out = subprocess.run([sys.executable, os.path.join(HERE, "bench_rows.py"), FIXTURES],
                             check=True, capture_output=True, text=True).stdout.splitlines()
        self.assertEqual(out[0].split(), ["work", "ours", "ms", "anchor", "ms", "ours/anchor", "like", "for", "like"])
        self.assertTrue(set(out[1]) <= {"-", " "})
        rows = {line[:len("PDF 300 pages (process)")].strip(): line.split() for line in out[2:]}
        self.assertEqual(rows["export EPUB"][-4:], ["2.500", "10.0", "0.25", "yes"])
        self.assertEqual(rows["layout 5,000 nodes"][-4:], ["40.0", "80.0", "0.50", "no"])
        self.assertEqual(rows["drag frame"][-4:], ["1.500", "-", "-", "yes"])
        self.assertEqual(rows["PDF 300 pages (process)"][-4:], ["250.5", "2004.0", "0.12", "yes"])
        self.assertEqual(rows["search keystroke"][-4:], ["0.800", "-", "-", "no"])

    def test_no_arguments_prints_usage(self):
        done = subprocess.run([sys.executable, os.path.join(HERE, "bench_rows.py")], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)
        self.assertIn("usage", done.stderr)


if __name__ == "__main__":
    unittest.main()
