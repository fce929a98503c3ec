#include "features/collaboration/register_collaboration.h"

#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "features/collaboration/collaboration_section.h"
#include "features/collaboration/team_chat.h"

namespace tessarine_studio {

void registerCollaboration(Registries& registries) {
    const QString owner = QStringLiteral("collaboration");
    registries.addSection(
        TessarineSection::collaboration, owner,
        [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new CollaborationSection(c, parent); });
    registries.addCommand(commands::teamChatButtons, owner,
                          std::function<QWidget*(ProviderContainer&, bool, QWidget*)>(
                              [](ProviderContainer& c, bool collapsed, QWidget* parent) -> QWidget* {
                                  return new TeamChatButtons(c, collapsed, parent);
                              }));
}

}  // namespace tessarine_studio
