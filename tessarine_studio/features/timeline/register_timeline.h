#pragma once

// The timeline planner's registration (feature).

namespace tessarine_studio {

class Registries;

void registerTimeline(Registries& registries);

}  // namespace tessarine_studio
