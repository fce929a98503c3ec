#pragma once

// Filing planning items and folders by dragging rows. The rules read the folders as they are
// loaded now; the moves themselves are the kinds'.

#include "features/workspace/tree/ws_node.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessarine_studio {

// The private MIME type of a dragged row: "<kind>\n<id>\n<planning category>".
inline constexpr const char* kTreeRowMimeType = "application/x-tessarine-tree-row";

bool isPlanningDraggable(const WSNode& node);
// Rows the pointer can pick up: planning items and folders (filed onto folders) and scenes
// (moved among the scenes of their chapter).
bool isTreeDraggable(const WSNode& node);
// How many places a dragged row moves when dropped before the sibling at `insertRow` (-1 or the
// count: after the last); 0 when it stays where it is.
int reorderSteps(int fromRow, int insertRow, int siblingCount);
// True when the folder with startId is folderId or lies beneath it. A parent chain that loops
// ends the walk (false), so damaged stored links cannot hang the tree.
bool isDescendantFolder(const std::vector<tessarine_client::PlanningFolder>& folders, const QString& startId,
                        const QString& folderId);
bool canDropOn(const WSNode& dragged, const WSNode& target,
               const std::vector<tessarine_client::PlanningFolder>& folders);
// The folder a drop on the target files into; empty for a category row (the top level).
QString dropFolderOf(const WSNode& target);

}  // namespace tessarine_studio
