// The cover files as printers and readers take them: every starter cover on a 6 x 9 inch book of
// 200 pages, checked with qpdf, pdffonts and pdfimages and rendered with pdftoppm into the build's
// screenshots folder; and elements turned as the designer's canvas shows them.
#include "cover/cover_templates.h"
#include "cover_test_support.h"
#include "pdf/font_bytes_loader.h"
#include "pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace cover_testing;
using tessarine_testing::hasTool;
using tessarine_testing::runTool;

namespace {

const QString kShots = QStringLiteral(TESSARINE_SCREENSHOT_DIR);

QString saved(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The page dictionary of a one-page PDF as qpdf --json shows it.
Json pageOf(const QString& path) {
    const Json doc = Json::parse(runTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), path}).out.toStdString());
    for (const auto& [key, object] : doc["qpdf"][1].items()) {
        const Json& value = object.contains("value") ? object["value"] : object;
        if (value.is_object() && value.value("/Type", "") == "/Page") return value;
    }
    return Json();
}

std::vector<double> boxOf(const Json& page, const char* name) {
    std::vector<double> box;
    if (page.contains(name))
        for (const Json& v : page[name]) box.push_back(std::round(v.get<double>() * 10000) / 10000);
    return box;
}

// Painted artwork, so a reader can see it is there: a dusk gradient with a lighthouse's beam.
QByteArray artworkJpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x1B, 0x26, 0x4F));
    sky.setColorAt(0.7, QColor(0xE0, 0x7A, 0x5F));
    sky.setColorAt(1, QColor(0x3D, 0x40, 0x5B));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(0xF4, 0xF1, 0xDE, 160));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(w * 0.5, h * 0.55), QPointF(0, h * 0.3), QPointF(0, h * 0.45)}));
    p.setBrush(QColor(0xF4, 0xF1, 0xDE));
    p.drawRect(QRectF(w * 0.46, h * 0.55, w * 0.08, h * 0.3));
    p.end();
    return encoded(image, "JPEG", 90);
}

CoverRenderDocument atlasDocument(const CoverTemplate& t, const QByteArray& artwork) {
    int n = 0;
    CoverTemplateInput in;
    in.title = "The Lighthouse Keeper's Atlas";
    in.creator = "Mara Quill";
    in.artworkAssetId = kFront;
    in.newElementId = [&n] { return "00000000-0000-4000-8000-00000000000" + std::to_string(++n); };
    CoverRenderDocument d = documentOf(t.buildComposition(in), 200);
    d.title = in.title;
    d.creator = in.creator;
    d.assets = {{kFront, "A lighthouse at dusk", artwork}};
    return d;
}

bool needTools() {
    for (const char* tool : {"qpdf", "pdffonts", "pdfimages", "pdftoppm", "pdfinfo"})
        if (!hasTool(QLatin1String(tool))) return false;
    return true;
}

}  // namespace

TEST(CoverPdfFiles, EveryStarterCoverPrintsTrueToSize) {
    if (!needTools()) GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    QDir().mkpath(kShots);
    const QByteArray artwork = artworkJpeg(1875, 2775);
    const RootBundleFontLoader fonts;
    for (const CoverTemplate& t : CoverTemplates::all()) {
        const std::string name = t.label;
        const CoverRenderDocument d = atlasDocument(t, artwork);
        EXPECT_EQ(errorCodes(CoverCompositionPreflight::run(d, fonts)), std::vector<std::string>{}) << name;
        const QString stem = QString::fromStdString(templateKeyText(t.key)).section(QLatin1Char('.'), 1);
        const QString wrap =
            saved(dir, stem + QStringLiteral("-wrap.pdf"), CoverCompositionPdfGenerator::generateWrap(d, fonts));

        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), wrap}).exitCode, 0) << name;
        const Json page = pageOf(wrap);
        // 2 x 432 + 2 x 9 + 200 x 0.162144 by 648 + 2 x 9; the trim 9 pt inside; the bleed the page.
        EXPECT_EQ(boxOf(page, "/MediaBox"), (std::vector<double>{0, 0, 914.4288, 666})) << name;
        EXPECT_EQ(boxOf(page, "/TrimBox"), (std::vector<double>{9, 9, 905.4288, 657})) << name;
        EXPECT_EQ(boxOf(page, "/BleedBox"), boxOf(page, "/MediaBox")) << name;

        // Every font embedded: the last-but-two column of each row after the header.
        const QStringList fontRows = runTool(QStringLiteral("pdffonts"), {wrap}).out.split(QLatin1Char('\n'));
        int rows = 0;
        for (qsizetype i = 2; i < fontRows.size(); ++i) {
            const QStringList cols = fontRows[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (cols.size() < 5) continue;
            ++rows;
            EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << name << ": " << fontRows[i].toStdString();
        }
        // Bold and regular of the template's face; Blank has no text.
        EXPECT_EQ(rows, t.blank ? 0 : 2) << name;
        // Artwork kept as its pixels: no JPEG re-encoding.
        const QString images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), wrap}).out;
        EXPECT_FALSE(images.contains(QStringLiteral("jpeg"))) << images.toStdString();
        if (t.requiresArtwork) {
            EXPECT_TRUE(images.contains(QStringLiteral("image"))) << images.toStdString();
        }

        const QString front = saved(dir, stem + QStringLiteral("-front.pdf"),
                                    CoverCompositionPdfGenerator::generateSurface(d, CoverSurface::front, fonts));
        EXPECT_EQ(boxOf(pageOf(front), "/MediaBox"), (std::vector<double>{0, 0, 432, 648})) << name;
        EXPECT_EQ(boxOf(pageOf(front), "/TrimBox"), (std::vector<double>{0, 0, 432, 648})) << name;

        EXPECT_EQ(runTool(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-singlefile"), wrap, kShots + QStringLiteral("/cover_wrap_") + stem})
                      .exitCode,
                  0);
    }
}

