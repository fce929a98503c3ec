// Print covers, each beside its anchor in the same run:
// - a 200-element design validated, written and read back, beside nlohmann's parse and dump of the
//   same text;
// - a 6 x 9 inch wrap (a 1875 x 2775 JPEG front, four texts) beside rsvg-convert's PDF of the same
//   wrap as SVG (skipped without rsvg-convert);
// - the front surface alone.
#include "cover/cover_render.h"
#include "cover/cover_templates.h"
#include "pdf/font_bytes_loader.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tessarine_export;
using namespace tessarine_export::cover;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Loads from the assets directory fixed when the program is built; the loader is made at first use
// and shared by the cover benchmarks.
const RootBundleFontLoader& fonts() {
    static const RootBundleFontLoader l(QStringLiteral(TESSARINE_ASSETS_DIR));
    return l;
}

// An id has 36 characters, and the buffer one more for the closing zero. The number is padded to
// twelve digits, so 7 ends in 000000000007; it must not be negative.
std::string idOf(int n) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    return id;
}

// The counter starts anew in each call, so a design's ids are the same from run to run. The
// callback refers to the local n and must not be called after this function returns.
CoverComposition classic(const char* title) {
    int n = 0;
    CoverTemplateInput in;
    in.title = title;
    in.creator = "Mara Quill";
    in.newElementId = [&n] { return idOf(++n); };
    return CoverTemplates::byKey(CoverTemplateKey::classic).buildComposition(in);
}

// The Classic cover and 196 more elements: texts and pictures over the three surfaces.
CoverComposition twoHundredElements() {
    CoverComposition c = classic("The Lighthouse Keeper's Atlas");
    // The next sort order for each surface, indexed by the enum's value. The starting values leave
    // room for the template's own four elements: 1 + 0 + 0 would be too few for two on one surface
    // and one on each of the others.
    int order[3] = {2, 1, 1};
    for (int i = 0; i < 196; ++i) {
        // Takes the template's fourth element as the pattern for style, so the template must yield
        // at least four. It is a copy because push_back below may move the vector's storage.
        CoverElement e = c.elements[3];
        e.id = idOf(100 + i);
        e.surface = CoverSurface(i % 3);
        e.sortOrder = order[i % 3]++;
        // Lays the elements on a grid of fractions of the surface: x reaches 9 / 12 = 0.75 and y,
        // with whole-number i / 10, reaches 19 / 22 = 0.86. With the size of 0.05 added, both stay
        // below 1 before rotation.
        e.x = (i % 10) / 12.0;
        e.y = (i / 10) / 22.0;
        e.width = e.height = 0.05;
        e.rotationDegrees = i % 7 * 15;
        // One in four becomes a picture: 49 pictures and 147 texts. Asset ids start at 1000, clear
        // of the element ids 100 to 295.
        if (i % 4 == 0) {
            e.type = CoverElementType::image;
            e.assetId = idOf(1000 + i);
            e.crop = {0.1, 0.1, 0.8, 0.8};
            e.altTextOverride = "Picture " + std::to_string(i);
        } else {
            e.text = "Element number " + std::to_string(i);
        }
        c.elements.push_back(e);
    }
    return c.validated();
}

