// A plot of 2,000 scenes (200 chapters: 70 in each of two books, 60 in the plot itself; a part
// in each book; two POVs) in a 1600 x 900 view. Corkboard: the first show (layout and the first
// frame), a frame scrolled to the middle, and the rebuild with its frame after one scene changed.
// Canvas: a frame at scales 0.25, 1 and 2.5, and one drag step with its frame. The anchor in the
// same run is a QGraphicsScene holding the same card rectangles with title and summary
// (QGraphicsRectItem + QGraphicsSimpleTextItem), rendered for the same visible rectangle and scale.
// Not like for like: the canvas also draws its grid, the connectors, rounded cards with chips,
// buttons and ports, and wraps its titles; the anchor is the floor of drawing the cards at all.
// Each reports the median and 95th percentile of its frame times.

#include "features/plot/plot_canvas.h"
#include "features/plot/plot_corkboard.h"
#include "features/plot/plot_view_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::plot_views;

// The size of the canvas, of the images and of the visible part of the corkboard, which keeps the
// drawn area equal between the runs.
constexpr QSize kView(1600, 900);
constexpr int kFrames = 60;

// Builds the plot with fixed texts and counts. The books and parts come first, because the
// chapters are then handed out to them by index.
tessarine_client::Plot makePlot() {
    tessarine_client::Plot plot;
    plot.name = "Epic";
    // The lists are optional and have to hold a value before anything is appended to them.
    plot.books.emplace();
    plot.chapters.emplace();
    plot.parts.emplace();
    for (int b = 0; b < 2; ++b) {
        tessarine_client::PlotBook book;
        book.title = "Volume " + std::to_string(b + 1);
        book.bookNumber = b + 1;
        book.sortOrder = b;
        book.chapters.emplace();
        tessarine_client::PlotPart part;
        // Ties the part to its book, so the two entries at index b belong together.
        part.plotBookId = book.id;
        part.title = "Part of volume " + std::to_string(b + 1);
        part.sortOrder = b;
        plot.parts->push_back(part);
        // The list takes a copy. Chapters added later must go through plot.books, as this local
        // book is gone by then.
        plot.books->push_back(book);
    }
    for (int c = 0; c < 200; ++c) {
        tessarine_client::PlotChapter ch;
        ch.title = "Chapter " + std::to_string(c + 1) + " where the voyage turns";
        ch.chapterNumber = c + 1;
        ch.sortOrder = c;
        ch.scenes.emplace();
        for (int s = 0; s < 10; ++s) {
            tessarine_client::PlotScene sc;
            sc.title = "Scene " + std::to_string(s + 1) + " of chapter " + std::to_string(c + 1);
            sc.summary = "Something turns here, and the stakes rise a little further than before; nobody sleeps.";
            sc.sceneNumber = s + 1;
            sc.sortOrder = s;
            // Scenes 0, 3, 6 and 9 are outlined and the other six drafted, so both states occur in
            // each chapter.
            sc.status = s % 3 ? "drafted" : "outlined";
            sc.povCharacter = s % 2 ? "Ann" : "Bo";
            sc.beatTag = "Beat";
            sc.targetWordCount = 1500;
            ch.scenes->push_back(sc);
        }
        // Chapters 0 to 69 go to the first book, 70 to 139 to the second, and the last 60 straight
        // into the plot.
        const int b = c < 70 ? 0 : c < 140 ? 1 : 2;
        if (b < 2) {
            // The first 20 chapters of each book, 0 to 19 and 70 to 89, belong to its part. The
            // part has to be set before the chapter is copied into the book.
            if (c % 70 < 20) ch.plotPartId = (*plot.parts)[std::size_t(b)].id;
            (*plot.books)[std::size_t(b)].chapters->push_back(ch);
        } else {
            plot.chapters->push_back(ch);
        }
    }
    return plot;
}

// Makes a new lists object on each call, so a view that is given the data again after an edit gets
// a different pointer, not the old lists altered in place.
PlotViewData dataOf(const tessarine_client::Plot& plot) {
    PlotViewData d;
    d.lists = std::make_shared<const PlotLists>(PlotLists::of(plot));
    d.accent = QColor(0x63, 0x66, 0xF1);
    d.plotId = QStringLiteral("bench");
    return d;
}

std::string canvasRow(double scale) {
    return "row=plot canvas, 60 panned frames of 2,000 scenes, scale " + QString::number(scale).toStdString();
}

// Sorts the samples in place and picks by index. Of 120 samples the median is number 60 counting
// from 0 and the 95th percentile number 114; of ten the percentile is number 9, the slowest. The
// index is capped at the last sample, and an empty list reports 0.
void report(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["p95_ms"] =
        frames.empty() ? 0 : frames[std::min(frames.size() - 1, std::size_t(frames.size() * 0.95))];
}

// Paints the part of the board that starts at x into the top left corner of the image. The painter
// ends with the function, so the drawing is finished before the caller reads its clock.
void renderBoard(PlotCorkboard& board, QImage& image, int x) {
    QPainter painter(&image);
    board.render(&painter, QPoint(), QRegion(QRect(QPoint(x, 0), kView)));
}

