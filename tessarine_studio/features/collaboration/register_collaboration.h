#pragma once

// Registers the collaboration feature.

namespace tessarine_studio {

class Registries;

// The collaboration section's screen.
void registerCollaboration(Registries& registries);

}  // namespace tessarine_studio
