#pragma once

// The saves of one record, one at a time. A save asked for while one runs is not dropped: it
// follows the running one, and when several are asked for meanwhile only the newest runs (it
// holds the newest content). Each job holds the values it saves, not the editor that made them,
// and the chain keeps itself alive until its last save has ended, so a save started by an
// editor finishes after its tab is gone.

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tessarine_studio {

class SaveChain : public std::enable_shared_from_this<SaveChain> {
public:
    using Job = std::function<QCoro::Task<void>()>;

    static std::shared_ptr<SaveChain> create() { return std::shared_ptr<SaveChain>(new SaveChain()); }

    // Completes when this job, or a newer one that replaced it while it waited, has ended;
    // raises that save's failure.
    QCoro::Task<void> save(Job job);
    bool busy() const { return running_; }

private:
    SaveChain() = default;

    struct Outcome {
        bool done = false;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Wait {
        std::shared_ptr<Outcome> outcome;
        bool await_ready() const { return outcome->done; }
        void await_suspend(std::coroutine_handle<> handle) { outcome->waiters.push_back(handle); }
        void await_resume() const {}
    };

    QCoro::Task<void> drive(Job job, std::shared_ptr<Outcome> outcome);
    static void complete(const std::shared_ptr<Outcome>& outcome);

    bool running_ = false;
    Job next_;
    std::shared_ptr<Outcome> nextOutcome_;
};

}  // namespace tessarine_studio
