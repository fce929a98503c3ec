#include "fixed_layout/check_runs.h"
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_pdf_generator.h"
#include "fixed_layout/layout_colors.h"
#include "fixed_layout/print_drawing.h"
#include "pdf/pdf_jpeg_pass.h"

#include "fixed_layout_checks.h"
#include "fixed_layout_fixtures.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace fixed_layout_test;
using T = ComicBookExportElementType;
namespace pdf = tessarine_export::pdf;

namespace {

QByteArray pdfOf(const ComicBookExportDocument& d, bool bleed) {
    return ComicBookPdfGenerator::generate(d, testFonts(), bleed, QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC));
}

// The first page printed (at 72 dpi, one pixel a point) and as chromium shows the EPUB's page,
// kept side by side as `keepAs`. The browser's picture is null when chromium made none; `said`
// holds what it printed.
std::pair<QImage, QImage> printedAndBrowsed(const ComicBookExportDocument& d, const QString& keepAs, QString* said) {
    QImage printed = render(pdfOf(d, false), 1, 72);
    QTemporaryDir dir;
    QImage browser = chromiumShot(unpackedPage(ComicBookEpubGenerator::generate(d, testFonts()), dir, 1),
                                  QSize(int(d.pageWidthPt), int(d.pageHeightPt)), said);
    if (!browser.isNull()) keepScreenshot(sideBySide(printed, browser), keepAs);
    return {printed, browser};
}

}  // namespace

TEST(ComicBookPdfUnitsTest, PrintColours) {
    const std::tuple<const char*, const char*, QColor> cases[] = {
        {"#FF8000", "#000000", QColor(255, 128, 0)}, {"#ff112233", "#000000", QColor(0x11, 0x22, 0x33)},
        {"#abc", "#000000", Qt::black},              {"tomato", "#FFFFFF", Qt::white},
        {"", "#FFFFFF", Qt::white},                  {"#12345G", "#000000", Qt::black}};
    for (const auto& [in, fallback, out] : cases) EXPECT_EQ(printColor(in, fallback), out) << in;
}

TEST(ComicBookPdfUnitsTest, CropPixels) {
    const QSize s(1000, 500);
    const std::tuple<double, double, double, double, QRect> cases[] = {
        {0, 0, 1, 1, QRect(0, 0, 1000, 500)},         {0.25, 0.5, 0.5, 0.5, QRect(250, 250, 500, 250)},
        {0, 0, 0, 0, QRect(0, 0, 10, 5)},            {1.2, -1, 2, 2, QRect(999, 0, 1, 500)},
        {NAN, NAN, NAN, NAN, QRect(0, 0, 1000, 500)}, {0.9999, 0, 0.5, 1, QRect(999, 0, 1, 500)}};
    for (const auto& [x, y, w, h, rect] : cases) EXPECT_EQ(cropPixels(s, x, y, w, h), rect) << x << " " << w;
}

