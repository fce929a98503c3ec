#!/usr/bin/env python3
"""Times the 300-page print book to PDF here and LibreOffice converting a DOCX of the same text.

Usage: compare.py [BUILD_DIR]   (default build/release)
The DOCX is written here from the bench's own book (same chapters, scenes, paragraphs and notes,
6 x 9 inches with mirrored margins, Liberation Serif 10.5 pt). Without soffice the comparison is
skipped with a message. Goal: at least 5 times faster than soffice and under 1.5 s.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from xml.sax.saxutils import escape

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
bench = os.path.join(build, "bench", "bench_book_pdf")

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def run_props(bold=False, size=21):
    return f'<w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>{"<w:b/>" if bold else ""}<w:sz w:val="{size}"/></w:rPr>'


def paragraph(text, align="both", bold=False, size=21, page_break=False, after=0):
    ppr = f'<w:pPr>{"<w:pageBreakBefore/>" if page_break else ""}<w:spacing w:after="{after}" w:line="312" w:lineRule="auto"/><w:jc w:val="{align}"/></w:pPr>'
    return f'<w:p>{ppr}<w:r>{run_props(bold, size)}<w:t xml:space="preserve">{escape(text)}</w:t></w:r></w:p>'


def write_docx(book, path):
    body = []
    for chapter in book:
        body.append(paragraph(chapter["title"], "center", True, 40, page_break=True, after=560))
        notes = []
        for i, scene in enumerate(chapter["scenes"]):
            if i:
                body.append(paragraph("* * *", "center", size=24, after=280))
            for p in scene:
                text = p["text"]
                if p["note"]:
                    notes.append(p["note"])
                    text += str(len(notes))
                body.append(paragraph(text, after=63))
        if notes:
            body.append(paragraph("Notes", "left", True, 24, after=120))
            body.extend(paragraph(f"{n}. {note}", "left", size=20, after=60) for n, note in enumerate(notes, 1))
    sect = ('<w:sectPr><w:pgSz w:w="8640" w:h="12960"/>'
            '<w:pgMar w:top="1440" w:right="1080" w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>')
    document = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{W}"><w:body>{"".join(body)}{sect}</w:body></w:document>'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
                   '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/_rels/document.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/></Relationships>')
        z.writestr("word/settings.xml", f'<?xml version="1.0" encoding="UTF-8"?><w:settings xmlns:w="{W}"><w:mirrorMargins/></w:settings>')
        z.writestr("word/document.xml", document)


with tempfile.TemporaryDirectory() as tmp:
    dump = os.path.join(tmp, "book.json")
    env = dict(os.environ, BOOK_PDF_DUMP=dump, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True, env=env).stdout
    results = {b["name"].split("/")[0]: b for b in json.loads(out)["benchmarks"]}
    ours = results["BM_PrintBook300Pages"]
    million = results["BM_MillionWordBook"]
    ours_s = ours["real_time"] / 1000
    print(f"ours: {int(ours['pages'])} pages, {int(ours['words'])} words in {ours_s:.3f} s")
    print(f"ours: 1,000,000 words, {int(million['pages'])} pages in {million['real_time'] / 1000:.2f} s, "
          f"peak RSS {million['peak_rss_MB']:.0f} MB")

    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        print("soffice not found: LibreOffice comparison skipped")
        sys.exit(0)
    with open(dump) as f:
        book = json.load(f)
    docx = os.path.join(tmp, "book.docx")
    write_docx(book, docx)
    profile = "file://" + os.path.join(tmp, "lo-profile")
    cmd = [soffice, f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pdf", "--outdir", tmp, docx]
    subprocess.run(cmd, check=True, capture_output=True)  # first run creates the profile
    times = []
    for _ in range(2):
        start = time.monotonic()
        subprocess.run(cmd, check=True, capture_output=True)
        times.append(time.monotonic() - start)
    theirs = min(times)
    pages = subprocess.run(["pdfinfo", os.path.join(tmp, "book.pdf")], capture_output=True, text=True).stdout
    pages = next((l.split()[-1] for l in pages.splitlines() if l.startswith("Pages:")), "?")
    print(f"soffice: {pages} pages in {theirs:.3f} s")
    ratio = theirs / ours_s
    print(f"ratio: {ratio:.1f}x faster (goal >= 5x and under 1.5 s: "
          f"{'met' if ratio >= 5 and ours_s < 1.5 else 'NOT met'})")
