#pragma once

// The manuscript structure's registration (feature): the project commands other screens call.

namespace tessarine_studio {

class Registries;

void registerStructure(Registries& registries);

}  // namespace tessarine_studio
