#pragma once

// The studio's features (App): the one list that registers each of them.

#include <memory>

namespace tessarine_studio {

class Registries;

// Registers every feature of the studio, then an explicit placeholder for each section whose
// feature is not built yet.
void registerFeatures(Registries& registries);
// The studio's registries at start-up: a fresh set, every feature registered, each section
// checked to have a screen (RegistryError otherwise).
std::shared_ptr<Registries> startRegistries();

}  // namespace tessarine_studio
