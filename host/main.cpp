// The studio's executable: the application, its window and the native services.

#include "host_application.h"

#include "main/studio_main.h"
#include "platform/platform_services.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessarine-studio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessarine Studio"));

    tessarine_studio::StudioLaunch launch;
    try {
        launch = tessarine_studio::prepareStudio(QApplication::arguments());
    } catch (const std::exception& e) {
        // Nothing is shown: without a usable configuration there is no server to start against.
        std::fprintf(stderr, "tessarine-studio: cannot start: %s\n", e.what());
        return 1;
    }

    tessarine_host::HostApplication host(tessarine_studio::PlatformServiceRegistry::instance(),
                                         [&launch] { return tessarine_studio::makeStudioView(launch); });
    host.start();
    return QApplication::exec();
}
