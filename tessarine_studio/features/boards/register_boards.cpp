#include "features/boards/register_boards.h"

#include "features/boards/research_board_data.h"
#include "features/boards/research_board_editor.h"

#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/state/provider_container.h"

#include <QLabel>

namespace tessarine_studio {

namespace {

TabContent buildBoardTab(ProviderContainer& container, const TabContentRequest& request) {
    auto message = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return TabContent{label, nullptr};
    };
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return message(QStringLiteral("Open a project to see its research boards."));
    std::optional<tessarine_client::UuidValue> id;
    try {
        id = tessarine_client::UuidValue::parse(request.targetId.toStdString());
    } catch (...) {
        return message(QStringLiteral("This tab names no research board."));
    }
    return makeResearchBoardTabContent(container, (*project)->id, *id, request.tabId);
}

}  // namespace

void registerBoards(Registries& registries) {
    registries.addTabKind(QStringLiteral("researchBoard"), QStringLiteral("boards"), buildBoardTab);
    // A board changed elsewhere reloads the project's list; open editors take it when clean.
    static const int handle = registerProjectUpdateHandler(
        "researchBoard",
        {[](ProviderContainer& container, const tessarine_client::UuidValue&) { container.invalidate(researchBoardsProvider); },
         [](ProviderContainer& container, tessarine_client::UuidValue,
            std::optional<tessarine_client::UuidValue> projectId) -> QCoro::Task<void> {
             if (!projectId) co_return;
             try {
                 auto list = container.read(researchBoardsProvider(projectId).future());
                 co_await std::move(list);
             } catch (...) {
             }
         }});
    (void)handle;
}

}  // namespace tessarine_studio
