#pragma once

// The mind map's dialogs: a new map with its starting pattern, and renaming a map. Plain
// functions, so the project tree and the editor call them alike.

#include "core/state/provider_container.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace tessarine_studio {

// The created map; none when cancelled or dismissed. A failed create keeps the dialog open with
// "Error creating mind map: <error>".
QCoro::Task<std::optional<tessarine_client::MindMap>> showNewMindMapDialog(QWidget* context,
                                                                           ProviderContainer& container,
                                                                           tessarine_client::UuidValue projectId);
// True when the map was saved under its new name (only then does the record carry it); false
// for Cancel or an unchanged name; none when dismissed. A failed save keeps the old name.
QCoro::Task<std::optional<bool>> showRenameMindMapDialog(QWidget* context, ProviderContainer& container,
                                                         tessarine_client::MindMap& map);

}  // namespace tessarine_studio
