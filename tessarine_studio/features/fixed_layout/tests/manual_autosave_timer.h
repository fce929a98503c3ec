#pragma once

// An autosave timer whose time passes only when a test says so.

#include "core/state/autosave_timer.h"

namespace tessarine_testing {

class ManualAutosaveTimer final : public tessarine_studio::AutosaveTimer {
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        delay_ = delay;
        fire_ = std::move(fire);
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    // Runs the countdown out, when one is running.
    void elapse() {
        if (!active_) return;
        active_ = false;
        fire_();
    }
    std::chrono::milliseconds delay() const { return delay_; }

private:
    std::function<void()> fire_;
    std::chrono::milliseconds delay_{0};
    bool active_ = false;
};

}  // namespace tessarine_testing
