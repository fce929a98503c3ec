// The Cover Designer and the prose cover flow, each beside its anchor in the same run:
// 1. 300 drag moves of one element over a cover of 30 elements and two 300-dpi pictures, event to
//    painted frame, beside a QGraphicsView on a QGraphicsScene of the same items (median and p95
//    per move in the counters). Both repaint the whole view on every move; ours also dispatches
//    the mouse event through the controller and draws guides, surface labels and the selection's
//    handles, which the anchor leaves out;
// 2. the apply step's rendering: front and back surfaces as PDFs, each rasterised at 300 dpi to
//    PNG, beside `pdftoppm -r 300 -png` on the same two PDFs (skipped without pdftoppm);
// 3. a preparation whose interior page count is reused (fingerprint unchanged) on 300 scenes.
#include "features/covers/cover_composer_canvas.h"
#include "features/covers/cover_composer_controller.h"
#include "features/covers/cover_surface_rasterizer.h"
#include "features/covers/prose_cover_service.h"
#include "features/export/root_bundle_font_loader.h"
#include "ui/components/picture_source.h"

#include "cover/cover_templates.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>

using namespace tessarine_studio;
namespace cover = tessarine_export::cover;

namespace {

using Clock = std::chrono::steady_clock;
// Fractional milliseconds from the monotonic clock, so a change of the system time cannot bend a
// figure.
double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The fixed prefix is 24 characters and the padded number 12, so 37 bytes hold the id and its
// terminator. idOf(5000) ends in 000000005000. Callers keep their number ranges apart (1 up, 100
// up, 5000, 9000, 20000, 30000), because equal numbers give equal ids.
std::string idOf(int n) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    return id;
}

