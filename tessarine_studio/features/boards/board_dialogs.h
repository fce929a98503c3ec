#pragma once

// The research board's dialogs: a new board with its starting template, renaming a board, and
// the picker of the project record an entity-link tile points to. Plain functions, so the
// project tree and the editor call them alike.

#include "features/boards/entity_links.h"

#include "core/state/provider_container.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class QWidget;

namespace tessarine_studio {

// The created board; none when cancelled or dismissed. A failed create keeps the dialog open
// with "Error creating board: <error>".
QCoro::Task<std::optional<tessarine_client::ResearchBoard>> showNewResearchBoardDialog(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId);
// True when the board got its new name and was saved (the record then carries it); false for
// Cancel or an unchanged name; none when dismissed. A failed save keeps the old name.
QCoro::Task<std::optional<bool>> showRenameResearchBoardDialog(QWidget* context, ProviderContainer& container,
                                                               tessarine_client::ResearchBoard& board);
// The chosen target; none when cancelled.
QCoro::Task<std::optional<EntityLinkTarget>> showEntityLinkPicker(QWidget* context, ProviderContainer& container);

// The picker's rows for the current project, in section order.
std::vector<EntityLinkEntry> entityLinkEntries(ProviderContainer& container);
// Every linkable record's title by id, for the title sync.
QHash<QString, QString> entityLinkTitles(ProviderContainer& container);

}  // namespace tessarine_studio
