#pragma once

// Registers the social feature.

namespace tessarine_studio {

class Registries;

// The social section's screen.
void registerSocial(Registries& registries);

}  // namespace tessarine_studio
