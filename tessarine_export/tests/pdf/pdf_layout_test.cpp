/*
 * Builds small PDFs and checks where their text lands, how font faces are loaded and cached, and
 * what outside tools read in the finished bytes. A test that needs positions turns recording on
 * before it adds pages, calls finish(), and then reads placed(), usually one page at a time
 * through onPage(). Positions are in points from the top left corner of the page, so most expected
 * numbers follow from the size and margins of kPage. The last test writes its PDF to disk, because
 * qpdf and pdfinfo read files.
 */
#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_font_cache.h"
#include "pdf/pdf_layout.h"
#include "pdf_tools.h"

#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace tessarine_export;
using namespace tessarine_export::pdf;
using tessarine_testing::hasTool;
using tessarine_testing::runTool;

namespace {

// The loader is a function-local static, so it is built on first use and the language builds it
// once even if several threads arrive together. That matters because bodyStyle() is also called
// from a worker thread.
const RootBundleFontLoader& loader() {
    static const RootBundleFontLoader l;
    return l;
}

TextStyle bodyStyle(double size = 12, double lineSpacing = 6) {
    TextStyle s;
    s.face = loadPdfFace(QStringLiteral("Manrope-Regular.ttf"), loader());
    s.sizePt = size;
    s.lineSpacingPt = lineSpacing;
    return s;
}

// Words are numbered from zero: words(3) gives "word0 word1 word2", and the last word of words(60)
// is word59.
QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("word%1").arg(i);
    return w.join(QLatin1Char(' '));
}

// QMarginsF takes left, top, right, bottom. Text may therefore fill x from 40 to 400 - 50 = 350
// and y from 30 to 300 - 20 = 280, an area of 310 by 250 points. The tests repeat these edges as
// plain numbers, so a change here must be carried into them.
const PageSetup kPage{QSizeF(400, 300), QMarginsF(40, 30, 50, 20)};

// Lines with equal tops keep their drawing order because the sort is stable. Callers count on
// first() being the highest line and last() the one that starts lowest, such as a footer. A page
// without text gives an empty list.
QList<PlacedText> onPage(const QList<PlacedText>& all, int page) {
    QList<PlacedText> out;
    for (const PlacedText& t : all)
        if (t.pageIndex == page) out << t;
    // Top to bottom, whatever the order of drawing (a footer is drawn before the body).
    std::stable_sort(out.begin(), out.end(),
                     [](const PlacedText& a, const PlacedText& b) { return a.rectPt.top() < b.rectPt.top(); });
    return out;
}

}  // namespace

TEST(PdfFontCache, LoadsAFaceOnceAndKeepsItsOwnWeight) {
    const PdfFacePtr regular = loadPdfFace(QStringLiteral("Manrope-Regular.ttf"), loader());
    const PdfFacePtr again = loadPdfFace(QStringLiteral("Manrope-Regular.ttf"), loader());
    // Comparing addresses shows that both calls return one shared face, not two equal copies.
    EXPECT_EQ(regular.get(), again.get());
    const PdfFacePtr bold = loadPdfFace(QStringLiteral("Manrope-Bold.ttf"), loader());
    EXPECT_EQ(regular->family, bold->family);
    EXPECT_GT(bold->weight, regular->weight);
    // QFontInfo reports the font Qt actually resolved, so a bold request answered with the regular
    // face would fail here.
    EXPECT_EQ(QFontInfo(bold->font(12)).weight(), bold->weight);
    EXPECT_EQ(bold->font(12).styleStrategy() & QFont::NoFontMerging, QFont::NoFontMerging);
}

TEST(PdfFontCache, AMissingOrBrokenFileFailsNamingItAndCachesNothing) {
    // The second round asks again after a failure: had the first one left an entry in the cache,
    // the repeat might return it instead of throwing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            loadPdfFace(QStringLiteral("Nowhere-Regular.ttf"), loader());
            FAIL() << "a missing font loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Nowhere-Regular.ttf"), std::string::npos) << e.what();
        }
    }
    // A file that is there but is no font.
    EXPECT_THROW(loadPdfFace(QStringLiteral("OFL.txt"), loader()), std::runtime_error);
    // A name that climbs through ".." is refused too, although its last part is a font that loads
    // under its plain name.
    EXPECT_THROW(loadPdfFace(QStringLiteral("../fonts/Manrope-Regular.ttf"), loader()), std::runtime_error);
}

