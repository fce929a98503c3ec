// The comic studio's canvas on a book of 20 or 200 pages (per page 6 panels, 6 artworks of
// 2000 x 3000 pixels, 4 balloons, 2 captions and a page text), in a 1280 x 800 view:
// (a) the first paint of a fresh studio; (b) the frames of a 60-move balloon drag (a pointer
// move, the change through the studio and a paint); (c) the frames of zoom steps to 0.25, 1 and
// 4. The anchor in the same run is a QGraphicsView on a QGraphicsScene holding the same items
// (page with its shadow and safe-area guide, panel frames, pictures, balloon outlines, captions
// and texts at the studio's letter size), dragged and zoomed alike. Each
// reports the 95th percentile of its frames; the drag's frames should not grow with the book.

#include "features/comics/comic_canvas.h"
#include "features/comics/comic_element_painter.h"
#include "features/comics/comic_studio_state.h"

#include "ui/components/picture_source.h"

#include "protocol/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

using namespace tessarine_studio;
using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

// The studio, the anchor and the images they paint into share this size, so both fill the same
// number of pixels.
constexpr QSize kView(1280, 800);
constexpr int kMoves = 60;
// Serves as a key: the studio's picture store is given the artwork under this address beforehand.
// Names ending in .invalid are reserved and never resolve.
const QString kArtwork = QStringLiteral("http://bench.invalid/art.png");

// The anchor repeats the trim size and the safe margin as plain numbers, so a change here has to
// be made there too.
ComicBookDocument document() {
    ComicBookDocument d;
    d.title = "Harbour Lights";
    d.trimWidthPt = 477;
    d.trimHeightPt = 738;
    d.safeMarginPt = 18;
    return d;
}

// Frame of panel i, from 0 to 5, as fractions of the page: two columns and three rows, with gaps
// of 0.03. The integer division picks the row: panel 3 is in column 1 of row 1, at x = 0.03 +
// 0.485 = 0.515 and y = 0.03 + 0.323 = 0.353.
NormalizedRect panelFrame(int i) { return {0.03 + 0.485 * (i % 2), 0.03 + 0.323 * (i / 2), 0.455, 0.293}; }

// Makes one element of a page, filed under the page's id. With a panel, `frame` is in fractions of
// that panel; without one, in fractions of the page. `n` sets both the stacking and the reading
// order, so it must differ within a page.
ComicElement element(const ComicBookPage& page, std::optional<UuidValue> panel, const char* type, int n, Json payload,
                     NormalizedRect frame) {
    ComicElement e;
    e.pageId = page.id;
    e.panelId = std::move(panel);
    e.type = type;
    e.sortOrder = e.readingOrder = n;
    e.geometryJson = tessarine_client::dumpJson(comicGeometryJson(frame, 0));
    e.payloadJson = tessarine_client::dumpJson(payload);
    return e;
}

// Makes pages / 2 spreads of two pages, so an odd count loses its last page. The pictures all
// share one asset. At 200 pages this comes to 1,200 panels and 2,600 elements.
RecordList<ComicBookSpread> book(int pages, const UuidValue& assetId) {
    RecordList<ComicBookSpread> spreads;
    for (int s = 0; s < pages / 2; ++s) {
        ComicBookSpread spread;
        spread.sortOrder = s;
        // The lists are optional and start out absent; they have to be created before anything is
        // pushed through them.
        spread.pages.emplace();
        for (int p = 0; p < 2; ++p) {
            ComicBookPage page;
            page.spreadId = spread.id;
            page.sortOrder = p;
            page.panels.emplace();
            page.elements.emplace();
            std::vector<UuidValue> panels;
            for (int i = 0; i < 6; ++i) {
                ComicPanel panel;
                panel.pageId = page.id;
                panel.sortOrder = panel.readingOrder = i;
                panel.geometryJson = tessarine_client::dumpJson(comicGeometryJson(panelFrame(i), 0));
                panel.styleJson = tessarine_client::dumpJson(ComicPanelStyle{}.toJson());
                // The id is kept before the record is moved away, since the elements below refer
                // to their panel by it.
                panels.push_back(panel.id);
                page.panels->push_back(std::move(panel));
            }
            // Runs on across the kinds: artworks get 0 to 5, balloons 6 to 9, captions 10 and 11,
            // the page text 12. Pictures thus sort before the lettering that lies over them.
            int n = 0;
            for (int i = 0; i < 6; ++i)
                page.elements->push_back(element(page, panels[i], "artwork", n++,
                                                 Json{{"assetId", assetId.toString()}, {"crop", NormalizedCrop{}.toJson()}},
                                                 {0, 0, 1, 1}));
            // Only the first four panels have a balloon; the anchor does the same.
            for (int i = 0; i < 4; ++i)
                page.elements->push_back(element(page, panels[i], "balloon", n++,
                                                 comicScriptLinePayload(ComicElementType::balloon,
                                                                        "Where were you when the lights went out?",
                                                                        std::nullopt),
                                                 {0.1, 0.08, 0.7, 0.3}));
            // The two captions sit at 0.9 and 0.85 of the page's height and are 0.04 high, so they
            // don't touch.
            for (int i = 0; i < 2; ++i)
                page.elements->push_back(element(page, std::nullopt, "caption", n++,
                                                 comicScriptLinePayload(ComicElementType::caption, "Later that night.",
                                                                        std::nullopt),
                                                 {0.05, 0.9 - 0.05 * i, 0.4, 0.04}));
            page.elements->push_back(element(page, std::nullopt, "text", n++,
                                             comicScriptLinePayload(ComicElementType::text, "The harbour slept.",
                                                                    std::nullopt),
                                             {0.5, 0.93, 0.45, 0.05}));
            // Moved only now, because each panel and element above copies the page's id.
            spread.pages->push_back(std::move(page));
        }
        spreads.push_back(std::move(spread));
    }
    return spreads;
}

