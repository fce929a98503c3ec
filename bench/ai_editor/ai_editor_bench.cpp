// The AI editor with an excerpt of 100,000 words in 1,000 paragraphs, in a 1440 x 900 window:
// (a) keystrokes typed into the middle of the excerpt, each with the posted work it causes and a
// paint of the text; the anchor in the same run is a bare QPlainTextEdit of the excerpt's size
// holding the same text, typed into alike. Both report the 95th percentile of their frames and
// the ratio. (b) Apply All of 200 suggestions spread over the excerpt, with the paint after it.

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

namespace {

using namespace tessarine_studio;

constexpr int kParagraphs = 1000;
constexpr int kWordsPerParagraph = 100;
constexpr int kKeystrokes = 200;
constexpr int kSuggestions = 200;

QString excerpt() {
    static const QStringList words = {QStringLiteral("the"),   QStringLiteral("harbour"), QStringLiteral("lamp"),
                                      QStringLiteral("was"),   QStringLiteral("very"),    QStringLiteral("cold"),
                                      QStringLiteral("and"),   QStringLiteral("Mara"),    QStringLiteral("climbed"),
                                      QStringLiteral("slowly")};
    QString text;
    for (int p = 0; p < kParagraphs; ++p) {
        // Each paragraph opens with a word of its own, so that a suggestion can quote it alone.
        text += QStringLiteral("Mark%1").arg(p);
        for (int w = 1; w < kWordsPerParagraph; ++w) text += QLatin1Char(' ') + words[(p * 7 + w) % words.size()];
        text += QStringLiteral(".\n");
    }
    return text;
}

double percentile95(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * 0.95))];
}

// One keystroke: the key, the work it posts, and a paint of the text.
double keystroke(QPlainTextEdit& edit, QImage& image) {
    QElapsedTimer timer;
    timer.start();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &key);
    QApplication::processEvents();
    edit.viewport()->render(&image);
    return double(timer.nsecsElapsed()) / 1e6;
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
        QApplication::processEvents();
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
    QApplication::processEvents();
    placeCursorMidway(edit);
    placeCursorMidway(*anchor);
    QImage ours(edit.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QImage theirs(anchor->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> editor, bare;
    for (auto _ : state) {
        for (int k = 0; k < kKeystrokes; ++k) {
            editor.push_back(keystroke(edit, ours));
            bare.push_back(keystroke(*anchor, theirs));
        }
    }
    const double e = percentile95(editor), a = percentile95(bare);
    state.counters["editor_p95_ms"] = e;
    state.counters["anchor_p95_ms"] = a;
    state.counters["ratio"] = a > 0 ? e / a : 0;
    state.counters["words_shown"] = s.screen->wordCountLabel()->text().section(QLatin1Char(' '), 0, 0).toDouble();
}
BENCHMARK(BM_AiEditorKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1);

ai_editor::Analysis suggestions() {
    ai_editor::Analysis a;
    a.summary = QStringLiteral("Many edits.");
    for (int i = 0; i < kSuggestions; ++i) {
        const int paragraph = i * (kParagraphs / kSuggestions);
        ai_editor::Suggestion s;
        s.original = QStringLiteral("Mark%1 ").arg(paragraph);
        s.suggested = QStringLiteral("Marked%1 ").arg(paragraph);
        a.suggestions.push_back(s);
    }
    return a;
}

void BM_AiEditorApplyAll(benchmark::State& state) {
    Screen s;
    QImage image(s.screen->excerpt()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> runs;
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->excerpt()->setPlainText(excerpt());
        s.screen->showResults(suggestions());
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        s.screen->applyAll();
        QApplication::processEvents();
        s.screen->excerpt()->viewport()->render(&image);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (ai_editor::unappliedCount(s.screen->state().suggestions) != 0) state.SkipWithError("not all applied");
    }
    state.counters["p95_ms"] = percentile95(runs);
}
BENCHMARK(BM_AiEditorApplyAll)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
