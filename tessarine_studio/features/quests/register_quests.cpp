/*
 * Hands the quests feature's widget factories and its live entry to the registries, all under one
 * owner name; no quests widget is built until a factory is called.
 */
#include "features/quests/register_quests.h"

#include "features/quests/celebration_overlay.h"
#include "features/quests/quests_section.h"

#include "core/providers/quest_providers.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"

namespace tessarine_studio {

void registerQuests(Registries& registries) {
    const QString owner = QStringLiteral("quests");
    // The factory captures nothing: container and parent come from whoever calls it, and a parent
    // given there owns the section.
    registries.addSection(TessarineSection::quests, owner,
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new QuestsSection(c, parent); });
    registries.addCommand(commands::celebrationOverlay, owner,
                          std::function<QWidget*(ProviderContainer&, QWidget*)>(
                              [](ProviderContainer& c, QWidget* root) -> QWidget* { return new QuestCelebrationHost(c, root); }));
    registries.addLive(QStringLiteral("quest"), owner, questLive());
}

}  // namespace tessarine_studio
