// The picture book files as printers, stores and readers get them, checked with the outside tools
// (each check skips when its tool is missing), and pages kept as screenshots to look at.

#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/picture_book_accessibility_audit.h"
#include "fixed_layout/picture_book_epub_generator.h"

#include "picture_book_fixtures.h"

#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

using namespace fixed_layout_test;

namespace {

const QDateTime kCreated(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);

QByteArray pdfOf(const PictureBookCase& c, bool cropMarks = true) {
    const auto fonts = testFonts();
    return PictureBookPdfGenerator::generate(c.bytes, c.assets, c.document, cropMarks, c.spreads, &fonts, kCreated);
}

QByteArray epubOf(const PictureBookCase& c) {
    const auto fonts = testFonts();
    return PictureBookEpubGenerator::generate(c.bytes, c.assets, c.document, c.spreads, &fonts);
}

int qpdfCheck(const QByteArray& pdf, QString* output = nullptr) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    writeBytes(path, pdf);
    const ToolRun r = runTool(findTool("qpdf"), {QStringLiteral("--check"), path});
    if (output) *output = r.output;
    return r.exitCode;
}

// A book of one white page holding `elements`, with a solid black square PNG under asset 40.
PictureBookCase blankPage(std::vector<PictureBookPageElement> elements) {
    PictureBookCase c;
    c.document = pbDocument(612, 9, 36);
    c.add(pbAsset(40, "black.png", "image/png", 100, 100, "Black"), imageBytes(100, 100, "PNG", Qt::black));
    c.spreads.push_back(pbSpread(20, 0, {pbPage(30, 0, std::move(elements))}));
    return c;
}

}  // namespace

TEST(PictureBookFilesTest, FixtureEpubPassesEpubcheckAndTheAuditNamesTheUndescribed) {
    const PictureBookCase c = fixtureBook();
    const QByteArray epub = epubOf(c);
    const auto names = entryNames(epub);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "mimetype");
    const std::string opf = entryText(epub, "EPUB/package.opf");
    EXPECT_NE(opf.find("Fixed-layout picture book with ordered text"), std::string::npos);
    EXPECT_NE(opf.find("properties=\"cover-image\""), std::string::npos);
    // The turned text and the escaped hostile line reach their pages; the unknown kind does not.
    const std::string first = entryText(epub, "EPUB/pages/page-0001.xhtml");
    EXPECT_NE(first.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(first.find("<script>"), std::string::npos);
    EXPECT_NE(entryText(epub, "EPUB/pages/page-0002.xhtml").find("transform:rotate(15deg)"), std::string::npos);
    EXPECT_EQ(entryText(epub, "EPUB/pages/page-0003.xhtml").find(pbId(112).toString()), std::string::npos);
    for (const auto& n : names) {
        if (n.ends_with(".xhtml") || n.ends_with(".opf")) {
            EXPECT_EQ(xmlProblem(QByteArray::fromStdString(entryText(epub, n.c_str()))), "") << n;
        }
    }

    const auto audit = PictureBookAccessibilityAudit::run(c.bytes, c.assets, c.document, c.spreads);
    std::vector<std::pair<std::string, std::optional<std::string>>> listed;
    for (const auto& f : audit.findings) listed.emplace_back(f.message, f.elementId);
    const std::vector<std::pair<std::string, std::optional<std::string>>> expected{
        {"ink.jpg has no alt text.", pbId(110).toString()},
        {"moon.png has no alt text.", pbId(111).toString()},
        {"Digital cover needs alt text.", std::nullopt}};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(audit.missingAltTextCount(), 2);
    EXPECT_EQ(audit.missingCoverAltTextCount(), 1);

    bool skipped = false;
    const std::string report = epubcheck(epub, QStringLiteral("picture-book.epub"), &skipped);
    if (skipped) GTEST_SKIP() << "epubcheck is not installed (scripts/setup installs it)";
    EXPECT_EQ(report, "");
}

