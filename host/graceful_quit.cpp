#include "graceful_quit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace tessarine_host {

namespace {

// The handler only writes a byte: the work happens on the event loop.
int signalPipe[2] = {-1, -1};

void onProcessSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

GracefulQuit::GracefulQuit(QWidget* window, std::chrono::milliseconds cap) : window_(window), cap_(cap) {
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { onSignal(); });
    struct sigaction action {};
    action.sa_handler = onProcessSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& m) { onCommitData(m); },
                Qt::DirectConnection);
    }
}

GracefulQuit::~GracefulQuit() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

void GracefulQuit::onSignal() {
    char buffer[16];
    [[maybe_unused]] const auto read = ::read(signalPipe[0], buffer, sizeof buffer);
    if (quitting_) {
        // Asked twice: the author (or the system) will not wait for the saves.
        QCoreApplication::exit(0);
        return;
    }
    quit();
}

void GracefulQuit::quit() {
    quitting_ = true;
    QTimer::singleShot(cap_, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    if (!window_ || !window_->isVisible()) {
        QCoreApplication::exit(0);
        return;
    }
    // Closing the last window ends the loop; a window that waits for its saves closes later.
    window_->close();
    if (!window_->isVisible()) QCoreApplication::exit(0);
}

void GracefulQuit::onCommitData(QSessionManager& manager) {
    // The session is ending: the saves run here, before the session manager goes on.
    Q_UNUSED(manager);
    if (!window_ || !window_->isVisible()) return;
    window_->close();
    const QDeadlineTimer deadline(cap_);
    QEventLoop loop;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!window_ || !window_->isVisible() || deadline.hasExpired()) loop.quit();
    });
    tick.start(50);
    loop.exec();
}

}  // namespace tessarine_host
