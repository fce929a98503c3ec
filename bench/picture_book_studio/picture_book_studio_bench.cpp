// A picture book of 100 spreads of two pages, each page with two pictures (4000 x 3000 JPEG,
// decoded as the studio keeps them) and three text blocks: the first paint of the canvas and the
// rail, 200 frames of a move drag and of a rotation drag (each frame is a pointer move on the
// canvas, the change through the working copy, the canvas and the rail given the new spread, as
// the studio hands them on, and the canvas painted), and 200 frames of rail scrolling.
// The anchor in the same run is a QGraphicsView on a QGraphicsScene holding the spread's pages,
// pictures and texts, one item moved per frame. Each reports its 95th percentile frame time.
// Goals: p95 under 16 ms and at most 1.5 times the anchor's; first paint under 300 ms.

#include "features/picture_books/picture_book_canvas.h"
#include "features/picture_books/picture_book_canvas_geometry.h"
#include "features/picture_books/picture_book_studio_model.h"
#include "features/picture_books/spread_thumbnail_rail.h"

#include "ui/components/picture_source.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace tessarine_studio;
using tessarine_client::Json;
using tessarine_client::UuidValue;

// The canvas has this size and the rail takes its height. The images painted into have the same
// pixel sizes, so each render fills its image without scaling.
constexpr QSize kView(1280, 800);
// Frames in one benchmark iteration. The drag, scroll and anchor runs take two iterations, so 400
// frame times go into their percentiles.
constexpr int kFrames = 200;

// The picture is drawn, encoded and decoded on the first call and then kept for the life of the
// program. A timed section must therefore not be the first caller, or that work lands in its first
// frame.
const QImage& picture() {
    static const QImage decoded = [] {
        QImage source(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&source);
        painter.fillRect(source.rect(), QColor(0x2B, 0x4C, 0x7E));
        painter.setBrush(QColor(0xF6, 0xE2, 0x7F));
        painter.drawEllipse(QPointF(2800, 900), 500, 500);
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, "JPEG", 85);
        // As the studio's picture source keeps it.
        return decodePicture(jpeg, QSize(2400, 2400));
    }();
    return decoded;
}

struct Book {
    tessarine_client::PictureBookDocument document;
    PictureBookSpreads spreads;
    PictureBookAssetIndex assets;
};

// Builds the whole book in memory. The optional lists are given a value before anything is
// appended, because dereferencing an empty optional is undefined.
Book makeBook() {
    Book book;
    book.document.title = "Bench";
    book.document.trimWidthPt = 576;
    book.document.trimHeightPt = 576;
    book.document.safeMarginPt = 36;
    tessarine_client::IllustrationAsset asset;
    asset.storagePath = "files/bench";
    asset.originalFileName = "bench.jpg";
    // The two assets differ in their ids alone. That is enough to give the index two entries, and
    // the image lookup answers with the same picture for both.
    for (int a = 0; a < 2; ++a) {
        asset.id = UuidValue::random();
        book.assets.insert(QString::fromStdString(asset.id.toString()), asset);
    }
    const auto ids = book.assets.keys();
    for (int s = 0; s < 100; ++s) {
        tessarine_client::PictureBookSpread spread;
        spread.documentId = book.document.id;
        spread.sortOrder = s;
        spread.layout = "facing";
        spread.pages.emplace();
        for (int p = 0; p < 2; ++p) {
            tessarine_client::PictureBookPage page;
            page.spreadId = spread.id;
            page.sortOrder = p;
            PictureBookElements elements;
            // Each insertion returns a new element list, which is passed to the next one, so the
            // second picture is placed with the first already on the page.
            for (int i = 0; i < 2; ++i)
                elements = PictureBookEditing::insertIllustration(UuidValue::parse(ids[i].toStdString()), {}, std::nullopt,
                                                                  elements, page.id);
            for (int t = 0; t < 3; ++t) {
                tessarine_client::PictureBookPageElement text;
                text.pageId = page.id;
                text.type = "text";
                // The sort order continues from the elements already there: after two pictures the
                // texts get 2, 3 and 4.
                text.sortOrder = static_cast<std::int64_t>(elements.size());
                // Positions and sizes are fractions of the page. The three blocks start at y 0.1,
                // 0.35 and 0.6 and are 0.15 high, so a gap of 0.1 separates them and the last one
                // ends at 0.75.
                text.geometryJson = tessarine_client::dumpJson(
                    Json{{"x", 0.1}, {"y", 0.1 + 0.25 * t}, {"width", 0.8}, {"height", 0.15}, {"rotationDegrees", 0.0}});
                text.payloadJson = tessarine_client::dumpJson(
                    Json{{"delta", pictureBookPlainDelta("The moon rose over the river, and the reeds sang softly.")},
                         {"style", {{"fontSize", 24}}},
                         {"color", "#112233"},
                         {"alignment", "center"}});
                elements.push_back(std::move(text));
            }
            page.elements = std::move(elements);
            spread.pages->push_back(std::move(page));
        }
        book.spreads.push_back(std::move(spread));
    }
    return book;
}