TEST(PictureBookFilesTest, FixturePdfBoxesFontsAndPictures) {
    if (!hasTools({"qpdf", "pdffonts", "pdfimages"})) GTEST_SKIP() << "qpdf or poppler-utils is missing";
    const PictureBookCase c = fixtureBook();
    const QByteArray pdf = pdfOf(c);
    QString output;
    EXPECT_EQ(qpdfCheck(pdf, &output), 0) << output.toStdString();
    const auto pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (const QJsonObject& page : pages) {
        EXPECT_EQ(numbers(box(page, "/MediaBox")), (std::vector<double>{0, 0, 630, 630}));
        EXPECT_EQ(numbers(box(page, "/TrimBox")), (std::vector<double>{9, 9, 621, 621}));
        EXPECT_EQ(numbers(box(page, "/BleedBox")), (std::vector<double>{0, 0, 630, 630}));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    writeBytes(path, pdf);
    const ToolRun fonts = runTool(findTool("pdffonts"), {path});
    const QStringList fontLines = fonts.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    EXPECT_GE(fontLines.size(), 2) << fonts.output.toStdString();
    for (const QString& line : fontLines) EXPECT_TRUE(line.contains(QLatin1String(" yes "))) << line.toStdString();
    EXPECT_TRUE(fonts.output.contains(QLatin1String("LiberationSans-Bold"))) << fonts.output.toStdString();
    // The JPEGs are JPEG objects, the CMYK one in CMYK; the PNG and the WebP are lossless images.
    const ToolRun list = runTool(findTool("pdfimages"), {QStringLiteral("-list"), path});
    QMap<QString, QString> kinds;  // "width x height" -> "encoding colour"
    for (const QString& line : list.output.split(QLatin1Char('\n')).mid(2)) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        if (cols.size() >= 12 && cols[2] == u"image") kinds[cols[3] + u'x' + cols[4]] = cols[8] + u' ' + cols[5];
    }
    EXPECT_EQ(kinds.value(QStringLiteral("1200x1200")), QStringLiteral("jpeg rgb")) << list.output.toStdString();
    EXPECT_EQ(kinds.value(QStringLiteral("60x90")), QStringLiteral("jpeg cmyk")) << list.output.toStdString();
    EXPECT_NE(kinds.value(QStringLiteral("400x400")).left(4), QStringLiteral("jpeg")) << list.output.toStdString();
    EXPECT_NE(kinds.value(QStringLiteral("500x500")).left(4), QStringLiteral("jpeg")) << list.output.toStdString();
    const QList<QByteArray> images = extractedImages(pdf, dir);
    EXPECT_TRUE(images.contains(c.bytes.at(pbId(40).toString())));
    EXPECT_TRUE(images.contains(c.bytes.at(pbId(41).toString())));
}

// Pages a person looks at: the picture in the bleed and the crop marks over it, text cut at the
// trim, and the turned text beside the browser's view of the same EPUB page.
TEST(PictureBookFilesTest, PagesToLookAt) {
    if (!hasTools({"pdftoppm"})) GTEST_SKIP() << "poppler-utils is missing";
    const PictureBookCase c = fixtureBook();
    const QByteArray pdf = pdfOf(c);
    // Page 2 is the facing spread's left page: the sky runs on into the bleed on every side.
    const QImage sky = render(pdf, 2, 144, QStringLiteral("picture_into_bleed.png"));
    ASSERT_EQ(sky.size(), QSize(1260, 1260));
    for (const QPoint at : {QPoint(3, 600), QPoint(600, 3), QPoint(1256, 640), QPoint(640, 1256)})
        EXPECT_LT(qGray(sky.pixel(at)), 200) << at.x() << "," << at.y();
    // A crop mark on the extension of the left trim edge, in the bleed above the page.
    bool mark = false;
    for (int dx = -2; dx <= 2; ++dx) mark = mark || dark(sky.pixel(18 + dx, 6));
    EXPECT_TRUE(mark);
    // Page 1 is white outside its picture: only the marks are in its corner.
    const QImage fox = render(pdf, 1, 144, QStringLiteral("crop_marks.png"));
    EXPECT_TRUE(dark(fox.pixel(18, 4)) || dark(fox.pixel(17, 4)) || dark(fox.pixel(19, 4)));
    EXPECT_EQ(qGray(fox.pixel(6, 6)), 255);
    EXPECT_EQ(qGray(render(pdfOf(c, false), 1, 144).pixel(18, 4)), 255);

    // Text whose frame runs past the right trim is set in a box that ends there: its lines wrap at
    // the trim and the bleed beside it stays white.
    PictureBookCase wide = blankPage({pbText(100, 0, "Words that would run past the page wrap at its trim edge instead",
                                             frame(0.6, 0.4, 0.6, 0.3), {{"style", PbJson{{"fontSize", 40}}}})});
    const QImage cut = render(pdfOf(wide), 1, 144, QStringLiteral("text_cut_at_trim.png"));
    bool inkNearTrim = false, inkInBleed = false;
    for (int y = 480; y < 860; ++y) {
        for (int x = 1150; x < 1242; ++x) inkNearTrim = inkNearTrim || dark(cut.pixel(x, y));
        for (int x = 1242; x < 1260; ++x) inkInBleed = inkInBleed || dark(cut.pixel(x, y));
    }
    EXPECT_TRUE(inkNearTrim);
    EXPECT_FALSE(inkInBleed);

}

