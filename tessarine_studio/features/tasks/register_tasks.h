#pragma once

// Registers the tasks feature.

namespace tessarine_studio {

class Registries;

// The tasks section's screen and the live-update handling of tasks.
void registerTasks(Registries& registries);

}  // namespace tessarine_studio
