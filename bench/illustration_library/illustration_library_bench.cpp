// The illustration library on 500 pictures, alternately a 4000 x 3000 JPEG and a 2000 x 2000 PNG,
// in a 320 x 900 panel as the studios' rail shows it, beside a QListView in icon mode on a
// QStandardItemModel of the same pictures read by QImageReader at the tile size, in the same run.
// Every case runs one untimed round first (fonts, styles and icons load once per process) and is
// repeated; the median stands for it.
//  - first paint, pictures at hand (like for like): both views built on all 500 and painted once,
//    every picture already decoded to the tile size (ours in the studios' loader, the anchor's as
//    its items' icons), each tile with the same two lines (file name, pixel size), as many tiles
//    shown on both sides ("tiles_shown"); also the UI thread's own CPU time ("cpu_ms");
//  - first full frame from the bytes: from nothing decoded to a frame whose visible tiles show
//    their pictures. Ours decodes on workers only what the panel shows; the anchor reads all 500
//    before its first paint, as a plain model must (not like for like: the work differs by
//    design). Ours also reports its first paint, tiles still waiting for their pictures;
//  - scroll (like for like): the p95 frame of a pass from top to bottom once every picture is in
//    (also the UI thread's own CPU time per frame);
//    ours also while the pictures are still being decoded, and the memory the process holds.
// The bytes are at hand, so no network is timed.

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
#include <ctime>
#include <cstring>
#include <functional>
#include <optional>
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
        // One draw a statement, so every compiler paints the same picture from the seed.
        const int cx = x(random);
        const int cy = y(random);
        painter.drawEllipse(QPoint(cx, cy), r, r);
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

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kLoadDeadlineMs) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Nothing of one round left running into the next.
void settle() {
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The frames of one pass from top to bottom, a frame per step: wall time, and the UI thread's own
// CPU time (on a loaded machine the wall time also holds the waits for a core).
struct Frames {
    std::vector<double> wall;
    std::vector<double> cpu;
};

Frames scrollDown(QWidget& panel, QScrollBar* bar, QImage& image) {
    Frames frames;
    bar->setValue(0);
    QApplication::processEvents();
    for (int value = 0; value <= bar->maximum(); value += kScrollStep) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        bar->setValue(value);
        paint(panel, image);
        frames.cpu.push_back(threadCpuMs() - cpu);
        frames.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Decoded pictures arrive between frames, as they would between the author's wheel turns.
        QApplication::processEvents();
    }
    return frames;
}

// The studios' loader behind the library's lookup; it may outlive the views it serves.
struct Pictures {
    PictureLoader loader{nullptr, illustrationTileBound(1.0)};
    std::unordered_map<std::string, QString> addresses;

    static QString addressOf(const IllustrationAsset& asset) {
        return QStringLiteral("https://bench.invalid/") + QString::fromStdString(asset.storagePath);
    }
    QImage pictureOf(const IllustrationAsset& asset, bool* failed) {
        const QString address = addressOf(asset);
        // The bytes are at hand: the loader decodes them as it does a download's.
        if (!addresses.contains(asset.storagePath)) {
            addresses.emplace(asset.storagePath, address);
            loader.decode(address, library().bytesOf(asset));
        }
        if (failed) *failed = loader.state(address) == PictureLoader::State::broken;
        return loader.image(address);
    }
    bool ready(const std::string& storagePath) const {
        const auto found = addresses.find(storagePath);
        return found != addresses.end() && loader.state(found->second) == PictureLoader::State::ready;
    }
    bool allIn() const {
        return addresses.size() >= std::size_t(kPictures) &&
               std::all_of(addresses.begin(), addresses.end(),
                           [this](const auto& entry) { return loader.state(entry.second) == PictureLoader::State::ready; });
    }
    // Every picture decoded before any view asks.
    bool decodeAll() {
        for (const auto& asset : library().assets) pictureOf(asset, nullptr);
        return waitUntil([this] { return allIn(); });
    }
};

