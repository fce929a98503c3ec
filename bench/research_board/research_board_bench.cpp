// Panning a board of 2,000 items (notes, groups, shapes, pictures) and 1,000 connections over 200
// frames of a 1280 x 800 view at zoom 1 and 0.2. Each frame moves the view and paints it into an
// image. The anchor in the same run is a QGraphicsView on a QGraphicsScene holding the same
// rectangles, texts, pictures and curves. Both report the 95th percentile of their frame times.

#include "features/boards/board_canvas_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

using namespace tessarine_studio;

// Two benchmarks draw one generated board along one pan path, first through BoardCanvasView and
// then through a QGraphicsView, so their counters can be set side by side. makeBoard starts from a
// fixed seed, so each run gets equal content, and panAt gives both the same view position for a
// frame. Setup stays outside the timed loop; a frame's time covers moving the view and painting it
// into the image. Each benchmark gathers its frame times in a vector, which reportPercentile sorts
// and turns into counters.
constexpr QSize kView(1280, 800);
constexpr int kFrames = 200;

ResearchBoardContent makeBoard() {
    ResearchBoardContent c;
    // The seed fixes the board within one build. The distributions' output is left to the standard
    // library, so another library may place the items differently.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0, 12000);
    // x before y, one draw a statement: among one call's arguments the compiler picks the order.
    const auto place = [&] {
        const double x = at(random);
        const double y = at(random);
        return QPointF(x, y);
    };
    // 100 groups with 3 members each make 400 elements; the 900 notes, 300 shapes and 400 pictures
    // below bring the total to 2,000. The id prefixes differ, which keeps ids unique for the
    // connections and for the anchor's hash.
    for (int g = 0; g < 100; ++g) {
        const QString gid = QStringLiteral("g%1").arg(g);
        // The group starts at the origin with a stand-by size, since its members are placed only
        // afterwards.
        c.elements.emplace_back(gid, ElementType::group, QPointF(), QSizeF(100, 100),
                                QStringLiteral("Group %1").arg(g));
        const QPointF origin = place();
        for (int m = 0; m < 3; ++m)
            c.elements.emplace_back(QStringLiteral("gm%1_%2").arg(g).arg(m), ElementType::text,
                                    origin + QPointF(m * 280, 0), QSizeF(248, 90),
                                    QStringLiteral("**Clue %1** in group %2").arg(m).arg(g), gid);
    }
    for (int i = 0; i < 900; ++i)
        c.elements.emplace_back(QStringLiteral("n%1").arg(i), ElementType::text, place(), QSizeF(248, 90),
                                QStringLiteral("Note %1 with *some* text that wraps onto a second line").arg(i));
    for (int i = 0; i < 300; ++i)
        c.elements.emplace_back(QStringLiteral("s%1").arg(i), ElementType::shape, place(), QSizeF(160, 120), QString(),
                                std::nullopt, 0xFF7C83FDu,
                                tessarine_client::Json{{"shape", i % 3 == 0   ? "ellipse"
                                                                 : i % 3 == 1 ? "arrow"
                                                                              : "rectangle"}});
    // The 400 pictures share 20 addresses, and these must match the ones preloaded in
    // BM_BoardCanvasPan character for character.
    for (int i = 0; i < 400; ++i)
        c.elements.emplace_back(
            QStringLiteral("p%1").arg(i), ElementType::image, place(), QSizeF(248, 190), QString(), std::nullopt,
            std::nullopt,
            tessarine_client::Json{{"image_url", "http://bench.invalid/" + std::to_string(i % 20) + ".png"}});
    // Runs once all members are in the list, so that group bounds can follow from them.
    applyGroupBounds(c.elements);
    // The upper bound is inclusive, hence size() - 1. Both ends are drawn independently, so a
    // connection may repeat or join an element to itself.
    std::uniform_int_distribution<std::size_t> pick(0, c.elements.size() - 1);
    for (int i = 0; i < 1000; ++i) {
        const auto& a = c.elements[pick(random)];
        const auto& b = c.elements[pick(random)];
        c.connections.push_back({QStringLiteral("c%1").arg(i), a.id, b.id, QString(), std::nullopt});
    }
    return c;
}

QImage picture(int i) {
    QImage image(320, 240, QImage::Format_RGB32);
    // Hue steps of 37 give each of the 20 pictures its own colour: 0, 37, 74, up to 703 % 360 =
    // 343 for the last.
    image.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
    return image;
}

// The view's translation on frame f: a slow diagonal pan across the populated area.
QPointF panAt(int frame, double zoom) {
    // Both terms scale with zoom, so the view's top left corner visits the same board points at
    // either zoom: (200, 200) on frame 0 and (8160, 5175) on frame 199.
    return QPointF(-frame * 40.0 * zoom - 200 * zoom, -frame * 25.0 * zoom - 200 * zoom);
}