void BM_CorkboardFirstShow(benchmark::State& state) {
    const auto plot = makePlot();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state) {
        // The plot is made beforehand. The sample covers building the board, deriving the lists,
        // setting the data and the first painting.
        QElapsedTimer timer;
        timer.start();
        PlotCorkboard board;
        board.setData(dataOf(plot));
        renderBoard(board, image, 0);
        frames.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, frames);
}
BENCHMARK(BM_CorkboardFirstShow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CorkboardScrolledFrame(benchmark::State& state) {
    const auto plot = makePlot();
    PlotCorkboard board;
    board.setData(dataOf(plot));
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            // The board is as wide as its content, so scrolling is a matter of which part is
            // rendered. The frames start at the middle and go 37 pixels further each time, 2183 by
            // the last one.
            renderBoard(board, image, board.width() / 2 + f * 37);
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
    report(state, frames);
}
BENCHMARK(BM_CorkboardScrolledFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CorkboardRebuildOneScene(benchmark::State& state) {
    auto plot = makePlot();
    PlotCorkboard board;
    board.setData(dataOf(plot));
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    int n = 0;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            // The first chapter held by the plot itself, number 141 of the 200. The rename comes
            // before the clock starts, so the sample is the rebuild and its frame alone.
            auto& scene = (*(*plot.chapters)[0].scenes)[0];
            // The counter runs on across iterations, so the title differs from the one before in
            // each frame.
            scene.title = "Renamed " + std::to_string(++n);
            QElapsedTimer timer;
            timer.start();
            board.setData(dataOf(plot));
            // Shows the right end of the board. The width is read after the data is set, as the
            // rebuild may change it.
            renderBoard(board, image, board.width() - kView.width());
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
    report(state, frames);
}
BENCHMARK(BM_CorkboardRebuildOneScene)->Unit(benchmark::kMillisecond)->Iterations(2);

// The canvas's translation for frame f at a scale: a slow pan over the start of the chain.
QPointF panAt(int f, double scale) { return QPointF(-f * 12.0 * scale, -f * 4.0 * scale); }

void BM_CanvasFrame(benchmark::State& state) {
    // Benchmark arguments are whole numbers, so scales are passed in hundredths: 250 means 2.5.
    const double scale = state.range(0) / 100.0;
    const auto plot = makePlot();
    PlotCanvas canvas(nullptr);
    canvas.resize(kView);
    canvas.setData(dataOf(plot));
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            // The pan grows with the scale, so a frame shows the same starting point at each of
            // them. Frame 10 is translated by (-300, -100) at 2.5 and by (-30, -10) at 0.25, and
            // both start at (120, 40) in the scene.
            canvas.setSceneTransform(scale, panAt(f, scale));
            QPainter painter(&image);
            canvas.render(&painter);
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
    report(state, frames);
    state.SetLabel(canvasRow(scale) + ";side=ours;like=no");
}
BENCHMARK(BM_CanvasFrame)->Arg(25)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CanvasDragStep(benchmark::State& state) {
    const auto plot = makePlot();
    PlotCanvas canvas(nullptr);
    canvas.resize(kView);
    canvas.setData(dataOf(plot));
    // The first chapter of the first book is the node dragged.
    const QString id = idText((*plot.books)[0].chapters->front().id);
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            // The sideways steps of -3 and 3 cancel out in pairs while each step adds 2 downwards,
            // so 60 frames move the node by (0, 120) in all.
            canvas.moveNode(id, QPointF(f % 2 ? 3 : -3, 2));
            QPainter painter(&image);
            canvas.render(&painter);
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
    report(state, frames);
}
BENCHMARK(BM_CanvasDragStep)->Unit(benchmark::kMillisecond)->Iterations(2);

// The anchor: the same cards in a QGraphicsScene, rendered for the same visible rectangle.
void BM_GraphicsSceneAnchor(benchmark::State& state) {
    const double scale = state.range(0) / 100.0;
    const auto plot = makePlot();
    const auto chapters = PlotLists::of(plot).allChapters();
    // The card positions come from a layout computed once, before the clock starts. The anchor
    // therefore measures drawing and not layout.
    const CanvasLayout layout = layoutAll(chapters);
    QGraphicsScene scene;
    // The index lets the scene find the items in the visible rectangle without going through all
    // of them.
    scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    auto card = [&](const QString& id, const QSizeF& size, const QString& title, const QString& summary) {
        // Dereferenced without a check, so the layout must hold a position for each chapter and
        // scene passed in.
        const QPointF p = *layout.positions.at(id);
        auto* rect = scene.addRect(QRectF(p, size), QPen(QColor(255, 255, 255, 40)), QBrush(QColor(255, 255, 255, 20)));
        // The texts are children of the card and owned by it, as the card is by the scene. The
        // card's item stays at the origin with its rectangle at p, so the children's positions
        // have to include p too.
        auto* t = new QGraphicsSimpleTextItem(title, rect);
        t->setBrush(Qt::white);
        t->setPos(p + QPointF(14, 36));
        auto* s = new QGraphicsSimpleTextItem(summary, rect);
        s->setBrush(QColor(255, 255, 255, 150));
        s->setPos(p + QPointF(14, 60));
    };
    for (const auto& ch : chapters) {
        card(idText(ch.id), QSizeF(kChapterWidth, kChapterHeight), text(ch.title), text(ch.summary));
        for (const auto& s : scenesInOrder(ch))
            card(idText(s.id), QSizeF(kSceneWidth, kSceneHeight), text(s.title), text(s.summary));
    }
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            const QPointF t = panAt(f, scale);
            // Undoes the translation and the scale to get the part of the scene to draw. At 0.25,
            // frame 10 gives a rectangle at (120, 40) of 6400 x 3600, with the proportions of the
            // view, so the rendering fills the image.
            const QRectF visible(-t / scale, QSizeF(kView) / scale);
            // The cards are translucent and the scene has no background brush, so without this
            // fill the frames would build up on one another.
            image.fill(QColor(0x10, 0x12, 0x22));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            scene.render(&painter, QRectF(QPointF(), QSizeF(kView)), visible);
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
    report(state, frames);
    state.SetLabel(canvasRow(scale) + ";side=anchor;like=no");
}
BENCHMARK(BM_GraphicsSceneAnchor)->Arg(25)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform on construction. A platform chosen
    // in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
