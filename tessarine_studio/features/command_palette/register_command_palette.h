#pragma once

// Registers the command palette.

namespace tessarine_studio {

class Registries;

// The main screen's command palette (commands::openCommandPalette).
void registerCommandPalette(Registries& registries);

}  // namespace tessarine_studio
