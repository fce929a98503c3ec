#pragma once

// The shell's hooks over the studio's own providers and write facades: what the main screen,
// its bars, banners and the Projects home use outside tests.

#include "shell/main_screen/shell_hooks.h"

#include <memory>

namespace tessarine_studio {

std::shared_ptr<const ShellHooks> studioShellHooks();

}  // namespace tessarine_studio
