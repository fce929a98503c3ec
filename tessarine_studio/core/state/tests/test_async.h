#pragma once

// Test helpers for asynchronous providers: a hand-completed result and the shared event-loop drain.

#include <QCoro/QCoroTask>

#include "test_wait.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tessarine_studio::testing {

// A result that the test completes by hand; any number of coroutines can await it.
template <typename T>
class Completer {
public:
    QCoro::Task<T> task() const {
        auto state = state_;
        if (!state->done) co_await Awaiter{state.get()};
        if (state->error) std::rethrow_exception(state->error);
        co_return *state->value;
    }
    void complete(T value) {
        state_->value = std::move(value);
        finish();
    }
    void fail(const char* message) {
        state_->error = std::make_exception_ptr(std::runtime_error(message));
        finish();
    }
    bool hasWaiters() const { return !state_->waiters.empty(); }

private:
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
    void finish() {
        state_->done = true;
        auto waiters = std::move(state_->waiters);
        state_->waiters.clear();
        for (auto h : waiters) h.resume();
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Holds a coroutine until the test opens it. Awaited through Gate::Awaiter{gate}: a task's
// promise takes awaitables by value.
struct Gate {
    bool isOpen = false;
    std::coroutine_handle<> waiting;
    void open() {
        isOpen = true;
        if (auto h = std::exchange(waiting, {})) h.resume();
    }
    struct Awaiter {
        Gate& gate;
        bool await_ready() const { return gate.isOpen; }
        void await_suspend(std::coroutine_handle<> h) { gate.waiting = h; }
        void await_resume() const {}
    };
};

// Runs what has been posted to the event loop (scheduled rebuilds, coalesced renders).
using tessarine_testing::drainEvents;

}  // namespace tessarine_studio::testing
