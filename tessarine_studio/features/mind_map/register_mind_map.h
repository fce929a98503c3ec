#pragma once

// The mind maps' registration (feature): the mind-map tab kind and the project tree's dialogs
// and writes of mind maps.

namespace tessarine_studio {

class Registries;

void registerMindMap(Registries& registries);

}  // namespace tessarine_studio
