// The AI editor with an excerpt of 100,000 words in 1,000 paragraphs, in a 1440 x 900 window:
// (a) keystrokes typed into the middle of the excerpt, each with the posted work it causes and a
// paint of the text; the anchor in the same run is a bare QPlainTextEdit of the excerpt's size
// holding the same text, typed into alike. Both report the 95th percentile of their frames and
// the ratio. (b) Apply All of 200 suggestions spread over the excerpt, with the work it posts and
// the paint after it, on the excerpt of 100,000 words and on one of 10,000; reported as wall time
// and as the UI thread's own time (the machine may be shared).

#include "features/tools/ai_editor_model.h"
#include "features/tools/ai_editor_screen.h"
#include "features/tools/ai_platforms.h"

#include "core/state/provider_container.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <time.h>

namespace {

using namespace tessarine_studio;

constexpr int kParagraphs = 1000;
constexpr int kWordsPerParagraph = 100;
constexpr int kKeystrokes = 200;
constexpr int kSuggestions = 200;

QString excerpt(int paragraphs = kParagraphs) {
    static const QStringList words = {QStringLiteral("the"),   QStringLiteral("harbour"), QStringLiteral("lamp"),
                                      QStringLiteral("was"),   QStringLiteral("very"),    QStringLiteral("cold"),
                                      QStringLiteral("and"),   QStringLiteral("Mara"),    QStringLiteral("climbed"),
                                      QStringLiteral("slowly")};
    QString text;
    for (int p = 0; p < paragraphs; ++p) {
        // Each paragraph opens with a word of its own, so that a suggestion can quote it alone.
        text += QStringLiteral("Mark%1").arg(p);
        for (int w = 1; w < kWordsPerParagraph; ++w) text += QLatin1Char(' ') + words[(p * 7 + w) % words.size()];
        text += QStringLiteral(".\n");
    }
    return text;
}

// The time the calling thread has run, in milliseconds.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile95(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * 0.95))];
}

// Work posted while posted work is sent waits for the next turn: a new list of cards lays
// itself out over a few turns. Each step is followed by all the turns it causes, so that what it
// leaves is neither missed nor counted to the next step.
void settle() {
    for (int turn = 0; turn < 8; ++turn) QApplication::processEvents();
}

// One keystroke: the key, the work it posts, and a paint of the text.
struct Frame {
    double wall;
    double own;  // the UI thread's own time
};

Frame keystroke(QPlainTextEdit& edit, QImage& image) {
    QElapsedTimer timer;
    timer.start();
    const double started = threadMs();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &key);
    settle();
    edit.viewport()->render(&image);
    return {double(timer.nsecsElapsed()) / 1e6, threadMs() - started};
}

void placeCursorMidway(QPlainTextEdit& edit) {
    QTextCursor c(edit.document());
    c.setPosition(edit.document()->characterCount() / 2);
    edit.setTextCursor(c);
    edit.ensureCursorVisible();
}

struct Screen {
    ProviderContainer container{std::vector<Override>{
        apiKeysProvider.overrideWith([](Ref) -> QCoro::Task<ApiKeyStatuses> { co_return ApiKeyStatuses{}; }),
        toolPlatformPrefsProvider.overrideWith([](Ref) -> QCoro::Task<ToolPlatformPrefs> { co_return ToolPlatformPrefs{}; }),
    }};
    QWidget window;
    tools::AiEditorScreen* screen;
    Screen() : screen(new tools::AiEditorScreen(container, {}, &window)) {
        window.resize(1440, 900);
        screen->setGeometry(window.rect());
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        screen->excerpt()->setPlainText(excerpt());
        settle();
    }
};

void BM_AiEditorKeystroke(benchmark::State& state) {
    Screen s;
    QPlainTextEdit& edit = *s.screen->excerpt();
    QWidget anchorWindow;
    anchorWindow.setAttribute(Qt::WA_DontShowOnScreen);
    auto* anchor = new QPlainTextEdit(&anchorWindow);
    anchor->setFont(edit.font());
    anchorWindow.resize(edit.size());
    anchor->resize(edit.size());
    anchorWindow.show();
    anchor->setPlainText(excerpt());
    settle();
    placeCursorMidway(edit);
    placeCursorMidway(*anchor);
    QImage ours(edit.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QImage theirs(anchor->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> editor, bare, editorOwn, bareOwn;
    for (auto _ : state) {
        for (int k = 0; k < kKeystrokes; ++k) {
            const Frame e = keystroke(edit, ours);
            const Frame b = keystroke(*anchor, theirs);
            editor.push_back(e.wall);
            editorOwn.push_back(e.own);
            bare.push_back(b.wall);
            bareOwn.push_back(b.own);
        }
    }
    const double e = percentile95(editor), a = percentile95(bare);
    state.counters["editor_p95_ms"] = e;
    state.counters["anchor_p95_ms"] = a;
    state.counters["ratio"] = a > 0 ? e / a : 0;
    const double eo = percentile95(editorOwn), ao = percentile95(bareOwn);
    state.counters["editor_ui_thread_p95_ms"] = eo;
    state.counters["anchor_ui_thread_p95_ms"] = ao;
    state.counters["ui_thread_ratio"] = ao > 0 ? eo / ao : 0;
    state.counters["words_shown"] = s.screen->wordCountLabel()->text().section(QLatin1Char(' '), 0, 0).toDouble();
}
BENCHMARK(BM_AiEditorKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1);

// 200 passages spread evenly over the text, each to be put in capitals.
ai_editor::Analysis suggestions(const QString& text) {
    ai_editor::Analysis a;
    a.summary = QStringLiteral("Many edits.");
    for (int i = 0; i < kSuggestions; ++i) {
        qsizetype at = text.size() * i / kSuggestions;
        while (at > 0 && !text[at - 1].isSpace()) --at;  // from the start of a word
        ai_editor::Suggestion s;
        s.original = text.mid(at, 12);
        s.suggested = s.original.toUpper();
        a.suggestions.push_back(s);
    }
    return a;
}

void BM_AiEditorApplyAll(benchmark::State& state) {
    Screen s;
    const QString text = excerpt(int(state.range(0)));
    QImage image(s.screen->excerpt()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> wall, own, call, events;
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->excerpt()->setPlainText(text);
        s.screen->showResults(suggestions(text));
        settle();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double started = threadMs();
        s.screen->applyAll();
        call.push_back(double(timer.nsecsElapsed()) / 1e6);
        settle();
        events.push_back(double(timer.nsecsElapsed()) / 1e6 - call.back());
        s.screen->excerpt()->viewport()->render(&image);
        own.push_back(threadMs() - started);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (ai_editor::unappliedCount(s.screen->state().suggestions) != 0) state.SkipWithError("not all applied");
    }
    state.counters["p95_ms"] = percentile95(wall);
    state.counters["ui_thread_p95_ms"] = percentile95(own);
    // Where the time goes: the call itself, then the posted work.
    state.counters["call_p95_ms"] = percentile95(call);
    state.counters["events_p95_ms"] = percentile95(events);
    state.counters["words"] = double(ai_editor::wordCount(text));
}
BENCHMARK(BM_AiEditorApplyAll)->Arg(kParagraphs)->Arg(kParagraphs / 10)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
