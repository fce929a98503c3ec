#pragma once

// World building, notes and planning folders (feature): live updates of their records and the
// "worldNode" and "note" workspace tabs.

namespace tessarine_studio {

class Registries;

void registerWorld(Registries& registries);

}  // namespace tessarine_studio
