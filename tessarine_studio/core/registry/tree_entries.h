#pragma once

// Tree entries that several kinds share: the "New …" of a planning category or folder, a
// deletion asked first, and the tab an entry closes on the way.

#include "core/registry/kind_tree.h"

namespace tessarine_studio {

// The folder a planning row files into: a folder row's own id; empty (the top level) for a
// category row.
QString treeFolderOf(const TreeRow& row);

// "New …" on the planning rows of `category` ("mindMaps" …): `make` makes the record at the top
// level, which is then filed into the row's folder (a failed filing leaves it at the top level),
// shown and opened in a tab of `tabKind`.
void addTreePlanningCreate(KindTree& tree, const QString& category, const QString& label, const QString& tabKind,
                           TreeMake make);
// The same with an entry that files the record itself.
void addTreePlanningCreate(KindTree& tree, const QString& category, const QString& label, TreeRun run);

// "Delete", asked first as `title` with "Delete "<label>"? This cannot be undone.": closes the
// row's tab of `tabKind` (none when empty), then runs `remove`.
TreeMenuItem treeDeleteItem(const QString& title, const QString& tabKind, TreeRun remove);

}  // namespace tessarine_studio
