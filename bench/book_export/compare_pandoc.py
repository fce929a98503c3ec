#!/usr/bin/env python3
"""The book export beside pandoc: the same 150,000-word book to EPUB and DOCX, both as processes.

Fair: tessarine-book-export reads the book file and pandoc the same book as Markdown; each is a
whole process from start to exit writing the EPUB or DOCX, as a user runs it (best of RUNS runs).
Start-up is shown apart: each program on a one-paragraph book. The in-memory figures of
bench_book_export are printed too, with no anchor: pandoc has no library to call in memory.
pandoc (Debian) is a benchmark need only.

usage: compare_pandoc.py [--build DIR] [--runs N]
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

TINY_BOOK = {"book": {"title": "Tiny"},
             "chapters": [{"title": "One", "scenes": [{"content": [{"insert": "A short line.\n"}]}]}]}
TINY_MARKDOWN = "---\ntitle: Tiny\nlang: en\n---\n\n# One\n\nA short line.\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default='build/release')
    parser.add_argument('--runs', type=int, default=3)
    args = parser.parse_args()
    bench = os.path.join(args.build, 'bench', 'bench_book_export')
    tool = os.path.join(args.build, 'tessarine_export', 'tessarine-book-export')
    pandoc = shutil.which('pandoc')
    with tempfile.TemporaryDirectory() as tmp:
        md = os.path.join(tmp, 'book.md')
        book = os.path.join(tmp, 'book.json')
        out = subprocess.run([bench, f'--markdown={md}', f'--book-json={book}', '--benchmark_filter=words150k',
                              '--benchmark_format=json', '--benchmark_min_time=0.5'],
                             check=True, capture_output=True, text=True).stdout
        memory = {b['name'].split('/')[0]: b['real_time'] for b in json.loads(out)['benchmarks']}
        print(f"ours in memory: EPUB {memory['BM_Epub']:.1f} ms   DOCX {memory['BM_Docx']:.1f} ms")
        with open(os.path.join(tmp, 'tiny.json'), 'w') as f:
            json.dump(TINY_BOOK, f)
        with open(os.path.join(tmp, 'tiny.md'), 'w') as f:
            f.write(TINY_MARKDOWN)

        ours = {}
        for kind in ('epub', 'docx'):
            ours[kind] = best_wall_ms([tool, book, os.path.join(tmp, f'ours.{kind}')], args.runs)
        ours['start'] = best_wall_ms([tool, os.path.join(tmp, 'tiny.json'), os.path.join(tmp, 'tiny.epub')], args.runs)
        print(f"ours as a process: EPUB {ours['epub']:.1f} ms   DOCX {ours['docx']:.1f} ms   "
              f"start-up {ours['start']:.1f} ms")
        theirs = {}
        if pandoc:
            for kind, to in (('epub', 'epub3'), ('docx', 'docx')):
                theirs[kind] = best_wall_ms([pandoc, md, '-t', to, '-o', os.path.join(tmp, f'pandoc.{kind}')],
                                            args.runs)
            theirs['start'] = best_wall_ms([pandoc, os.path.join(tmp, 'tiny.md'), '-t', 'epub3', '-o',
                                            os.path.join(tmp, 'tiny-pandoc.epub')], args.runs)
            print(f"pandoc:            EPUB {theirs['epub']:.1f} ms   DOCX {theirs['docx']:.1f} ms   "
                  f"start-up {theirs['start']:.1f} ms")
            print(f"pandoc / ours:     EPUB {theirs['epub'] / ours['epub']:.1f}x   "
                  f"DOCX {theirs['docx'] / ours['docx']:.1f}x")
        else:
            print('pandoc is not installed: no comparison')
        row('EPUB 150,000 words, process', ours['epub'], theirs.get('epub'))
        row('DOCX 150,000 words, process', ours['docx'], theirs.get('docx'))
        row('book export start-up, one-paragraph EPUB, process', ours['start'], theirs.get('start'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