// Gives the same picture for the same seed: seed 0 runs from hue 0 to hue 120, seed 1 from 40 to
// 160. The remainders scatter the squares, so at 1800 x 2700 square 1 lands at (719, 2129); one
// near the right or bottom edge is clipped.
QImage textured(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(seed * 40 % 360, 160, 200));
    g.setColorAt(1, QColor::fromHsv((seed * 40 + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) p.fillRect(QRect((i * 7919) % w, (i * 104729) % h, 40, 40), QColor::fromHsv(i % 360, 120, 220));
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

// The ids 9000 and 9001 are the ones the image elements of thirtyElements() name, so the two must
// change together. Hosts under .invalid never resolve, so the pictures have to be preloaded under
// storagePath.
std::vector<tessarine_client::IllustrationAsset> assets() {
    std::vector<tessarine_client::IllustrationAsset> out(2);
    for (int i = 0; i < 2; ++i) {
        out[i].id = tessarine_client::UuidValue::parse(idOf(9000 + i));
        out[i].storagePath = "https://pictures.invalid/" + std::to_string(i) + ".png";
        out[i].originalFileName = std::to_string(i) + ".png";
    }
    return out;
}

// The Classic cover, the two pictures as front and back artwork, and texts up to 30 elements.
cover::CoverComposition thirtyElements() {
    // The id callback counts through a reference to n, so n has to outlive every use of the input.
    // Template elements get ids from 1 up, clear of the added ones from 100.
    int n = 0;
    cover::CoverTemplateInput in;
    in.title = "The Lighthouse Keeper's Atlas";
    in.creator = "Mara Quill";
    in.newElementId = [&n] { return idOf(++n); };
    cover::CoverComposition c = cover::CoverTemplates::byKey(cover::CoverTemplateKey::classic).buildComposition(in);
    // Holds the next free sortOrder of each surface, indexed by the enum's value. A surface whose
    // highest order is 4 starts its added elements at 5, so they sort after the template's own.
    int order[3] = {0, 0, 0};
    for (const auto& e : c.elements) order[int(e.surface)] = std::max(order[int(e.surface)], e.sortOrder + 1);
    // Counts the list and not i, so the total reaches 30 however many elements the template
    // supplies.
    for (int i = 0; int(c.elements.size()) < 30; ++i) {
        cover::CoverElement e;
        e.id = idOf(100 + i);
        // Added elements alternate between surface values 0 and 1; value 2 receives none.
        e.surface = i < 2 ? cover::CoverSurface(i) : cover::CoverSurface(i % 2);
        e.sortOrder = order[int(e.surface)]++;
        e.x = 0.05 + (i % 4) * 0.2;
        // Positions and sizes are fractions of the surface, and i / 4 is a whole-number row. For i
        // = 7 this gives x = 0.05 + 3 * 0.2 = 0.65 and y = 0.05 + 1 * 0.12 = 0.17.
        e.y = 0.05 + (i / 4) * 0.12;
        e.width = i < 2 ? 0.9 : 0.25;
        e.height = i < 2 ? 0.6 : 0.08;
        if (i < 2) {
            e.type = cover::CoverElementType::image;
            e.assetId = idOf(9000 + i);
        } else {
            e.text = "Line " + std::to_string(i);
            e.fontSizePt = 14;
        }
        c.elements.push_back(e);
    }
    return c.validated();
}

// A frame is painted only once the window is on screen.
void exposed(QWidget* widget) {
    while (!widget->windowHandle() || !widget->windowHandle()->isExposed()) QCoreApplication::processEvents();
    // One more round delivers what is still queued once the window is exposed.
    QCoreApplication::processEvents();
}

// Takes its own copy to sort. Two iterations of 300 moves give 600 frames: the median is read at
// index 300 and the p95 at index 570. An empty list reports 0.
void reportFrames(benchmark::State& state, std::vector<double> frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["p95_ms"] = frames.empty() ? 0 : frames[std::size_t(double(frames.size()) * 0.95)];
}

void BM_CoverCanvasDrag(benchmark::State& state) {
    const auto list = assets();
    PictureLoader pictures(nullptr, QSize(2400, 2400));
    // 1800 x 2700 pixels is the 432 x 648 pt trim at 300 dpi: 432 / 72 * 300 = 1800. Preloading
    // before the loop keeps making the pictures out of the frame times.
    for (int i = 0; i < 2; ++i) pictures.preload(QString::fromStdString(list[i].storagePath), textured(1800, 2700, i));
    std::vector<double> frames;
    // The benchmark's own time also covers building the canvas, showing it and the first paint.
    // Only the counters fed from frames speak of single moves.
    for (auto _ : state) {
        CoverComposerController controller(thirtyElements(), false, [] { return idOf(5000); });
        CoverComposerCanvas canvas(controller, 432, 648, 300, cover::PrintCoverReadingDirection::leftToRight, list,
                                   &pictures, [](const std::string& p) { return QString::fromStdString(p); });
        canvas.resize(1200, 800);
        // Has to come before exposed(), which waits without a time limit for a window that is on
        // screen.
        canvas.show();
        exposed(&canvas);
        // Paints once untimed, so that one-off work of the first paint does not count as a move.
        canvas.repaint();
        const cover::CoverElement& target = controller.composition().elements.back();
        // Going through toView() puts the press at the centre of the element at whatever scale the
        // canvas shows the cover.
        QPointF at = canvas.toView(canvas.elementBox(target).center());
        // The two button arguments differ in meaning: the button that caused the event, then the
        // buttons held. A press has Left in both, a move has none and Left, and the release has
        // Left and none.
        QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &press);
        for (int i = 0; i < 300; ++i) {
            // Steps back and forth so the element stays near its start: x goes out 45 pixels and
            // returns every 60 moves, y goes out 20 and returns every 40. After 300 moves x is
            // back and y is 20 further on.
            at += QPointF(i % 60 < 30 ? 1.5 : -1.5, i % 40 < 20 ? 1 : -1);
            const auto start = Clock::now();
            QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&canvas, &move);
            // sendEvent() returns after the handler has run, but an update() asked for there would
            // wait for the event loop, which does not run here. repaint() paints at once, inside
            // the timed span.
            canvas.repaint();
            frames.push_back(msSince(start));
        }
        // Ends the drag before the canvas and the controller go out of scope.
        QMouseEvent release(QEvent::MouseButtonRelease, at, canvas.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &release);
    }
    reportFrames(state, frames);
}
BENCHMARK(BM_CoverCanvasDrag)->Unit(benchmark::kMillisecond)->Iterations(2);

