#include "features/boards/research_board_kind.h"

#include "features/boards/research_board_data.h"
#include "features/boards/research_board_editor.h"

#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

namespace {

TabContent buildBoardTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return tabMessage(QStringLiteral("Open a project to see its research boards."));
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no research board."));
    return makeResearchBoardTabContent(container, (*project)->id, *id, request.tabId);
}

std::vector<KindLinkTarget> boardLinkTargets(ProviderContainer& container,
                                             const tessarine_client::UuidValue& projectId) {
    return kindLinkTargets(
        QStringLiteral("researchBoard"),
        container.read(researchBoardsProvider(std::optional<tessarine_client::UuidValue>(projectId))).valueOrNull());
}

}  // namespace

KindSpec researchBoardKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("researchBoard");
    kind.label = QStringLiteral("Research board");
    kind.icon = QStringLiteral("dashboard_customize_outlined");
    kind.colour = QColor::fromRgba(0xFF4FC9C0);
    kind.links = {QStringLiteral("dashboard_customize"), QStringLiteral("dashboard"), QStringLiteral("Boards"), 40,
                  boardLinkTargets};
    kind.paletteCategory = QStringLiteral("Research Board");
    kind.tab = buildBoardTab;
    kind.search = {QStringLiteral("Research Boards"), QStringLiteral("flask"), 30, {}};
    kind.events = {{tessarine_client::EventComponent::researchBoard,
                    {QStringLiteral("science_outlined"), QColor::fromRgba(0xFF1ABC9C), QStringLiteral("Research")},
                    {QStringLiteral("science"), QColor::fromRgba(0xFF5C8A64), {}}}};
    return kind;
}

}  // namespace tessarine_studio
