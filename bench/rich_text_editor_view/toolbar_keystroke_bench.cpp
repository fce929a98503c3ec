// One typed character in a 100,000-word scene with the formatting toolbar attached to the same
// controller: the change, the editor's relayout and repaint, every button's refresh from the one
// shared style read, and the history buttons' change event. Beside it the same keystroke without
// the toolbar.

#include "controller/rich_controller.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>

using namespace rich_text_editor;

namespace {

std::shared_ptr<Document> sceneDocument() {
    const QStringList words = QStringLiteral(
        "the night was long and the rain fell on the quiet town while she walked home thinking of letters "
        "never sent and of the river that ran past the old mill")
                                  .split(QLatin1Char(' '));
    QString text;
    int n = 0;
    for (int paragraph = 0; n < 100000; ++paragraph) {
        const int length = 40 + (paragraph * 37) % 90;
        for (int i = 0; i < length && n < 100000; ++i, ++n) {
            text += words[(n * 7 + paragraph) % words.size()];
            text += QLatin1Char(i + 1 == length ? '\n' : ' ');
        }
    }
    Json ops = Json::array();
    ops.push_back({{"insert", text.toStdString()}});
    return Document::fromJson(ops);
}

void typeInto(benchmark::State& state, bool withToolbar) {
    RichController controller(sceneDocument());
    QWidget window;
    installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* column = new QVBoxLayout(&window);
    RichSimpleToolbar* toolbar = nullptr;
    if (withToolbar) {
        toolbar = new RichSimpleToolbar(controller, RichSimpleToolbarConfig{}, &window);
        column->addWidget(toolbar);
    }
    auto* editor = new RichEditor(controller, {}, &window);
    column->addWidget(editor, 1);
    window.resize(800, 900);
    window.show();
    editor->layoutAll();
    window.repaint();
    QCoreApplication::processEvents();
    int at = 200;
    for (auto _ : state) {
        controller.replaceText(at, 0, QStringLiteral("x"), TextSelection::collapsed(at + 1));
        // Delivers the change stream to the history buttons, as the next turn of the loop would.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        editor->viewport()->repaint();
        if (toolbar) toolbar->repaint();
        ++at;
    }
}

void BM_Type_RichEditor_WithToolbar(benchmark::State& state) { typeInto(state, true); }
void BM_Type_RichEditor_NoToolbar(benchmark::State& state) { typeInto(state, false); }

}  // namespace

BENCHMARK(BM_Type_RichEditor_WithToolbar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Type_RichEditor_NoToolbar)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
