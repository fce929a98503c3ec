#pragma once

// Waiting in a coroutine for a signal without arguments, or for a time limit (core). The
// coroutine resumes exactly once, from the event loop, never inside the emitter's call. QCoro's
// own signal awaiter resumes through a queued call that a second emission or its time limit
// can overtake, and the late call then resumes a coroutine that has moved on.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace tessarine_studio {

// `co_await SignalOrTimeout(sender, &Sender::signal, 2s)` is true when the signal came, false
// when the time ran out or the sender was destroyed (at once when it is already gone). Without
// a time limit it waits for the signal or the sender's end.
template <typename Sender, typename Signal>
class SignalOrTimeout {
public:
    SignalOrTimeout(Sender* sender, Signal signal, std::optional<std::chrono::milliseconds> timeout = std::nullopt)
        : sender_(sender), signal_(signal), timeout_(timeout) {}

    bool await_ready() const noexcept { return sender_.isNull(); }

    void await_suspend(std::coroutine_handle<> handle) {
        auto state = state_;
        state->handle = handle;
        // Each way out posts its resumption; the first to run wins, the others do nothing.
        auto finish = [state](bool signalled) {
            QTimer::singleShot(0, [state, signalled] {
                if (state->resumed) return;
                state->resumed = true;
                state->signalled = signalled;
                QObject::disconnect(state->onSignal);
                QObject::disconnect(state->onDestroyed);
                state->handle.resume();
            });
        };
        state->onSignal = QObject::connect(sender_.data(), signal_, [finish] { finish(true); });
        state->onDestroyed = QObject::connect(sender_.data(), &QObject::destroyed, [finish] { finish(false); });
        if (timeout_) QTimer::singleShot(*timeout_, [finish] { finish(false); });
    }

    bool await_resume() const noexcept { return state_->signalled; }

private:
    struct State {
        std::coroutine_handle<> handle;
        bool resumed = false;
        bool signalled = false;
        QMetaObject::Connection onSignal;
        QMetaObject::Connection onDestroyed;
    };
    QPointer<Sender> sender_;
    Signal signal_;
    std::optional<std::chrono::milliseconds> timeout_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tessarine_studio