TEST(ComicBookPdfTest, BleedBoxesAndCropMarks) {
    if (!hasTools({"qpdf", "pdftoppm"})) GTEST_SKIP() << "qpdf or poppler-utils is missing";
    const ComicBookExportDocument d = sampleComic();
    struct Case {
        bool bleed;
        double bleedPt;
        std::vector<double> media, trim;
        bool marks;
    };
    const Case cases[] = {{true, 9, {0, 0, 495, 756}, {9, 9, 486, 747}, true},
                          {false, 9, {0, 0, 477, 738}, {0, 0, 477, 738}, false},
                          {true, 2, {0, 0, 481, 742}, {2, 2, 479, 740}, false}};
    for (const auto& c : cases) {
        ComicBookExportDocument doc = d;
        doc.bleedPt = c.bleedPt;
        const QByteArray pdf = pdfOf(doc, c.bleed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.pdf"));
        writeBytes(path, pdf);
        EXPECT_EQ(runTool(findTool("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
        // The page is the media box; the trim box is inset by the bleed.
        const QImage page = render(pdf, 1, 72);
        EXPECT_EQ(page.width(), int(c.media[2])) << c.bleedPt;
        EXPECT_EQ(page.height(), int(c.media[3])) << c.bleedPt;
        // A crop mark runs down the trim line's extension from the top edge, in the bleed only.
        const QImage big = render(pdf, 1, 288, c.bleed && c.marks ? QStringLiteral("crop_marks_page.png") : QString());
        const int x = int(std::lround(c.trim[0] * 4)), yIn = int(c.trim[1] * 4) / 2;
        bool markFound = false;
        for (int dx = -2; dx <= 2; ++dx)
            for (int y = 0; y <= yIn; ++y) markFound = markFound || (big.valid(x + dx, y) && dark(big.pixel(x + dx, y)));
        EXPECT_EQ(markFound, c.marks) << c.bleedPt;
        // Nothing but the page's white in the corner outside the trim.
        for (int y = 0; y < int(c.trim[1] * 4) - 2; ++y)
            for (int xx = 0; xx < int(c.trim[0] * 4) - 2; ++xx) ASSERT_EQ(qGray(big.pixel(xx, y)), 255) << xx << "," << y;
    }
}

TEST(ComicBookPdfTest, BoxesAsQpdfReadsThem) {
    if (!hasTools({"qpdf"})) GTEST_SKIP() << "qpdf is missing";
    const auto pages = pdfPages(pdfOf(sampleComic(), true));
    ASSERT_EQ(pages.size(), 1u);
    for (const QJsonObject& value : pages) {
        EXPECT_EQ(numbers(box(value, "/MediaBox")), (std::vector<double>{0, 0, 495, 756}));
        EXPECT_EQ(numbers(box(value, "/TrimBox")), (std::vector<double>{9, 9, 486, 747}));
        EXPECT_EQ(numbers(box(value, "/BleedBox")), (std::vector<double>{0, 0, 495, 756}));
    }
}

TEST(ComicBookPdfTest, FontsAreEmbedded) {
    if (!hasTools({"pdffonts"})) GTEST_SKIP() << "poppler-utils is missing";
    ComicBookExportDocument d = sampleComic();
    d.pages[0].elements[1].text = "\xE4\xBD\xA0\xE5\xA5\xBD \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x92\xA5";
    d.pages[0].elements[2].bold = true;
    d.pages[0].elements[2].italic = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    writeBytes(path, pdfOf(d, true));
    const ToolRun r = runTool(findTool("pdffonts"), {path});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QStringList lines = r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    EXPECT_GE(lines.size(), 3) << r.output.toStdString();
    for (const QString& line : lines) EXPECT_TRUE(line.contains(QLatin1String(" yes "))) << line.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("LiberationSans-BoldItalic"))) << r.output.toStdString();
}

// A panel turned 30 degrees leans as the studio's canvas and the EPUB show it: clockwise.
TEST(ComicBookPdfTest, TurnedPanelsTurnClockwise) {
    if (!hasTools({"pdftoppm"})) GTEST_SKIP() << "poppler-utils is missing";
    ComicBookExportDocument d = sampleComic(false);
    d.pages[0].elements.clear();
    // A thin bar across the middle of the page, 0.3..0.7 wide.
    d.pages[0].panels = {panel("bar", 0, 0.3, 0.45, 0.4, 0.1)};
    d.pages[0].panels[0].rotationDegrees = 30;
    d.pages[0].panels[0].backgroundColor = "#000000";
    const QImage page = render(pdfOf(d, false), 1, 72, QStringLiteral("turned_panel_30.png"));
    ASSERT_FALSE(page.isNull());
    // Turned clockwise, the bar's right end dips below the centre line and its left end rises.
    const QPoint c(int(477 * 0.5), int(738 * 0.5));
    EXPECT_TRUE(dark(page.pixel(c + QPoint(75, 43))));
    EXPECT_FALSE(dark(page.pixel(c + QPoint(75, -43))));
    EXPECT_TRUE(dark(page.pixel(c + QPoint(-75, -43))));
    EXPECT_FALSE(dark(page.pixel(c + QPoint(-75, 43))));
}

// The same panel turned 30 degrees, with its artwork, lies where chromium shows it on the EPUB
// page: the printed page and the browser's view side by side, and the panel's pixels in both in
// one place along one line.
TEST(ComicBookPdfTest, TurnedPanelLeansAsChromiumShowsTheEpubPage) {
    if (!hasTools({"pdftoppm", "chromium"})) GTEST_SKIP() << "poppler-utils or chromium is missing";
    ComicBookExportDocument d = sampleComic(false);
    d.pages[0].elements = {artwork("e-art", 0, "p1", "art-2")};
    d.pages[0].panels = {panel("p1", 0, 0.2, 0.38, 0.6, 0.2)};
    d.pages[0].panels[0].rotationDegrees = 30;
    QString said;
    const auto [printed, browser] = printedAndBrowsed(d, QStringLiteral("turned_panel_30_pdf_and_epub.png"), &said);
    ASSERT_EQ(printed.size(), QSize(477, 738));
    ASSERT_FALSE(browser.isNull()) << said.toStdString();
    const auto inked = [](QRgb p) { return qGray(p) < 235; };
    const InkSpread pdf = inkSpread(printed, inked), epub = inkSpread(browser, inked);
    ASSERT_GT(pdf.count, 10000);
    EXPECT_NEAR(pdf.angleDegrees, 30, 1.5);
    EXPECT_NEAR(epub.angleDegrees, pdf.angleDegrees, 1);
    EXPECT_NEAR(pdf.centre.x(), 477 * 0.5, 3);
    EXPECT_NEAR(pdf.centre.y(), 738 * 0.48, 3);
    EXPECT_NEAR(epub.centre.x(), pdf.centre.x(), 2);
    EXPECT_NEAR(epub.centre.y(), pdf.centre.y(), 2);
    EXPECT_NEAR(double(epub.count) / double(pdf.count), 1.0, 0.05);
}

namespace {

// The rows of red lettering on a page: one band a line, top and bottom row of each.
std::vector<std::pair<int, int>> redLines(const QImage& page) {
    std::vector<std::pair<int, int>> lines;
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        bool red = false;
        for (int x = 0; x < rgb.width() && !red; ++x) red = qRed(row[x]) > 150 && qGreen(row[x]) < 100 && qBlue(row[x]) < 100;
        if (!red) continue;
        if (lines.empty() || lines.back().second < y - 1) lines.emplace_back(y, y);
        lines.back().second = y;
    }
    return lines;
}

}  // namespace

// Lettering sits where the reader's browser sets the EPUB page: a balloon's in the balloon's
// body, its lines as far apart, and page text from its frame's top.
TEST(ComicBookPdfTest, LetteringSitsWhereTheEpubPageSetsIt) {
    if (!hasTools({"pdftoppm", "chromium"})) GTEST_SKIP() << "poppler-utils or chromium is missing";
    struct Case {
        const char* name;
        ComicBookExportElement element;
        std::size_t lines;
        double firstTop;  // where the first line's ink starts on the page, within 4 pt
    };
    const auto red = [](ComicBookExportElement e, double size) {
        e.color = "#CC0000";
        e.fontSize = size;
        return e;
    };
    // 477 x 738 pt. The two-line balloon's box is 258 pt tall from 73.8 pt, its text area 25.8 to
    // 196 pt of it, in the body: centred in the whole box instead, the lines would sit 18 pt lower.
    // "Moon" fits once a line in the narrow balloon, so both set ten lines of one word.
    const Case cases[] = {
        {"speech balloon",
         red(lettering("b", T::balloon, 0, std::nullopt, "Where were you all of last night?", 0.15, 0.1, 0.7, 0.35),
             24),
         2, 162},
        {"ten lines",
         red(lettering("b", T::balloon, 0, std::nullopt, "Moon Moon Moon Moon Moon Moon Moon Moon Moon Moon", 0.3, 0.08,
                       0.367, 0.85),
             36),
         10, 0},
        {"page text",
         red(lettering("t", T::text, 0, std::nullopt, "The end of the night comes slowly", 0.2, 0.5, 0.6, 0.4), 28), 2,
         369 + 4},
        // The author's line feeds hold in both, though the lines would fit side by side; the empty
        // line between two of them shows no ink but keeps its height.
        {"line feeds", red(lettering("b", T::balloon, 0, std::nullopt, "one\ntwo", 0.15, 0.1, 0.7, 0.35), 24), 2, 0},
        {"caption line feeds",
         red(lettering("c", T::caption, 0, std::nullopt, "Later\n\nthat night", 0.1, 0.1, 0.8, 0.3), 24), 2, 0},
        {"page text line feeds", red(lettering("t", T::text, 0, std::nullopt, "a\nb  c\nd", 0.2, 0.5, 0.6, 0.4), 28), 3,
         0},
    };
    for (const Case& c : cases) {
        ComicBookExportDocument d = sampleComic(false);
        d.pages[0].panels = {};
        d.pages[0].elements = {c.element};
        QString said;
        const auto [printed, browser] = printedAndBrowsed(
            d, QStringLiteral("lettering_%1_pdf_and_epub.png").arg(QString::fromLatin1(c.name).replace(u' ', u'_')),
            &said);
        ASSERT_EQ(printed.size(), QSize(477, 738)) << c.name;
        ASSERT_FALSE(browser.isNull()) << said.toStdString();
        const auto pdf = redLines(printed), epub = redLines(browser);
        ASSERT_EQ(pdf.size(), c.lines) << c.name;
        ASSERT_EQ(epub.size(), pdf.size()) << c.name;
        if (c.firstTop > 0) {
            EXPECT_NEAR(pdf.front().first, c.firstTop, 4) << c.name;
        }
        for (std::size_t i = 0; i < pdf.size(); ++i) {
            EXPECT_NEAR(epub[i].first, pdf[i].first, 2) << c.name << ", line " << i + 1;
            EXPECT_NEAR(epub[i].second, pdf[i].second, 2) << c.name << ", line " << i + 1;
        }
        // Lines of one word step alike: 1.1 times the size (39.6 pt at 36 pt), measured over nine steps.
        if (c.lines == 10) {
            const double pdfStep = (pdf.back().first - pdf.front().first) / 9.0;
            const double epubStep = (epub.back().first - epub.front().first) / 9.0;
            EXPECT_NEAR(pdfStep, 39.6, 0.3);
            EXPECT_NEAR(epubStep, pdfStep, 0.3);
        }
    }
}

namespace {

// The smallest rectangle that holds every pixel `picked`; null when none is.
template <typename Pick>
QRect pickedBounds(const QImage& image, Pick picked) {
    QRect bounds;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (picked(row[x])) bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

}  // namespace

// A caption's box and the room its text has inside it are the same on the printed page and on
// the EPUB page: the outline, drawn along the box's edge, takes nothing from the 5 pt padding.
TEST(ComicBookPdfTest, CaptionBoxAndTextAreaMatchTheEpubPage) {
    if (!hasTools({"pdftoppm", "chromium"})) GTEST_SKIP() << "poppler-utils or chromium is missing";
    // 477 pt wide page: the box runs from 95.4 to 381.6 pt. An 8 pt outline set inside the box
    // would move the text 8 pt in from either side.
    for (const char* alignment : {"left", "right"}) {
        ComicBookExportElement caption =
            lettering("c", T::caption, 0, std::nullopt, "Far below the tower", 0.2, 0.3, 0.6, 0.15);
        caption.alignment = alignment;
        caption.color = "#CC0000";
        caption.fill = "#FFEE00";
        caption.outline = "#0000CC";
        caption.outlineWidth = 8;
        caption.fontSize = 20;
        ComicBookExportDocument d = sampleComic(false);
        d.pages[0].panels = {};
        d.pages[0].elements = {caption};
        QString said;
        const auto [printed, browser] = printedAndBrowsed(
            d, QStringLiteral("caption_box_%1_pdf_and_epub.png").arg(QLatin1String(alignment)), &said);
        ASSERT_EQ(printed.size(), QSize(477, 738));
        ASSERT_FALSE(browser.isNull()) << said.toStdString();
        const std::string name = alignment;
        // The box as its outline draws it, centred on the box's edge.
        const auto boxed = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100; };
        const QRect pdfBox = pickedBounds(printed, boxed), epubBox = pickedBounds(browser, boxed);
        EXPECT_NEAR(pdfBox.left(), 95.4 - 4, 1.5) << name;
        EXPECT_NEAR(pdfBox.right(), 381.6 + 4, 1.5) << name;
        EXPECT_NEAR(epubBox.left(), pdfBox.left(), 1.5) << name;
        EXPECT_NEAR(epubBox.right(), pdfBox.right(), 1.5) << name;
        EXPECT_NEAR(epubBox.top(), pdfBox.top(), 1.5) << name;
        EXPECT_NEAR(epubBox.bottom(), pdfBox.bottom(), 1.5) << name;
        // The text: as many lines, starting and ending where print sets them.
        const auto pdfLines = redLines(printed), epubLines = redLines(browser);
        ASSERT_EQ(epubLines.size(), pdfLines.size()) << name;
        const auto redInk = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100; };
        const QRect pdfText = pickedBounds(printed, redInk), epubText = pickedBounds(browser, redInk);
        ASSERT_FALSE(pdfText.isNull()) << name;
        if (name == "left") EXPECT_NEAR(pdfText.left(), 95.4 + 5, 3) << name;
        else EXPECT_NEAR(pdfText.right(), 381.6 - 5, 3) << name;
        EXPECT_NEAR(epubText.left(), pdfText.left(), 2) << name;
        EXPECT_NEAR(epubText.right(), pdfText.right(), 2) << name;
    }
}

