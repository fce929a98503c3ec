#include "platform_plugins.h"

namespace tessarine_host {

std::vector<PlatformPlugin> hostPlatformPlugins() {
    std::vector<PlatformPlugin> plugins;
    for (const auto service : tessarine_studio::platformServicesInOrder())
        plugins.push_back(PlatformPlugin{service, {}});
    return plugins;
}

void registerGeneratedPlugins(tessarine_studio::PlatformServiceRegistry& registry,
                              const std::vector<PlatformPlugin>& plugins) {
    for (const auto& plugin : plugins) {
        auto& registrar = registry.registrarFor(plugin.service);
        if (plugin.registerWith) plugin.registerWith(registrar);
    }
}

}  // namespace tessarine_host
