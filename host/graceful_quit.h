#pragma once

// Ending the studio from outside the window as closing it does: SIGTERM, SIGINT and SIGHUP, and
// the desktop session ending, close the main window, which first saves the open editors; then
// the event loop ends. Bounded: when the window is still open after `cap`, the loop ends anyway
// (the editors have put what they hold in the offline queue by then). A second signal ends it
// at once.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QSessionManager;
class QSocketNotifier;

namespace tessarine_host {

class GracefulQuit : public QObject {
public:
    static constexpr std::chrono::milliseconds kCap{15000};

    // One per process: the signal handlers are process-wide.
    explicit GracefulQuit(QWidget* window, std::chrono::milliseconds cap = kCap);
    ~GracefulQuit() override;

    // Closes the window (saving first) and ends the event loop once it has closed or `cap` passed.
    void quit();

private:
    void onSignal();
    void onCommitData(QSessionManager& manager);

    QPointer<QWidget> window_;
    std::chrono::milliseconds cap_;
    QSocketNotifier* notifier_ = nullptr;
    bool quitting_ = false;
};

}  // namespace tessarine_host