TEST(ComicBookPdfTest, BlockingFindingsWriteNothing) {
    ComicBookExportDocument d = sampleComic();
    d.pages[0].panels[0].x = 0.5;  // outside the page
    try {
        pdfOf(d, true);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Comic export has blocking preflight issues.");
    }
}

// A caller that has run the checks hands their findings in: neither writer checks again; errors
// among them refuse as the writer's own.
TEST(ComicBookPdfTest, FindingsHandedInAreNotCheckedAgain) {
    const ComicBookExportDocument d = sampleComic();
    CheckRuns& runs = checkRuns();
    const auto print = ComicBookPreflight::run(d);
    const auto epubChecks = ComicBookEpubPreflight::run(d);
    const QDateTime created(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
    const QByteArray ownPdf = pdfOf(d, true);
    const QByteArray ownEpub = ComicBookEpubGenerator::generate(d, testFonts());
    const int printBefore = runs.comicPrint, epubBefore = runs.comicEpub;
    std::vector<ComicBookIssue> passedOn;
    EXPECT_EQ(ComicBookPdfGenerator::generate(d, testFonts(), true, created, &passedOn, &print), ownPdf);
    EXPECT_EQ(passedOn, print);
    EXPECT_TRUE(sameEntries(ComicBookEpubGenerator::generate(d, testFonts(), &passedOn, &epubChecks), ownEpub));
    EXPECT_EQ(passedOn, epubChecks);
    const std::vector<ComicBookIssue> refused{{ComicBookIssueSeverity::error, "Panel leaves its page.", std::nullopt}};
    try {
        ComicBookPdfGenerator::generate(d, testFonts(), true, created, nullptr, &refused);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Comic export has blocking preflight issues.");
    }
    try {
        ComicBookEpubGenerator::generate(d, testFonts(), nullptr, &refused);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Comic EPUB export has blocking preflight issues.");
        EXPECT_EQ(e.reasons(), std::vector<std::string>{"Panel leaves its page."});
    }
    EXPECT_EQ(runs.comicPrint - printBefore, 0);
    EXPECT_EQ(runs.comicEpub - epubBefore, 0);
}

// Everything an author could type or a broken download could bring still prints, and the file
// passes qpdf's checks; kept as a screenshot to look at.
TEST(ComicBookPdfTest, HostileContentPrints) {
    if (!hasTools({"qpdf", "pdftoppm"})) GTEST_SKIP() << "qpdf or poppler-utils is missing";
    ComicBookExportDocument d = sampleComic();
    auto& els = d.pages[0].elements;
    els[1].text = "& < > \" ' \u202E evil \x01\x1F " + std::string(2000, 'W');
    els[2].text = "\xE4\xBD\xA0\xE5\xA5\xBD\n\xF0\x9F\x92\xA5 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    els[3].fill = "nonsense";     // white, not black
    els[3].color = "#12";         // black, not invisible
    els[4].outlineWidth = 0;
    els[5].fontSize = 1e9;
    els[6].outlineWidth = 40;     // held at 8
    els[6].text = "";
    d.pages[0].panels[1].cornerRadius = 1e6;
    d.pages[0].panels[0].borderWidth = 0.1;
    d.pages[0].backgroundColor = "#zzzzzz";
    const QByteArray pdf = pdfOf(d, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.pdf"));
    writeBytes(path, pdf);
    const ToolRun check = runTool(findTool("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    const QImage page = render(pdf, 1, 150, QStringLiteral("hostile_page.png"));
    ASSERT_FALSE(page.isNull());
    // The page stays white where nothing is drawn: the bad background colour is the default.
    EXPECT_EQ(qGray(page.pixel(page.width() / 2, page.height() - 3)), 255);
}

// A photograph goes into the file as the photographer's own bytes, once however often it is
// cropped; a CMYK one keeps its ink and prints in its colours.
TEST(ComicBookPdfTest, JpegsAreEmbeddedAsTheyAre) {
    if (!hasTools({"pdfimages", "pdftoppm"})) GTEST_SKIP() << "poppler-utils is missing";
    const QByteArray cmyk = testData("cover_cmyk_60x90.jpg");
    ASSERT_FALSE(cmyk.isEmpty());
    const pdf::JpegInfo info = pdf::readJpegInfo(cmyk);
    EXPECT_EQ(info.components, 4);
    EXPECT_TRUE(info.passable);
    ComicBookExportDocument d = sampleComic(false);
    d.assets.push_back(asset("cmyk", cmyk, 60, 90));
    auto& page = d.pages[0];
    // The same JPEG twice on the page, cropped apart.
    ComicBookExportElement second = artwork("e-art-again", int(page.elements.size()), std::nullopt, "art-1", 0.02, 0.955, 0.2, 0.04);
    second.cropY = 0.5;
    page.elements.push_back(second);
    page.elements.push_back(artwork("e-cmyk", int(page.elements.size()), std::nullopt, "cmyk", 0.8, 0.955, 0.15, 0.04));
    const QByteArray pdf = pdfOf(d, true);
    QTemporaryDir dir;
    const QList<QByteArray> images = extractedImages(pdf, dir);
    EXPECT_TRUE(images.contains(d.assets[0].bytes.value()));
    EXPECT_TRUE(images.contains(cmyk));
    // pdfimages takes an image out once per use; its list names the objects: two JPEG objects for
    // three uses, and the PNG stays a lossless image of its own.
    const ToolRun list = runTool(findTool("pdfimages"), {QStringLiteral("-list"), dir.filePath(QStringLiteral("x.pdf"))});
    QSet<QString> jpegObjects, otherObjects;
    int uses = 0;
    for (const QString& line : list.output.split(QLatin1Char('\n')).mid(2)) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        if (cols.size() < 12) continue;
        ++uses;
        (cols[8] == u"jpeg" ? jpegObjects : otherObjects).insert(cols[10]);
        if (cols[8] == u"jpeg" && cols[5] == u"cmyk") {
            EXPECT_EQ(cols[3], QStringLiteral("60"));
        }
    }
    EXPECT_EQ(uses, 4) << list.output.toStdString();
    EXPECT_EQ(jpegObjects.size(), 2) << list.output.toStdString();
    EXPECT_EQ(otherObjects.size(), 1) << list.output.toStdString();
    QTemporaryDir check;
    const QString path = check.filePath(QStringLiteral("j.pdf"));
    writeBytes(path, pdf);
    EXPECT_EQ(runTool(findTool("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
    // The CMYK picture (cyan ink) prints as cyan, not as its inverse.
    const QImage page1 = render(pdf, 1, 144, QStringLiteral("jpeg_pass_through.png"));
    const QRgb printed = page1.pixel(int((9 + 477 * 0.875) * 2), int((9 + 738 * 0.975) * 2));
    EXPECT_LT(qRed(printed), 140) << QColor(printed).name().toStdString();
    EXPECT_GT(qGreen(printed), 150) << QColor(printed).name().toStdString();
    EXPECT_GT(qBlue(printed), 180) << QColor(printed).name().toStdString();
}

TEST(ComicBookPdfUnitsTest, JpegMarkers) {
    const QByteArray rgb = imageBytes(30, 20, "JPEG");
    const pdf::JpegInfo info = pdf::readJpegInfo(rgb);
    EXPECT_EQ(info.width, 30);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(info.components, 3);
    EXPECT_TRUE(info.passable);
    EXPECT_FALSE(pdf::readJpegInfo(rgb.left(10)).passable);
    // Cut short, it lacks its end marker.
    EXPECT_FALSE(pdf::readJpegInfo(rgb.left(rgb.size() - 100)).passable);
    EXPECT_FALSE(pdf::readJpegInfo("not a jpeg").passable);
    // An EXIF orientation that turns the picture: decoded, not passed.
    QByteArray turned = rgb;
    const QByteArray exif = QByteArray::fromHex("FFE10022457869660000") +
                            QByteArray::fromHex("4D4D002A00000008000101120003000000010006000000000000");
    QByteArray app1 = exif;
    app1[2] = char(0);
    app1[3] = char(exif.size() - 2);
    turned.insert(2, app1);
    const pdf::JpegInfo t = pdf::readJpegInfo(turned);
    EXPECT_EQ(t.exifOrientation, 6);
    EXPECT_FALSE(t.passable);
}
