// A chapter of 10,000 words open in the rich-text editor, with the celebration's dimmed picture and
// its confetti playing over it, against the same window without the overlay (the anchor), in the
// same run. The overlay is as the studio shows it: the window dimmed, the level-up card in its middle
// and the confetti falling around and under it, the same shower in every run. Each frame is one step
// of the confetti (the anchor: none), the editor taking a key, and the window's pending paint.
// Reported: the mean and the longest frame of each and their ratio (medians over the iterations),
// in real time and in the process's CPU time (steadier on a loaded machine).
// Goal: at most 1.25 times the anchor and under 16 ms. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise.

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
#include <ctime>
#include <functional>
#include <vector>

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
    double meanCpuMs = 0;
    double meanPieces = 0;
};

tessarine_client::QuestCompletion levelUp() {
    tessarine_client::QuestCompletion c;
    c.questName = "Write a scene";
    c.pointsAwarded = 50;
    c.leveledUp = true;
    c.levelAfter = 4;
    return c;
}

// The CPU time of the whole process (the painting's helper threads included), in milliseconds.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Frames run(bool withConfetti) {
    RichController controller(chapter());
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new RichEditor(controller, {}, &window);
    layout->addWidget(editor);
    tessarine_studio::ConfettiLayer* confetti = nullptr;
    if (withConfetti) {
        auto* backdrop = new tessarine_studio::CelebrationBackdrop(&window);
        backdrop->setGeometry(window.rect());
        backdrop->setDimmed(true);
        auto* card = new tessarine_studio::CelebrationCard(backdrop);
        card->setCompletion(levelUp());
        card->adjustSize();
        card->move((window.width() - card->width()) / 2, (window.height() - card->height()) / 2);
        confetti = backdrop->confetti();
        // Each frame is the loop's own step, not the layer's timer's as well.
        confetti->setOwnFrames(false);
        confetti->seed(80);
    }
    window.show();
    waitExposed(window);
    editor->setFocus();
    QApplication::processEvents();
    if (confetti) {
        confetti->parentWidget()->raise();
        confetti->play();
    }
    std::size_t pieces = 0;
    Frames f;
    double total = 0;
    const double cpuBefore = cpuMs();
    for (int i = 0; i < kFrames; ++i) {
        QElapsedTimer frame;
        frame.start();
        if (confetti) {
            confetti->step();
            pieces += confetti->particleCount();
        }
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &key);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        const double ms = double(frame.nsecsElapsed()) / 1e6;
        total += ms;
        f.longestMs = std::max(f.longestMs, ms);
    }
    f.meanMs = total / kFrames;
    f.meanCpuMs = (cpuMs() - cpuBefore) / kFrames;
    f.meanPieces = double(pieces) / kFrames;
    return f;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration runs the anchor and the overlay, so that both meet the same load on a shared
// machine, taking turns at going first, so that neither always finds what the other left warm; the
// figures are the medians over the iterations.
void BM_Chapter_With_Confetti_Beside_Anchor(benchmark::State& state) {
    std::vector<double> anchorMean, anchorLongest, anchorCpu, overlayMean, overlayLongest, overlayCpu, pieces;
    bool anchorFirst = true;
    for (auto _ : state) {
        Frames anchor, overlay;
        if (anchorFirst) {
            anchor = run(false);
            overlay = run(true);
        } else {
            overlay = run(true);
            anchor = run(false);
        }
        anchorFirst = !anchorFirst;
        anchorMean.push_back(anchor.meanMs);
        anchorLongest.push_back(anchor.longestMs);
        anchorCpu.push_back(anchor.meanCpuMs);
        overlayMean.push_back(overlay.meanMs);
        overlayLongest.push_back(overlay.longestMs);
        overlayCpu.push_back(overlay.meanCpuMs);
        pieces.push_back(overlay.meanPieces);
        state.SetIterationTime(overlay.meanMs / 1000.0);
    }
    const double aMean = median(anchorMean), aCpu = median(anchorCpu), aLongest = median(anchorLongest);
    const double oMean = median(overlayMean), oCpu = median(overlayCpu), oLongest = median(overlayLongest);
    state.counters["anchor_mean_frame_ms"] = aMean;
    state.counters["anchor_longest_frame_ms"] = aLongest;
    state.counters["anchor_mean_frame_cpu_ms"] = aCpu;
    state.counters["mean_frame_ms"] = oMean;
    state.counters["longest_frame_ms"] = oLongest;
    state.counters["mean_frame_cpu_ms"] = oCpu;
    state.counters["mean_ratio"] = aMean > 0 ? oMean / aMean : 0;
    state.counters["cpu_ratio"] = aCpu > 0 ? oCpu / aCpu : 0;
    state.counters["mean_pieces"] = median(pieces);
    state.counters["longest_ratio"] = aLongest > 0 ? oLongest / aLongest : 0;
}

}  // namespace

BENCHMARK(BM_Chapter_With_Confetti_Beside_Anchor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

int main(int argc, char** argv) {
    // Frames as the raster engine paints them, without a display server's share in the figures.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
