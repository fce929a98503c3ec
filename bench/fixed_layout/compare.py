#!/usr/bin/env python3
"""Times the 100-page comic (6 panels a page, 4 lettering elements each, a 2400 x 3600 JPEG a page
cropped twice) through tessarine-fixed-layout-export beside two anchors run on the same content:
Info-ZIP's `zip -X -r` of the EPUB's own tree, and `rsvg-convert -f pdf` of the same pages drawn as
SVG (text as <text>). Goals: the EPUB at most 1.5 times the zip's size; the PDF under 2 s, faster
than rsvg-convert, with a peak under 400 MB.

Usage: compare.py [BUILD_DIR]   (default build/release)
An anchor whose program is missing (zip, rsvg-convert) is skipped with a message.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from xml.sax.saxutils import escape, quoteattr

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
bench = os.path.join(build, "bench", "bench_fixed_layout")
tool = os.path.join(build, "tessarine_export", "tessarine-fixed-layout-export")


def timed(args, cwd=None):
    """Wall time in seconds and peak resident memory in MB of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{args[0]} failed: {err}")
    return elapsed, usage.ru_maxrss / 1024


def svg_pages(doc, folder, out):
    """The comic's pages as SVG files with bleed, the art cropped by nested view boxes."""
    b = doc["bleedPt"]
    tw, th = doc["trimWidthPt"], doc["trimHeightPt"]
    W, H = tw + 2 * b, th + 2 * b
    files = {a["id"]: os.path.join(folder, a["file"]) for a in doc["assets"]}
    paths = []
    for n, page in enumerate(doc["pages"], 1):
        parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}pt" height="{H}pt" viewBox="0 0 {W} {H}">',
                 f'<rect width="{W}" height="{H}" fill="#fff"/>']
        panels = {p["id"]: p for p in page["panels"]}
        for p in page["panels"]:
            x, y, w, h = b + p["x"] * tw, b + p["y"] * th, p["width"] * tw, p["height"] * th
            parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="none" stroke="#000" stroke-width="2"/>')
            for e in page["elements"]:
                if e.get("panelId") != p["id"]:
                    continue
                ex, ey, ew, eh = x + e["x"] * w, y + e["y"] * h, e["width"] * w, e["height"] * h
                if e["type"] == "artwork":
                    cx, cw = e.get("cropX", 0) * 2400, e.get("cropWidth", 1) * 2400
                    parts.append(f'<svg x="{ex}" y="{ey}" width="{ew}" height="{eh}" viewBox="{cx} 0 {cw} 3600" '
                                 f'preserveAspectRatio="xMidYMid slice"><image href={quoteattr("file://" + files[e["assetId"]])} '
                                 'width="2400" height="3600"/></svg>')
                else:
                    parts.append(f'<rect x="{ex}" y="{ey}" width="{ew}" height="{eh}" rx="6" fill="#fff" stroke="#000"/>')
                    parts.append(f'<text x="{ex + ew / 2}" y="{ey + eh / 2}" font-family="Liberation Sans" '
                                 f'font-size="{e.get("fontSize", 18)}" text-anchor="middle">{escape(e.get("text", ""))}</text>')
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
        subprocess.run([bench, "--write-comic", tmp], check=True)
        doc_path = os.path.join(tmp, "comic.json")
        with open(doc_path) as f:
            doc = json.load(f)

        epub = os.path.join(tmp, "comic.epub")
        epub_s, epub_mb = timed([tool, "comic-epub", doc_path, epub])
        epub_size = os.path.getsize(epub)
        print(f"EPUB: {epub_s:.2f} s, {epub_size / 1e6:.1f} MB, peak {epub_mb:.0f} MB")
        if shutil.which("zip"):
            tree = os.path.join(tmp, "tree")
            with zipfile.ZipFile(epub) as z:
                z.extractall(tree)
            anchor = os.path.join(tmp, "anchor.zip")
            zip_s, _ = timed(["zip", "-X", "-r", "-q", anchor, "mimetype", "META-INF", "EPUB"], cwd=tree)
            zip_size = os.path.getsize(anchor)
            print(f"zip -X -r: {zip_s:.2f} s, {zip_size / 1e6:.1f} MB; EPUB/zip size {epub_size / zip_size:.2f} "
                  f"(goal <= 1.5), time {epub_s / zip_s:.2f}")
        else:
            print("zip is not installed: the EPUB anchor is skipped")

        pdf = os.path.join(tmp, "comic.pdf")
        pdf_s, pdf_mb = timed([tool, "comic-pdf", "--bleed", doc_path, pdf])
        print(f"PDF: {pdf_s:.2f} s (goal < 2 s), {os.path.getsize(pdf) / 1e6:.1f} MB, peak {pdf_mb:.0f} MB (goal < 400)")
        if shutil.which("rsvg-convert"):
            pages = svg_pages(doc, tmp, tmp)
            rsvg_s, rsvg_mb = timed(["rsvg-convert", "-f", "pdf", "-o", os.path.join(tmp, "anchor.pdf")] + pages)
            print(f"rsvg-convert -f pdf: {rsvg_s:.2f} s, peak {rsvg_mb:.0f} MB; PDF/rsvg time {pdf_s / rsvg_s:.2f} (goal < 1)")
        else:
            print("rsvg-convert is not installed: the PDF anchor is skipped")


if __name__ == "__main__":
    main()