// The artwork as the studio keeps it: 2000 x 3000 decoded to fit 2048 pixels. Made once: the
// decode is the picture loader's, before any paint, for the studio and the anchor alike.
const QImage& artwork() {
    static const QImage decoded = [] {
        QImage image(2000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        // 30 bands of 100 rows cover the 3000 rows; the hue steps by 23 degrees and wraps, so band
        // 16 has 368 - 360 = 8.
        for (int band = 0; band < 30; ++band)
            painter.fillRect(0, band * 100, 2000, 100, QColor::fromHsv((band * 23) % 360, 90, 210));
        // The painter must let go of the image before the scaled copy is made from it.
        painter.end();
        // The height is what limits it, so the result is 1365 x 2048.
        return image.scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }();
    return decoded;
}

// The CPU time of every thread of the program (the canvas paints on a worker), in ms: on a
// loaded machine the wall time of a frame is mostly waiting for a core.
double processCpuMs() {
    // Time of all threads is added up, so a frame's figure can be larger than its wall time.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Sorts the caller's list in place, so any order in it is lost. The index is cut to a whole number
// and stays below the size: 15 samples give 14, which is the slowest one.
void reportCpu(benchmark::State& state, std::vector<double>& cpu) {
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_p95_ms"] = cpu.empty() ? 0 : cpu[std::size_t(double(cpu.size()) * 0.95)];
}

// Sorts in place as well. With the five frames of a first-paint run the index is 4, so the 95th
// percentile is simply the slowest frame; the 120 frames of a drag give index 114. For an even
// count the median is the upper of the two middle values.
void report(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["p95_ms"] = frames.empty() ? 0 : frames[std::size_t(double(frames.size()) * 0.95)];
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
}

// Draws the widget into the image at once, without waiting for a paint event, and returns the
// milliseconds taken. Setting up and ending the painter count towards the frame.
double paint(QWidget& view, QImage& image) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The book's records as the server hands them over, made before any timing.
struct Records {
    // Must stay ahead of `spreads`: members are initialized in the order they are declared, and
    // the book is built with this id.
    UuidValue asset = UuidValue::random();
    RecordList<ComicBookSpread> spreads;
    explicit Records(int pages) : spreads(book(pages, asset)) {}
};

// A studio with its canvas, ready to be painted. The order of the members matters: the canvas is
// built on `state`, so it has to come after it and be destroyed before it.
struct Studio {
    UuidValue asset;
    ComicStudioState state;
    ComicCanvas canvas;
    explicit Studio(const Records& records)
        : asset(records.asset), state(document(), records.spreads, services()), canvas(state) {
        // Leads from the asset id in the artwork payloads to the address, under which the next
        // line stores the decoded picture. Together they keep loading and decoding out of the
        // timed frames.
        canvas.setAssetAddresses({{QString::fromStdString(asset.toString()), kArtwork}});
        canvas.pictures().preload(kArtwork, artwork());
        canvas.resize(kView);
        // Set before show(), so that the canvas counts as visible and takes its size while no
        // window appears.
        canvas.setAttribute(Qt::WA_DontShowOnScreen);
        canvas.show();
    }
    // Static because the constructor calls it while the members are still being set up.
    static ComicStudioServices services() {
        ComicStudioServices s;
        // Nothing is saved during the run: the timer never fires.
        s.makeTimer = [] { return makeQtAutosaveTimer(); };
        return s;
    }
};

// A picture drawn from a larger copy while its smaller one is made is drawn again once that is
// there: the wait is not timed, the frame painted then is.
void settle(ComicCanvas& canvas, QImage& image, std::vector<double>& frames) {
    // With nothing pending no frame is added, so a step contributes one frame or two.
    if (!canvas.refiningPictures()) return;
    QElapsedTimer waited;
    waited.start();
    // Gives up after 10 seconds and then paints with what there is, so a picture that never
    // arrives can't hang the run.
    while (canvas.refiningPictures() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    frames.push_back(paint(canvas, image));
}

// Times the making of a studio from ready records together with its first paint. The clock is read
// before the studio is destroyed, so the reported percentiles leave out the teardown, which the
// library's own time per iteration includes.
void BM_ComicFirstPaint(benchmark::State& state) {
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    const Records records(int(state.range(0)));
    {
        // Fonts and the painter's caches are loaded once per program, not per studio.
        Studio warm(records);
        paint(warm.canvas, image);
    }
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Inside the timed part on purpose: taking in the records, laying out and showing the
        // canvas are what can grow with the book.
        Studio studio(records);
        paint(studio.canvas, image);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, frames);
}
BENCHMARK(BM_ComicFirstPaint)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

// Drags a balloon of the first page's first panel with real mouse events, and times each move
// together with its paint. The press, the release and the search for the balloon are outside the
// frames.
void BM_ComicBalloonDrag(benchmark::State& state) {
    const Records records(int(state.range(0)));
    Studio studio(records);
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    // The drag starts on a view that has settled.
    std::vector<double> ignored;
    paint(studio.canvas, image);
    settle(studio.canvas, image, ignored);
    std::vector<double> frames;
    for (auto _ : state) {
        // Looked up again in each iteration, since a pointer into the layout can't be relied on
        // after a drag has changed the book.
        const ComicCanvasElement* balloon = nullptr;
        for (const auto& e : studio.canvas.layout().pages[0].panels[0].elements)
            if (e.data && e.data->type == ComicElementType::balloon) balloon = &e;
        if (!balloon) return state.SkipWithError("no balloon");
        // A point 20 units in from the balloon's corner, turned into view coordinates, so that the
        // press lands on the balloon.
        QPointF at = studio.canvas.viewPointOf(*balloon, QPointF(20, 20));
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Delivered directly, not queued, so the canvas has handled it when the call returns.
        QApplication::sendEvent(&studio.canvas, &press);
        for (int m = 0; m < kMoves; ++m) {
            QElapsedTimer timer;
            timer.start();
            // 30 moves to the right, then 30 back, each one pixel further down. The pointer ends
            // at the x where it began and 60 pixels lower, and the next iteration starts from
            // there.
            at += QPointF(m < kMoves / 2 ? 2 : -2, 1);
            // A move is caused by no button, but the left one is listed as held, which is how Qt
            // marks a drag.
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&studio.canvas, &move);
            paint(studio.canvas, image);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Ends the drag, so that the next iteration's press begins a new one.
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&studio.canvas, &release);
    }
    report(state, frames);
}
BENCHMARK(BM_ComicBalloonDrag)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);

