#pragma once

// The debounced saving of a fixed-layout studio: the latest snapshot of the book is saved a
// moment after the last change, one save at a time, and saving pauses on an editing conflict
// until the author resolves it. Widget-free; the timer is injected so tests drive time.

#include "core/state/autosave_timer.h"
#include "core/state/guarded.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tessarine_studio {

class LayoutAutosaveSignals : public QObject {
    Q_OBJECT
public:
    ~LayoutAutosaveSignals() override;
Q_SIGNALS:
    // A save started by flush has ended, either way.
    void saveEnded();
};

template <typename Snapshot>
class LayoutAutosave : public LayoutAutosaveSignals {
public:
    using Save = std::function<QCoro::Task<void>(Snapshot)>;
    static constexpr std::chrono::milliseconds kDelay{900};

    explicit LayoutAutosave(Save save, std::unique_ptr<AutosaveTimer> timer = makeQtAutosaveTimer(),
                            std::chrono::milliseconds delay = kDelay)
        : save_(std::move(save)), timer_(std::move(timer)), delay_(delay) {}
    ~LayoutAutosave() override { timer_->stop(); }

    const std::optional<Snapshot>& pending() const { return pending_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    bool isPaused() const { return paused_; }
    bool isInFlight() const { return inFlight_; }
    bool isWaiting() const { return timer_->isActive(); }

    // Replaces the pending snapshot and restarts the countdown (none while paused).
    void schedule(Snapshot snapshot) {
        setPending(std::move(snapshot));
        lastError_.reset();
        timer_->stop();
        if (!paused_) startTimer();
    }

    // An immediate save of the pending snapshot; at once when paused, saving or with nothing
    // pending. Never fails: a failure stays as the last error.
    QCoro::Task<void> flush() {
        timer_->stop();
        if (paused_ || inFlight_ || !pending_) co_return;
        QPointer<LayoutAutosaveSignals> alive(this);
        const quint64 serial = serial_;
        Snapshot snapshot = *pending_;
        inFlight_ = true;
        std::optional<QString> error;
        try {
            auto saving = save_(std::move(snapshot));
            co_await std::move(saving);
        } catch (...) {
            error = errorText(std::current_exception());
        }
        if (!alive) co_return;
        if (!error) {
            // A newer snapshot scheduled meanwhile stays pending.
            if (serial_ == serial) pending_.reset();
            lastError_.reset();
        } else {
            lastError_ = error;
        }
        inFlight_ = false;
        Q_EMIT saveEnded();
    }

    // For closing: waits for a running save, then saves what is still pending (a save that
    // ended with changes made meanwhile has scheduled them on the saved record).
    QCoro::Task<void> settle() {
        QPointer<LayoutAutosaveSignals> alive(this);
        while (alive && inFlight_) co_await qCoro(alive.data(), &LayoutAutosaveSignals::saveEnded);
        if (!alive || paused_ || !pending_) co_return;
        auto flushing = flush();
        co_await std::move(flushing);
    }

    void pauseForConflict(Snapshot snapshot) {
        timer_->stop();
        setPending(std::move(snapshot));
        paused_ = true;
    }

    QCoro::Task<void> resolveConflict(Snapshot snapshot) {
        setPending(std::move(snapshot));
        paused_ = false;
        lastError_.reset();
        auto flushing = flush();
        co_await std::move(flushing);
    }

    void discardConflict() {
        paused_ = false;
        pending_.reset();
        lastError_.reset();
    }

private:
    void setPending(Snapshot snapshot) {
        pending_ = std::move(snapshot);
        ++serial_;
    }
    void startTimer() {
        QPointer<LayoutAutosaveSignals> alive(this);
        timer_->start(delay_, [this, alive] {
            if (alive) launch(QStringLiteral("LayoutAutosave"), flush());
        });
    }

    Save save_;
    std::unique_ptr<AutosaveTimer> timer_;
    std::chrono::milliseconds delay_;
    std::optional<Snapshot> pending_;
    quint64 serial_ = 0;  // which snapshot is pending: a save clears only the one it sent
    std::optional<QString> lastError_;
    bool inFlight_ = false;
    bool paused_ = false;
};

}  // namespace tessarine_studio
