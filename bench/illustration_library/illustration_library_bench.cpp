// The illustration library on 500 pictures, alternately a 4000 x 3000 JPEG and a 2000 x 2000 PNG,
// in a 320 x 900 panel as the studios' rail shows it: (a) the first paint of a fresh browser given
// all 500; (b) the frames of a scroll from top to bottom, first while the pictures are still being
// decoded, then again once every picture is in; (c) the memory the process holds once all are in.
// Pictures go through the studios' own loader (decoded off the UI thread to the tile bound); the
// bytes are at hand, so no network is timed. The anchor in the same run is a QListView in icon
// mode on a QStandardItemModel whose items carry the same pictures read by QImageReader at the
// same size before its first paint.

#include "features/illustrations/illustration_asset_browser.h"

#include "ui/components/picture_source.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using namespace tessarine_studio;
using tessarine_client::DateTime;
using tessarine_client::IllustrationAsset;

constexpr int kPictures = 500;
constexpr QSize kPanel(320, 900);
constexpr int kScrollStep = 120;
constexpr qint64 kLoadDeadlineMs = 120000;

// A picture with real detail (bands, discs and grain), so its encoded size and decoding cost are
// those of artwork rather than of a flat fill.
QByteArray encoded(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int band = 0; band < 24; ++band)
        painter.fillRect(0, band * size.height() / 24, size.width(), size.height() / 24 + 1,
                         QColor::fromHsv((band * 29) % 360, 110, 200));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, size.width()), y(0, size.height()), hue(0, 359), radius(10, 260);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(hue(random), 160, 230));
        const int r = radius(random);
        painter.drawEllipse(QPoint(x(random), y(random)), r, r);
    }
    painter.end();
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int row = 0; row < image.height(); row += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < image.width(); col += 3) {
            const int g = grain(random);
            const QRgb p = line[col];
            line[col] = qRgb(std::clamp(qRed(p) + g, 0, 255), std::clamp(qGreen(p) + g, 0, 255),
                             std::clamp(qBlue(p) + g, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, std::strcmp(format, "JPEG") == 0 ? 88 : -1);
    return bytes;
}

struct Library {
    QByteArray jpeg = encoded(QSize(4000, 3000), "JPEG");
    QByteArray png = encoded(QSize(2000, 2000), "PNG");
    std::vector<IllustrationAsset> assets;
    Library() {
        const DateTime start = DateTime::now().toUtc();
        for (int i = 0; i < kPictures; ++i) {
            IllustrationAsset a;
            const bool photo = i % 2 == 0;
            a.originalFileName = QStringLiteral("picture-%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(photo ? QStringLiteral("jpg") : QStringLiteral("png")).toStdString();
            a.pixelWidth = photo ? 4000 : 2000;
            a.pixelHeight = photo ? 3000 : 2000;
            a.storagePath = "files/bench-" + std::to_string(i);
            a.status = "approved";
            a.createdAt = DateTime::fromMicrosecondsSinceEpoch(start.microsecondsSinceEpoch() - std::int64_t(i) * 1000000);
            assets.push_back(std::move(a));
        }
    }
    const QByteArray& bytesOf(const IllustrationAsset& a) const { return a.pixelWidth == 4000 ? jpeg : png; }
};

const Library& library() {
    static const Library instance;
    return instance;
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

double paint(QWidget& view, QImage& image) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

double p95(std::vector<double> frames) {
    if (frames.empty()) return 0;
    std::sort(frames.begin(), frames.end());
    return frames[std::min(frames.size() - 1, std::size_t(double(frames.size()) * 0.95))];
}

// One pass from top to bottom, a frame per step.
std::vector<double> scrollDown(QWidget& panel, QScrollBar* bar, QImage& image) {
    std::vector<double> frames;
    bar->setValue(0);
    QApplication::processEvents();
    for (int value = 0; value <= bar->maximum(); value += kScrollStep) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        paint(panel, image);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Decoded pictures arrive between frames, as they would between the author's wheel turns.
        QApplication::processEvents();
    }
    return frames;
}

// The library as the studios build it, with their loader behind its lookup.
struct Studio {
    PictureLoader pictures{nullptr, illustrationTileBound(1.0)};
    std::unordered_map<std::string, QString> addresses;
    IllustrationAssetBrowser browser;
    Studio()
        : browser(IllustrationAssetBrowser::Actions{.upload = [] {}, .insert = {}, .remove = {}, .editAltText = {}},
                  [this](const IllustrationAsset& asset, bool* failed) { return pictureOf(asset, failed); }) {
        QObject::connect(&pictures, &PictureLoader::changed, &browser, [this] { browser.imagesChanged(); });
        browser.setAttribute(Qt::WA_DontShowOnScreen);
        browser.resize(kPanel);
        browser.setAssets(library().assets);
        browser.show();
    }
    QImage pictureOf(const IllustrationAsset& asset, bool* failed) {
        const QString address = QStringLiteral("https://bench.invalid/") + QString::fromStdString(asset.storagePath);
        // The bytes are at hand: the loader decodes them as it does a download's.
        if (!addresses.contains(asset.storagePath)) {
            addresses.emplace(asset.storagePath, address);
            pictures.decode(address, library().bytesOf(asset));
        }
        if (failed) *failed = pictures.state(address) == PictureLoader::State::broken;
        return pictures.image(address);
    }
    bool allIn() const {
        if (addresses.size() < std::size_t(kPictures)) return false;
        return std::all_of(addresses.begin(), addresses.end(),
                           [this](const auto& entry) { return pictures.state(entry.second) == PictureLoader::State::ready; });
    }
};

// The anchor: the same tiles as a plain icon view, every picture read before the first paint.
struct Anchor {
    QStandardItemModel model;
    QListView view;
    Anchor() {
        const QSize bound = illustrationTileBound(1.0);
        for (const auto& asset : library().assets) {
            QBuffer buffer;
            buffer.setData(library().bytesOf(asset));
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setScaledSize(reader.size().scaled(bound, Qt::KeepAspectRatio));
            auto* item = new QStandardItem(QIcon(QPixmap::fromImage(reader.read())),
                                           QString::fromStdString(asset.originalFileName));
            item->setEditable(false);
            model.appendRow(item);
        }
        view.setViewMode(QListView::IconMode);
        view.setResizeMode(QListView::Adjust);
        view.setMovement(QListView::Static);
        view.setUniformItemSizes(true);
        view.setIconSize(QSize(140, 136));
        view.setGridSize(QSize(150, 190));
        view.setModel(&model);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(kPanel);
        view.show();
    }
};

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kLoadDeadlineMs) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void BM_LibraryFirstPaint(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    library();
    {
        // Fonts, icons and styles are loaded once per run, whatever the view: not this view's cost.
        Studio warm;
        paint(warm.browser, image);
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Studio studio;
        paint(studio.browser, image);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // The decodes started by the paint finish before the next round.
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["p95_ms"] = p95(frames);
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
}
BENCHMARK(BM_LibraryFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibraryScroll(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    const double before = residentMb();
    std::vector<double> loading, loaded;
    double resident = 0;
    for (auto _ : state) {
        Studio studio;
        paint(studio.browser, image);
        QScrollBar* bar = studio.browser.tiles()->verticalScrollBar();
        loading = scrollDown(studio.browser, bar, image);
        if (!waitUntil([&] { return studio.allIn(); })) return state.SkipWithError("pictures did not all load");
        loaded = scrollDown(studio.browser, bar, image);
        resident = residentMb();
    }
    state.counters["p95_loading_ms"] = p95(loading);
    state.counters["p95_loaded_ms"] = p95(loaded);
    state.counters["frames"] = double(loaded.size());
    state.counters["rss_mb"] = resident;
    state.counters["rss_added_mb"] = resident - before;
}
BENCHMARK(BM_LibraryScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IconViewFirstPaint(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames, reads;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Anchor anchor;
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        paint(anchor.view, image);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(frames);
    state.counters["read_all_ms"] = p95(reads);
}
BENCHMARK(BM_IconViewFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IconViewScroll(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    const double before = residentMb();
    std::vector<double> frames;
    double resident = 0;
    for (auto _ : state) {
        Anchor anchor;
        paint(anchor.view, image);
        frames = scrollDown(anchor.view, anchor.view.verticalScrollBar(), image);
        resident = residentMb();
    }
    state.counters["p95_ms"] = p95(frames);
    state.counters["frames"] = double(frames.size());
    state.counters["rss_mb"] = resident;
    state.counters["rss_added_mb"] = resident - before;
}
BENCHMARK(BM_IconViewScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
