#pragma once

// Registers the export feature.

namespace tessarine_studio {

class Registries;

// The Import / Export section and the export commands other screens call.
void registerExport(Registries& registries);

}  // namespace tessarine_studio
