#pragma once

// Registers the workspace's context tabs: corkboard and plot grid.

namespace tessarine_studio {

class Registries;

// The corkboard and plot grid tabs, and the live updates of plot threads.
void registerWorkspaceContext(Registries& registries);

}  // namespace tessarine_studio
