#pragma once

// What the social benchmarks share: waiting for a window to be on screen, and scrolling a list
// from top to bottom one painted step per turn of the event loop, timing each frame.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace social_bench {

inline void waitExposed(QWidget& widget) {
    QElapsedTimer t;
    t.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

struct Frames {
    double longest = 0;
    double p95 = 0;
    int count = 0;
    int over16 = 0;  // frames a 60 Hz screen would have missed
};

// Steps of `step` pixels; each sets the bar, repaints and lets the loop run.
inline Frames scrollThrough(QAbstractScrollArea& view, int step = 120) {
    std::vector<double> frames;
    QScrollBar* bar = view.verticalScrollBar();
    for (int y = 0; y <= bar->maximum(); y += step) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(y);
        view.viewport()->repaint();
        QApplication::processEvents();
        frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    Frames out;
    out.count = static_cast<int>(frames.size());
    if (frames.empty()) return out;
    out.longest = frames.back();
    out.p95 = frames[frames.size() * 95 / 100];
    out.over16 = static_cast<int>(frames.end() - std::upper_bound(frames.begin(), frames.end(), 16.0));
    return out;
}

}  // namespace social_bench
