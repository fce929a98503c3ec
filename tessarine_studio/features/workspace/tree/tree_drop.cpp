/*
 * Decides what a dragged tree row may do: whether it can be picked up, which target takes it and
 * how many places it shifts among its siblings. canDropOn joins the other checks, and for a folder
 * dropped on a folder it walks the parent links upward from the target. No state is kept between
 * calls, so the answers depend only on the arguments and the kind table.
 */
#include "features/workspace/tree/tree_drop.h"

#include "features/workspace/tree/tree_node_kinds.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace tessarine_studio {

namespace tc = tessarine_client;

bool isPlanningDraggable(const WSNode& node) {
    return node.hasId() && treeNodeKindOf(node).drag == TreeNodeKind::Drag::filed;
}

bool isTreeDraggable(const WSNode& node) {
    return node.hasId() && treeNodeKindOf(node).drag != TreeNodeKind::Drag::none;
}

int reorderSteps(int fromRow, int insertRow, int siblingCount) {
    if (fromRow < 0 || fromRow >= siblingCount) return 0;
    // With four siblings, row 1 dropped at 4 or -1 ends in place 3 and gives 2; dropped at 1 or 2
    // it stays and gives 0.
    if (insertRow < 0 || insertRow > siblingCount) insertRow = siblingCount;
    // Dropped below itself, the row leaves a gap above its new place.
    const int to = insertRow > fromRow ? insertRow - 1 : insertRow;
    return to - fromRow;
}

bool isDescendantFolder(const std::vector<tc::PlanningFolder>& folders, const QString& startId,
                        const QString& folderId) {
    std::unordered_map<QString, QString> parentOf;
    for (const auto& f : folders) parentOf.emplace(idText(f.id), idText(f.parentId));
    QSet<QString> seen;
    QString current = startId;
    while (!current.isEmpty()) {
        if (current == folderId) return true;
        if (seen.contains(current)) return false;  // a loop in the stored links
        seen.insert(current);
        const auto it = parentOf.find(current);
        if (it == parentOf.end()) return false;
        current = it->second;
    }
    return false;
}

QString dropFolderOf(const WSNode& target) { return target.kind == planningFolderKind() ? target.id : QString(); }

bool canDropOn(const WSNode& dragged, const WSNode& target, const std::vector<tc::PlanningFolder>& folders) {
    if (!treeNodeKindOf(target).filesRows) return false;
    if (!isPlanningDraggable(dragged) || dragged.planningCat != target.planningCat) return false;
    const QString targetFolder = dropFolderOf(target);
    if (dragged.kind != planningFolderKind()) return true;
    if (dragged.id == target.id) return false;
    if (targetFolder.isEmpty()) return true;
    // The walk starts at the target, so a folder cannot be filed into its own subtree, which would
    // close the parent links into a loop.
    return !isDescendantFolder(folders, targetFolder, dragged.id);
}

}  // namespace tessarine_studio
