#include "features/world/save_chain.h"

#include "core/state/guarded.h"

#include <QCoreApplication>

namespace tessarine_studio {

QCoro::Task<void> SaveChain::save(Job job) {
    auto self = shared_from_this();
    std::shared_ptr<Outcome> outcome;
    if (!running_) {
        outcome = std::make_shared<Outcome>();
        running_ = true;
        launch(QStringLiteral("SaveChain"), drive(std::move(job), outcome));
    } else {
        next_ = std::move(job);  // the newest content wins; an older waiting job is dropped
        if (!nextOutcome_) nextOutcome_ = std::make_shared<Outcome>();
        outcome = nextOutcome_;
    }
    Wait wait{outcome};  // named: no temporary with a destructor lives across the suspension
    co_await wait;
    if (outcome->error) std::rethrow_exception(outcome->error);
}

QCoro::Task<void> SaveChain::drive(Job job, std::shared_ptr<Outcome> outcome) {
    auto self = shared_from_this();  // lives until the last save has ended
    for (;;) {
        try {
            co_await job();
        } catch (...) {
            outcome->error = std::current_exception();
        }
        complete(outcome);
        if (!nextOutcome_) break;
        job = std::move(next_);
        next_ = nullptr;
        outcome = std::exchange(nextOutcome_, nullptr);
    }
    running_ = false;
}

void SaveChain::complete(const std::shared_ptr<Outcome>& outcome) {
    outcome->done = true;
    // Resumed on the event loop, so no waiter runs inside this loop's step.
    for (auto handle : std::exchange(outcome->waiters, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace tessarine_studio
