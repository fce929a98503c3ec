// A chapter of 10,000 words open in the rich-text editor, with the celebration's confetti playing
// over it, against the same window without the overlay (the anchor), in the same run. Each frame
// is one step of the confetti (the anchor: none), the editor taking a key, and the window's
// pending paint. Reported: the mean and the longest frame of each and their ratio. Goal: at most
// 1.25 times the anchor and under 16 ms. Run with QT_QPA_PLATFORM=offscreen.

#include "features/quests/celebration_overlay.h"

#include "controller/rich_controller.h"
#include "editor/rich_editor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>

using namespace rich_text_editor;

namespace {

constexpr int kFrames = 120;  // two seconds of confetti at 60 frames a second

std::shared_ptr<Document> chapter() {
    const QStringList words = QStringLiteral("the harbour lay quiet under a grey sky while gulls circled over boats "
                                             "that had come home late with salt on their ropes")
                                  .split(QLatin1Char(' '));
    QString text;
    for (int n = 0, paragraph = 0; n < 10000; ++paragraph)
        for (int i = 0, length = 60 + paragraph % 50; i < length && n < 10000; ++i, ++n)
            text += words[(n * 5 + paragraph) % words.size()] + QLatin1Char(i + 1 == length ? '\n' : ' ');
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    Json ops = Json::array();
    ops.push_back({{"insert", text.toStdString()}});
    return Document::fromJson(ops);
}

void waitExposed(QWidget& widget) {
    QElapsedTimer t;
    t.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

struct Frames {
    double meanMs = 0;
    double longestMs = 0;
};

Frames run(bool withConfetti) {
    RichController controller(chapter());
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new RichEditor(controller, {}, &window);
    layout->addWidget(editor);
    tessarine_studio::ConfettiLayer* confetti = nullptr;
    if (withConfetti) {
        confetti = new tessarine_studio::ConfettiLayer(&window);
        confetti->setGeometry(window.rect());
    }
    window.show();
    waitExposed(window);
    editor->setFocus();
    QApplication::processEvents();
    if (confetti) {
        confetti->raise();
        confetti->play();
    }
    Frames f;
    double total = 0;
    for (int i = 0; i < kFrames; ++i) {
        QElapsedTimer frame;
        frame.start();
        if (confetti) confetti->step();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &key);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        const double ms = double(frame.nsecsElapsed()) / 1e6;
        total += ms;
        f.longestMs = std::max(f.longestMs, ms);
    }
    f.meanMs = total / kFrames;
    return f;
}

Frames withOverlay;
Frames anchor;

void BM_Anchor_Chapter_Without_Overlay(benchmark::State& state) {
    for (auto _ : state) {
        anchor = run(false);
        state.SetIterationTime(anchor.meanMs / 1000.0);
    }
    state.counters["mean_frame_ms"] = anchor.meanMs;
    state.counters["longest_frame_ms"] = anchor.longestMs;
}

void BM_Chapter_With_Confetti(benchmark::State& state) {
    for (auto _ : state) {
        withOverlay = run(true);
        state.SetIterationTime(withOverlay.meanMs / 1000.0);
    }
    state.counters["mean_frame_ms"] = withOverlay.meanMs;
    state.counters["longest_frame_ms"] = withOverlay.longestMs;
    state.counters["mean_ratio"] = anchor.meanMs > 0 ? withOverlay.meanMs / anchor.meanMs : 0;
    state.counters["longest_ratio"] = anchor.longestMs > 0 ? withOverlay.longestMs / anchor.longestMs : 0;
}

}  // namespace

BENCHMARK(BM_Anchor_Chapter_Without_Overlay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Chapter_With_Confetti)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