// The anchor: the same wrap, guides, texts and pictures as scene items, one moved per event.
void BM_GraphicsViewDrag(benchmark::State& state) {
    std::vector<double> frames;
    const QPixmap pictures[2] = {QPixmap::fromImage(textured(1800, 2700, 0)), QPixmap::fromImage(textured(1800, 2700, 1))};
    for (auto _ : state) {
        // The wrap is 9 + 432 + 64.8 + 432 + 9 = 946.8 wide and 9 + 648 + 9 = 666 high. From the
        // left come the back at 9, the spine at 441 and the front at 505.8; the element loop below
        // uses the same three offsets.
        QGraphicsScene scene(0, 0, 946.8, 666);
        scene.addRect(0, 0, 946.8, 666, QPen(Qt::gray), QColor(0xD9, 0xD7, 0xD2));
        for (double x : {9.0, 441.0, 505.8}) scene.addRect(x, 9, x == 441.0 ? 64.8 : 432, 648, QPen(Qt::NoPen), Qt::white);
        QGraphicsTextItem* moving = nullptr;
        const auto c = thirtyElements();
        for (const auto& e : c.elements) {
            const double left = e.surface == cover::CoverSurface::back ? 9 : e.surface == cover::CoverSurface::front ? 505.8 : 441;
            const double width = e.surface == cover::CoverSurface::spine ? 64.8 : 432;
            if (e.type == cover::CoverElementType::image) {
                auto* item = scene.addPixmap(pictures[e.assetId == idOf(9000) ? 0 : 1]);
                item->setTransformationMode(Qt::SmoothTransformation);
                // One factor scales both directions: a width of 0.9 gives 0.9 * 432 / 1800 =
                // 0.216, so the picture is 388.8 wide and 583.2 high. The height follows the
                // picture's proportions and not e.height.
                item->setScale(e.width * width / 1800);
                item->setPos(left + e.x * width, 9 + e.y * 648);
            } else {
                // Each text replaces the one before, so the last text of the composition is the
                // item the loop moves. At least one text has to exist, or moving stays null.
                moving = scene.addText(QString::fromStdString(e.text), QFont(QStringLiteral("Liberation Serif"), int(e.fontSizePt)));
                moving->setTextWidth(e.width * width);
                moving->setPos(left + e.x * width, 9 + e.y * 648);
                moving->setRotation(e.rotationDegrees);
            }
        }
        QGraphicsView view(&scene);
        view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        view.resize(1200, 800);
        view.fitInView(scene.sceneRect(), Qt::KeepAspectRatio);
        view.show();
        exposed(&view);
        view.viewport()->repaint();
        for (int i = 0; i < 300; ++i) {
            const auto start = Clock::now();
            // The 800-pixel height limits the fit to about 1.2 pixels per scene unit (800 / 666),
            // so a step is about 1.4 by 1 pixels, close to the canvas's 1.5 by 1.
            moving->moveBy(i % 60 < 30 ? 1.2 : -1.2, i % 40 < 20 ? 0.8 : -0.8);
            // A graphics view draws its scene on the viewport widget, so the repaint has to go
            // there and not to the view itself.
            view.viewport()->repaint();
            frames.push_back(msSince(start));
        }
    }
    reportFrames(state, frames);
}
BENCHMARK(BM_GraphicsViewDrag)->Unit(benchmark::kMillisecond)->Iterations(2);

cover::CoverRenderDocument applyDocument() {
    cover::CoverRenderDocument d;
    d.id = idOf(1);
    d.title = "The Lighthouse Keeper's Atlas";
    d.creator = "Mara Quill";
    d.trimWidthPt = 432;
    d.trimHeightPt = 648;
    d.pageCount = 300;
    d.composition = thirtyElements();
    // These ids must match the assetId of the image elements. The PNG encoding happens here, once,
    // outside the timed loops of both callers.
    for (int i = 0; i < 2; ++i) d.assets.push_back({idOf(9000 + i), std::nullopt, png(textured(1800, 2700, i))});
    return d;
}

// Returns the front first and the back second, the order in which both callers unpack them. The
// font loader is made anew on each call, so its work falls inside the timed loop.
std::pair<QByteArray, QByteArray> surfaces(const cover::CoverRenderDocument& d) {
    const RootBundleFontLoader fonts;
    return {cover::CoverCompositionPdfGenerator::generateSurface(d, cover::CoverSurface::front, fonts),
            cover::CoverCompositionPdfGenerator::generateSurface(d, cover::CoverSurface::back, fonts)};
}

