// The studio's executable: the application, its window and the native services.

#include "graceful_quit.h"
#include "host_application.h"
#include "main_window.h"

#include "app/studio_app.h"
#include "core/local/cache_store.h"
#include "core/platform/platform_services.h"
#include "shell/connectors/single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>
#include <exception>

namespace {

// With TESSARINE_REPORT_FIRST_FRAME set, prints "first frame <ms since main>" to stderr when the
// window paints for the first time; the cold-start benchmark waits for that line.
class FirstFrameReporter : public QObject {
public:
    explicit FirstFrameReporter(const QElapsedTimer& clock) : clock_(clock) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::fprintf(stderr, "first frame %lld\n", static_cast<long long>(clock_.elapsed()));
            std::fflush(stderr);
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessarine-studio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessarine Studio"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));
    // Wayland's app id: the desktop entry that gives the window its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tessarine.Studio"));

    // A studio already running for this user takes the address (a connector's consent request)
    // and this launch ends: two would share one cache and one write queue.
    try {
        const QString address = tessarine_studio::launchAddressFromArguments(QApplication::arguments());
        if (tessarine_studio::handOverToRunningStudio(address)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessarine-studio: %s\n", e.what());
        return 2;
    }

    tessarine_studio::StudioLaunch launch;
    try {
        launch = tessarine_studio::launchStudio(QApplication::arguments());
    } catch (const std::exception& e) {
        // Nothing is shown: without a usable configuration there is no server to start against.
        std::fprintf(stderr, "tessarine-studio: cannot start: %s\n", e.what());
        return 1;
    }

    FirstFrameReporter firstFrame(sinceStart);
    tessarine_host::HostApplication host(tessarine_studio::PlatformServiceRegistry::instance(),
                                         [&launch] { return tessarine_studio::makeStudioView(launch); });
    host.start();
    tessarine_studio::SingleInstanceListener laterLaunches(&tessarine_studio::receiveLaunchAddress);
    laterLaunches.listen();
    if (qEnvironmentVariableIsSet("TESSARINE_REPORT_FIRST_FRAME")) host.window()->installEventFilter(&firstFrame);
    // SIGTERM and the session ending save the open editors as closing the window does.
    tessarine_host::GracefulQuit gracefulQuit(host.window());
    const int status = QApplication::exec();
    // What the last saves (closing the window, quitting) queued is on disk before the process
    // goes; the store's own drain may run too late, at static destruction, or not at all.
    if (launch.cacheStore && !launch.cacheStore->drain())
        std::fprintf(stderr, "tessarine-studio: the cache did not reach the disk in time\n");
    return status;
}
