/*
 * Runs a restyle callback at once and again whenever its widget receives the appearance event,
 * through an event filter that the widget owns as its child.
 */
#include "ui/theme/appearance.h"

#include <QWidget>

namespace tessarine_studio {

namespace {

class AppearanceFollower final : public QObject {
public:
    AppearanceFollower(QWidget* widget, std::function<void()> restyle)
        : QObject(widget), restyle_(std::move(restyle)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compares against the parent, the one widget the callback was registered for.
        if (event->type() == appearanceChangedEventType() && watched == parent()) restyle_();
        return false;
    }

private:
    std::function<void()> restyle_;
};

}  // namespace

QEvent::Type appearanceChangedEventType() {
    // Each registerEventType call reserves a new number, so the static keeps one value for senders
    // and filters alike.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void followAppearance(QWidget* widget, std::function<void()> restyle) {
    // Must come before the move below, which leaves this function object without a usable
    // callback.
    restyle();
    new AppearanceFollower(widget, std::move(restyle));
}

}  // namespace tessarine_studio