TEST(CoverPdfFiles, TurnsElementsAsTheCanvasShows) {
    if (!needTools()) GTEST_SKIP() << "qpdf and poppler-utils are needed";
    // A bar, red on its left half and blue on its right.
    QImage bar(400, 40, QImage::Format_RGB32);
    bar.fill(Qt::red);
    for (int y = 0; y < 40; ++y)
        for (int x = 200; x < 400; ++x) bar.setPixel(x, y, qRgb(0, 0, 255));
    const char* kBar = "66666666-6666-4666-8666-666666666666";
    Json turned = imageElement(kPicture, "front", 1, kBar, 0.1, 0.45, 0.8, 0.1);
    turned["rotationDegrees"] = 30;
    turned["fit"] = "contain";
    Json spineBar = imageElement(kFront, "spine", 0, kBar, 0.05, 0.1, 0.9, 0.3);
    spineBar["rotationDegrees"] = 90;
    Json spineLine = textElement(kSpine, "spine", 1, "READS DOWNWARDS", 0.05, 0.45, 0.9, 0.5);
    spineLine["rotationDegrees"] = 90;
    spineLine["color"] = "#FFFFFF";
    Json j =
        composition(Json::array({textElement(kTitle, "front", 0, "Turned thirty degrees", 0.1, 0.1, 0.8, 0.2), turned,
                                 textElement(kBlurb, "back", 0, "Back", 0.1, 0.1, 0.8, 0.2), spineBar, spineLine}));
    j["bleedPt"] = 0;
    auto d = documentOf(CoverComposition::fromJson(j), 200);
    d.assets = {{kBar, "Bar", encoded(bar, "PNG")}};
    const RootBundleFontLoader fonts;
    QTemporaryDir dir;
    const QString wrap = saved(dir, QStringLiteral("turned.pdf"), CoverCompositionPdfGenerator::generateWrap(d, fonts));
    QDir().mkpath(kShots);
    const QString shot = kShots + QStringLiteral("/cover_turned_elements");
    // 72 dpi: one pixel per point, the page's top-left at the image's.
    ASSERT_EQ(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                   QStringLiteral("-singlefile"), wrap, shot})
                  .exitCode,
              0);
    const QImage image(shot + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    const auto colourAt = [&](double x, double y) {
        return image.pixelColor(int(std::lround(x)), int(std::lround(y)));
    };
    const auto isRed = [](QColor c) { return c.red() > 200 && c.blue() < 60; };
    const auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 60; };
    // Front from x 432 + 32.4288; the bar's centre at the frame's centre, 0.5 x 432 and 0.5 x 648 in.
    const double cx = 432 + 32.4288 + 216, cy = 324;
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    // Turned clockwise, y downwards: the right (blue) end dips to the lower right.
    EXPECT_TRUE(isBlue(colourAt(cx + 100 * c30, cy + 100 * s30))) << "lower right";
    EXPECT_TRUE(isRed(colourAt(cx - 100 * c30, cy - 100 * s30))) << "upper left";
    EXPECT_FALSE(isBlue(colourAt(cx + 100 * c30, cy - 100 * s30))) << "upper right stays clear";
    // The spine bar turned a quarter: its left (red) half on top, its right (blue) below.
    const double sx = 432 + 16.2144;
    EXPECT_TRUE(isRed(colourAt(sx, 648 * (0.1 + 0.3 * 0.25)))) << "spine top";
    EXPECT_TRUE(isBlue(colourAt(sx, 648 * (0.1 + 0.3 * 0.75)))) << "spine bottom";
}
