#pragma once

// The research boards' registration (feature): the board tab kind and its live updates.

namespace tessarine_studio {

class Registries;

void registerBoards(Registries& registries);

}  // namespace tessarine_studio