// The 15-degree text of the facing spread's left page leans as chromium shows the EPUB page: the
// white letters over the sky run along the same turned line, centred alike on it.
TEST(PictureBookFilesTest, TurnedTextLeansAsChromiumShowsTheEpubPage) {
    if (!hasTools({"pdftoppm", "chromium"})) GTEST_SKIP() << "poppler-utils or chromium is missing";
    const PictureBookCase c = fixtureBook();
    const QImage printed = render(pdfOf(c), 2, 72).copy(9, 9, 612, 612);
    QTemporaryDir dir;
    QString said;
    const QImage browser = chromiumShot(unpackedPage(epubOf(c), dir, 2), QSize(612, 612), &said);
    ASSERT_FALSE(browser.isNull()) << said.toStdString();
    keepScreenshot(sideBySide(printed, browser), QStringLiteral("turned_text_pdf_and_epub.png"));
    // The sky is dark blue to orange and the sun yellow: only the letters are white.
    const auto white = [](QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) > 200; };
    const InkSpread pdf = inkSpread(printed, white), epub = inkSpread(browser, white);
    ASSERT_GT(pdf.count, 500);
    ASSERT_GT(epub.count, 500);
    EXPECT_GT(pdf.elongation, 2.5);
    EXPECT_NEAR(pdf.angleDegrees, 15, 2);
    EXPECT_NEAR(epub.angleDegrees, pdf.angleDegrees, 1.5);
    const double a = pdf.angleDegrees * 3.14159265358979 / 180;
    const QPointF apart = epub.centre - pdf.centre;
    const double along = apart.x() * std::cos(a) + apart.y() * std::sin(a);
    const double across = -apart.x() * std::sin(a) + apart.y() * std::cos(a);
    EXPECT_NEAR(along, 0, 4);
    EXPECT_NEAR(across, 0, 3);
    EXPECT_NEAR(double(epub.count) / double(pdf.count), 1.0, 0.25);
}

namespace {

// Where a picture's ink rows run: one band a line of text, top and bottom row and the leftmost
// and rightmost ink of each.
std::vector<QRect> inkLines(const QImage& page) {
    std::vector<QRect> lines;
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int left = -1, right = -1;
        for (int x = 0; x < rgb.width(); ++x)
            if (dark(row[x])) {
                if (left < 0) left = x;
                right = x;
            }
        if (left < 0) continue;
        if (lines.empty() || lines.back().bottom() < y - 1) lines.emplace_back(left, y, 0, 0);
        QRect& line = lines.back();
        line.setLeft(std::min(line.left(), left));
        line.setRight(std::max(line.right(), right));
        line.setBottom(y);
    }
    return lines;
}

}  // namespace