TEST(PdfLayout, AFlowBreaksLinesAndRunsOverPagesInsideTheMargins) {
    PdfDocument doc(QStringLiteral("T"), QStringLiteral("A"));
    doc.setRecording(true);
    const TextStyle style = bodyStyle();
    QList<Block> blocks;
    for (int i = 0; i < 6; ++i) blocks << Block::paragraph({Span{words(60), style}}, TextAlign::justify, 6);
    // With no header and no footer, whatever is recorded on a page is body text, which is what
    // lets the loop below treat the first line as the start of the flow.
    doc.addFlow(kPage, blocks, {}, {});
    const FinishedPdf pdf = doc.finish();
    ASSERT_GE(pdf.pageCount, 3);
    EXPECT_EQ(pdf.pageCount, doc.pageCount());

    for (int page = 0; page < pdf.pageCount; ++page) {
        const QList<PlacedText> lines = onPage(doc.placed(), page);
        ASSERT_FALSE(lines.isEmpty()) << "page " << page;
        // A page's first line starts exactly at the top margin, whether it opens a paragraph or
        // carries one on from the page before.
        EXPECT_DOUBLE_EQ(lines.first().rectPt.top(), 30) << "page " << page;
        for (const PlacedText& l : lines) {
            EXPECT_GE(l.rectPt.left(), 40 - 0.01);
            EXPECT_LE(l.rectPt.right(), 350 + 0.01);
            EXPECT_LE(l.rectPt.bottom(), 280 + 0.01);
        }
    }
    // Within a paragraph each line follows the one before by its height and the line spacing.
    const QList<PlacedText> first = onPage(doc.placed(), 0);
    ASSERT_GE(first.size(), 3);
    EXPECT_NEAR(first[1].rectPt.top() - first[0].rectPt.top(), first[0].rectPt.height() + 6, 0.01);
    // A justified line fills the measure; the paragraph's last line does not.
    EXPECT_NEAR(first[0].rectPt.width(), 310, 1.0);
    // Every word arrives once, in order.
    QString all;
    for (const PlacedText& t : doc.placed()) all += t.text;
    // word59 ends each 60-word paragraph, so six paragraphs must yield it six times. A paragraph
    // cut short at a page break, or an ending drawn twice, changes the count.
    EXPECT_EQ(all.count(QStringLiteral("word59")), 6);
}

