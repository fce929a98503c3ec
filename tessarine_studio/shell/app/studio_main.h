#pragma once

// The studio's entry point as the host calls it: read the configuration, open the cache store,
// then give the window its first view.

#include "shell/app/app_config.h"
#include "shell/sign_in/sign_in_screen.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace tessarine_studio {

class BundledServer;
class CacheStore;
class Registries;

struct StudioLaunch {
    AppConfig config;
    std::shared_ptr<CacheStore> cacheStore;
    // What the features registered at start-up; the container of the run reads these.
    std::shared_ptr<const Registries> registries;
    // The server started for this run, when there was no configuration; it stops with the launch.
    std::shared_ptr<BundledServer> server;
    // The application's address from "--url" (a connector's consent request); empty without one.
    QString launchAddress;
};

// The address of "--url ADDRESS" (or "--url=ADDRESS"), empty when not given or given empty (the
// desktop entry opened from the menu).
QString launchAddressFromArguments(const QStringList& arguments);

// Formats numbers for the locale, reads the configuration ("--config FILE", else the
// "config.json" of the assets folder), loads the bundled fonts and opens the cache store. Without
// either configuration and with "tessarine-server" beside the executable, it starts that server
// and talks to it. Raises ConfigError for an unusable configuration and std::runtime_error when
// the cache cannot be opened; then no screen must be shown.
StudioLaunch prepareStudio(const QStringList& arguments);

// The window's first view: the bootstrap, with the session kept in the system keychain, ending in
// the sign-in screen around `content` (the main screen when not given).
QWidget* makeStudioView(const StudioLaunch& launch, ContentFactory content = {});

}  // namespace tessarine_studio
