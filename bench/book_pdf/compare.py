#!/usr/bin/env python3
"""The 300-page print book to PDF here and LibreOffice converting a DOCX of the same text.

Usage: compare.py [BUILD_DIR]   (default build/release)
Fair: `tessarine-book-export BOOK.json OUT.pdf` and `soffice --headless --convert-to pdf` are
each timed as a whole process from start to exit (best of two runs, LibreOffice's profile made
beforehand), and each one's start-up apart on a one-paragraph book, since LibreOffice's start-up
is most of its time. The DOCX is written here from the bench's own book (same chapters, scenes,
paragraphs and notes, 6 x 9 inches with mirrored margins, Liberation Serif 10.5 pt). Without
soffice its side is left empty. Goal: at least 5 times faster than soffice and under 1.5 s.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from bench_process import best_wall_ms, row  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
bench = os.path.join(build, "bench", "bench_book_pdf")
tool = os.path.join(build, "tessarine_export", "tessarine-book-export")
TINY_BOOK = {"book": {"title": "Tiny"},
             "chapters": [{"title": "One", "scenes": [{"content": [{"insert": "A short line.\n"}]}]}]}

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
    book_file = os.path.join(tmp, "book-file.json")
    env = dict(os.environ, BOOK_PDF_DUMP=dump, BOOK_PDF_BOOK_FILE=book_file, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True, env=env).stdout
    results = {b["name"].split("/")[0]: b for b in json.loads(out)["benchmarks"]}
    memory = results["BM_PrintBook300Pages"]
    million = results["BM_MillionWordBook"]
    print(f"ours in memory: {int(memory['pages'])} pages, {int(memory['words'])} words in "
          f"{memory['real_time']:.1f} ms")
    print(f"ours in memory: 1,000,000 words, {int(million['pages'])} pages in {million['real_time'] / 1000:.2f} s, "
          f"peak RSS {million['peak_rss_MB']:.0f} MB")
    tiny_file = os.path.join(tmp, "tiny.json")
    with open(tiny_file, "w") as f:
        json.dump(TINY_BOOK, f)
    ours_ms = best_wall_ms([tool, book_file, os.path.join(tmp, "ours.pdf")], 2)
    ours_start = best_wall_ms([tool, tiny_file, os.path.join(tmp, "tiny-ours.pdf")], 2)
    pages = subprocess.run(["pdfinfo", os.path.join(tmp, "ours.pdf")], capture_output=True, text=True).stdout
    pages = next((l.split()[-1] for l in pages.splitlines() if l.startswith("Pages:")), "?")
    print(f"ours as a process: {pages} pages in {ours_ms:.1f} ms, start-up {ours_start:.1f} ms")

    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    theirs_ms = theirs_start = None
    if soffice:
        with open(dump) as f:
            book = json.load(f)
        docx = os.path.join(tmp, "book.docx")
        write_docx(book, docx)
        tiny_docx = os.path.join(tmp, "tiny.docx")
        write_docx([{"title": "One", "scenes": [[{"text": "A short line.", "note": ""}]]}], tiny_docx)
        profile = "file://" + os.path.join(tmp, "lo-profile")
        convert = [soffice, f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pdf", "--outdir", tmp]
        # The first run makes the profile; it is not timed.
        theirs_ms = best_wall_ms(convert + [docx], 2)
        theirs_start = best_wall_ms(convert + [tiny_docx], 2)
        pages = subprocess.run(["pdfinfo", os.path.join(tmp, "book.pdf")], capture_output=True, text=True).stdout
        pages = next((l.split()[-1] for l in pages.splitlines() if l.startswith("Pages:")), "?")
        print(f"soffice: {pages} pages in {theirs_ms:.1f} ms, start-up {theirs_start:.1f} ms")
        ratio = theirs_ms / ours_ms
        print(f"soffice / ours: {ratio:.1f}x (goal >= 5x and under 1.5 s: "
              f"{'met' if ratio >= 5 and ours_ms < 1500 else 'NOT met'}); "
              f"less each one's start-up: {(theirs_ms - theirs_start) / max(ours_ms - ours_start, 1e-3):.1f}x")
    else:
        print("soffice not found: LibreOffice comparison skipped")
    row("PDF 300 pages, process", ours_ms, theirs_ms)
    row("PDF start-up, one-paragraph book, process", ours_start, theirs_start)
    row("PDF 300 pages less each one's start-up, process", ours_ms - ours_start,
        None if theirs_ms is None else theirs_ms - theirs_start)
