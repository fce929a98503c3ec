#pragma once

// Registers the notifications feature: the bell of the top bars, the author's notification
// stream, the hook and the poll while the desktop bar is shown, and the preferences tab.

namespace tessarine_studio {

class Registries;

void registerNotifications(Registries& registries);

}  // namespace tessarine_studio
