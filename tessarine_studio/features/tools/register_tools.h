#pragma once

namespace tessarine_studio {

class Registries;

// The Tools section and its AI tools.
void registerTools(Registries& registries);

}  // namespace tessarine_studio
