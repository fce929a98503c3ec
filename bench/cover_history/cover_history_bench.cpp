// The history panel of the cover art generator with 60 entries, each a 1024 x 1536 PNG (a
// gradient with grain, about as large as a painted cover) in base64 as the server sends it:
// (a) the first frame: the entries handed to the panel and the panel painted; (b) the longest the
// UI thread is busy at once (its own time) until every tile is built and every thumbnail has come
// in, each turn with a paint of the whole window; (c) the time until the last thumbnail is shown
// (COVER_HISTORY_FRAME names a file for that last frame). The anchor in the same run decodes each
// picture with QImage::loadFromData and scales it to the thumbnail, one after another on the UI
// thread.

#include "features/tools/history_panel.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::tools;

constexpr int kEntries = 60;

// The time the calling thread has run, in milliseconds.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
const QSize kPicture(1024, 1536);
const QSize kThumbnail(160, 240);

std::string picture(int n) {
    QImage image(kPicture, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, kPicture.width(), kPicture.height());
    gradient.setColorAt(0, QColor::fromHsv((n * 37) % 360, 160, 90));
    gradient.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 120, 200));
    p.fillRect(image.rect(), gradient);
    p.end();
    // Grain, so that the picture does not shrink to nothing as a PNG.
    QRandomGenerator random(quint32(n + 1));
    for (int y = 0; y < kPicture.height(); y += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPicture.width(); ++x) {
            const int d = int(random.bounded(24)) - 12;
            const QColor c = QColor::fromRgb(line[x]);
            line[x] = qRgb(std::clamp(c.red() + d, 0, 255), std::clamp(c.green() + d, 0, 255),
                           std::clamp(c.blue() + d, 0, 255));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

const CoverHistoryList& history() {
    static const CoverHistoryList list = [] {
        auto entries = std::make_shared<std::vector<cover_art::CoverArtGeneratorHistory>>();
        for (int i = 0; i < kEntries; ++i) {
            cover_art::CoverArtGeneratorHistory e;
            e.genre = "Mystery";
            e.mood = "Dark";
            e.artStyle = "Watercolor";
            e.colorPalette = "Cool & Blue";
            e.imageSize = "Portrait";
            e.mainSubject = "lighthouse";
            e.bookTitle = "Ember";
            e.penName = "A. Vale";
            e.prompt = "Dark Watercolor Mystery cover";
            e.isBackCover = i % 2 == 1;
            e.createdAt = tessarine_client::DateTime::now();
            e.imageBase64 = picture(i);
            entries->push_back(std::move(e));
        }
        return CoverHistoryList(std::move(entries));
    }();
    return list;
}

void BM_CoverHistoryPanel(benchmark::State& state) {
    const CoverHistoryList& list = history();
    QStringList ids;
    for (const auto& e : *list) ids << QString::fromStdString(e.id.toString());
    double firstFrame = 0, firstFrameOwn = 0, longestStep = 0, allThumbnails = 0;
    // Each run after one alike that is not counted: fonts, icons and workers as a studio that has
    // been open a while has them.
    for (auto _ : state) for (bool warm : {true, false}) {
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(1100, 860);
        auto* panel = new HistoryPanel(QColor(0x63, 0x66, 0xF1), {}, &window);
        panel->setGeometry(window.rect());
        window.show();
        CoverThumbnails thumbnails;
        QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
        for (int turn = 0; turn < 8; ++turn) QApplication::processEvents();  // the empty panel shown
        QElapsedTimer total;
        total.start();
        const double started = threadMs();
        panel->setEntries(ids, [&](std::size_t i, QWidget* parent) -> HoverTile* {
            return new CoverHistoryTile(list, i, QColor(0x63, 0x66, 0xF1), thumbnails, {}, {}, parent);
        }, false, false);
        QApplication::processEvents();
        window.render(&frame);
        if (warm) continue;
        firstFrame = std::max(firstFrame, double(total.nsecsElapsed()) / 1e6);
        firstFrameOwn = std::max(firstFrameOwn, threadMs() - started);
        // Every turn of the loop until the last tile is built and the last thumbnail is in, each
        // with a paint: the UI thread's own time in it, since waiting for the workers is no stall.
        while (panel->isBuilding() || thumbnails.pending() > 0) {
            const double before = threadMs();
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            window.render(&frame);
            longestStep = std::max(longestStep, threadMs() - before);
        }
        allThumbnails = std::max(allThumbnails, double(total.nsecsElapsed()) / 1e6);
        if (panel->tiles().size() != kEntries) state.SkipWithError("not every tile built");
        // The panel as it ends, to be looked at.
        if (const QString file = qEnvironmentVariable("COVER_HISTORY_FRAME"); !file.isEmpty()) frame.save(file);
    }
    // The anchor: each picture decoded whole and scaled, one after another.
    QElapsedTimer anchor;
    anchor.start();
    for (const auto& e : *list) {
        QImage image;
        image.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(e.imageBase64)));
        benchmark::DoNotOptimize(image.scaled(kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    const double serial = double(anchor.nsecsElapsed()) / 1e6;
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["first_frame_ui_thread_ms"] = firstFrameOwn;
    state.counters["longest_ui_thread_step_ms"] = longestStep;
    state.counters["thumbnails_ms"] = allThumbnails;
    state.counters["anchor_serial_ms"] = serial;
    state.counters["ratio"] = serial > 0 ? allThumbnails / serial : 0;
    state.counters["png_mib_each"] = double(list->front().imageBase64.size()) * 3 / 4 / (1024 * 1024);
}
BENCHMARK(BM_CoverHistoryPanel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
