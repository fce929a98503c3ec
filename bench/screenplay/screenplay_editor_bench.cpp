// The script editor on a generated 120-page script: opening it (every element laid out, the
// page count and the check) and one keystroke in a dialogue element (the field's edit, the
// controller, the element's new layout, the page count, the check, and painting the visible
// page). The anchor in the same run is QTextDocument laying out the same text at the same width.
// With the beats panel open, a keystroke also rebuilds the panel from the changed script; that
// rebuild and its paint are measured against one 60 Hz frame (16.7 ms).

#include "features/screenplay/screenplay_beat_board.h"
#include "features/screenplay/script_editor.h"
#include "features/screenplay/script_page_view.h"

#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_editor_controller.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace tessarine_export;
using namespace tessarine_studio;
using T = ScriptElementType;

namespace {

ScriptDocument generatedScript(int pages) {
    QRandomGenerator rng(120);
    const QStringList names = {QStringLiteral("MARA"), QStringLiteral("JO"), QStringLiteral("DR. OKAFOR")};
    const QStringList words = {QStringLiteral("the"),    QStringLiteral("rain"), QStringLiteral("falls"),
                               QStringLiteral("slowly"), QStringLiteral("over"), QStringLiteral("glass"),
                               QStringLiteral("and"),    QStringLiteral("light")};
    const auto sentence = [&](int n) {
        QString s = QStringLiteral("Then");
        for (int i = 0; i < n; ++i) s += u' ' + words[rng.bounded(static_cast<int>(words.size()))];
        return s + u'.';
    };
    ScriptBlocks blocks;
    int id = 0;
    const auto add = [&](T type, QString text) {
        blocks.append(ScriptBlock(QStringLiteral("b%1").arg(++id), type, std::move(text)));
    };
    while (true) {
        for (int s = 0; s < 10; ++s) {
            add(T::sceneHeading, QStringLiteral("INT. ROOM %1 - DAY").arg(id));
            add(T::action, sentence(10 + rng.bounded(30)));
            for (int k = 0; k < 4; ++k) {
                add(T::character, names[rng.bounded(static_cast<int>(names.size()))]);
                if (rng.bounded(3) == 0) add(T::parenthetical, QStringLiteral("(quietly)"));
                add(T::dialogue, sentence(4 + rng.bounded(20)));
            }
            add(T::transition, QStringLiteral("CUT TO:"));
        }
        ScriptDocument doc(ScriptFormatProfile::screen, blocks);
        if (static_cast<int>(ScreenplayPaginator::paginate(doc).size()) >= pages) return doc;
    }
}

const ScriptDocument& script() {
    static const ScriptDocument doc = generatedScript(120);
    return doc;
}

void BM_OpenEditor(benchmark::State& state) {
    for (auto _ : state) {
        ScriptEditorController controller(script());
        ScriptEditor editor(controller);
        editor.resize(1100, 900);
        editor.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor.page()->contentHeight());
    }
    state.counters["elements"] = static_cast<double>(script().blocks().size());
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

// The anchor: the same texts, one paragraph each, laid out by QTextDocument at the page width.
void BM_TextDocumentAnchor(benchmark::State& state) {
    QStringList paragraphs;
    for (const auto& b : script().blocks()) paragraphs << b.text();
    const QString text = paragraphs.join(u'\n');
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(ScriptPageView::scriptFont(false));
        document.setPlainText(text);
        document.setTextWidth(ScriptPageView::kMaxPageWidth);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_TextDocumentAnchor)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State& state) {
    ScriptEditorController controller(script());
    ScriptEditor editor(controller);
    editor.resize(1100, 900);
    editor.show();
    QCoreApplication::processEvents();
    // A dialogue element in the middle of the script.
    const auto& blocks = controller.document().blocks();
    QString id;
    for (qsizetype i = blocks.size() / 2; i < blocks.size(); ++i)
        if (blocks[i].type() == T::dialogue) {
            id = blocks[i].id();
            break;
        }
    editor.focusElement(id);
    QTextEdit* field = editor.page()->field();
    QTextCursor cursor = field->textCursor();
    cursor.movePosition(QTextCursor::End);
    field->setTextCursor(cursor);
    int n = 0;
    for (auto _ : state) {
        field->insertPlainText(QStringLiteral("a"));
        if (++n % 40 == 0) field->insertPlainText(QStringLiteral(" "));
        editor.page()->viewport()->repaint();
    }
}
BENCHMARK(BM_Keystroke)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The workspace's path with the beats panel open: the keystroke changes the script, then the
// panel is rebuilt from the controller's document and painted.
void BM_KeystrokeWithBeatsOpen(benchmark::State& state) {
    ScriptEditorController controller(script());
    ScriptEditor editor(controller);
    editor.resize(1100, 900);
    editor.show();
    ScreenplayBeatBoard beats;
    beats.resize(320, 900);
    beats.show();
    beats.setDocument(controller.document(), std::nullopt);
    QCoreApplication::processEvents();
    const auto& blocks = controller.document().blocks();
    QString id;
    for (qsizetype i = blocks.size() / 2; i < blocks.size(); ++i)
        if (blocks[i].type() == T::sceneHeading) {
            id = blocks[i].id();
            break;
        }
    editor.focusElement(id);
    QTextEdit* field = editor.page()->field();
    QTextCursor cursor = field->textCursor();
    cursor.movePosition(QTextCursor::End);
    field->setTextCursor(cursor);
    double worst = 0;
    for (auto _ : state) {
        field->insertPlainText(QStringLiteral("A"));
        const auto start = std::chrono::steady_clock::now();
        beats.setDocument(controller.document(), controller.focusedBlockId());
        beats.repaint();
        worst = std::max(worst,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["scenes"] = static_cast<double>(
        std::count_if(blocks.begin(), blocks.end(), [](const ScriptBlock& b) { return b.type() == T::sceneHeading; }));
    state.counters["worst_rebuild_ms"] = worst;
    state.counters["frame_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_KeystrokeWithBeatsOpen)->Iterations(200)->Unit(benchmark::kMillisecond);

// The beats panel's rebuild and paint alone, for the same changed script.
void BM_BeatsRebuild(benchmark::State& state) {
    ScreenplayBeatBoard beats;
    beats.resize(320, 900);
    beats.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        beats.setDocument(script(), std::nullopt);
        beats.repaint();
    }
}
BENCHMARK(BM_BeatsRebuild)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
