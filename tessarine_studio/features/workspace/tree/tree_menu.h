#pragma once

// The context menus of the project tree as data: a row as the kinds' entries read it, and its
// entries gathered from what the features contribute to its node kind, in order. The view turns
// the list into a QMenu; the tests read it.

#include "core/registry/kind_tree.h"
#include "features/workspace/tree/ws_node.h"

#include <QString>

#include <vector>

namespace tessarine_studio {

class Registries;

// `childCount` is the number of children the row's tree node has.
TreeRow treeRowOf(const WSNode& node, int childCount);
// A section's header: only its section.
TreeRow treeSectionRow(WSSection section);

// The entries below a row's header; a section header's when the row has no kind.
std::vector<TreeMenuItem> treeMenuFor(const Registries& registries, const TreeRow& row,
                                      const tessarine_client::Project* project);
// The entry marked for a key, submenus included; null when none.
const TreeMenuItem* treeKeyEntry(const std::vector<TreeMenuItem>& entries, TreeKey key);

}  // namespace tessarine_studio
