#pragma once

// What the editor tests share: a timer the test fires by hand, saves the test holds and releases
// one by one (or fails), and typing into a rich-text controller.

#include "core/state/autosave_timer.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <stdexcept>

namespace world_test_support {

class ManualTimer final : public tessarine_studio::AutosaveTimer {
public:
    struct Shared {
        bool active = false;
        std::chrono::milliseconds delay{0};
        std::function<void()> fire;
    };
    explicit ManualTimer(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        shared_->active = true;
        shared_->delay = delay;
        shared_->fire = std::move(fire);
    }
    void stop() override { shared_->active = false; }
    bool isActive() const override { return shared_->active; }

private:
    std::shared_ptr<Shared> shared_;
};

// Fires the timer as if its time had passed; false when it was not running.
inline bool fire(ManualTimer::Shared& timer) {
    if (!timer.active) return false;
    timer.active = false;
    auto f = timer.fire;
    f();
    return true;
}

// Saves that wait until the test lets them go.
struct HeldSaves {
    bool hold = false;
    int failures = 0;  // the next this many saves fail
    std::deque<std::coroutine_handle<>> held;
    int started = 0;

    struct Wait {
        HeldSaves* saves;
        bool await_ready() const { return !saves->hold; }
        void await_suspend(std::coroutine_handle<> h) { saves->held.push_back(h); }
        void await_resume() const {}
    };
    QCoro::Task<void> pass() {
        ++started;
        co_await Wait{this};
        if (failures > 0) {
            --failures;
            throw std::runtime_error("Server unreachable");
        }
    }
    void releaseOne() {
        auto h = held.front();
        held.pop_front();
        h.resume();
    }
};

inline void type(rich_text_editor::RichController& controller, const QString& text) {
    const int at = static_cast<int>(controller.document().toPlainText().size()) - 1;
    controller.replaceText(at, 0, text, rich_text_editor::TextSelection::collapsed(at + static_cast<int>(text.size())));
}

inline void type(rich_text_editor::RichController& controller, const char* text) {
    type(controller, QString::fromUtf8(text));
}

inline QString plain(rich_text_editor::RichController& controller) { return controller.document().toPlainText(); }

}  // namespace world_test_support
