/*
 * Registers command_palette::showPowerBar as the handler of commands::openCommandPalette, wrapped
 * in a std::function that spells out its signature: a widget and the provider container in, a
 * coroutine task out.
 */
#include "features/command_palette/register_command_palette.h"

#include "features/command_palette/power_bar_overlay.h"

#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"

namespace tessarine_studio {

void registerCommandPalette(Registries& registries) {
    registries.addCommand(commands::openCommandPalette, QStringLiteral("command_palette"),
                          std::function<QCoro::Task<void>(QWidget*, ProviderContainer&)>(&command_palette::showPowerBar));
}

}  // namespace tessarine_studio
