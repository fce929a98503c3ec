/*
 * Filters events on the application object and runs the stored callback for those that counts()
 * accepts. The constructor installs the filter and the destructor removes it.
 */
#include "shell/app/activity_detector.h"

#include "core/providers/presence_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace tessarine_studio {

// The container is kept by address and read again at each report, so it must outlive the detector.
ActivityDetector::ActivityDetector(ProviderContainer& container, QObject* parent)
    : ActivityDetector([c = &container] { c->read(presenceProvider.notifier()).reportActivity(); }, parent) {}

ActivityDetector::ActivityDetector(std::function<void()> report, QObject* parent)
    : QObject(parent), report_(std::move(report)) {
    // Without an application object no filter is installed and nothing is ever reported, so create
    // the detector after the application.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ActivityDetector::~ActivityDetector() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ActivityDetector::counts(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseMove:
            // The cast is valid because the type has just been checked.
            return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
        default:
            return false;
    }
}

bool ActivityDetector::eventFilter(QObject* watched, QEvent* event) {
    // Only what reaches a widget counts, once: the window system's copy is not the author twice.
    if (counts(event) && watched && watched->isWidgetType() && report_)
        runGuarded(QStringLiteral("ActivityDetector"), report_);
    return false;
}

}  // namespace tessarine_studio
