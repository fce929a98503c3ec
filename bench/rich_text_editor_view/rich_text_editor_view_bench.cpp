// The editor view against QTextEdit on a 100,000-word scene: open to first paint, one typed
// character through the key event (change, relayout, repaint of what the key changed, on
// screen) and scrolling through the whole text, both laid out in full first.
// Fair: both views hold the same text, laid out in full before any timed step, in windows of the
// same size; each timed step ends with its repaint on screen.

#include "controller/rich_controller.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QScrollBar>
#include <QTextEdit>
#include <QWindow>

using namespace rich_text_editor;

namespace {

QString sceneText() {
    static const QString text = [] {
        const QStringList words =
            QStringLiteral(
                "the night was long and the rain fell on the quiet town while she walked home thinking of letters "
                "never sent and of the river that ran past the old mill")
                .split(QLatin1Char(' '));
        QString out;
        int n = 0;
        for (int paragraph = 0; n < 100000; ++paragraph) {
            const int length = 40 + (paragraph * 37) % 90;
            for (int i = 0; i < length && n < 100000; ++i, ++n) {
                out += words[(n * 7 + paragraph) % words.size()];
                out += QLatin1Char(i + 1 == length ? '\n' : ' ');
            }
        }
        if (!out.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
        return out;
    }();
    return text;
}

std::shared_ptr<Document> sceneDocument() {
    Json ops = Json::array();
    ops.push_back({{"insert", sceneText().toStdString()}});
    return Document::fromJson(ops);
}

void paintNow(QWidget* viewport) { viewport->repaint(); }

// A window that is not yet on screen paints nothing: timing it would time no painting.
void waitExposed(QWidget& widget) {
    QElapsedTimer t;
    t.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && t.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void BM_Open_RichEditor(benchmark::State& state) {
    for (auto _ : state) {
        RichController controller(sceneDocument());
        RichEditor editor(controller);
        editor.resize(800, 900);
        editor.show();
        paintNow(editor.viewport());
    }
}

void BM_Open_DocumentOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sceneDocument());
}

void BM_Open_QTextEdit(benchmark::State& state) {
    for (auto _ : state) {
        QTextEdit edit;
        edit.setPlainText(sceneText());
        edit.resize(800, 900);
        edit.show();
        paintNow(edit.viewport());
    }
}

// Counts what a widget paints: paint events and their area in pixels.
class PaintMeter : public QObject {
public:
    explicit PaintMeter(QWidget* target) { target->installEventFilter(this); }
    qint64 events = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++events;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// What the event loop runs after a key: the work the key posted (a deferred relayout, the
// toolbar's notifications), then the repaint of whatever was marked dirty, flushed to the window.
void runPostedWork() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// A typed key as the window delivers it: the key event, then what it posted and the repaint.
void typeKey(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&widget, &release);
    runPostedWork();
}

void reportPainted(benchmark::State& state, const PaintMeter& meter) {
    const double keys = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["paints_per_key"] = static_cast<double>(meter.events) / keys;
    state.counters["painted_px_per_key"] = static_cast<double>(meter.pixels) / keys;
}

void BM_Type_RichEditor(benchmark::State& state) {
    RichController controller(sceneDocument());
    RichEditor editor(controller);
    editor.resize(800, 900);
    editor.show();
    waitExposed(editor);
    editor.setFocus();
    editor.layoutAll();
    controller.updateSelection(TextSelection::collapsed(200));
    paintNow(editor.viewport());
    runPostedWork();
    PaintMeter meter(editor.viewport());
    for (auto _ : state) typeKey(editor);
    reportPainted(state, meter);
}

// The same keystroke with the formatting toolbar over the editor: the buttons follow the style
// under the caret, and what they posted (the history buttons' change event, their repaints) is
// delivered with the key's own posted work.
void BM_Type_RichEditor_WithToolbar(benchmark::State& state) {
    RichController controller(sceneDocument());
    QWidget window;
    installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new RichSimpleToolbar(controller, RichSimpleToolbarConfig{}, &window));
    auto* editor = new RichEditor(controller, {}, &window);
    column->addWidget(editor, 1);
    window.resize(800, 900);
    window.show();
    waitExposed(window);
    editor->setFocus();
    editor->layoutAll();
    controller.updateSelection(TextSelection::collapsed(200));
    window.repaint();
    runPostedWork();
    PaintMeter meter(editor->viewport());
    for (auto _ : state) typeKey(*editor);
    reportPainted(state, meter);
}

void BM_Type_QTextEdit(benchmark::State& state) {
    QTextEdit edit;
    edit.setPlainText(sceneText());
    edit.resize(800, 900);
    edit.show();
    waitExposed(edit);
    edit.setFocus();
    QTextCursor cursor(edit.document());
    cursor.setPosition(200);
    edit.setTextCursor(cursor);
    paintNow(edit.viewport());
    runPostedWork();
    PaintMeter meter(edit.viewport());
    for (auto _ : state) typeKey(edit);
    reportPainted(state, meter);
}

template <typename Area>
void scrollThrough(benchmark::State& state, Area& area) {
    double worst = 0;
    int steps = 0;
    for (auto _ : state) {
        QScrollBar* bar = area.verticalScrollBar();
        bar->setValue(0);
        const int step = std::max(1, static_cast<int>(area.viewport()->height() * 0.8));
        for (int y = 0; y <= bar->maximum(); y += step) {
            QElapsedTimer t;
            t.start();
            bar->setValue(y);
            paintNow(area.viewport());
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            ++steps;
        }
    }
    state.counters["worst_step_ms"] = worst;
    state.counters["steps"] = steps;
}

void BM_Scroll_RichEditor(benchmark::State& state) {
    RichController controller(sceneDocument());
    RichEditor editor(controller);
    editor.resize(800, 900);
    editor.show();
    waitExposed(editor);
    editor.layoutAll();
    scrollThrough(state, editor);
}

void BM_Scroll_QTextEdit(benchmark::State& state) {
    QTextEdit edit;
    edit.setPlainText(sceneText());
    edit.resize(800, 900);
    edit.show();
    waitExposed(edit);
    paintNow(edit.viewport());
    // QTextEdit lays out lazily: the whole text first, as the editor's idle pass does.
    QTextDocument* document = edit.document();
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    document->documentLayout()->documentSize();
    // Its scroll range follows the layout's size signal once the event loop runs.
    for (int i = 0; i < 100 && edit.verticalScrollBar()->maximum() == 0; ++i) QApplication::processEvents();
    scrollThrough(state, edit);
}

}  // namespace

BENCHMARK(BM_Open_RichEditor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open_DocumentOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open_QTextEdit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Type_RichEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Type_RichEditor_WithToolbar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Type_QTextEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll_RichEditor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Scroll_QTextEdit)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
