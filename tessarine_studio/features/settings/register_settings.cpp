/*
 * Registers the settings section with a factory that builds a new SettingsSection from whatever
 * container and parent it is later called with.
 */
#include "features/settings/register_settings.h"

#include "core/registry/registries.h"
#include "features/settings/settings_section.h"

namespace tessarine_studio {

void registerSettings(Registries& registries) {
    registries.addSection(TessarineSection::settings, QStringLiteral("settings"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new SettingsSection(c, parent); });
}

}  // namespace tessarine_studio
