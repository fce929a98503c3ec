#pragma once

// Waiting for a coroutine in tests: the task runs on the event loop until it ends or the deadline
// passes. Unlike QCoro::waitFor, a task that never ends (a reply that never comes) fails the test
// instead of hanging it, and a task that throws hands its failure back.

#include "test_wait.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tessarine_testing {

// Answers the task's value or throws its failure; throws std::runtime_error when it has not ended
// by `deadline`. A task left running then finishes on its own later (its frame owns its state).
template <typename T>
T waitForTask(QCoro::Task<T>&& task, std::chrono::milliseconds deadline = kWaitDeadline) {
    struct State {
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    };
    auto state = std::make_shared<State>();
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
            } else {
                s->value.emplace(co_await std::move(t));
            }
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    }(std::move(task), state);
    if (!waitUntil([&] { return state->done; }, deadline))
        throw std::runtime_error("the awaited task did not finish before the test's deadline");
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

template <typename T>
T waitForTask(QCoro::Task<T>& task, std::chrono::milliseconds deadline = kWaitDeadline) {
    return waitForTask(std::move(task), deadline);
}

}  // namespace tessarine_testing