// Sorts the caller's samples in place and picks by index, without interpolation. Of 400 samples
// the 95th percentile is number 380 counting from 0 and the median number 200; of five it is
// number 4, the slowest. An empty list reports 0 instead of being indexed.
void reportPercentile(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["p95_ms"] = frames.empty() ? 0 : frames[std::size_t(frames.size() * 0.95)];
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
}

// Holds the model, the canvas and the rail as one loop: a pointer event on the canvas calls back
// into the model, and show() hands the model's new state to both widgets. The callbacks capture
// this, so an instance must stay where it was built.
struct Studio {
    // Members are initialised in the order declared. The book has to come first, since the model
    // is built from it, and it is also destroyed last, after the widgets that were given a pointer
    // to its assets.
    Book book = makeBook();
    PictureBookStudioModel model{book.document, book.spreads};
    // Wired as the studio wires them: every change goes through the working copy and back.
    PictureBookCanvas canvas{{.pageSelected = [this](const UuidValue& id) { model.selectPageById(id); },
                              .elementSelected = [this](const std::optional<UuidValue>& id) { model.selectElement(id); },
                              .elementChanged =
                                  [this](const tessarine_client::PictureBookPageElement& e) {
                                      // The widgets are refreshed only if the model reports a
                                      // change, so a pointer move that alters nothing costs no
                                      // refresh.
                                      if (model.changeElement(e)) show();
                                  },
                              .gestureStarted = [this] { model.beginGesture(); },
                              .gestureEnded = [this] { model.endGesture(); }}};
    SpreadThumbnailRail rail{{}};

    Studio() {
        // The lookup ignores the asset and leaves the flag untouched. Returning the image by value
        // shares its pixels, as QImage copies are implicit, so no frame pays for a copy of the
        // picture.
        auto lookup = [](const tessarine_client::IllustrationAsset&, bool*) { return picture(); };
        canvas.setImageLookup(lookup);
        rail.setImageLookup(lookup);
        canvas.resize(kView);
        rail.resize(224, kView.height());
    }
    // Hands the model's current state to both widgets. Changes made directly on the model do not
    // pass through the canvas's callbacks, so the caller has to call this after them. Without a
    // selected page the canvas gets an empty optional.
    void show() {
        const auto* page = model.selectedPage();
        canvas.setBook(model.document(), model.selectedSpread(), &book.assets,
                       page ? std::optional(page->id) : std::nullopt, model.selectedElementId(), true);
        rail.setSpreads(model.spreads(), model.selectedSpreadId(), &book.assets);
    }
};

