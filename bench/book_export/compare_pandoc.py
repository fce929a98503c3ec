#!/usr/bin/env python3
"""The book export beside pandoc: the same 150,000-word book to EPUB and DOCX.

Runs bench_book_export (which also writes the book as one Markdown file), then pandoc on that file
to epub3 and docx, and prints the times and the ratios. pandoc (Debian) is a benchmark need only.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def best_of(runs, command):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = (time.perf_counter() - start) * 1000
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default='build/release')
    parser.add_argument('--runs', type=int, default=3)
    args = parser.parse_args()
    bench = os.path.join(args.build, 'bench', 'bench_book_export')
    pandoc = shutil.which('pandoc')
    with tempfile.TemporaryDirectory() as tmp:
        md = os.path.join(tmp, 'book.md')
        out = subprocess.run([bench, f'--markdown={md}', '--benchmark_filter=words150k',
                              '--benchmark_format=json', '--benchmark_min_time=0.5'],
                             check=True, capture_output=True, text=True).stdout
        ours = {b['name'].split('/')[0]: b['real_time'] for b in json.loads(out)['benchmarks']}
        print(f"ours:   EPUB {ours['BM_Epub']:.1f} ms   DOCX {ours['BM_Docx']:.1f} ms")
        if not pandoc:
            print('pandoc is not installed: no comparison')
            return 0
        p_epub = best_of(args.runs, [pandoc, md, '-t', 'epub3', '-o', os.path.join(tmp, 'b.epub')])
        p_docx = best_of(args.runs, [pandoc, md, '-t', 'docx', '-o', os.path.join(tmp, 'b.docx')])
        print(f'pandoc: EPUB {p_epub:.1f} ms   DOCX {p_docx:.1f} ms')
        print(f"ratio:  EPUB {p_epub / ours['BM_Epub']:.1f}x   DOCX {p_docx / ours['BM_Docx']:.1f}x faster")
    return 0


if __name__ == '__main__':
    sys.exit(main())
