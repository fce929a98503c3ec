#pragma once

// Registers the support feature: the Support and Feedback dialogs of the top bars' menus.

namespace tessarine_studio {

class Registries;

void registerSupport(Registries& registries);

}  // namespace tessarine_studio
