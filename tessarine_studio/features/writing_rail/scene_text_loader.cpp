/*
 * Runs a few coroutines that each take the next unloaded entry until none is left; the last to end
 * emits finished.
 */
#include "features/writing_rail/scene_text_loader.h"

#include "core/state/guarded.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace tessarine_studio {

void SceneTextLoader::start(int count, Load load, int maxInFlight) {
    load_ = std::move(load);
    texts_.assign(std::max(0, count), QString());
    next_ = 0;
    finished_ = false;
    // Never more workers than entries: 3 entries with a limit of 8 start 3.
    workers_ = std::min(std::max(1, maxInFlight), std::max(0, count));
    if (workers_ == 0) {
        // Deferred, so a caller may connect to finished after start.
        QTimer::singleShot(0, this, [this] {
            finished_ = true;
            Q_EMIT finished();
        });
        return;
    }
    // n is a copy because workers_ can fall while the loop runs.
    for (int i = 0, n = workers_; i < n; ++i) launch(QStringLiteral("SceneTextLoader"), worker());
}

QCoro::Task<void> SceneTextLoader::worker() {
    QPointer<SceneTextLoader> self(this);
    // Kept in the frame: a lambda coroutine reads its captures from the callable, which must
    // outlive the loader.
    const Load load = load_;
    while (self && next_ < static_cast<int>(texts_.size())) {
        // Claimed before suspending, so no two workers load the same entry.
        const int entry = next_++;
        ++inFlight_;
        peak_ = std::max(peak_, inFlight_);
        QString text;
        try {
            text = co_await load(entry);
        } catch (...) {
            text.clear();
        }
        if (!self) co_return;
        --inFlight_;
        texts_[entry] = std::move(text);
    }
    if (self) workerDone();
}

void SceneTextLoader::workerDone() {
    if (--workers_ > 0) return;
    finished_ = true;
    Q_EMIT finished();
}

}  // namespace tessarine_studio