void BM_CoverJsonRoundTrip(benchmark::State& state) {
    const CoverComposition design = twoHundredElements();
    const std::string text = design.toJson().dump();
    double ours = 0, anchor = 0;
    for (auto _ : state) {
        // The anchor goes from text to tree and back to text, and is timed apart from our own
        // work.
        auto start = Clock::now();
        const Json parsed = Json::parse(text);
        const std::string dumped = parsed.dump();
        benchmark::DoNotOptimize(dumped.data());
        anchor += msSince(start);
        start = Clock::now();
        // Our side works on the design and its JSON tree: validate, write, read back. No text is
        // parsed or dumped in this span.
        const CoverComposition read = CoverComposition::fromJson(design.validated().toJson());
        benchmark::DoNotOptimize(&read);
        const double took = msSince(start);
        ours += took;
        // With manual time the library counts just what is passed here, in seconds, so the
        // anchor's share stays out of the reported time.
        state.SetIterationTime(took / 1000);
    }
    state.counters["elements"] = double(design.elements.size());
    state.counters["ms"] = ours / double(state.iterations());
    state.counters["nlohmann_ms"] = anchor / double(state.iterations());
    state.counters["ratio"] = ours / anchor;
}
BENCHMARK(BM_CoverJsonRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

QByteArray artworkJpeg() {
    QImage image(1875, 2775, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(0x1B, 0x26, 0x4F));
    sky.setColorAt(1, QColor(0xE0, 0x7A, 0x5F));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(0xF4, 0xF1, 0xDE));
    p.drawEllipse(QPointF(900, 900), 300, 300);
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

CoverRenderDocument wrapDocument() {
    CoverRenderDocument d;
    d.id = "bench";
    d.title = "The Lighthouse Keeper's Atlas";
    d.creator = "Mara Quill";
    d.isbn = "978-1-4028-9462-6";
    // In points, 72 to the inch: 6 x 72 = 432 and 9 x 72 = 648.
    d.trimWidthPt = 432;
    d.trimHeightPt = 648;
    d.pageCount = 200;
    d.composition = classic("The Lighthouse Keeper's Atlas");
    // The front names its picture by id, so this must equal the id of the asset added below.
    d.composition.front.assetId = idOf(999);
    d.assets = {{idOf(999), "A lighthouse at dusk", artworkJpeg()}};
    return d;
}

// The same wrap as SVG: backgrounds, the JPEG over the front and its bleed, the four texts.
QByteArray wrapSvg(const CoverRenderDocument& d) {
    // Positions come from the document's own geometry, and the viewBox is in points, so all
    // numbers below, font sizes included, can be written as points.
    const PrintCoverGeometry g = d.geometry();
    const CoverComposition& c = d.composition;
    QString svg = QStringLiteral(
                      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                      "width='%1pt' height='%2pt' viewBox='0 0 %1 %2'>")
                      .arg(g.totalWidthPt)
                      .arg(g.totalHeightPt);
    svg += QStringLiteral("<rect x='0' y='0' width='%1' height='%2' fill='%3'/>")
               .arg(g.spineX)
               .arg(g.totalHeightPt)
               .arg(QString::fromStdString(c.back.background));
    svg += QStringLiteral("<rect x='%1' y='0' width='%2' height='%3' fill='%4'/>")
               .arg(g.spineX)
               .arg(g.spineWidthPt)
               .arg(g.totalHeightPt)
               .arg(QString::fromStdString(c.spine.background));
    // "slice" scales the picture until it covers the whole area and cuts off what overhangs, so no
    // front background needs drawing beneath it.
    svg += QStringLiteral(
               "<image x='%1' y='0' width='%2' height='%3' preserveAspectRatio='xMidYMid slice' "
               "xlink:href='data:image/jpeg;base64,%4'/>")
               .arg(g.frontX)
               .arg(g.trimWidthPt + g.bleedPt)
               .arg(g.totalHeightPt)
               .arg(QString::fromLatin1(d.assets.front().bytes->toBase64()));
    for (const CoverElement& e : c.elements) {
        const PrintCoverRect r = e.surface == CoverSurface::front  ? g.frontRect
                                 : e.surface == CoverSurface::back ? g.backRect
                                                                   : g.spineRect;
        // Element positions are fractions of their surface's rectangle. With x = 0.1 and width =
        // 0.8 the centre lies at 0.1 + 0.4 = 0.5 of the width; the text is anchored and rotated
        // there.
        const double cx = r.x + (e.x + e.width / 2) * r.width;
        const double cy = r.y + (e.y + e.height / 2) * r.height;
        // The element's text is filled in last, so a percent sign and digit in it cannot be taken
        // for a placeholder by a later arg call.
        svg += QStringLiteral(
                   "<text x='%1' y='%2' transform='rotate(%3 %1 %2)' font-family='Liberation Serif' "
                   "font-size='%4' font-weight='%5' fill='%6' text-anchor='middle'>%7</text>")
                   .arg(cx)
                   .arg(cy)
                   .arg(e.rotationDegrees)
                   .arg(e.fontSizePt)
                   .arg(e.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
                   .arg(QString::fromStdString(e.color))
                   .arg(QString::fromStdString(e.text).toHtmlEscaped());
    }
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}

void BM_CoverWrap(benchmark::State& state) {
    const CoverRenderDocument d = wrapDocument();
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    QTemporaryDir dir;
    const QString svgPath = dir.filePath(QStringLiteral("wrap.svg"));
    {
        // The inner scope closes the file, which flushes it before rsvg-convert reads it.
        QFile f(svgPath);
        f.open(QIODevice::WriteOnly);
        f.write(wrapSvg(d));
    }
    double ours = 0, anchor = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!rsvg.isEmpty()) {
            QProcess p;
            p.start(rsvg, {QStringLiteral("-f"), QStringLiteral("pdf"), QStringLiteral("-o"),
                           dir.filePath(QStringLiteral("wrap.pdf")), svgPath});
            // Waits without a time limit. The anchor thus includes starting the process, while our
            // side runs within this one.
            p.waitForFinished(-1);
        }
        anchor += msSince(start);
        start = Clock::now();
        const QByteArray pdf = CoverCompositionPdfGenerator::generateWrap(d, fonts());
        const double took = msSince(start);
        bytes = pdf.size();
        ours += took;
        state.SetIterationTime(took / 1000);
    }
    state.counters["pdf_MB"] = double(bytes) / 1e6;
    state.counters["ms"] = ours / double(state.iterations());
    // Without the tool the anchor sum holds almost nothing, so the ratio is left out and a label
    // says why. With it, a ratio below 1 means that our side took less time.
    if (rsvg.isEmpty()) {
        state.SetLabel("rsvg-convert is not installed: no anchor");
    } else {
        state.counters["rsvg_ms"] = anchor / double(state.iterations());
        state.counters["ratio"] = ours / anchor;
    }
}
// A fixed count, since the library would otherwise choose one from our time alone and not see what
// the external process adds.
BENCHMARK(BM_CoverWrap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CoverFrontSurface(benchmark::State& state) {
    const CoverRenderDocument d = wrapDocument();
    for (auto _ : state) {
        // The document is prepared before the loop, so this times just the front's PDF, by the
        // library's own clock.
        const QByteArray pdf = CoverCompositionPdfGenerator::generateSurface(d, CoverSurface::front, fonts());
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_CoverFrontSurface)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Images and fonts are used here but no widgets, so QGuiApplication is enough.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
