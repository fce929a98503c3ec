// The Word reader on a generated 150,000-word manuscript written the way Word writes (revision
// ids, fonts and sizes on every run, proofing marks, bookmarks), and the Markdown and RTF readers
// on large inputs. compare.py runs the Word case beside pandoc on the same file.
// Fair: compare.py times tessarine-import-dump and `pandoc -f docx -t json` on the same file,
// each a whole process reading the document and writing all of its text as JSON; the in-memory
// figures here have no anchor (pandoc has no library to call in memory).
#include "features/import/readers/delta_text.h"
#include "features/import/readers/docx_parser.h"
#include "features/import/readers/markdown_parser.h"
#include "features/import/readers/rtf_to_rich.h"
#include "zip_fixture.h"

#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstring>

using namespace tessarine_studio;

namespace {

// Each entry is plain letters with no markup characters, so wordRun can paste it into XML
// unescaped. An entry holding a space would add a word and break the manuscript's word total.
const char* const kWords[] = {"the",        "rain",  "fell", "slowly", "over", "glass", "and",    "light",  "she",
                              "remembered", "every", "word", "of",     "that", "long",  "summer", "evening"};

// `flags` is raw markup placed among the run's properties, and an empty value leaves a plain run.
// The generator is taken by reference, so each call carries on the sequence where the last one
// stopped.
QByteArray wordRun(QRandomGenerator& rng, int words, const QByteArray& flags) {
    QByteArray text;
    for (int i = 0; i < words; ++i) {
        // The upper bound is exclusive, so with 17 words the index runs from 0 to 16.
        text += kWords[rng.bounded(int(std::size(kWords)))];
        text += ' ';
    }
    // Every word, the last included, is followed by a space, and `xml:space="preserve"` keeps that
    // trailing space. Without it, the last word of a run could fuse with the first word of the
    // next and the count would fall short.
    return "<w:r w:rsidRPr=\"00C41F2A\"><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
           "w:cs=\"Times New Roman\"/>" +
           flags +
           "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"en-GB\"/>"
           "</w:rPr><w:t xml:space=\"preserve\">" +
           text + "</w:t></w:r>";
}

// `style` has to be a style id declared in the styles part below, and `text` goes in unescaped, so
// it must hold no `<` or `&`.
QByteArray heading(const QByteArray& style, const QByteArray& text) {
    return "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00A1B2C3\" w:rsidP=\"00D4E5F6\"><w:pPr><w:pStyle w:val=\"" +
           style +
           "\"/><w:spacing w:before=\"240\" w:after=\"120\"/></w:pPr><w:bookmarkStart w:id=\"0\" w:name=\"_Toc1\"/>"
           "<w:r><w:t>" +
           text + "</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>";
}

// Chapters of scenes of paragraphs of 100 words; 30 × 5 × 10 is 150,000 words.
QByteArray manuscriptDocx(int chapters, int scenes, int paragraphs) {
    // The fixed seed gives the same manuscript in every process, so the file saved with --write
    // holds the same text as the one parsed in memory. All runs draw from this one generator, so
    // changing the length of one changes all the text after it.
    QRandomGenerator rng(150000);
    QByteArray body;
    for (int c = 1; c <= chapters; ++c) {
        // Headings come on top of the paragraphs' words: 30 chapters and 150 scenes at two words
        // each add 360 to the 150,000.
        body += heading("Heading1", "Chapter " + QByteArray::number(c));
        for (int s = 1; s <= scenes; ++s) {
            body += heading("Heading2", "Scene " + QByteArray::number(s));
            for (int p = 0; p < paragraphs; ++p) {
                body +=
                    "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00A1B2C3\" w:rsidP=\"00D4E5F6\"><w:pPr><w:spacing "
                    "w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/><w:ind w:firstLine=\"720\"/><w:jc "
                    "w:val=\"both\"/>"
                    "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/></w:rPr></w:pPr>";
                // The five runs must still sum to 100 words (40 + 10 + 30 + 5 + 15), or the
                // manuscript no longer has the size its label states.
                body += wordRun(rng, 40, {});
                // The proofing marks are empty elements standing beside the run, not around it, so
                // a reader meets them between two pieces of one sentence.
                body += "<w:proofErr w:type=\"spellStart\"/>" + wordRun(rng, 10, "<w:i/><w:iCs/>") +
                        "<w:proofErr w:type=\"spellEnd\"/>";
                body += wordRun(rng, 30, {});
                body += wordRun(rng, 5, "<w:b/><w:bCs/>");
                body += wordRun(rng, 15, "<w:u w:val=\"single\"/>");
                body += "</w:p>";
            }
        }
    }
    // `mc:Ignorable` names the prefix `w14`, so that namespace has to stay declared even though no
    // element here uses it.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
        "xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\"><w:body>" +
        body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    // The ids Heading1 and Heading2 are the ones the headings refer to. Heading1Char is a
    // character style that no paragraph or run here uses.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:styles "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Heading1Char\"><w:name w:val=\"Heading 1 Char\"/></w:style>"
        "</w:styles>";
    // The parts are found by following links: the package relationships lead to word/document.xml,
    // whose own relationships lead to styles.xml, relative to word/. Renaming a part means
    // changing its entry, its relationship and its content type together.
    return zip_fixture::build({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/></Relationships>"},
        {"word/document.xml", document},
        {"word/styles.xml", styles},
    });
}

// Built on the first call and kept for the process, so callers fetch it before their timed loop to
// keep the generation out of the figures.
const QByteArray& docx() {
    static const QByteArray bytes = manuscriptDocx(30, 5, 10);
    return bytes;
}

void BM_DocxParseAndCount(benchmark::State& state) {
    state.SetLabel("row=DOCX import 150,000 words, in memory;side=ours;like=no");
    const QByteArray& bytes = docx();
    qint64 words = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports one pass over the manuscript and not the
        // sum of them all.
        words = 0;
        // The character count is multiplied by zero: calling it can add to the time but leaves the
        // word total alone.
        for (const DocxSection& section : DocxParser::parse(bytes))
            words += section.wordCount() + section.charCount() * 0;
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = double(words);
    state.counters["MiB"] = double(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_DocxParseAndCount)->Unit(benchmark::kMillisecond);

// Parsing alone; the gap between this and the case above is the cost of counting.
void BM_DocxParse(benchmark::State& state) {
    const QByteArray& bytes = docx();
    for (auto _ : state) benchmark::DoNotOptimize(DocxParser::parse(bytes));
}
BENCHMARK(BM_DocxParse)->Unit(benchmark::kMillisecond);

// Inline marks on a one-megabyte line without closing marks.
void BM_MarkdownUnclosedMarksLine(benchmark::State& state) {
    // The pattern is 11 characters long, so 1,048,576 / 11 gives 95,325 repeats, or 1,048,575
    // characters.
    const QString line = QStringLiteral("**a ~~b _c ").repeated((1 << 20) / 11);
    for (auto _ : state) benchmark::DoNotOptimize(MarkdownParser::toRichDelta(line));
}
BENCHMARK(BM_MarkdownUnclosedMarksLine)->Unit(benchmark::kMillisecond);

void BM_RtfLongDocument(benchmark::State& state) {
    QByteArray rtf = "{\\rtf1\\ansi\\uc0{\\fonttbl\\f0 Helvetica;}\\pard\\f0\\fs24 ";
    // Each line is 65 bytes, so 20,000 of them make about 1.24 MiB. The paragraph ends at `\par`,
    // as RTF ignores the raw line break.
    for (int i = 0; i < 20000; ++i) rtf += "Some text with {\\b bold} and \\u233 accents and {\\i italics}.\\par\n";
    rtf += "}";
    for (auto _ : state) benchmark::DoNotOptimize(RtfToRich::convert(rtf));
    state.counters["MiB"] = double(rtf.size()) / (1 << 20);
}
BENCHMARK(BM_RtfLongDocument)->Unit(benchmark::kMillisecond);

// The counts of one long paragraph, against the anchor of decoding the same text once: the
// counting should cost a small multiple of that, whatever the paragraph's length.
const QString& longParagraphDelta() {
    static const QString delta = [] {
        // The phrase is 46 characters and eight words, its closing space keeping the repeats
        // apart: 182,361 repeats give 8,388,606 characters and 1,458,888 words.
        QString words = QStringLiteral("harbour lights at dusk, and a keeper climbing ").repeated((8 << 20) / 46);
        delta_text::DeltaWriter writer;
        writer.insert(words);
        // The only line break inserted, so all the text before it forms a single paragraph.
        writer.insert(QStringLiteral("\n"));
        return writer.finish();
    }();
    return delta;
}

void BM_DeltaCountLongParagraph(benchmark::State& state) {
    const QString& delta = longParagraphDelta();
    for (auto _ : state) benchmark::DoNotOptimize(delta_text::count(delta).words);
    state.counters["MiB"] = double(delta.size()) / (1 << 20);
}
BENCHMARK(BM_DeltaCountLongParagraph)->Unit(benchmark::kMillisecond);

void BM_DecodeLongParagraphAnchor(benchmark::State& state) {
    // Encoded before the loop, so only the decoding is timed. It takes the whole delta, the same
    // input the counting case reads, which lets the two times be divided.
    const QByteArray utf8 = longParagraphDelta().toUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(QString::fromUtf8(utf8).size());
}
BENCHMARK(BM_DecodeLongParagraphAnchor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // --write FILE: save the generated manuscript for the comparison with pandoc; --write-tiny
    // FILE: one paragraph of it, for the programs' start-up.
    const bool tiny = argc == 3 && std::strcmp(argv[1], "--write-tiny") == 0;
    // Handled before the benchmark library starts, so a write request saves its file and exits
    // without running a case.
    if (tiny || (argc == 3 && std::strcmp(argv[1], "--write") == 0)) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly)) return 1;
        // The full manuscript is generated only for --write. The tiny one has one chapter and one
        // scene heading besides its paragraph, 104 words in all.
        out.write(tiny ? manuscriptDocx(1, 1, 1) : docx());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
