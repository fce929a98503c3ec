#pragma once

// The plot planner's registration (feature): the plot tab and live updates of plots.

namespace tessarine_studio {

class Registries;

void registerPlot(Registries& registries);

}  // namespace tessarine_studio