void BM_FirstPaint(benchmark::State& state) {
    (void)picture();
    // The target images are allocated once, outside the timed section.
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    QImage railImage(QSize(224, kView.height()), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state) {
        // The clock starts before the studio is built, so the figure includes making the 100
        // spreads, the model and both widgets as well as the painting. Tearing the studio down
        // comes after the sample is taken.
        QElapsedTimer timer;
        timer.start();
        Studio studio;
        studio.show();
        QPainter painter(&image);
        studio.canvas.render(&painter);
        painter.end();
        QPainter railPainter(&railImage);
        studio.rail.render(&railPainter);
        railPainter.end();
        frames.push_back(timer.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentile(state, frames);
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// Delivers the event synchronously: when this returns, the canvas has handled it and the callbacks
// it made have run. The held buttons are those after the event, so a press lists the left button,
// a release lists none, and a move has no button of its own.
void send(QWidget& widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Each frame: a pointer move on the canvas, which changes the element through the working copy
// and is handed the new spread, and the canvas painted. The element is selected first, so that
// a press on its top edge takes the rotation handle.
void dragFrames(benchmark::State& state, bool rotate) {
    Studio studio;
    // Showing the canvas gives it the state of a visible widget, while this attribute keeps it off
    // the screen.
    studio.canvas.setAttribute(Qt::WA_DontShowOnScreen);
    studio.canvas.show();
    studio.show();
    // A copy, not a reference, because the changes below go through the model and the id is still
    // needed in each iteration.
    const auto element = (*(*studio.model.selectedSpread()->pages)[0].elements)[0];
    studio.model.selectElement(element.id);
    // A known, unrotated frame of 0.8 of the page, from which the pointer positions below are
    // worked out. It goes straight to the model, hence the show() that follows.
    studio.model.changeElement(PictureBookEditing::setFrame(element, {0.1, 0.1, 0.8, 0.8}, 0));
    studio.show();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    const QSizeF page = pictureBookPageSize(studio.book.document.trimWidthPt, studio.book.document.trimHeightPt);
    for (auto _ : state) {
        // Looked up again in each iteration, since the drag before it may have moved the element.
        // If the canvas cannot find the element, the run is marked as failed and left without
        // counters.
        const auto centre = studio.canvas.elementCentreInView(element.id);
        if (!centre) return state.SkipWithError("no element");
        // Half of the frame's 0.8 height, in view pixels. With a page 500 high at scale 1 this is
        // 200, so the rotation drag presses 190 above the centre, 10 pixels inside the top edge.
        const double halfHeight = 0.4 * page.height() * studio.canvas.scale();
        QPointF at = rotate ? *centre - QPointF(0, halfHeight - 10) : *centre;
        send(studio.canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // Past the few pixels a click may wander: the gesture has begun.
        at += QPointF(4, 0);
        send(studio.canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        for (int f = 0; f < kFrames; ++f) {
            // The sample covers the pointer event, the model change, the refresh of the canvas and
            // the rail, and the painting of the canvas. The rail is refreshed here but not
            // painted.
            QElapsedTimer timer;
            timer.start();
            // 100 steps of half a pixel to the right, then 100 back, so the pointer ends where the
            // timed frames began, 4 pixels right of the press.
            at += QPointF(f < kFrames / 2 ? 0.5 : -0.5, 0);
            send(studio.canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            QPainter painter(&image);
            studio.canvas.render(&painter);
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        // Releases the button so that the next iteration's press starts a new drag.
        send(studio.canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentile(state, frames);
}
void BM_MoveDrag(benchmark::State& state) { dragFrames(state, false); }
void BM_RotateDrag(benchmark::State& state) { dragFrames(state, true); }
BENCHMARK(BM_MoveDrag)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RotateDrag)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RailScroll(benchmark::State& state) {
    Studio studio;
    studio.show();
    studio.rail.setAttribute(Qt::WA_DontShowOnScreen);
    studio.rail.show();
    QImage image(QSize(224, kView.height()), QImage::Format_ARGB32_Premultiplied);
    // The bar belongs to the rail's list. It is used after the rail is filled and shown, because
    // its range depends on the content and the size of the list.
    QScrollBar* bar = studio.rail.list()->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            // Moves 40 further per frame and wraps before the maximum: with a maximum of 1000,
            // frame 24 is at 960 and frame 25 back at 0. The lower bound of 1 avoids a division by
            // zero when there is nothing to scroll.
            bar->setValue((f * 40) % std::max(1, bar->maximum()));
            QPainter painter(&image);
            studio.rail.render(&painter);
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentile(state, frames);
}
BENCHMARK(BM_RailScroll)->Unit(benchmark::kMillisecond)->Iterations(2);

// The anchor: the spread's two pages, four pictures and six texts as scene items, one picture
// moved per frame and the view painted.
void BM_GraphicsSceneAnchor(benchmark::State& state) {
    // Two 520-wide pages with 2 between them and a margin of 72 around: 72 + 520 + 2 + 520 + 72 =
    // 1186 wide, and 72 + 520 + 72 = 664 high.
    QGraphicsScene scene(0, 0, 1186, 664);
    const QPixmap pixmap = QPixmap::fromImage(picture());
    QGraphicsPixmapItem* moving = nullptr;
    for (int p = 0; p < 2; ++p) {
        const QRectF page(72 + p * 522, 72, 520, 520);
        scene.addRect(page, QPen(Qt::NoPen), QBrush(Qt::white));
        for (int i = 0; i < 2; ++i) {
            auto* item = scene.addPixmap(pixmap);
            item->setTransformationMode(Qt::SmoothTransformation);
            // The picture becomes 416 wide, 0.8 of the page, and the offset of 52 below is 0.1 of
            // it, which matches the frame the drag runs give their element.
            item->setScale(416.0 / pixmap.width());
            item->setPos(page.topLeft() + QPointF(52, 52));
            // The first picture of the first page is the one moved. The scene owns it, so the
            // pointer is valid as long as the scene.
            if (!moving) moving = item;
        }
        for (int t = 0; t < 3; ++t) {
            auto* text = scene.addText(QStringLiteral("The moon rose over the river, and the reeds sang softly."));
            text->setTextWidth(400);
            text->setPos(page.topLeft() + QPointF(60, 60 + 130 * t));
        }
    }
    QGraphicsView view(&scene);
    // Without scroll bars and a frame, the viewport takes up the full size of the view.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setRenderHint(QPainter::Antialiasing);
    view.setRenderHint(QPainter::SmoothPixmapTransform);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(kView);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer timer;
            timer.start();
            // An absolute position, so each iteration starts again at 124, the page's 72 plus 52,
            // and ends near 227.5.
            moving->setPos(QPointF(124 + 0.52 * f, 124));
            QPainter painter(&image);
            // The source rectangle is in viewport pixels and as large as the target, so nothing is
            // scaled here.
            view.render(&painter, QRectF(QPointF(0, 0), QSizeF(kView)), QRect(QPoint(0, 0), kView));
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPercentile(state, frames);
}
BENCHMARK(BM_GraphicsSceneAnchor)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // QApplication reads the platform when it is constructed, so the default has to be set before
    // that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
