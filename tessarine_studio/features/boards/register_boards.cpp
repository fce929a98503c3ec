#include "features/boards/register_boards.h"

#include "features/boards/research_board_kind.h"
#include "features/boards/board_dialogs.h"
#include "features/boards/research_board_data.h"
#include "features/boards/research_board_editor.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/registry/workspace_tree_hooks.h"
#include "core/state/consumer.h"
#include "core/state/provider_container.h"

#include <QLabel>

#include <stdexcept>

namespace tessarine_studio {

namespace {

using TreeResult = std::optional<WorkspaceTreeResult>;
using TreeHookFn = std::function<QCoro::Task<TreeResult>(ProviderContainer&, WorkspaceTreeRequest)>;

QString lowerBoardId(const tessarine_client::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The board the tree acted on, from the project's list; a board gone meanwhile is an error.
QCoro::Task<tessarine_client::ResearchBoard> boardOf(ProviderContainer& c, const WorkspaceTreeRequest& r) {
    const std::optional<tessarine_client::UuidValue> projectId =
        tessarine_client::UuidValue::parse(r.projectId.toStdString());
    for (const auto& board : co_await c.read(researchBoardsProvider(projectId).future()))
        if (lowerBoardId(board.id) == r.id) co_return board;
    throw std::runtime_error("It is no longer there.");
}

// The project tree's list, dialogs and writes of research boards.
void registerBoardTreeHooks(Registries& registries) {
    using H = WorkspaceTreeHooks;
    using tessarine_client::UuidValue;
    registries.addCommand(
        WorkspaceTreeLists::researchBoards, QStringLiteral("boards"),
        std::function<AsyncValue<std::vector<tessarine_client::ResearchBoard>>(const ConsumerRef&, UuidValue)>(
            [](const ConsumerRef& ref, UuidValue projectId) {
                return ref.watch(researchBoardsProvider(std::optional<UuidValue>(projectId)));
            }));
    auto add = [&](WorkspaceTreeHook hook, TreeHookFn run) {
        registries.addCommand(hook, QStringLiteral("boards"), std::move(run));
    };
    add(H::newResearchBoard, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        const auto made =
            co_await showNewResearchBoardDialog(r.context, c, UuidValue::parse(r.projectId.toStdString()));
        if (!made) co_return std::nullopt;
        co_return WorkspaceTreeResult{lowerBoardId(made->id), QString::fromStdString(made->name)};
    });
    add(H::renameResearchBoard, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto board = co_await boardOf(c, r);
        co_await showRenameResearchBoardDialog(r.context, c, board);
        co_return std::nullopt;
    });
    add(H::deleteResearchBoard, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        co_await ResearchBoardActions::deleteResearchBoard(c, co_await boardOf(c, r));
        co_return std::nullopt;
    });
    add(H::moveResearchBoard, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto board = co_await boardOf(c, r);
        board.folderId =
            r.folderId.isEmpty() ? std::nullopt : std::optional<UuidValue>(UuidValue::parse(r.folderId.toStdString()));
        co_await ResearchBoardActions::updateResearchBoard(c, std::move(board));
        co_return std::nullopt;
    });
}

}  // namespace

void registerBoards(Registries& registries) {
    registries.addOperationTypes(QStringLiteral("boards"), researchBoardOperationTypes());
    registerBoardTreeHooks(registries);
    registries.addKind(researchBoardKind(), QStringLiteral("boards"));
    registries.addLive(QStringLiteral("researchBoard"), QStringLiteral("boards"), researchBoardLive());
}

}  // namespace tessarine_studio