// Apply's rendering: the two surface PDFs, then both rasterised at once, as the service does.
void BM_ApplyRender(benchmark::State& state) {
    const auto d = applyDocument();
    for (auto _ : state) {
        const auto [front, back] = surfaces(d);
        QByteArray frontPng;
        // launch::async forces a second thread; the default policy could put the work off until
        // get() and run the two in turn. The task only refers to back, which stays valid because
        // get() waits for it within the same iteration.
        auto backWork = std::async(std::launch::async, [&back = back] { return CoverSurfaceRasterizer::rasterizeNow(back); });
        frontPng = CoverSurfaceRasterizer::rasterizeNow(front);
        benchmark::DoNotOptimize(frontPng);
        benchmark::DoNotOptimize(backWork.get());
    }
}
// Compare the real time: the CPU time covers the benchmark's own thread and leaves out the one
// that rasterises the back.
BENCHMARK(BM_ApplyRender)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: the same PDFs made, then pdftoppm at 300 dpi on both at once.
void BM_ApplyRenderPdftoppm(benchmark::State& state) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // Returning before the loop starts marks the run as skipped with this message and leaves the
    // other benchmarks to go on.
    if (tool.isEmpty()) return state.SkipWithError("pdftoppm is not installed");
    const auto d = applyDocument();
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto [front, back] = surfaces(d);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("front"), front}, std::pair{QStringLiteral("back"), back}}) {
            QFile f(dir.filePath(name + QStringLiteral(".pdf")));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            // Closing flushes the bytes to disk before the tool is started on the file.
            f.close();
            auto p = std::make_unique<QProcess>();
            // start() does not wait, so both processes run side by side. The last argument is a
            // name stem to which pdftoppm adds the page number and the suffix.
            p->start(tool, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), f.fileName(), dir.filePath(name)});
            // The process object has to live past this pass of the loop, since destroying a
            // running QProcess kills it.
            runs.push_back(std::move(p));
        }
        // -1 lifts the default limit of 30 seconds. Waiting for one after the other still takes
        // only as long as the slower of the two.
        for (auto& p : runs) p->waitForFinished(-1);
    }
}
BENCHMARK(BM_ApplyRenderPdftoppm)->Unit(benchmark::kMillisecond)->Iterations(3);

