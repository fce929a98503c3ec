#pragma once

// The studio's features (App): the one list that registers each of them.

namespace tessarine_studio {

class Registries;

// Registers every feature of the studio, then an explicit placeholder for each section whose
// feature is not built yet.
void registerFeatures(Registries& registries);
// Registers them once into the studio's own registries (start-up, and tests of the whole studio).
void ensureFeaturesRegistered();

}  // namespace tessarine_studio
