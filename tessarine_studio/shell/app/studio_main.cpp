/*
 * Prepares what a run needs from the command line and the disk, then builds the root view from it.
 * prepareStudio() comes first: it settles the configuration, starting the local server if need be,
 * and makeStudioView() copies from its result into the bootstrap's setup and provider overrides.
 */
#include "shell/app/studio_main.h"

#include "ui/components/app_assets.h"
#include "core/local/cache_store.h"
#include "core/registry/registries.h"
#include "core/providers/public_site.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/bundled_server.h"
#include "shell/connectors/launch_address.h"
#include "shell/main_screen/main_screen.h"
#include "ui/theme/theme_fonts.h"

#include <QFile>

#include <cstdio>

namespace tessarine_studio {

// Starts at 1 to skip the program's name. The last address given wins, and the result is empty
// when there is none.
QString launchAddressFromArguments(const QStringList& arguments) {
    QString address;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // The desktop entry's "--url %u" gives "--url" alone when opened from the menu.
        if (arg == QStringLiteral("--url")) {
            // In "--url --config=a.json" the next argument is an option, so it is not swallowed as
            // the address.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QStringLiteral("--"))) address = arguments[++i];
        } else if (arg.startsWith(QStringLiteral("--url="))) {
            address = arg.mid(6);
        }
    }
    return address;
}

// The returned launch owns the local server, which stops when the launch is destroyed, so keep it
// for the whole run. A ConfigError from either branch leaves before the configuration is set.
StudioLaunch prepareStudio(const QStringList& arguments) {
    initNumberFormat();
    const QString shipped = appAssetPath(QStringLiteral("config.json"));
    const QString path = configPathFromArguments(arguments, shipped);
    StudioLaunch launch;
    launch.launchAddress = launchAddressFromArguments(arguments);
    const QString serverProgram = bundledServerProgram();
    // A missing file named with --config does not lead here: it goes to loadAppConfig() instead of
    // being replaced by a local server.
    if (path == shipped && !QFile::exists(shipped) && !serverProgram.isEmpty()) {
        // Installed without a configuration: the author's own server, beside the studio.
        launch.server = BundledServer::start(serverProgram, bundledServerDataDir());
        launch.config.apiUrl = launch.server->apiUrl();
        std::fprintf(stderr, "tessarine-studio: local server on port %u (data in %s)\n",
                     static_cast<unsigned>(launch.server->port()), qPrintable(bundledServerDataDir()));
    } else {
        launch.config = loadAppConfig(path);
    }
    setAppConfig(launch.config);
    loadBundledFonts(appAssetPath(QStringLiteral("fonts")));
    launch.cacheStore = CacheStore::open();
    return launch;
}

QWidget* makeStudioView(const StudioLaunch& launch, ContentFactory content) {
    AppBootstrap::Setup setup;
    setup.bootstrapper = std::make_unique<Bootstrapper>(launch.config.apiUrl);
    setup.cacheStore = launch.cacheStore;
    if (launch.registries) setup.overrides.push_back(registriesProvider.overrideWithValue(launch.registries));
    setup.overrides.push_back(initialLaunchAddressProvider.overrideWithValue(launch.launchAddress));
    setup.overrides.push_back(
        publicSiteBaseProvider.overrideWithValue(publicSiteBase(launch.config.webUrl, launch.config.apiUrl)));
    // The container is looked up when the content is built, not now, while the bootstrap is still
    // being set up.
    if (!content) {
        content = [](QWidget* parent) -> QWidget* { return new MainScreen(*appProviderContainer(), parent); };
    }
    setup.content = std::move(content);
    return new AppBootstrap(std::move(setup));
}

}  // namespace tessarine_studio