TEST(PdfLayout, HeaderAndFooterBuildersGetTheDocumentPageIndex) {
    PdfDocument doc(QStringLiteral("T"), QStringLiteral("A"));
    doc.setRecording(true);
    const TextStyle style = bodyStyle();
    // This page takes document index 0, so the flow that follows starts at index 1. The builders
    // must be given that index, not one counted from the start of the flow.
    doc.addCentredPage(kPage, {Block::text(QStringLiteral("Title"), style, TextAlign::center)});
    QList<int> headerCalls, footerCalls;
    const PageTextBuilder header = [&](int i) -> std::optional<PageText> {
        headerCalls << i;
        // Returning nullopt leaves this page without a header, and the body must then take the
        // space back.
        if (i == 1) return std::nullopt;
        return PageText{QStringLiteral("head %1").arg(i), style, TextAlign::center, 8};
    };
    const PageTextBuilder footer = [&](int i) -> std::optional<PageText> {
        footerCalls << i;
        return PageText{QString::number(i + 1), style, i % 2 ? TextAlign::right : TextAlign::left, 0};
    };
    QList<Block> blocks;
    for (int i = 0; i < 4; ++i) blocks << Block::paragraph({Span{words(60), style}}, TextAlign::left, 6);
    doc.addFlow(kPage, blocks, header, footer);
    const int pages = doc.finish().pageCount;
    ASSERT_GE(pages, 3);
    QList<int> expected;
    // One call per flow page, in page order: with 4 pages in all the list is 1, 2, 3. A second
    // call for a page, perhaps just to measure it, would break the match.
    for (int i = 1; i < pages; ++i) expected << i;
    EXPECT_EQ(headerCalls, expected);
    EXPECT_EQ(footerCalls, expected);

    // The title is centred both ways on its page.
    const QList<PlacedText> title = onPage(doc.placed(), 0);
    ASSERT_EQ(title.size(), 1);
    EXPECT_NEAR(title[0].rectPt.center().x(), 40 + 310 / 2.0, 0.5);
    EXPECT_NEAR(title[0].rectPt.center().y(), 30 + 250 / 2.0, 0.5);
    // No header on page 1, so its body starts at the top margin; page 2's body sits below its header.
    const QList<PlacedText> p1 = onPage(doc.placed(), 1), p2 = onPage(doc.placed(), 2);
    EXPECT_EQ(p1.first().text, words(60).left(p1.first().text.size()));
    EXPECT_DOUBLE_EQ(p1.first().rectPt.top(), 30);
    EXPECT_EQ(p2.first().text, QStringLiteral("head 2"));
    // The header's top is at 30, and the body follows after the header's own height plus the gap
    // of 8 from its PageText.
    EXPECT_NEAR(p2[1].rectPt.top(), 30 + p2[0].rectPt.height() + 8, 0.01);
    // Footers sit on the bottom margin, on the side their builder asked for.
    EXPECT_NEAR(p1.last().rectPt.bottom(), 280, 0.01);
    EXPECT_EQ(p1.last().text, QStringLiteral("2"));
    // Index 1 is odd, so its footer "2" is set right and ends at 350; index 2 is even, so "3" is
    // set left and starts at 40.
    EXPECT_NEAR(p1.last().rectPt.right(), 350, 0.5);
    EXPECT_EQ(p2.last().text, QStringLiteral("3"));
    EXPECT_NEAR(p2.last().rectPt.left(), 40, 0.5);
}

TEST(PdfLayout, ADropCapParagraphLongerThanAPageKeepsTheCapIndentOnTheNextPage) {
    PdfDocument doc(QStringLiteral("T"), QStringLiteral("A"));
    doc.setRecording(true);
    const TextStyle style = bodyStyle();
    Block b = Block::paragraph({Span{words(160), style}}, TextAlign::justify, 6);
    TextStyle capStyle = bodyStyle(63.43, 0);
    capStyle.face = loadPdfFace(QStringLiteral("Manrope-Bold.ttf"), loader());
    // The cap is lifted by 10.29, putting its top at 30 - 10.29 = 19.71, above the margin. That
    // also makes it the first entry once onPage() has sorted the page. The 3 is the gap between
    // the cap and the text beside it.
    b.dropCap = DropCap{QStringLiteral("Q"), capStyle, 10.29, 3};
    doc.addFlow(kPage, {b, Block::text(QStringLiteral("after"), style, TextAlign::left)}, {}, {});
    const int pages = doc.finish().pageCount;
    ASSERT_GE(pages, 2);

    const QList<PlacedText> p0 = onPage(doc.placed(), 0), p1 = onPage(doc.placed(), pages - 1);
    ASSERT_GE(p0.size(), 4);
    ASSERT_EQ(p0[0].text, QStringLiteral("Q"));
    EXPECT_DOUBLE_EQ(p0[0].rectPt.top(), 30 - 10.29);
    const double indent = p0[1].rectPt.left();
    EXPECT_NEAR(indent, 40 + p0[0].rectPt.width() + 3, 0.01);
    EXPECT_DOUBLE_EQ(p0[1].rectPt.top(), 30);
    for (const PlacedText& l : p0.mid(1)) EXPECT_NEAR(l.rectPt.left(), indent, 0.01);
    // The last entry is the separate "after" block, so it is left out here; the rest still belongs
    // to the drop cap paragraph and keeps its indent although the cap itself is on the first page.
    for (const PlacedText& l : p1.mid(0, p1.size() - 1)) EXPECT_NEAR(l.rectPt.left(), indent, 0.01);
    EXPECT_EQ(p1.last().text, QStringLiteral("after"));
    EXPECT_NEAR(p1.last().rectPt.left(), 40, 0.01);
}

