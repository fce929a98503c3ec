#pragma once

namespace tessarine_studio {

class Registries;

// The settings section.
void registerSettings(Registries& registries);

}  // namespace tessarine_studio