// A text box's lines sit where the browser sets the EPUB page's: from the frame's top and wrapped
// at its full width, as the studio shows them, for each alignment.
TEST(PictureBookFilesTest, TextLinesSitWhereTheEpubPageSetsThem) {
    if (!hasTools({"pdftoppm", "chromium"})) GTEST_SKIP() << "poppler-utils or chromium is missing";
    for (const char* alignment : {"left", "center", "right"}) {
        // Three lines in a frame three times as tall: centred, they would sit some 100 pt lower.
        const PictureBookCase c = blankPage({pbText(100, 0, "Owls call softly over the quiet meadow as the moon climbs above the hills",
                                                    frame(0.2, 0.25, 0.6, 0.5),
                                                    {{"alignment", alignment}, {"style", PbJson{{"fontSize", 28}}}})});
        const QImage printed = render(pdfOf(c), 1, 72).copy(9, 9, 612, 612);
        QTemporaryDir dir;
        QString said;
        const QImage browser = chromiumShot(unpackedPage(epubOf(c), dir, 1), QSize(612, 612), &said);
        ASSERT_FALSE(browser.isNull()) << said.toStdString();
        keepScreenshot(sideBySide(printed, browser), QStringLiteral("text_lines_%1_pdf_and_epub.png").arg(QLatin1String(alignment)));
        const std::vector<QRect> pdf = inkLines(printed), epub = inkLines(browser);
        ASSERT_EQ(pdf.size(), 3u) << alignment;  // the same breaks, or the bands would not match
        ASSERT_EQ(epub.size(), pdf.size()) << alignment;
        // The first line's capitals start at the frame's top (153 pt) plus the ascent's headroom.
        EXPECT_NEAR(pdf[0].top(), 153 + 6, 4) << alignment;
        for (std::size_t i = 0; i < pdf.size(); ++i) {
            const std::string where = std::string(alignment) + ", line " + std::to_string(i + 1);
            EXPECT_NEAR(epub[i].top(), pdf[i].top(), 2) << where;
            EXPECT_NEAR(epub[i].bottom(), pdf[i].bottom(), 2) << where;
            EXPECT_NEAR(epub[i].left(), pdf[i].left(), 2) << where;
            EXPECT_NEAR(epub[i].right(), pdf[i].right(), 2) << where;
        }
    }
}

// A positive angle turns clockwise on the printed page, as the studio's canvas and the browser
// show it.
TEST(PictureBookFilesTest, TurnedElementsLeanAsInTheEpub) {
    if (!hasTools({"pdftoppm"})) GTEST_SKIP() << "poppler-utils is missing";
    const PictureBookCase c = blankPage({pbImage(100, 0, pbId(40), frame(0.3, 0.45, 0.4, 0.1, 30))});
    const QImage printed = render(pdfOf(c), 1, 72).copy(9, 9, 612, 612);
    std::vector<std::pair<const char*, QImage>> views{{"pdf", printed}};
    QTemporaryDir dir;
    const bool browsing = hasTools({"chromium"});
    if (browsing) {
        QString said;
        views.emplace_back("epub", chromiumShot(unpackedPage(epubOf(c), dir, 1), QSize(612, 612), &said));
        ASSERT_FALSE(views.back().second.isNull()) << said.toStdString();
    }
    for (const auto& [name, page] : views) {
        ASSERT_GE(page.width(), 612) << name;
        keepScreenshot(page, QStringLiteral("turned_bar_%1.png").arg(QLatin1String(name)));
        const QPoint centre(306, 306);
        EXPECT_TRUE(dark(page.pixel(centre + QPoint(80, 46)))) << name;
        EXPECT_FALSE(dark(page.pixel(centre + QPoint(80, -46)))) << name;
        EXPECT_TRUE(dark(page.pixel(centre + QPoint(-80, -46)))) << name;
        EXPECT_FALSE(dark(page.pixel(centre + QPoint(-80, 46)))) << name;
        const InkSpread bar = inkSpread(page, dark);
        EXPECT_NEAR(bar.angleDegrees, 30, 1) << name;
        EXPECT_NEAR(bar.centre.x(), 306, 3) << name;
        EXPECT_NEAR(bar.centre.y(), 306, 3) << name;
    }
    if (!browsing) GTEST_SKIP() << "chromium is not installed: only the PDF was checked";
    // The printed bar and the browser's lie on one another.
    const InkSpread pdf = inkSpread(views[0].second, dark), epub = inkSpread(views[1].second, dark);
    EXPECT_NEAR(epub.angleDegrees, pdf.angleDegrees, 0.5);
    EXPECT_NEAR(epub.centre.x(), pdf.centre.x(), 1.5);
    EXPECT_NEAR(epub.centre.y(), pdf.centre.y(), 1.5);
    EXPECT_NEAR(double(epub.count) / double(pdf.count), 1.0, 0.05);
}

