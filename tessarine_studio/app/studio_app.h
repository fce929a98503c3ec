#pragma once

// The studio as the host starts it (App): features registered, then the shell's start-up.

#include "shell/app/studio_main.h"

namespace tessarine_studio {

// Starts the studio's registries (startRegistries: every feature registered, each section checked
// to have a screen), then prepares the studio as prepareStudio() does; the launch carries them to
// the container of the run.
StudioLaunch launchStudio(const QStringList& arguments);

}  // namespace tessarine_studio
