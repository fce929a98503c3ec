#pragma once

// Registration of the platform services at start, in their fixed order.

#include "core/platform/platform_services.h"

#include <functional>
#include <vector>

namespace tessarine_host {

struct PlatformPlugin {
    tessarine_studio::PlatformService service;
    // Publishes the service's object on its registrar; empty while Qt serves the facility
    // directly and the studio needs no object of its own for it.
    std::function<void(tessarine_studio::PlatformRegistrar&)> registerWith;
};

// The host's plug-ins, one per service, in registration order.
std::vector<PlatformPlugin> hostPlatformPlugins();

// Gives each plug-in its registrar, in the order of the list, and passes the registrar to the
// plug-in's registration entry. Every plug-in is registered once.
void registerGeneratedPlugins(tessarine_studio::PlatformServiceRegistry& registry,
                              const std::vector<PlatformPlugin>& plugins = hostPlatformPlugins());

}  // namespace tessarine_host
