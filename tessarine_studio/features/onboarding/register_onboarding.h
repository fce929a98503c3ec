#pragma once

namespace tessarine_studio {

class Registries;

// The first-run setup wizard, offered by the main screen to a new author.
void registerOnboarding(Registries& registries);

}  // namespace tessarine_studio
