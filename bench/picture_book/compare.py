#!/usr/bin/env python3
"""Times the 64-page picture book (32 spreads of 8.5 x 8.5 in pages with a 9 pt bleed, each a
full-bleed 2625 x 2625 JPEG and a text block) through tessarine-fixed-layout-export beside two
anchors run on the same content: `rsvg-convert -f pdf` (Cairo) of the same 64 pages written here as
SVG with the same JPEGs and text, and Info-ZIP's `zip -X -r` of the EPUB's own tree. Goals: the PDF
under 1.5 s, faster than rsvg-convert, its size within 2 % of the JPEGs' total, a peak under
250 MB; the EPUB at most 1.5 times the zip's size.

Usage: compare.py [BUILD_DIR]   (default build/release)
An anchor whose program is missing (zip, rsvg-convert) is skipped with a message.
"""
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape, quoteattr

here = os.path.dirname(os.path.abspath(__file__))
shared = importlib.util.spec_from_file_location("fixed_layout_compare", os.path.join(here, "..", "fixed_layout", "compare.py"))
fixed_layout = importlib.util.module_from_spec(shared)
shared.loader.exec_module(fixed_layout)
timed = fixed_layout.timed

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
bench = os.path.join(build, "bench", "bench_picture_book")
tool = os.path.join(build, "tessarine_export", "tessarine-fixed-layout-export")


def svg_pages(book, folder, out):
    """The book's pages as SVG with bleed: the picture over the whole page, the text and the marks."""
    b, tw, th = book["bleedPt"], book["trimWidthPt"], book["trimHeightPt"]
    W, H = tw + 2 * b, th + 2 * b
    files = {a["id"]: os.path.join(folder, a["file"]) for a in book["assets"]}
    paths = []
    pages = [p for s in sorted(book["spreads"], key=lambda s: s["sortOrder"])
             for p in sorted(s["pages"], key=lambda p: p["sortOrder"])]
    for n, page in enumerate(pages, 1):
        parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}pt" height="{H}pt" viewBox="0 0 {W} {H}">']
        for e in page["elements"]:
            g = e["geometry"]
            if e["type"] == "image":
                parts.append(f'<image href={quoteattr("file://" + files[e["payload"]["assetId"]])} x="0" y="0" '
                             f'width="{W}" height="{H}" preserveAspectRatio="none"/>')
            else:
                text = "".join(op["insert"] for op in json.loads(e["payload"]["delta"])).strip()
                x, y = b + g["x"] * tw, b + g["y"] * th
                parts.append(f'<text x="{x}" y="{y + 22}" font-family="Liberation Sans" font-size="22" fill="#fff">'
                             f'{escape(text)}</text>')
        for y in (b, H - b):
            parts.append(f'<path d="M0 {y}H{b - 2}M{W - b + 2} {y}H{W}" stroke="#000" stroke-width="0.5"/>')
        for x in (b, W - b):
            parts.append(f'<path d="M{x} 0V{b - 2}M{x} {H - b + 2}V{H}" stroke="#000" stroke-width="0.5"/>')
        parts.append("</svg>")
        path = os.path.join(out, f"page-{n:04d}.svg")
        with open(path, "w") as f:
            f.write("\n".join(parts))
        paths.append(path)
    return paths


def main():
    for program in (bench, tool):
        if not os.path.exists(program):
            sys.exit(f"{program} is missing: build the release preset first")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([bench, "--write-book", tmp], check=True)
        book_path = os.path.join(tmp, "book.json")
        with open(book_path) as f:
            book = json.load(f)
        jpegs = sum(os.path.getsize(os.path.join(tmp, a["file"])) for a in book["assets"])

        pdf = os.path.join(tmp, "book.pdf")
        pdf_s, pdf_mb = timed([tool, "picture-pdf", "--crop-marks", book_path, pdf])
        pdf_size = os.path.getsize(pdf)
        print(f"PDF: {pdf_s:.2f} s (goal < 1.5 s), {pdf_size / 1e6:.2f} MB for {jpegs / 1e6:.2f} MB of JPEGs "
              f"(+{100 * (pdf_size / jpegs - 1):.2f} %, goal < 2 %), peak {pdf_mb:.0f} MB (goal < 250)")
        if shutil.which("rsvg-convert"):
            pages = svg_pages(book, tmp, tmp)
            rsvg_s, rsvg_mb = timed(["rsvg-convert", "-f", "pdf", "-o", os.path.join(tmp, "anchor.pdf")] + pages)
            print(f"rsvg-convert -f pdf: {rsvg_s:.2f} s, {os.path.getsize(os.path.join(tmp, 'anchor.pdf')) / 1e6:.2f} MB, "
                  f"peak {rsvg_mb:.0f} MB; PDF/rsvg time {pdf_s / rsvg_s:.2f} (goal < 1)")
        else:
            print("rsvg-convert is not installed: the PDF anchor is skipped")

        epub = os.path.join(tmp, "book.epub")
        epub_s, epub_mb = timed([tool, "picture-epub", book_path, epub])
        epub_size = os.path.getsize(epub)
        print(f"EPUB: {epub_s:.2f} s, {epub_size / 1e6:.2f} MB, peak {epub_mb:.0f} MB")
        if shutil.which("zip"):
            tree = os.path.join(tmp, "tree")
            with zipfile.ZipFile(epub) as z:
                z.extractall(tree)
            anchor = os.path.join(tmp, "anchor.zip")
            zip_s, _ = timed(["zip", "-X", "-r", "-q", anchor, "mimetype", "META-INF", "EPUB"], cwd=tree)
            zip_size = os.path.getsize(anchor)
            print(f"zip -X -r: {zip_s:.2f} s, {zip_size / 1e6:.2f} MB; EPUB/zip size {epub_size / zip_size:.3f} "
                  f"(goal <= 1.5), time {epub_s / zip_s:.2f}")
        else:
            print("zip is not installed: the EPUB anchor is skipped")


if __name__ == "__main__":
    main()
