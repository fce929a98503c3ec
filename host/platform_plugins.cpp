/*
 * Builds the plug-in list from the services' fixed order, then runs such a list against a
 * registry. Speech and URL opening get a registration entry here; other services carry an empty
 * one.
 */
#include "platform_plugins.h"

#include "qt_speech_engine.h"

#include "core/platform/url_launcher.h"

namespace tessarine_host {

std::vector<PlatformPlugin> hostPlatformPlugins() {
    std::vector<PlatformPlugin> plugins;
    for (const auto service : tessarine_studio::platformServicesInOrder()) {
        PlatformPlugin plugin{service, {}};
        if (service == tessarine_studio::PlatformService::TextToSpeech)
            plugin.registerWith = QtSpeechEngine::registerWith;
        if (service == tessarine_studio::PlatformService::UrlLauncher)
            plugin.registerWith = tessarine_studio::registerDesktopUrlLauncher;
        plugins.push_back(std::move(plugin));
    }
    return plugins;
}

void registerGeneratedPlugins(tessarine_studio::PlatformServiceRegistry& registry,
                              const std::vector<PlatformPlugin>& plugins) {
    for (const auto& plugin : plugins) {
        auto& registrar = registry.registrarFor(plugin.service);
        // An empty std::function throws when called, hence the test. The registrar has been
        // requested by then, even for a service with no entry.
        if (plugin.registerWith) plugin.registerWith(registrar);
    }
}

}  // namespace tessarine_host
