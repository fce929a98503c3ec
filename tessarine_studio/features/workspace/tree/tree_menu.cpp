/*
 * Turns tree nodes into the flat rows that menu entries read, gathers those entries from the
 * registered contributions and finds the one bound to a key. A row without a kind stands for a
 * section header, which is how treeMenuFor picks the section's menu instead of a node kind's.
 */
#include "features/workspace/tree/tree_menu.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

namespace tc = tessarine_client;

TreeRow treeRowOf(const WSNode& node, int childCount) {
    TreeRow row;
    row.kind = node.kind;
    row.section = sectionName(sectionOf(node));
    row.id = node.id;
    row.label = node.label;
    row.name = node.label;
    row.isFolder = node.isFolder;
    row.isActive = node.isActive;
    row.childCount = childCount;
    // The order of these assignments sets the precedence, as a later non-empty value replaces an
    // earlier one. The planning category wins over the type; for the owner, the book gives way to
    // the draft, then to openedInId, then to ownerId.
    if (!node.type.isEmpty()) row.type = node.type;
    if (!node.planningCat.isEmpty()) row.type = node.planningCat;
    if (!node.bookId.isEmpty()) row.ownerId = node.bookId;
    if (!node.draftId.isEmpty()) row.ownerId = node.draftId;
    if (!node.openedInId.isEmpty()) {
        row.ownerId = node.openedInId;
        row.ownerLabel = node.openedInTitle;
    }
    if (!node.ownerId.isEmpty()) row.ownerId = node.ownerId;
    if (!node.linkedId.isEmpty()) row.linkedId = node.linkedId;
    if (!node.name.isEmpty()) row.name = node.name;
    if (node.sortOrder) row.sortOrder = *node.sortOrder;
    return row;
}

TreeRow treeSectionRow(WSSection section) {
    TreeRow row;
    row.section = sectionName(section);
    return row;
}

std::vector<TreeMenuItem> treeMenuFor(const Registries& registries, const TreeRow& row, const tc::Project* project) {
    std::vector<TreeMenuItem> out;
    const QString key = row.kind.isEmpty() ? treeSectionMenu(row.section) : row.kind;
    for (const TreeMenuContribution* menu : registries.treeMenus(key))
        for (TreeMenuItem& e : menu->entries(row, project)) out.push_back(std::move(e));
    return out;
}

const TreeMenuItem* treeKeyEntry(const std::vector<TreeMenuItem>& entries, TreeKey key) {
    if (key == TreeKey::none) return nullptr;
    for (const TreeMenuItem& e : entries) {
        // An entry is tested before its submenu, and its submenu before the next sibling. The
        // returned pointer leads into the caller's vector and is valid only while that is
        // unchanged.
        if (e.key == key) return &e;
        if (const TreeMenuItem* inner = treeKeyEntry(e.children, key)) return inner;
    }
    return nullptr;
}

}  // namespace tessarine_studio
