#pragma once

namespace tessarine_studio {

class Registries;

// Live updates of the project's character sheets, style bibles and illustrations.
void registerIllustrations(Registries& registries);

}  // namespace tessarine_studio
