#pragma once

// The script editor's registration (feature).

namespace tessarine_studio {

class Registries;

void registerScreenplay(Registries& registries);

}  // namespace tessarine_studio
