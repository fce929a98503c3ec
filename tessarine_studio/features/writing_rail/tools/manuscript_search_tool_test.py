#!/usr/bin/env python3
"""tessarine-manuscript-search on a small folder of scenes: counts, case, order and its errors."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "tessarine-manuscript-search"


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=60)


class ManuscriptSearchToolTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        scenes = {
            "scene_1.txt": "The lighthouse keeper climbed. The LIGHT went out.",
            "scene_2.txt": "Nothing here but rain.",
            "scene_3.txt": "Lighthouse, lighthouse: İstanbul ferry.",
            "notes.md": "lighthouse in a file that is not a scene",
        }
        for name, text in scenes.items():
            with open(os.path.join(self.tmp.name, name), "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.tmp.cleanup()

    def test_counts_matches_and_scenes_for_each_query_ignoring_case(self):
        done = run(self.tmp.name, "lighthouse", "light", "rain", "absent")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.splitlines(), [
            "3\t2\tlighthouse",
            "4\t2\tlight",
            "1\t1\train",
            "0\t0\tabsent",
        ])

    def test_a_missing_folder_and_a_wrong_call_are_errors(self):
        cases = [((os.path.join(self.tmp.name, "gone"), "x"), 1, "no such folder"),
                 ((self.tmp.name,), 2, "usage")]
        for args, code, message in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, code)
                self.assertIn(message, done.stderr)
                self.assertEqual(done.stdout, "")


if __name__ == "__main__":
    unittest.main()
