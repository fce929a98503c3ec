#include "features/writing_rail/register_writing_rail.h"

#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/rail_providers.h"

#include "core/registry/writing_rail_commands.h"

namespace tessarine_studio {

void registerWritingRail(Registries& registries) {
    registerRailProviderUpdates();
    registries.addCommand(commands::besideManuscriptEditor, QStringLiteral("writing_rail"),
                          std::function<QWidget*(ProviderContainer&, const TabContentRequest&, QWidget*)>(placeRailBesideEditor));
}

}  // namespace tessarine_studio