// The library as the studios build it.
struct Studio {
    IllustrationAssetBrowser browser;
    explicit Studio(Pictures& pictures)
        : browser(IllustrationAssetBrowser::Actions{.upload = [] {}, .insert = {}, .remove = {}, .editAltText = {}},
                  [&pictures](const IllustrationAsset& asset, bool* failed) { return pictures.pictureOf(asset, failed); }) {
        QObject::connect(&pictures.loader, &PictureLoader::changed, &browser, [this] { browser.imagesChanged(); });
        browser.setAttribute(Qt::WA_DontShowOnScreen);
        browser.resize(kPanel);
        browser.setAssets(library().assets);
        browser.show();
    }
    // Whether every tile the panel shows has its picture.
    bool shownTilesReady(const Pictures& pictures) const {
        QListView* list = browser.tiles();
        const QRect visible = list->viewport()->rect();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QRect tile = list->visualRect(list->model()->index(row, 0));
            if (tile.top() > visible.bottom()) break;
            if (tile.intersects(visible) && !pictures.ready(browser.shownAssets()[std::size_t(row)].storagePath))
                return false;
        }
        return true;
    }
};

// How many tiles a list shows at least in part: both sides must show as many for a fair frame.
int shownTiles(QListView& list) {
    const QRect visible = list.viewport()->rect();
    int shown = 0;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        shown += list.visualRect(list.model()->index(row, 0)).intersects(visible) ? 1 : 0;
    return shown;
}

// The anchor's pictures: read by QImageReader at the tile size, as its items' icons.
std::vector<QIcon> readAll() {
    const QSize bound = illustrationTileBound(1.0);
    std::vector<QIcon> icons;
    for (const auto& asset : library().assets) {
        QBuffer buffer;
        buffer.setData(library().bytesOf(asset));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setScaledSize(reader.size().scaled(bound, Qt::KeepAspectRatio));
        icons.emplace_back(QPixmap::fromImage(reader.read()));
    }
    return icons;
}

