#pragma once

// Registers the social feature.

namespace tessarine_studio {

class Registries;

// The social section's screen and the kind of a blog post's tab.
void registerSocial(Registries& registries);

}  // namespace tessarine_studio
