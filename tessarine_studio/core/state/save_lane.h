#pragma once

// The saves of one record, one at a time (core). A save asked for while one runs is not dropped:
// it follows the running one, and when several are asked for meanwhile only the newest runs (it
// holds the newest content); the callers it replaced get its outcome. Each job holds the values
// it saves, not the editor that made them, and the lane keeps itself alive until its last save
// has ended, so a save started by an editor finishes after its tab is gone.

#include "core/state/guarded.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessarine_studio {

namespace save_lane_detail {
// Resumes each waiter from the event loop, so none runs inside the lane's own step.
void resumeLater(std::vector<std::coroutine_handle<>> waiters);
}  // namespace save_lane_detail

// `T` is what a save gives back (the record as stored), or void.
template <typename T>
class SaveLane : public std::enable_shared_from_this<SaveLane<T>> {
public:
    using Job = std::function<QCoro::Task<T>()>;

    static std::shared_ptr<SaveLane> create() { return std::shared_ptr<SaveLane>(new SaveLane()); }
    // The lane that every editor, dialog and command of one record shares while any holds it.
    static std::shared_ptr<SaveLane> forKey(const QString& key);

    // Completes when this job, or a newer one that replaced it while it waited, has ended; gives
    // that job's result or raises its failure.
    QCoro::Task<T> save(Job job);
    // Completes when no save runs or waits.
    QCoro::Task<void> idle();
    bool busy() const { return running_; }
    bool hasWaiting() const { return nextOutcome_ != nullptr; }

private:
    SaveLane() = default;

    struct Outcome {
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Wait {
        std::shared_ptr<Outcome> outcome;
        bool await_ready() const { return outcome->done; }
        void await_suspend(std::coroutine_handle<> handle) { outcome->waiters.push_back(handle); }
        void await_resume() const {}
    };

    QCoro::Task<void> drive(Job job, std::shared_ptr<Outcome> outcome);

    bool running_ = false;
    std::shared_ptr<Outcome> current_;
    Job next_;
    std::shared_ptr<Outcome> nextOutcome_;
};

template <typename T>
std::shared_ptr<SaveLane<T>> SaveLane<T>::forKey(const QString& key) {
    static QHash<QString, std::weak_ptr<SaveLane>> lanes;
    auto lane = lanes.value(key).lock();
    if (lane) return lane;
    lanes.removeIf([](const auto& entry) { return entry.value().expired(); });
    lane = create();
    lanes.insert(key, lane);
    return lane;
}

template <typename T>
QCoro::Task<T> SaveLane<T>::save(Job job) {
    auto self = this->shared_from_this();
    std::shared_ptr<Outcome> outcome;
    if (!running_) {
        outcome = std::make_shared<Outcome>();
        running_ = true;
        current_ = outcome;
        launch(QStringLiteral("SaveLane"), drive(std::move(job), outcome));
    } else {
        next_ = std::move(job);  // the newest content wins; an older waiting job is dropped
        if (!nextOutcome_) nextOutcome_ = std::make_shared<Outcome>();
        outcome = nextOutcome_;
    }
    Wait wait{outcome};  // named: no temporary with a destructor lives across the suspension
    co_await wait;
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>) co_return *outcome->value;
}

template <typename T>
QCoro::Task<void> SaveLane<T>::idle() {
    auto self = this->shared_from_this();
    while (self->running_) {
        Wait wait{self->nextOutcome_ ? self->nextOutcome_ : self->current_};
        co_await wait;
    }
}

template <typename T>
QCoro::Task<void> SaveLane<T>::drive(Job job, std::shared_ptr<Outcome> outcome) {
    auto self = this->shared_from_this();  // lives until the last save has ended
    for (;;) {
        try {
            auto task = job();
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                outcome->value = co_await std::move(task);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
        save_lane_detail::resumeLater(std::exchange(outcome->waiters, {}));
        if (!nextOutcome_) break;
        job = std::exchange(next_, nullptr);
        outcome = std::exchange(nextOutcome_, nullptr);
        current_ = outcome;
    }
    current_.reset();
    running_ = false;
}

}  // namespace tessarine_studio