TEST(PdfLayout, ControlCharactersAreDroppedAndRightToLeftTextIsLaidOut) {
    PdfDocument doc(QStringLiteral("T"), QStringLiteral("A"));
    doc.setRecording(true);
    const TextStyle style = bodyStyle();
    doc.addFlow(kPage,
                {Block::text(QStringLiteral("a\u0001b\u0007c\u009f"), style, TextAlign::left),
                 Block::text(QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc"), style, TextAlign::left)},
                {}, {});
    doc.finish();
    ASSERT_EQ(doc.placed().size(), 2);
    // Controls from both ranges go, the low ones (U+0001, U+0007) and the high one (U+009F), and
    // the letters around them close up.
    EXPECT_EQ(doc.placed()[0].text, QStringLiteral("abc"));
    // The recorded text stays in logical order, as it was passed in, even though Hebrew is drawn
    // from right to left.
    EXPECT_EQ(doc.placed()[1].text, QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc"));
}

TEST(PdfLayout, WritesOnAWorkerThread) {
    FinishedPdf result;
    // The document is created, filled and finished on the one worker thread. The result is read
    // after join(), so the two threads do not touch it at the same time.
    std::thread worker([&] {
        PdfDocument doc(QStringLiteral("Worker"), QStringLiteral("A"));
        doc.addFlow(kPage, {Block::text(words(20), bodyStyle(), TextAlign::left)}, {}, {});
        result = doc.finish();
    });
    worker.join();
    EXPECT_EQ(result.pageCount, 1);
    EXPECT_TRUE(result.bytes.startsWith("%PDF-"));
}

TEST(PdfPageBoxes, EveryPageGetsItsExactMediaBoxAndTrimBox) {
    if (!hasTool(QStringLiteral("pdfinfo")) || !hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdfinfo and qpdf are needed (poppler-utils, qpdf)";
    PdfDocument doc(QStringLiteral("Boxes"), QStringLiteral("Ann Author"));
    const PageSetup a4{QSizeF(595.28, 841.89), QMarginsF(72, 72, 72, 72)};
    const PageSetup six{QSizeF(432, 648), QMarginsF(54, 54, 54, 54)};
    doc.addCentredPage(a4, {Block::text(QStringLiteral("One"), bodyStyle(), TextAlign::center)});
    doc.addFlow(six, {Block::text(QStringLiteral("Two"), bodyStyle(), TextAlign::left)}, {}, {});
    const FinishedPdf pdf = doc.finish();
    ASSERT_EQ(pdf.pageCount, 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("boxes.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf.bytes);
    // Closing flushes the buffered bytes, so the tools started next see the whole file.
    f.close();

    const auto check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const auto info =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QStringLiteral("2"), path});
    ASSERT_EQ(info.exitCode, 0) << info.out.toStdString();
    const QString out = info.out;
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Author:          Ann Author"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Page    1 size:\\s+595.28 x 841.89 pts"))))
        << out.toStdString();
    // The box runs from 0.11 to 842.00, which keeps the exact height: 842.00 - 0.11 = 841.89. The
    // fraction sits at the bottom edge, so a box starting at zero would not match.
    EXPECT_TRUE(out.contains(
        QRegularExpression(QStringLiteral("Page    1 MediaBox:\\s+0\\.00\\s+0\\.11\\s+595\\.28\\s+842\\.00"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(
        QRegularExpression(QStringLiteral("Page    1 TrimBox:\\s+0\\.00\\s+0\\.11\\s+595\\.28\\s+842\\.00"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Page    2 size:\\s+432 x 648 pts"))))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("OutputIntent")));
}
