#pragma once

// The Projects home's registration (feature): its section screen.

namespace tessarine_studio {

class Registries;

void registerProjectsHome(Registries& registries);

}  // namespace tessarine_studio
