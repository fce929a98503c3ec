/*
 * Makes research boards known to the rest of the studio: their tab kind with its operations, tree
 * menu, filing and planning list, their live updates, a quest goal and the command that turns
 * notes into a board. The tree's actions are coroutines fed by a TreeRequest. Those that act on an
 * existing board find its current record in the project's list first and then pass it to a dialog
 * or to ResearchBoardActions, which does the writing. The kind is moved into the registry, so its
 * operations and tree are filled in before that.
 */
#include "features/boards/register_boards.h"
#include "features/boards/research_board_operations.h"

#include "features/boards/board_events.h"

#include "features/boards/research_board_kind.h"
#include "features/boards/board_dialogs.h"
#include "features/boards/board_model.h"
#include "features/boards/research_board_data.h"
#include "features/boards/research_board_editor.h"

#include "core/providers/project_providers.h"
#include "core/registry/board_commands.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/registry/tree_entries.h"
#include "core/registry/tree_planning.h"
#include "core/state/consumer.h"
#include "core/state/provider_container.h"

#include <QLabel>

#include <stdexcept>

#include "protocol/record_enums.h"

#include <typeinfo>

namespace tessarine_studio {

namespace {

using tessarine_client::UuidValue;

// boardOf compares this text with the row's id and newBoard returns it as the new row's id, so
// both depend on the same lower-case form.
QString lowerBoardId(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The board the tree acted on, from the project's list; a board gone meanwhile is an error. Each
// call is started before its wait: a by-value argument made inside a co_await would be destroyed
// twice.
QCoro::Task<tessarine_client::ResearchBoard> boardOf(TreeRequest r) {
    // Without a project the provider answers an empty list, and the search below then ends in the
    // error.
    const std::optional<UuidValue> projectId = UuidValue::parse(r.projectId.toStdString());
    auto reading = r.host->container().read(researchBoardsProvider(projectId).future());
    for (const auto& board : co_await std::move(reading))
        if (lowerBoardId(board.id) == r.row.id) co_return board;
    throw std::runtime_error("It is no longer there.");
}

// The dialog makes the board itself. When it yields none, nothing was made and the tree is told so
// by an empty result.
QCoro::Task<std::optional<TreeCreated>> newBoard(ProviderContainer& c, TreeRequest r) {
    auto showing = showNewResearchBoardDialog(r.host->dialogParent(), c, UuidValue::parse(r.projectId.toStdString()));
    const auto made = co_await std::move(showing);
    if (!made) co_return std::nullopt;
    co_return TreeCreated{lowerBoardId(made->id), QString::fromStdString(made->name)};
}

// The record stays in this coroutine's frame until the dialog is done with it.
QCoro::Task<void> renameBoard(TreeRequest r) {
    auto finding = boardOf(r);
    auto board = co_await std::move(finding);
    co_await showRenameResearchBoardDialog(r.host->dialogParent(), r.host->container(), board);
}

QCoro::Task<void> deleteBoard(TreeRequest r) {
    auto finding = boardOf(r);
    auto board = co_await std::move(finding);
    co_await ResearchBoardActions::deleteResearchBoard(r.host->container(), std::move(board));
}

// Filing a board is an ordinary update of the whole record in which only folderId differs from
// what the list held.
QCoro::Task<void> moveBoard(TreeRequest r) {
    auto finding = boardOf(r);
    auto board = co_await std::move(finding);
    // The argument is the target folder's id. Empty text clears folderId, which takes the board
    // out of its folder.
    board.folderId =
        r.argument.isEmpty() ? std::nullopt : std::optional<UuidValue>(UuidValue::parse(r.argument.toStdString()));
    co_await ResearchBoardActions::updateResearchBoard(r.host->container(), std::move(board));
}

// The project tree's list, entries and filing of research boards.
KindTree boardTree() {
    KindTree tree;
    addTreePlanningCreate(tree, QStringLiteral("researchBoards"), QStringLiteral("New Research Board"),
                          QStringLiteral("researchBoard"), &newBoard);
    // The menu does not depend on the row or the project; the actions learn which board is meant
    // from their TreeRequest.
    tree.menus.push_back({QStringLiteral("researchBoard"), 0, [](const TreeRow&, const tessarine_client::Project*) {
                              return std::vector<TreeMenuItem>{
                                  treeOpenItem(),
                                  treeItem(QStringLiteral("Rename"), QStringLiteral("edit_outlined"), &renameBoard,
                                           TreeKey::rename),
                                  treeDivider(),
                                  treeDeleteItem(QStringLiteral("Delete Research Board"),
                                                 QStringLiteral("researchBoard"), &deleteBoard)};
                          }});
    tree.moves.push_back({QStringLiteral("researchBoard"), &moveBoard});
    // The first name is the same text as in addTreePlanningCreate above; change both together.
    tree.planning = TreePlanningCategory{QStringLiteral("researchBoards"), QStringLiteral("Research Boards"), QStringLiteral("researchBoard"),
                                         QStringLiteral("dashboard_customize_rounded"), QColor::fromRgba(0xFF4FC9C0), 1,
                                         [](const ConsumerRef& ref, const UuidValue& projectId) {
                                             // Watched, not just read, so the tree follows the
                                             // list when a write or a live update invalidates it.
                                             return treePlanningList(ref.watch(researchBoardsProvider(std::optional<UuidValue>(projectId))));
                                         }};
    return tree;
}

// The notes as text elements of a new board's content, made as the author makes a board.
QCoro::Task<void> makeTextBoardOf(ProviderContainer& scope, TextBoard request) {
    // Each note becomes one text element with a fresh id, in the order given; no notes give a
    // board with no elements.
    ResearchBoardContent content;
    for (const BoardNote& note : request.notes)
        content.elements.emplace_back(newBoardId(), ElementType::text, note.position, note.size, note.text);
    tessarine_client::ResearchBoard board;
    board.projectId = request.projectId;
    board.name = request.name.toStdString();
    board.content = content.serialize();
    board.createdAt = tessarine_client::DateTime::now();
    // The task is kept in a variable before the wait, as in boardOf. A failure passes on to
    // whoever ran the command.
    auto creating = ResearchBoardActions::createResearchBoard(scope, std::move(board));
    co_await creating;
}

}  // namespace

void registerBoards(Registries& registries) {
    // What counts towards quests.
    registries.addQuestGoal(typeid(ResearchBoardCreatedEvent), tessarine_client::QuestGoalType::researchBoardsCreated);
    KindSpec kind = researchBoardKind();
    kind.operations = researchBoardOperationTypes();
    kind.tree = boardTree();
    registries.addKind(std::move(kind), QStringLiteral("boards"));
    registries.addLive(QStringLiteral("researchBoard"), QStringLiteral("boards"), researchBoardLive());
    registries.addCommand(commands::makeTextBoard, QStringLiteral("boards"),
                          std::function<QCoro::Task<void>(ProviderContainer&, TextBoard)>(makeTextBoardOf));
}

}  // namespace tessarine_studio
