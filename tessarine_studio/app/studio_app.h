#pragma once

// The studio as the host starts it (App): features registered, then the shell's start-up.

#include "shell/app/studio_main.h"

namespace tessarine_studio {

// Registers every feature into the studio's registries and checks that each section has a
// screen (RegistryError otherwise), then prepares the studio as prepareStudio() does.
StudioLaunch launchStudio(const QStringList& arguments);

}  // namespace tessarine_studio