// The anchor: the same tiles as a plain icon view on a standard model.
struct Anchor {
    QStandardItemModel model;
    QListView view;
    explicit Anchor(const std::vector<QIcon>& icons) {
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const IllustrationAsset& asset = library().assets[i];
            // The tile's two lines: the file name and the picture's size.
            auto* item = new QStandardItem(icons[i], QStringLiteral("%1\n%2 \u00D7 %3")
                                                         .arg(QString::fromStdString(asset.originalFileName))
                                                         .arg(asset.pixelWidth)
                                                         .arg(asset.pixelHeight));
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

const std::vector<QIcon>& anchorIcons() {
    static const std::vector<QIcon> icons = readAll();
    return icons;
}

Pictures& warmPictures() {
    static Pictures* pictures = [] {
        auto* p = new Pictures;
        p->decodeAll();
        return p;
    }();
    return *pictures;
}

// Runs `round` once untimed, the first time a case runs in this process.
void warmUpOnce(bool& warmed, const std::function<void()>& round) {
    if (warmed) return;
    warmed = true;
    round();
    settle();
}

// ---- scroll -----------------------------------------------------------------------------------

void BM_LibraryScroll(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    library();
    const double before = residentMb();
    static bool warmed = false;
    warmUpOnce(warmed, [&] {
        Pictures pictures;
        Studio studio(pictures);
        paint(studio.browser, image);
    });
    Frames loading, loaded;
    double resident = 0;
    for (auto _ : state) {
        Pictures pictures;
        Studio studio(pictures);
        paint(studio.browser, image);
        QScrollBar* bar = studio.browser.tiles()->verticalScrollBar();
        loading = scrollDown(studio.browser, bar, image);
        if (!waitUntil([&] { return pictures.allIn(); })) return state.SkipWithError("pictures did not all load");
        loaded = scrollDown(studio.browser, bar, image);
        resident = residentMb();
        state.SetIterationTime(p95(loaded.wall) / 1e3);
    }
    settle();
    state.counters["p95_while_decoding_ms"] = p95(loading.wall);
    state.counters["p95_cpu_ms"] = p95(loaded.cpu);
    state.counters["frames"] = double(loaded.wall.size());
    state.counters["rss_mb"] = resident;
    state.counters["rss_added_mb"] = resident - before;
    state.SetLabel("row=illustration library p95 scroll frame, 500 pictures;side=ours");
}
// Run first: the memory it reports is then the least disturbed by the other cases.
BENCHMARK(BM_LibraryScroll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

void BM_IconViewScroll(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    const std::vector<QIcon>& icons = anchorIcons();
    static bool warmed = false;
    warmUpOnce(warmed, [&] { Anchor anchor(icons); paint(anchor.view, image); });
    Frames frames;
    for (auto _ : state) {
        Anchor anchor(icons);
        paint(anchor.view, image);
        frames = scrollDown(anchor.view, anchor.view.verticalScrollBar(), image);
        state.SetIterationTime(p95(frames.wall) / 1e3);
    }
    state.counters["p95_cpu_ms"] = p95(frames.cpu);
    state.counters["frames"] = double(frames.wall.size());
    state.SetLabel("row=illustration library p95 scroll frame, 500 pictures;side=anchor");
}
BENCHMARK(BM_IconViewScroll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

// Times each round from its start to its painted frame (taken before its views go), after one
// untimed round the first time the case runs. A round answers none when its pictures never came.
template <typename Round>
void timeRounds(benchmark::State& state, bool& warmed, Round round) {
    warmUpOnce(warmed, [&] { round(); });
    for (auto _ : state) {
        const std::optional<double> ms = round();
        if (!ms) return state.SkipWithError("the shown pictures did not load");
        state.SetIterationTime(*ms / 1e3);
        settle();
    }
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// ---- first paint, pictures at hand ------------------------------------------------------------

void BM_LibraryFirstPaintPicturesAtHand(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    Pictures& pictures = warmPictures();
    if (!pictures.allIn()) return state.SkipWithError("pictures did not all load");
    static bool warmed = false;
    double cpu = 0;  // the UI thread's own time, of the timed round
    int tiles = 0;
    timeRounds(state, warmed, [&]() -> std::optional<double> {
        QElapsedTimer timer;
        timer.start();
        const double started = threadCpuMs();
        Studio studio(pictures);
        paint(studio.browser, image);
        cpu = threadCpuMs() - started;
        tiles = shownTiles(*studio.browser.tiles());
        return msSince(timer);
    });
    state.counters["cpu_ms"] = cpu;
    state.counters["tiles_shown"] = tiles;
    state.SetLabel("row=illustration library first paint, 500 pictures at hand;side=ours");
}
BENCHMARK(BM_LibraryFirstPaintPicturesAtHand)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseManualTime();

void BM_IconViewFirstPaintPicturesAtHand(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    const std::vector<QIcon>& icons = anchorIcons();
    static bool warmed = false;
    double cpu = 0;  // the UI thread's own time, of the timed round
    int tiles = 0;
    timeRounds(state, warmed, [&]() -> std::optional<double> {
        QElapsedTimer timer;
        timer.start();
        const double started = threadCpuMs();
        Anchor anchor(icons);
        paint(anchor.view, image);
        cpu = threadCpuMs() - started;
        tiles = shownTiles(anchor.view);
        return msSince(timer);
    });
    state.counters["cpu_ms"] = cpu;
    state.counters["tiles_shown"] = tiles;
    state.SetLabel("row=illustration library first paint, 500 pictures at hand;side=anchor");
}
BENCHMARK(BM_IconViewFirstPaintPicturesAtHand)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseManualTime();

// ---- first full frame from the bytes ----------------------------------------------------------

void BM_LibraryFirstFullFrameFromBytes(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    library();
    static bool warmed = false;
    double firstPaint = 0;
    timeRounds(state, warmed, [&]() -> std::optional<double> {
        Pictures pictures;
        QElapsedTimer timer;
        timer.start();
        Studio studio(pictures);
        paint(studio.browser, image);
        firstPaint = msSince(timer);
        if (!waitUntil([&] { return studio.shownTilesReady(pictures); })) return std::nullopt;
        paint(studio.browser, image);
        return msSince(timer);
    });
    state.counters["first_paint_ms"] = firstPaint;
    state.SetLabel("row=illustration library first full frame from the bytes;side=ours;like=no");
}
BENCHMARK(BM_LibraryFirstFullFrameFromBytes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseManualTime();

void BM_IconViewFirstFullFrameFromBytes(benchmark::State& state) {
    QImage image(kPanel, QImage::Format_ARGB32_Premultiplied);
    library();
    static bool warmed = false;
    timeRounds(state, warmed, [&]() -> std::optional<double> {
        QElapsedTimer timer;
        timer.start();
        Anchor anchor(readAll());
        paint(anchor.view, image);
        return msSince(timer);
    });
    state.SetLabel("row=illustration library first full frame from the bytes;side=anchor;like=no");
}
BENCHMARK(BM_IconViewFirstFullFrameFromBytes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
