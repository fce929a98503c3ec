#pragma once

// Opening addresses in the system browser. The host publishes a launcher for the UrlLauncher
// platform service; tests put a fake in its place so that nothing reaches a real browser.

#include <QObject>

class QUrl;

namespace tessarine_studio {
class PlatformRegistrar;
}

namespace tessarine_studio {

class UrlLauncher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UrlLauncher() override;

    // Hands the address on; false when nothing took it.
    virtual bool launch(const QUrl& url) = 0;
};

// The launcher in use: one set for a test, else the host's published one, else the desktop's.
UrlLauncher& urlLauncher();
void setUrlLauncherForTesting(UrlLauncher* launcher);

// Publishes the desktop's launcher (the system browser) for the UrlLauncher service.
void registerDesktopUrlLauncher(PlatformRegistrar& registrar);

// True for absolute http and https addresses with a host: the only ones the studio hands to a
// browser, since the desktop would open any other scheme (a file, a program) with whatever
// handles it.
bool isWebAddress(const QUrl& url);

// Opens a web address through the launcher in use; anything else is refused with a printed line.
bool openWebAddress(const QUrl& url);

}  // namespace tessarine_studio