// A backend that answers at once: 300 scenes over 30 chapters, the interior never rendered
// once the count is cached.
class InstantBackend : public ProseCoverBackend {
public:
    InstantBackend() {
        for (int c = 0; c < 30; ++c) {
            tessarine_client::Chapter chapter;
            chapter.id = tessarine_client::UuidValue::parse(idOf(20000 + c));
            chapter.title = "Chapter " + std::to_string(c + 1);
            tessarine_client::RecordList<tessarine_client::Scene> scenes;
            for (int s = 0; s < 10; ++s) {
                tessarine_client::Scene scene;
                // Ten numbers per chapter keep the ids distinct: chapter 29, scene 9 gives 30299,
                // and the chapters' own ids end at 20029.
                scene.id = tessarine_client::UuidValue::parse(idOf(30000 + c * 10 + s));
                scene.chapterId = chapter.id;
                scenes.push_back(scene);
                std::string text = "[{\"insert\":\"";
                for (int w = 0; w < 1000; ++w) text += "word ";
                // The doubled backslash puts the two characters \n into the JSON text, where a
                // parser reads a line break; a raw line break inside a JSON string would be
                // invalid.
                contents[scene.id] = text + "\\n\"}]";
            }
            // The scenes go in before push_back(), which stores a copy of the chapter.
            chapter.scenes = scenes;
            chapters.push_back(chapter);
        }
        format.trimSize = tessarine_export::TrimSize::s6x9;
    }
    QCoro::Task<std::vector<tessarine_client::Chapter>> loadChapters(tessarine_client::Draft) override {
        // Hands out a copy, so the next preparation finds the same chapters. Copying them, and the
        // contents below, is part of the measured time.
        co_return std::vector<tessarine_client::Chapter>(chapters);
    }
    QCoro::Task<std::vector<tessarine_client::FrontMatterPage>> loadFrontMatter(tessarine_client::Book) override { co_return {}; }
    QCoro::Task<std::vector<tessarine_client::IllustrationAsset>> loadAssets(tessarine_client::Book) override { co_return {}; }
    QCoro::Task<tessarine_export::SceneContents> loadSceneContent(std::vector<tessarine_client::Chapter>) override {
        co_return tessarine_export::SceneContents(contents);
    }
    QCoro::Task<tessarine_client::Book> reloadBook(tessarine_client::Book b) override { co_return b; }
    tessarine_export::BookFormatSettings resolveFormat(const tessarine_client::Book&) override { return format; }
    QCoro::Task<std::optional<QByteArray>> download(std::string) override { co_return std::nullopt; }
    QCoro::Task<tessarine_client::IllustrationAsset> uploadLegacyCover(tessarine_client::Book, QByteArray, std::string) override {
        co_return tessarine_client::IllustrationAsset{};
    }
    QCoro::Task<tessarine_export::ProsePdfResult> generateInterior(cover::ProseInteriorInput) override {
        // Counts the call, which is how BM_CacheHitPrepare notices an interior that was rendered
        // again.
        ++renders;
        co_return tessarine_export::ProsePdfResult{QByteArray("%PDF-"), 412};
    }
    QCoro::Task<QByteArray> generateSurface(cover::CoverRenderDocument, cover::CoverSurface) override { co_return {}; }
    QCoro::Task<QByteArray> generateWrap(cover::CoverRenderDocument) override { co_return {}; }
    QCoro::Task<QByteArray> rasterize(QByteArray) override { co_return {}; }
    QCoro::Task<tessarine_client::Book> saveCover(tessarine_client::Book b, std::optional<std::string>, std::optional<QByteArray>,
                                                  std::optional<QByteArray>, double, double) override {
        co_return b;
    }
    QCoro::Task<void> onSaved(tessarine_client::Book) override { co_return; }
    std::optional<std::string> authorName() override { return "Mara Quill"; }

    std::vector<tessarine_client::Chapter> chapters;
    tessarine_export::SceneContents contents;
    tessarine_export::BookFormatSettings format;
    int renders = 0;
};

// Runs a task to its end from ordinary code and returns its value. The task has to deliver one,
// because the loop ends only when out is filled.
template <typename T>
T finished(QCoro::Task<T>&& task) {
    // The instant backend never suspends: the task has ended when it is handed back.
    std::optional<T> out;
    // The lambda captures nothing and takes the task and the pointer as parameters: those are kept
    // in the coroutine's own frame, while captures would belong to the lambda object.
    auto run = [](QCoro::Task<T> t, std::optional<T>* o) -> QCoro::Task<void> { o->emplace(co_await std::move(t)); };
    auto waiting = run(std::move(task), &out);
    while (!out) QCoreApplication::processEvents();
    return std::move(*out);
}

void BM_CacheHitPrepare(benchmark::State& state) {
    auto backend = std::make_shared<InstantBackend>();
    ProseCoverService service(backend);
    tessarine_client::Book book;
    book.title = "Atlas";
    tessarine_client::Draft draft;
    draft.isActive = true;
    book.drafts = tessarine_client::RecordList<tessarine_client::Draft>{draft};
    // Stored as a saved cover stores it: with the count and the fingerprint of this interior.
    const ProseCoverSession first = finished(service.prepare(book));
    // Needs the session of the first preparation, so that one must run before the loop; every
    // timed call then starts from a book with this stored cover.
    book.printCoverJson = cover::ProseCoverService::encodeComposition(ProseCoverService::withFreshPagination(first, first.composition));
    // Read after the first preparation, so any rendering done there is not held against the loop.
    const int before = backend->renders;
    for (auto _ : state) benchmark::DoNotOptimize(finished(service.prepare(book)));
    // A single render in the loop turns the result into an error, so a figure for the wrong path
    // cannot pass as a cache hit.
    if (backend->renders != before) state.SkipWithError("the count was not reused");
}
BENCHMARK(BM_CacheHitPrepare)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which loads the platform plugin. A value
    // already in the environment is kept, so the benches can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets, pixmaps and fonts need the application object, so it exists before any benchmark
    // runs. It also takes Qt's own options out of the arguments before the benchmark library reads
    // them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
