// The 100-page comic to a fixed-layout EPUB and to a print PDF with bleed, in process. With
// --write-comic DIR it writes the same comic as DIR/comic.json and its pictures instead, for
// compare.py, which times the command-line writer beside zip and rsvg-convert.
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_pdf_generator.h"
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

// Used for the art, the JSON and the in-memory document alike. There is one picture a page, so
// page n always finds its asset "art-(n+1)".
constexpr int kPages = 100;

// A photograph-like page of art: gradients and noise, so the JPEG weighs what real art does.
QByteArray pageArt(int n) {
    // The size must match the pixelWidth and pixelHeight that comicJson() and comic() state for
    // each asset.
    QImage image(2400, 3600, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 2400, 3600);
    // Hues turn by 37 degrees a page and wrap at 360: page 10 starts at 370 % 360 = 10 and ends at
    // 490 % 360 = 130.
    g.setColorAt(0, QColor::fromHsv((n * 37) % 360, 160, 220));
    g.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    // Seeded by the page number alone, so a page looks the same in every run, and the pages differ
    // from each other.
    QRandomGenerator rng(quint32(n + 1));
    // One draw a statement: the order of a call's arguments is the compiler's, and the same seed
    // must paint the same art from every compiler.
    for (int i = 0; i < 400; ++i) {
        const QRgb colour = rng.generate();
        // bounded() leaves out its upper limit: pen widths run from 2 to 31, and the radii below
        // from 20 to 319.
        const int width = 2 + rng.bounded(30);
        p.setPen(QPen(QColor::fromRgb(colour), width));
        const int x = rng.bounded(2400);
        const int y = rng.bounded(3600);
        const int rx = 20 + rng.bounded(300);
        const int ry = 20 + rng.bounded(300);
        p.drawEllipse(QPointF(x, y), rx, ry);
    }
    // Painting is finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The one description of pages, panels and elements: writeComic() dumps it to a file and comic()
// reads its pages back into records, so both forms of the book hold the same layout. The ordered
// JSON type keeps the keys in the order written here.
nlohmann::ordered_json comicJson() {
    using J = nlohmann::ordered_json;
    J doc = {{"id", "bench-comic"}, {"title", "Bench Comic"}, {"language", "en"}, {"creator", "Bench"},
             {"trimWidthPt", 477}, {"trimHeightPt", 738}, {"bleedPt", 9}, {"safeMarginPt", 0}};
    J assets = J::array(), pages = J::array();
    const char* kinds[] = {"balloon", "caption", "soundEffect", "text"};
    for (int n = 0; n < kPages; ++n) {
        const std::string art = "art-" + std::to_string(n + 1);
        assets.push_back({{"id", art}, {"pixelWidth", 2400}, {"pixelHeight", 3600}, {"altText", "Page art"},
                          {"file", art + ".jpg"}});
        J panels = J::array(), elements = J::array();
        // Runs on across the panels of one page, so no two elements share a reading order. Panel 0
        // takes 0 to 4 (an artwork and four texts), panel 1 takes 5 to 9, and the others take four
        // each, up to 25.
        int order = 0;
        for (int k = 0; k < 6; ++k) {
            const std::string id = "p" + std::to_string(k);
            // Two columns by three rows, in fractions of the page. Panel 3 gets x = 0.04 + 0.48 =
            // 0.52 and y = 0.04 + 0.32 = 0.36. The right column and the bottom row both end at
            // 0.96.
            panels.push_back({{"id", id}, {"sortOrder", k}, {"readingOrder", k}, {"x", 0.04 + 0.48 * (k % 2)},
                              {"y", 0.04 + 0.32 * (k / 2)}, {"width", 0.44}, {"height", 0.28}});
            // Only the first two panels hold art, and both use the page's one picture: cropX is 0
            // for panel 0 and 0.5 for panel 1, so they take its left and right halves.
            if (k < 2)
                elements.push_back({{"id", "a" + std::to_string(k)}, {"panelId", id}, {"type", "artwork"},
                                    {"readingOrder", order++}, {"sortOrder", 0}, {"assetId", art}, {"x", 0}, {"y", 0},
                                    {"width", 1}, {"height", 1}, {"cropX", 0.5 * k}, {"cropWidth", 0.5}});
            // One element of each text kind, side by side. The last starts at 0.05 + 0.22 * 3 =
            // 0.71 and ends at 0.91, within the panel. Their sort orders of 1 to 4 come after the
            // artwork's 0.
            for (int e = 0; e < 4; ++e)
                elements.push_back({{"id", id + "-l" + std::to_string(e)}, {"panelId", id}, {"type", kinds[e]},
                                    {"readingOrder", order++}, {"sortOrder", 1 + e}, {"x", 0.05 + 0.22 * e},
                                    {"y", 0.1}, {"width", 0.2}, {"height", 0.35},
                                    {"text", "Line " + std::to_string(e) + " of panel " + std::to_string(k)},
                                    {"fontSize", 9}});
        }
        pages.push_back({{"id", "page-" + std::to_string(n + 1)}, {"panels", panels}, {"elements", elements}});
    }
    doc["assets"] = assets;
    doc["pages"] = pages;
    return doc;
}

ComicBookExportDocument comic() {
    // Painting and encoding 100 large pictures is slow, and the library may call a benchmark
    // function several times to settle its iteration count, so the document is made once. Callers
    // get a copy, which they take before their timed loops.
    static const ComicBookExportDocument document = [] {
        const nlohmann::ordered_json json = comicJson();
        ComicBookExportDocument d;
        // These values and the asset fields below are written out again instead of being read from
        // the JSON, so a change in comicJson() has to be made here too.
        d.id = "bench-comic";
        d.title = "Bench Comic";
        d.language = "en";
        d.pageWidthPt = 477;
        d.pageHeightPt = 738;
        d.bleedPt = 9;
        for (int n = 0; n < kPages; ++n) {
            ComicBookExportAsset a;
            a.id = "art-" + std::to_string(n + 1);
            a.pixelWidth = 2400;
            a.pixelHeight = 3600;
            a.altText = "Page art";
            a.bytes = pageArt(n);
            d.assets.push_back(a);
        }
        for (const auto& page : json["pages"]) {
            ComicBookExportPage p;
            p.id = page["id"];
            for (const auto& x : page["panels"]) {
                ComicBookExportPanel panel;
                panel.id = x["id"];
                // One value serves for both, since comicJson() gives a panel the same number as
                // sort order and reading order.
                panel.sortOrder = panel.readingOrder = x["sortOrder"];
                panel.x = x["x"], panel.y = x["y"], panel.width = x["width"], panel.height = x["height"];
                p.panels.push_back(panel);
            }
            for (const auto& x : page["elements"]) {
                ComicBookExportElement e;
                e.id = x["id"];
                e.panelId = x["panelId"].get<std::string>();
                const std::string type = x["type"];
                // Whatever is not one of the four names becomes text. comicJson() writes just one
                // other name, "text", but a new kind added there would end up as text here without
                // any error.
                e.type = type == "artwork"       ? ComicBookExportElementType::artwork
                         : type == "balloon"     ? ComicBookExportElementType::balloon
                         : type == "caption"     ? ComicBookExportElementType::caption
                         : type == "soundEffect" ? ComicBookExportElementType::soundEffect
                                                 : ComicBookExportElementType::text;
                e.readingOrder = x["readingOrder"];
                e.sortOrder = x["sortOrder"];
                e.x = x["x"], e.y = x["y"], e.width = x["width"], e.height = x["height"];
                // Artworks have an asset and a crop, the other kinds have text and a font size.
                // The JSON is const, and operator[] on a const object must not be given a missing
                // key, so each optional key is looked for first.
                if (x.contains("assetId")) e.assetId = x["assetId"].get<std::string>();
                if (x.contains("text")) e.text = x["text"].get<std::string>();
                // Looking for cropX is enough, because comicJson() writes cropX and cropWidth
                // together.
                if (x.contains("cropX")) e.cropX = x["cropX"], e.cropWidth = x["cropWidth"];
                if (x.contains("fontSize")) e.fontSize = x["fontSize"];
                p.elements.push_back(e);
            }
            d.pages.push_back(p);
        }
        return d;
    }();
    return document;
}

void BM_ComicEpub(benchmark::State& state) {
    const ComicBookExportDocument d = comic();
    // The loader is made once, outside the loop, and passed to every iteration.
    const RootBundleFontLoader fonts(QStringLiteral(TESSARINE_ASSETS_DIR));
    for (auto _ : state) benchmark::DoNotOptimize(ComicBookEpubGenerator::generate(d, fonts));
}
BENCHMARK(BM_ComicEpub)->Unit(benchmark::kMillisecond);

void BM_ComicPdfWithBleed(benchmark::State& state) {
    const ComicBookExportDocument d = comic();
    const RootBundleFontLoader fonts(QStringLiteral(TESSARINE_ASSETS_DIR));
    // DoNotOptimize keeps the otherwise unused result, so the compiler cannot drop the work that
    // makes it.
    for (auto _ : state) benchmark::DoNotOptimize(ComicBookPdfGenerator::generate(d, fonts, true));
}
BENCHMARK(BM_ComicPdfWithBleed)->Unit(benchmark::kMillisecond);

// Returns the exit code of the process, which main() passes on: 0 when done, 1 when the folder or
// a file cannot be opened or a picture cannot be written. Pictures written before a failure stay
// in place.
int writeComic(const QString& dirPath) {
    QDir dir(dirPath);
    // Making "." creates the folder itself with any missing parents, and succeeds if it is already
    // there.
    if (!dir.mkpath(QStringLiteral("."))) return 1;
    for (int n = 0; n < kPages; ++n) {
        // The name has to match the "file" entry that comicJson() gives the asset. The file closes
        // at the end of each pass.
        QFile f(dir.filePath(QStringLiteral("art-%1.jpg").arg(n + 1)));
        if (!f.open(QIODevice::WriteOnly) || f.write(pageArt(n)) < 0) return 1;
    }
    QFile json(dir.filePath(QStringLiteral("comic.json")));
    if (!json.open(QIODevice::WriteOnly)) return 1;
    json.write(QByteArray::fromStdString(comicJson().dump(1)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Handled before the benchmark library sees the arguments, and only with exactly one folder
    // after the option. The application object already exists at this point, as it does for the
    // benchmarks, and both paths paint with pageArt().
    if (argc == 3 && std::strcmp(argv[1], "--write-comic") == 0) return writeComic(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
