#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_pdf_generator.h"
#include "fixed_layout/layout_colors.h"
#include "fixed_layout/print_drawing.h"

#include "fixed_layout_checks.h"
#include "fixed_layout_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace fixed_layout_test;
using T = ComicBookExportElementType;

namespace {

QByteArray pdfOf(const ComicBookExportDocument& d, bool bleed) {
    return ComicBookPdfGenerator::generate(d, testFonts(), bleed, QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC));
}

bool hasTools(std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (findTool(n).isEmpty()) return false;
    return true;
}

// The page rendered by pdftoppm at `dpi`; kept under the program's screenshot folder when named.
QImage render(const QByteArray& pdf, int page, int dpi, const QString& keepAs = {}) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    writeBytes(in, pdf);
    const QString out = dir.filePath(QStringLiteral("page"));
    runTool(findTool("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                   QString::number(page), QStringLiteral("-l"), QString::number(page),
                                   QStringLiteral("-singlefile"), in, out});
    QImage image(out + QStringLiteral(".png"));
    if (!keepAs.isEmpty()) {
        QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
        image.save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/") + keepAs);
    }
    return image;
}

QJsonArray box(const QJsonObject& page, const char* name) { return page.value(QLatin1String(name)).toArray(); }

std::vector<double> numbers(const QJsonArray& a) {
    std::vector<double> out;
    for (const auto& v : a) out.push_back(v.toDouble());
    return out;
}

bool dark(QRgb c) { return qGray(c) < 100; }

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
    const QByteArray pdf = pdfOf(sampleComic(), true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    writeBytes(path, pdf);
    const ToolRun r = runTool(findTool("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), path});
    const QJsonArray objects = QJsonDocument::fromJson(r.output.toUtf8()).object().value(QLatin1String("qpdf")).toArray();
    ASSERT_GE(objects.size(), 2) << r.output.left(300).toStdString();
    const QJsonObject all = objects[1].toObject();
    int pages = 0;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject value = it.value().toObject().value(QLatin1String("value")).toObject();
        if (value.value(QLatin1String("/Type")).toString() != QLatin1String("/Page")) continue;
        ++pages;
        EXPECT_EQ(numbers(box(value, "/MediaBox")), (std::vector<double>{0, 0, 495, 756}));
        EXPECT_EQ(numbers(box(value, "/TrimBox")), (std::vector<double>{9, 9, 486, 747}));
        EXPECT_EQ(numbers(box(value, "/BleedBox")), (std::vector<double>{0, 0, 495, 756}));
    }
    EXPECT_EQ(pages, 1);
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
