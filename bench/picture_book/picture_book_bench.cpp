// A picture book of 32 spreads (64 pages of 8.5 x 8.5 in with a 9 pt bleed, each a full-bleed
// 2625 x 2625 JPEG and a text block) to a print PDF and a fixed-layout EPUB, in process. With
// --write-book DIR it writes the same book as DIR/book.json and its pictures instead, for
// compare.py, which times the command-line writer beside rsvg-convert and zip.
#include "fixed_layout/picture_book_epub_generator.h"
#include "fixed_layout/picture_book_json.h"
#include "pdf/font_bytes_loader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstring>

using namespace tessarine_export;
using namespace tessarine_export::fixed_layout;

namespace {

// Must stay even: bookJson pairs the pages into kPages / 2 spreads.
constexpr int kPages = 64;
// The 9 pt bleed is 0.125 in on each side, so 8.5 + 2 * 0.125 = 8.75 in, and 8.75 * 300 = 2625.
constexpr int kPixels = 2625;  // 8.75 in at 300 DPI: the page and its bleed

// A painted page: soft washes and shapes, so the JPEG weighs what scanned art does (about 1 MB).
QByteArray pageArt(int n) {
    QImage image(kPixels, kPixels, QImage::Format_RGB32);
    QPainter p(&image);
    // The hues step by 29 degrees a page and wrap at 360, with the outer colour 150 degrees
    // further on: page 13 gets 17 and 167.
    QRadialGradient g(QPointF(kPixels * 0.3, kPixels * 0.3), kPixels);
    g.setColorAt(0, QColor::fromHsv((n * 29) % 360, 90, 250));
    g.setColorAt(1, QColor::fromHsv((n * 29 + 150) % 360, 180, 120));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // Seeded from the page number, so a page looks the same in each run, and in the benchmark as
    // in the book written to disk.
    QRandomGenerator rng(quint32(n + 7));
    // One draw a statement: the order of a call's arguments is the compiler's, and the same seed
    // must paint the same art from every compiler.
    for (int i = 0; i < 160; ++i) {
        QColor c = QColor::fromRgb(rng.generate());
        // Alpha runs from 60 to 179, so the shapes below show through and the colours mix.
        c.setAlpha(60 + int(rng.bounded(120)));
        p.setPen(QPen(c.darker(130), 1 + rng.bounded(12)));
        p.setBrush(c);
        const int x = rng.bounded(kPixels);
        const int y = rng.bounded(kPixels);
        // Radii run from 30 to 289 pixels. An ellipse near the edge is cut off by the image.
        const int rx = 30 + rng.bounded(260);
        const int ry = 30 + rng.bounded(260);
        p.drawEllipse(QPointF(x, y), rx, ry);
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

// The kind keeps the id ranges apart: 0 for the book, 1 assets, 2 spreads, 3 pages and 4 elements.
// Kind 4 with number 3 gives 00000000-0000-4000-8004-000000000003.
std::string uuid(int kind, int n) {
    char text[64];
    std::snprintf(text, sizeof text, "00000000-0000-4000-%04d-%012d", 8000 + kind, n);
    return text;
}

nlohmann::ordered_json bookJson() {
    using J = nlohmann::ordered_json;
    // Sizes are in points: 612 / 72 = 8.5 in. The ordered JSON type keeps the keys as they are
    // inserted here.
    J book = {{"id", uuid(0, 1)}, {"title", "Bench Picture Book"}, {"language", "en"}, {"creator", "Bench"},
              {"trimWidthPt", 612}, {"trimHeightPt", 612}, {"bleedPt", 9}, {"safeMarginPt", 36}};
    J assets = J::array(), spreads = J::array();
    for (int n = 0; n < kPages; ++n)
        assets.push_back({{"id", uuid(1, n)}, {"originalFileName", "page-" + std::to_string(n + 1) + ".jpg"},
                          {"mimeType", "image/jpeg"}, {"pixelWidth", kPixels}, {"pixelHeight", kPixels},
                          {"altText", "The painting of page " + std::to_string(n + 1)},
                          {"file", "page-" + std::to_string(n + 1) + ".jpg"}});
    for (int s = 0; s < kPages / 2; ++s) {
        J pages = J::array();
        for (int k = 0; k < 2; ++k) {
            // Numbers the pages through the whole book, so spread 31 holds pages 62 and 63. Each
            // page takes two element ids, 2n and 2n + 1, and its picture refers to the asset with
            // the same n.
            const int n = 2 * s + k;
            const std::string words = "Page " + std::to_string(n + 1) +
                                      ". The fox walked along the river until the moon came up over the hills.\n";
            pages.push_back(
                {{"id", uuid(3, n)}, {"sortOrder", k},
                 {"elements",
                  J::array({{{"id", uuid(4, 2 * n)}, {"type", "image"}, {"sortOrder", 0},
                             {"geometry", {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}}},
                             {"payload", {{"assetId", uuid(1, n)}}}},
                            {{"id", uuid(4, 2 * n + 1)}, {"type", "text"}, {"sortOrder", 1},
                             {"geometry", {{"x", 0.1}, {"y", 0.72}, {"width", 0.8}, {"height", 0.18}}},
                             {"payload", {{"delta", J::array({{{"insert", words}}}).dump()},
                                          {"style", {{"fontSize", 22}}}, {"color", "#FFFFFF"}}}}})}});
        }
        spreads.push_back({{"id", uuid(2, s)}, {"sortOrder", s}, {"layout", "facing"}, {"pages", pages}});
    }
    book["assets"] = assets;
    book["spreads"] = spreads;
    return book;
}

// Painted and parsed once, then shared by both benchmarks. The reader asks for pictures by file
// name: "page-12.jpg" loses its first five characters, stoi reads 12 and stops at the dot, and
// art[11] is the picture.
const PictureBookFile& book() {
    static const PictureBookFile file = [] {
        std::vector<QByteArray> art;
        for (int n = 0; n < kPages; ++n) art.push_back(pageArt(n));
        return readPictureBookJson(QByteArray::fromStdString(bookJson().dump()), [&](const std::string& name) {
            return std::optional<QByteArray>(art[std::stoi(name.substr(5)) - 1]);
        });
    }();
    return file;
}

void BM_PictureBookPdf(benchmark::State& state) {
    // Fetched before the loop, so painting the pages isn't part of the measured time; the fonts'
    // loader is made out here too.
    const PictureBookFile& b = book();
    const RootBundleFontLoader fonts(QStringLiteral(TESSARINE_ASSETS_DIR));
    for (auto _ : state)
        benchmark::DoNotOptimize(PictureBookPdfGenerator::generate(b.assetBytes, b.assets, b.document, true, b.spreads, &fonts));
}
BENCHMARK(BM_PictureBookPdf)->Unit(benchmark::kMillisecond);

void BM_PictureBookEpub(benchmark::State& state) {
    const PictureBookFile& b = book();
    const RootBundleFontLoader fonts(QStringLiteral(TESSARINE_ASSETS_DIR));
    for (auto _ : state)
        benchmark::DoNotOptimize(PictureBookEpubGenerator::generate(b.assetBytes, b.assets, b.document, b.spreads, &fonts));
}
BENCHMARK(BM_PictureBookEpub)->Unit(benchmark::kMillisecond);

// Returns the process's exit code, 1 when the directory or a picture can't be written. The file
// names have to match the "file" fields that bookJson gives the assets.
int writeBook(const QString& dirPath) {
    QDir dir(dirPath);
    if (!dir.mkpath(QStringLiteral("."))) return 1;
    for (int n = 0; n < kPages; ++n) {
        QFile f(dir.filePath(QStringLiteral("page-%1.jpg").arg(n + 1)));
        if (!f.open(QIODevice::WriteOnly) || f.write(pageArt(n)) < 0) return 1;
    }
    QFile json(dir.filePath(QStringLiteral("book.json")));
    if (!json.open(QIODevice::WriteOnly)) return 1;
    json.write(QByteArray::fromStdString(bookJson().dump(1)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin when it is built.
    // Offscreen lets the program run without a display, and a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Handled before the benchmark library sees the arguments. It takes exactly the option and a
    // directory; with any other count the benchmarks run.
    if (argc == 3 && std::strcmp(argv[1], "--write-book") == 0) return writeBook(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
