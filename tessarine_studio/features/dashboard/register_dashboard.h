#pragma once

// Registers the dashboard feature.

namespace tessarine_studio {

class Registries;

// The dashboard's and the activity log's sections.
void registerDashboard(Registries& registries);

}  // namespace tessarine_studio
