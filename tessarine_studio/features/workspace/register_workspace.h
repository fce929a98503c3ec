#pragma once

// The workspace's registration (feature): its section screen and what others reach of it.

namespace tessarine_studio {

class Registries;

void registerWorkspace(Registries& registries);

}  // namespace tessarine_studio
