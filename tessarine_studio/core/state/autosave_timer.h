#pragma once

// The one-shot timer an editor's autosave waits on (core). The studio uses a QTimer; tests drive a
// manual one instead of waiting for real seconds.

#include <chrono>
#include <functional>
#include <memory>

namespace tessarine_studio {

class AutosaveTimer {
public:
    virtual ~AutosaveTimer() = default;
    // Replaces a pending run: `fire` runs once when the time has passed, unless stopped first.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

std::unique_ptr<AutosaveTimer> makeQtAutosaveTimer();

}  // namespace tessarine_studio