// Times each change of zoom with the paint after it. A second frame, painted when a sharper
// picture is ready, counts in the percentiles but not in the CPU times or the slowest step of each
// zoom.
void BM_ComicZoomSteps(benchmark::State& state) {
    const Records records(int(state.range(0)));
    Studio studio(records);
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    // Steps from a view already shown: its first paint is the first-paint bench's.
    paint(studio.canvas, image);
    std::vector<double> ignored;
    settle(studio.canvas, image, ignored);
    std::vector<double> frames;
    std::vector<double> cpu;
    // One list for each zoom, in the order of the loop's values; the counter names further down
    // follow the same order.
    std::vector<double> byZoom[3];
    for (auto _ : state) {
        int step = 0;
        for (double zoom : {0.25, 1.0, 4.0}) {
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = processCpuMs();
            studio.canvas.setZoom(zoom);
            paint(studio.canvas, image);
            // Read straight after the paint, so that the work done while waiting in settle() is
            // left out.
            cpu.push_back(processCpuMs() - cpuBefore);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
            // Has to come before settle(), which may append a frame of its own and so change what
            // back() returns.
            byZoom[step++].push_back(frames.back());
            settle(studio.canvas, image, frames);
        }
    }
    // The slowest step of each zoom, to tell where the time goes.
    const char* names[] = {"max_0.25_ms", "max_1_ms", "max_4_ms"};
    // An empty list is caught first, as its max_element would be the end and must not be read.
    for (int i = 0; i < 3; ++i)
        state.counters[names[i]] = byZoom[i].empty() ? 0 : *std::max_element(byZoom[i].begin(), byZoom[i].end());
    reportCpu(state, cpu);
    report(state, frames);
}
BENCHMARK(BM_ComicZoomSteps)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the anchor: the same spread as graphics items ----------------------------------------------------------

