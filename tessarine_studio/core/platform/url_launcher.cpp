/*
 * Decides which addresses may be opened and which launcher opens them. openWebAddress checks the
 * address first and only then asks urlLauncher for a launcher, whose answer it returns unchanged.
 * The choice is made anew on each call, so a launcher published later takes over from the desktop
 * fallback.
 */
#include "core/platform/url_launcher.h"

#include "core/platform/platform_services.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

#include <memory>

namespace tessarine_studio {

UrlLauncher::~UrlLauncher() = default;

namespace {

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool launch(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// Returns a reference to the pointer itself, so one function serves both reading and setting. The
// pointer does not own its launcher: it has to be set back to null before that launcher is
// destroyed.
UrlLauncher*& testLauncher() {
    static UrlLauncher* launcher = nullptr;
    return launcher;
}

}  // namespace

UrlLauncher& urlLauncher() {
    if (testLauncher()) return *testLauncher();
    if (auto* published = PlatformServiceRegistry::instance().service<UrlLauncher>(PlatformService::UrlLauncher))
        return *published;
    static DesktopUrlLauncher desktop;
    return desktop;
}

void setUrlLauncherForTesting(UrlLauncher* launcher) { testLauncher() = launcher; }

void registerDesktopUrlLauncher(PlatformRegistrar& registrar) { registrar.publish(std::make_shared<DesktopUrlLauncher>()); }

bool isWebAddress(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool openWebAddress(const QUrl& url) {
    if (!isWebAddress(url)) {
        qInfo().noquote() << "Not opening" << url.toDisplayString() << "- only web addresses open in the browser.";
        return false;
    }
    return urlLauncher().launch(url);
}

}  // namespace tessarine_studio