// Input an author or a broken download could bring: each gives a sound file or its own error.
TEST(PictureBookFilesTest, HostileBooksGiveAFileOrTheirError) {
    if (!hasTools({"qpdf"})) GTEST_SKIP() << "qpdf is missing";
    struct Case {
        const char* name;
        std::function<void(PictureBookCase&)> change;
        const char* pdfError;  // null: a file
        const char* epubError;
    };
    const auto first = [](PictureBookCase& c) -> PictureBookPageElement& { return c.spreads[0].pages->at(0).elements->at(0); };
    const Case cases[] = {
        {"geometry and payload that are no objects", [&](PictureBookCase& c) {
             first(c).geometryJson = "[1, 2]";
             first(c).payloadJson = "7";
         }, "Picture-book export has unavailable illustrations.", "Picture-book EPUB export has blocking preflight issues."},
        {"frames of 1e308 and NaN", [&](PictureBookCase& c) {
             first(c).geometryJson = R"({"x": 1e308, "y": -1e308, "width": 1e308, "height": 1e308, "rotationDegrees": 1e308})";
             c.spreads[0].pages->at(0).elements->push_back(pbText(101, 1, "NaN", frame(0, 0, 1, 1)));
             c.spreads[0].pages->at(0).elements->back().geometryJson = R"({"x": NaN})";
         }, nullptr, nullptr},
        {"a Delta that is no JSON", [](PictureBookCase& c) {
             c.spreads[0].pages->at(0).elements->push_back(pbElement(101, "text", 1, frame(0.1, 0.1, 0.8, 0.3), {{"delta", "{{not json"}}));
         }, nullptr, nullptr},
        {"text and colours that try the writers", [](PictureBookCase& c) {
             c.spreads[0].pages->at(0).backgroundColor = "#zzz";
             c.spreads[0].pages->at(0).elements->push_back(pbText(
                 101, 1, "& < > \" ' \u202E \x01\x1F \xF0\x9F\x98\x80 \xE0\xB8\x81 " + std::string(3000, 'x'),
                 frame(0.1, 0.1, 0.8, 0.8), {{"color", "red"}, {"style", PbJson{{"fontSize", 1e9}, {"bold", "yes"}}}}));
         }, nullptr, nullptr},
        {"a picture whose MIME type lies", [](PictureBookCase& c) { c.assets[0].mimeType = "image/jpeg"; }, nullptr, nullptr},
        {"no pages", [](PictureBookCase& c) { c.spreads.clear(); }, nullptr,
         "Picture-book EPUB export has blocking preflight issues."},
        {"a wrong kind of text", [&](PictureBookCase& c) {
             c.spreads[0].pages->at(0).elements->push_back(pbElement(101, "text", 1, frame(0.1, 0.1, 0.5, 0.5), {{"alignment", 3}}));
         }, nullptr, "Element 00000000-0000-4000-8000-000000000101: \"alignment\" must be a text, not a number."},
    };
    for (const auto& c : cases) {
        PictureBookCase book = blankPage({pbImage(100, 0, pbId(40), frame(0, 0, 1, 1))});
        c.change(book);
        const std::pair<const char*, std::function<QByteArray()>> runs[] = {
            {c.pdfError, [&] { return pdfOf(book); }}, {c.epubError, [&] { return epubOf(book); }}};
        for (const auto& [error, run] : runs) {
            try {
                const QByteArray out = run();
                EXPECT_EQ(error, nullptr) << c.name << ": no error";
                if (out.startsWith("%PDF-")) {
                    QString output;
                    EXPECT_EQ(qpdfCheck(out, &output), 0) << c.name << output.toStdString();
                } else {
                    for (const auto& n : entryNames(out)) {
                        if (n.ends_with(".xhtml") || n.ends_with(".opf")) {
                            EXPECT_EQ(xmlProblem(QByteArray::fromStdString(entryText(out, n.c_str()))), "") << c.name << " " << n;
                        }
                    }
                }
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), error ? error : "(none)") << c.name;
            }
        }
    }
}