struct Anchor {
    // Declared before the view, which is built on it and must be gone before it.
    QGraphicsScene scene;
    QGraphicsView view{&scene};
    // The scene owns the items; these are only pointers to them. The first is the balloon in panel
    // 0 of the first page, the same one the studio's drag takes.
    std::vector<QGraphicsItem*> balloons;
    // Rebuilds the first spread from the same fractions as book(). Items without a z value are
    // stacked in the order they are added, so shadow, page, picture, frame and balloon must be
    // added in that order.
    explicit Anchor(int pages) {
        // Fits the page's height into the view less 48 pixels: 752 / 738 is about 1.019, which
        // makes a page about 486 x 752. Two pages and the gap of 20 come to some 992, within the
        // 1280 of the view.
        const double scale = (kView.height() - 48) / 738.0;
        const QSizeF page(477 * scale, 738 * scale);
        const QPixmap art = QPixmap::fromImage(artwork());
        // The shown spread only: the studio, too, paints one spread whatever the book's length.
        QFont letters;
        // 18 x 1.019 is 18.3, rounded to 18 pixels.
        letters.setPixelSize(int(std::lround(18 * scale)));
        // Puts text inside a parent item with a margin of 8 on each side, hence the 16 taken off
        // the width. As a child it moves along when its balloon is dragged.
        const auto lettered = [&](QGraphicsItem* parent, const QString& text, double width) {
            auto* item = new QGraphicsTextItem(text, parent);
            item->setFont(letters);
            item->setTextWidth(width - 16 * scale);
            item->setPos(8 * scale, 8 * scale);
        };
        // Turns fractions of a page into a rectangle in the scene, `origin` being that page's top
        // left corner.
        const auto placed = [&](const QPointF& origin, double x, double y, double w, double h) {
            return QRectF(origin + QPointF(x * page.width(), y * page.height()), QSizeF(w * page.width(), h * page.height()));
        };
        // Any count from two up gives the same scene, so the runs for 20 and 200 pages do equal
        // work.
        for (int p = 0; p < std::min(pages, 2); ++p) {
            const QPointF origin(p * (page.width() + 20), 0);
            scene.addRect(QRectF(origin, page).translated(0, 6).adjusted(-4, 0, 4, 4), QPen(Qt::NoPen),
                          QBrush(QColor(0, 0, 0, 40)));
            scene.addRect(QRectF(origin, page), QPen(Qt::gray), QBrush(Qt::white));
            for (int i = 0; i < 6; ++i) {
                const NormalizedRect f = panelFrame(i);
                const QRectF box = placed(origin, f.x, f.y, f.width, f.height);
                // The decoded artwork drawn into the panel, as the studio draws it at every zoom.
                auto* pixmap = scene.addPixmap(art);
                // Scaled by a transform and not beforehand, so each paint works from the full 1365
                // x 2048 picture. Width and height are scaled apart to fill the panel.
                pixmap->setTransform(QTransform::fromScale(box.width() / art.width(), box.height() / art.height()));
                pixmap->setPos(box.topLeft());
                scene.addRect(box, QPen(Qt::black, 2 * scale));
                if (i < 4) {
                    // The fractions of the balloon frame in book(), here applied to the panel's
                    // box.
                    const QRectF bubble(box.topLeft() + QPointF(0.1 * box.width(), 0.08 * box.height()),
                                        QSizeF(0.7 * box.width(), 0.3 * box.height()));
                    // The outline is built around its own origin and then placed with setPos(), so
                    // a drag changes only the position and leaves the path alone.
                    auto* path = scene.addPath(
                        buildBalloonPath(QRectF(QPointF(1, 1), QSizeF(bubble.width() - 2, bubble.height() * 0.78)),
                                         ComicBalloonShape::speech, QPointF(bubble.width() * 0.7, bubble.height() * 1.15)),
                        QPen(Qt::black, 2 * scale), QBrush(Qt::white));
                    path->setPos(bubble.topLeft());
                    lettered(path, QStringLiteral("Where were you when the lights went out?"), bubble.width());
                    balloons.push_back(path);
                }
            }
            for (int i = 0; i < 2; ++i) {
                const QRectF box = placed(origin, 0.05, 0.9 - 0.05 * i, 0.4, 0.04);
                auto* caption = scene.addRect(QRectF(QPointF(0, 0), box.size()), QPen(Qt::black, scale), QBrush(Qt::white));
                caption->setPos(box.topLeft());
                lettered(caption, QStringLiteral("Later that night."), box.width());
            }
            const QRectF text = placed(origin, 0.5, 0.93, 0.45, 0.05);
            // Without an outline or a fill: it only carries the text, as the captions' boxes carry
            // theirs.
            auto* holder = scene.addRect(QRectF(QPointF(0, 0), text.size()), QPen(Qt::NoPen));
            holder->setPos(text.topLeft());
            lettered(holder, QStringLiteral("The harbour slept."), text.width());
            const double margin = 18 * scale;
            scene.addRect(QRectF(origin, page).adjusted(margin, margin, -margin, -margin), QPen(QColor(0, 90, 200, 115)));
        }
        view.setRenderHint(QPainter::Antialiasing);
        view.setFrameShape(QFrame::NoFrame);
        // With the bars off, the viewport keeps the full size at each zoom, as no bar can appear
        // and take room from it.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(kView);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
};

// The counterpart of BM_ComicFirstPaint. Building the scene is timed, including the conversion of
// the artwork to a pixmap; the decoded artwork itself is there already after the warm-up.
void BM_GraphicsViewFirstPaint(benchmark::State& state) {
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    {
        Anchor warm(int(state.range(0)));
        paint(warm.view, image);
    }
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Anchor anchor(int(state.range(0)));
        paint(anchor.view, image);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, frames);
}
BENCHMARK(BM_GraphicsViewFirstPaint)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GraphicsViewBalloonDrag(benchmark::State& state) {
    Anchor anchor(int(state.range(0)));
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state) {
        for (int m = 0; m < kMoves; ++m) {
            QElapsedTimer timer;
            timer.start();
            // Follows the same path as the studio's drag, but the item is moved directly, without
            // mouse events.
            anchor.balloons[0]->moveBy(m < kMoves / 2 ? 2 : -2, 1);
            paint(anchor.view, image);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    report(state, frames);
}
BENCHMARK(BM_GraphicsViewBalloonDrag)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GraphicsViewZoomSteps(benchmark::State& state) {
    Anchor anchor(int(state.range(0)));
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    paint(anchor.view, image);
    std::vector<double> frames;
    std::vector<double> cpu;
    std::vector<double> byZoom[3];
    for (auto _ : state) {
        int step = 0;
        for (double zoom : {0.25, 1.0, 4.0}) {
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = processCpuMs();
            // Replaces the transform. Calling scale() instead would multiply the steps, and the
            // zooms would no longer match the studio's.
            anchor.view.setTransform(QTransform::fromScale(zoom, zoom));
            paint(anchor.view, image);
            cpu.push_back(processCpuMs() - cpuBefore);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
            byZoom[step++].push_back(frames.back());
        }
    }
    // The names are those of the studio's zoom benchmark, so that the counters can be set side by
    // side.
    const char* names[] = {"max_0.25_ms", "max_1_ms", "max_4_ms"};
    for (int i = 0; i < 3; ++i)
        state.counters[names[i]] = byZoom[i].empty() ? 0 : *std::max_element(byZoom[i].begin(), byZoom[i].end());
    reportCpu(state, cpu);
    report(state, frames);
}
BENCHMARK(BM_GraphicsViewZoomSteps)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Only when the caller has chosen no platform, and before the application object, which reads
    // it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to exist before any benchmark runs, as widgets and pixmaps can't be made without it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
