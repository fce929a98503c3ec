#pragma once

namespace tessarine_studio {

class Registries;

// The prose cover flow's commands: design and preview.
void registerCovers(Registries& registries);

}  // namespace tessarine_studio