// 16000 x 16000 pixels go into the PDF and the EPUB as they are; the checks read them at 1/8.
TEST(PictureBookFilesTest, AHugeJpegPassesThrough) {
    if (!hasTools({"pdfimages"})) GTEST_SKIP() << "poppler-utils is missing";
    PictureBookCase c = blankPage({});
    const QByteArray huge = largeGreyJpeg(16000, 16000);
    c.assets.clear();
    c.bytes.clear();
    c.add(pbAsset(40, "huge.jpg", "image/jpeg", 16000, 16000, "Grey"), huge);
    c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0, 0, 1, 1)));
    EXPECT_TRUE(PictureBookPdfGenerator::preflight(c.bytes, c.assets, c.document, c.spreads).empty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.pdf"));
    writeBytes(path, pdfOf(c));
    const ToolRun list = runTool(findTool("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_TRUE(list.output.contains(QRegularExpression(QStringLiteral("16000\\s+16000\\s+gray\\s+1\\s+8\\s+jpeg"))))
        << list.output.toStdString();
    EXPECT_TRUE(extractedImages(pdfOf(c), dir).contains(huge));
    const QByteArray epub = epubOf(c);
    tessarine_export::ArchiveReader reader(epub);
    EXPECT_TRUE(reader.contains(QString::fromStdString("EPUB/images/" + pbId(40).toString() + ".jpg")));
}

TEST(PictureBookFilesTest, AThousandPages) {
    if (!hasTools({"qpdf"})) GTEST_SKIP() << "qpdf is missing";
    PictureBookCase c = blankPage({});
    c.spreads.clear();
    c.add(pbAsset(41, "dot.jpg", "image/jpeg", 64, 64, "A dot"), imageBytes(64, 64, "JPEG"));
    for (int s = 0; s < 500; ++s) {
        std::vector<PictureBookPage> pages;
        for (int p = 0; p < 2; ++p)
            pages.push_back(pbPage(10000 + 2 * s + p, p,
                                   {pbImage(200000 + 2 * s + p, 0, pbId(41), frame(0.4, 0.4, 0.2, 0.2)),
                                    pbText(300000 + 2 * s + p, 1, "Page " + std::to_string(2 * s + p + 1), frame(0.1, 0.8, 0.8, 0.1))}));
        c.spreads.push_back(pbSpread(5000 + s, s, std::move(pages)));
    }
    const QByteArray pdf = pdfOf(c);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    writeBytes(path, pdf);
    EXPECT_EQ(runTool(findTool("qpdf"), {QStringLiteral("--show-npages"), path}).output.trimmed(), QStringLiteral("1000"));
    // One picture object however many pages draw it.
    EXPECT_EQ(extractedImages(pdf, dir).size(), 1000);
    const ToolRun list = runTool(findTool("pdfimages"), {QStringLiteral("-list"), path});
    QSet<QString> objects;
    for (const QString& line : list.output.split(QLatin1Char('\n')).mid(2)) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        if (cols.size() >= 12) objects.insert(cols[10]);
    }
    EXPECT_EQ(objects.size(), 1);
    const QByteArray epub = epubOf(c);
    // The pages, the two pictures, the four fonts, and mimetype, container, style, navigation and package.
    EXPECT_EQ(entryNames(epub).size(), std::size_t(1000 + 2 + 4 + 5));
}
