/*
 * Hooks the rail into the studio's registries: live-update handlers for tags, tag links and
 * comments, and commands that place the rail, open a shared book and hand out loaded templates.
 * Nothing is built or loaded here; the work happens when a registered function is called.
 */
#include "features/writing_rail/register_writing_rail.h"

#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/rail_providers.h"
#include "features/writing_rail/shared_book_view.h"

#include "features/world/world_builder_provider.h"

#include "features/manuscript/world_node_mention_wiring.h"
#include "core/registry/writing_rail_commands.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

void registerWritingRail(Registries& registries) {
    const QString owner = QStringLiteral("writing_rail");
    registries.addLive(QStringLiteral("sceneTag"), owner, sceneTagLive());
    registries.addLive(QStringLiteral("sceneTagLink"), owner, sceneTagLive());
    registries.addLive(QStringLiteral("sceneComment"), owner, sceneCommentLive());
    registries.addCommand(
        commands::besideManuscriptEditor, QStringLiteral("writing_rail"),
        std::function<QWidget*(ProviderContainer&, const TabContentRequest&, QWidget*)>(placeRailBesideEditor));
    // The std::function spells out the command's signature, which the lambda's own type does not
    // carry. The view is created without a parent, so its receiver has to take ownership.
    registries.addCommand(
        commands::sharedBookView, QStringLiteral("writing_rail"),
        std::function<QWidget*(ProviderContainer&, const tessarine_client::BookCollaborator&)>(
            [](ProviderContainer& c, const tessarine_client::BookCollaborator& collaboration) -> QWidget* {
                return new SharedBookView(c, collaboration);
            }));
    // The rail joins the scene editor to world building: the mention card's templates come from
    // the world builder's list, which the editor cannot include (world builds on the editor).
    registries.addCommand(commands::loadedWorldNodeTemplates, QStringLiteral("writing_rail"),
                          std::function<std::vector<tessarine_client::WorldNodeTemplate>(
                              ProviderContainer&, const tessarine_client::UuidValue&)>(
                              [](ProviderContainer& c, const tessarine_client::UuidValue& projectId) {
                                  // Takes what the provider holds now without waiting, so the
                                  // result is empty both when no value is there yet and when there
                                  // are no templates. The value stays in a local because list
                                  // points into it.
                                  const auto value = c.read(worldNodeTemplatesProvider(projectId));
                                  const auto* list = value.valueOrNull();
                                  return list ? *list : std::vector<tessarine_client::WorldNodeTemplate>{};
                              }));
}

}  // namespace tessarine_studio
