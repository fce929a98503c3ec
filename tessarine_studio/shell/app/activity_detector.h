#pragma once

// Tells presence that the author is at the keyboard or the pointer: every key press (repeats
// too), pointer press and move with a button held, anywhere in the application. Wheel, hover and
// key releases do not count. Nothing is consumed: every event goes on as before.

#include <QObject>

#include <functional>

namespace tessarine_studio {

class ProviderContainer;

class ActivityDetector : public QObject {
public:
    // Reports to presence in the container.
    ActivityDetector(ProviderContainer& container, QObject* parent = nullptr);
    // Reports to `report` (tests).
    explicit ActivityDetector(std::function<void()> report, QObject* parent = nullptr);
    ~ActivityDetector() override;

    // Whether the event is input that keeps the author active.
    static bool counts(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> report_;
};

}  // namespace tessarine_studio
