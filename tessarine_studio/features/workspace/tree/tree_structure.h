#pragma once

// Whether a rebuilt section may be shown in the view it already has (rows inserted and removed
// in place) or needs a fresh view; the rows on screen; moving the selection by one row.

#include "features/workspace/tree/ws_node.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

// Parent key to its children's keys in order; the root's entry is under the empty key and every
// node has an entry (empty for a leaf).
using ChildrenMap = std::unordered_map<QString, std::vector<QString>>;

ChildrenMap childrenMapOf(const TreeNode& root);
// A hash of the (depth, key) pairs in depth-first pre-order; the root's children have depth 0.
std::uint64_t structureSignature(const TreeNode& root);
bool isSubsequence(const std::vector<QString>& shorter, const std::vector<QString>& full);
bool isPureRemoval(const ChildrenMap& oldMap, const ChildrenMap& newMap);
// New children appended at the end of expanded, visible parents that had children before.
bool isSafeAppend(const ChildrenMap& oldMap, const ChildrenMap& newMap, const QSet<QString>& expandedKeys);

// The signature of each section, kept across rebuilds; it is part of the section view's identity.
class SectionSignatures {
public:
    // Records the new root and answers the section's signature: the previous one when the change
    // only removed nodes or appended safely, else the new structure's.
    std::uint64_t update(WSSection section, const TreeNode& root, const QSet<QString>& expandedKeys);
    std::uint64_t signature(WSSection section) const;

private:
    std::map<WSSection, ChildrenMap> last_;
    // The structure hash of the last root: a rebuild with the same rows in the same places (a
    // word count, a rename) is known from it without a new children map.
    std::map<WSSection, std::uint64_t> shapes_;
    std::map<WSSection, std::uint64_t> signatures_;
};

// Rows on screen in order: the sections in order, skipping collapsed ones, each walked depth
// first, a node's children only while it is expanded.
std::vector<const TreeNode*> visibleNodes(const std::map<WSSection, const TreeNode*>& roots,
                                          const QSet<WSSection>& collapsed,
                                          const std::function<bool(const TreeNode&)>& isExpanded);
// The row to select after moving by step from the selected id: clamped at both ends, the first
// row when nothing (visible) is selected; -1 without rows.
int navigateTarget(const std::vector<const TreeNode*>& visible, const QString& selectedId, int step);

// The tab each row of the section opens, titled with the row's record as loaded now: open tabs
// take these titles, so a rename here or in another studio reaches them.
std::vector<WorkspaceTab> tabsOfRows(const TreeNode& root);

}  // namespace tessarine_studio
