#pragma once

// Registers the import feature.

namespace tessarine_studio {

class Registries;

// The import dialogs, opened by the Import / Export section's cards.
void registerImport(Registries& registries);

}  // namespace tessarine_studio
