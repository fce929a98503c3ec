#include "features/fixed_layout/layout_autosave.h"

#include <QTimer>

namespace tessarine_studio {

namespace {

class QtAutosaveTimer final : public AutosaveTimer {
public:
    QtAutosaveTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The callback may restart the timer; it runs from a copy.
            const auto fire = fire_;
            if (fire) fire();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(delay);
    }
    void cancel() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

}  // namespace

std::unique_ptr<AutosaveTimer> makeAutosaveTimer() { return std::make_unique<QtAutosaveTimer>(); }

}  // namespace tessarine_studio