// Sorts the caller's vector in place. Two iterations of 200 frames give 400 times, so p95 is
// element 380 and the median element 200; an empty vector reports 0.
void reportPercentile(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["p95_ms"] = frames.empty() ? 0 : frames[std::size_t(frames.size() * 0.95)];
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
}

void BM_BoardCanvasPan(benchmark::State& state) {
    // Benchmark arguments are integers, so zoom is passed in tenths: 10 is 1.0 and 2 is 0.2.
    const double zoom = state.range(0) / 10.0;
    ResearchBoardContent content = makeBoard();
    BoardCanvasView view(
        content, [](ResearchBoardContent&) {}, BoardCanvasServices{});
    for (int i = 0; i < 20; ++i)
        view.images().preload(QStringLiteral("http://bench.invalid/%1.png").arg(i), picture(i));
    view.resize(kView);
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            view.model().setTransform(zoom, panAt(f, zoom));
            QPainter painter(&image);
            view.render(&painter);
            // Ends painting before the clock is read, so the whole paint falls within the frame's
            // time.
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentile(state, frames);
}
BENCHMARK(BM_BoardCanvasPan)->Arg(10)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GraphicsViewPan(benchmark::State& state) {
    const double zoom = state.range(0) / 10.0;
    const ResearchBoardContent content = makeBoard();
    // centerOn cannot scroll past the scene's edges. The pan at zoom 0.2 reaches about x = 14560,
    // well inside 40000, so no frame is clamped.
    QGraphicsScene scene(0, 0, 40000, 40000);
    QHash<QString, QPointF> centres;
    for (const auto& e : content.elements) {
        const QRectF r(e.position, e.size);
        centres.insert(e.id, r.center());
        if (e.type == ElementType::group) {
            scene.addRect(r, QPen(QColor(124, 131, 253, 51)), QBrush(QColor(124, 131, 253, 26)));
        } else if (e.type == ElementType::shape) {
            scene.addRect(r, QPen(QColor(124, 131, 253), 2));
        } else {
            scene.addRect(QRectF(e.position, QSizeF(250, e.size.height())), QPen(QColor(255, 255, 255, 26)),
                          QBrush(QColor(0x2A, 0x2E, 0x50)));
            if (e.type == ElementType::image) {
                // centres already holds this element, so the first picture, element 1601, takes
                // picture 1 and the rest cycle through all 20.
                auto* p = scene.addPixmap(QPixmap::fromImage(picture(int(centres.size()) % 20).scaled(226, 170)));
                p->setPos(e.position + QPointF(12, 12));
            } else {
                auto* t = scene.addText(QString());
                t->document()->setMarkdown(e.content);
                // 226 is the 250 wide card less a margin of 12 on both sides.
                t->setTextWidth(226);
                t->setDefaultTextColor(QColor(255, 255, 255, 200));
                t->setPos(e.position + QPointF(12, 12));
            }
        }
    }
    for (const auto& c : content.connections) {
        const QPointF s = centres.value(c.fromId), e = centres.value(c.toId);
        QPainterPath path(s);
        // Both control points sit at the middle x, so the curve leaves and arrives horizontally:
        // from (0, 0) to (400, 200) they are (200, 0) and (200, 200).
        const double m = s.x() + (e.x() - s.x()) / 2;
        path.cubicTo(QPointF(m, s.y()), QPointF(m, e.y()), e);
        scene.addPath(path, QPen(QColor(124, 131, 253, 102), 2));
    }
    QGraphicsView view(&scene);
    view.setBackgroundBrush(QColor(0x14, 0x18, 0x38));
    // Scroll bars and a frame would take pixels from the viewport, which has to measure exactly
    // kView.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setRenderHint(QPainter::Antialiasing);
    view.setFrameShape(QFrame::NoFrame);
    // Keeps setTransform from scrolling the view by itself; centerOn alone decides the position.
    view.setTransformationAnchor(QGraphicsView::NoAnchor);
    view.resize(kView);
    // A hidden view lays its viewport out only when shown: without this the viewport kept its
    // default 624 x 464, and each frame rendered that smaller area scaled up to the image.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    if (view.viewport()->size() != kView) {
        state.SkipWithError("the anchor's viewport is not the view's size");
        return;
    }
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            const QPointF t = panAt(f, zoom);
            view.setTransform(QTransform(zoom, 0, 0, zoom, 0, 0));
            // Turns the translation into the scene point at the view's middle, using the scale set
            // just before. Frame 0 at zoom 0.2 has t = (-40, -40), giving (3400, 2200), so the
            // left edge is 3400 - 3200 = 200.
            view.centerOn(QPointF((kView.width() / 2.0 - t.x()) / zoom, (kView.height() / 2.0 - t.y()) / zoom));
            QPainter painter(&image);
            view.render(&painter, QRectF(QPointF(0, 0), QSizeF(kView)), QRect(QPoint(0, 0), kView));
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentile(state, frames);
}
BENCHMARK(BM_GraphicsViewPan)->Arg(10)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin on construction. A variable
    // set to an empty string counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
