/*
 * Compares section trees by the keys of their rows, so that certain removals and appends keep a
 * section's signature. SectionSignatures::update hashes the new tree and, when the shape has
 * changed, sets its children map against the last one through isPureRemoval and isSafeAppend;
 * either keeps the old signature, anything else takes the new hash. The remaining functions walk
 * the same trees to step through visible rows and to gather the tabs rows open.
 */
#include "features/workspace/tree/tree_structure.h"

#include <algorithm>

namespace tessarine_studio {

namespace {

// Leaves get an entry too, an empty list, which lets isPureRemoval notice new rows. The list is
// filled before recursing, so the reference is not used once the map grows.
void collect(const TreeNode& node, const QString& key, ChildrenMap& out) {
    auto& list = out[key];
    list.reserve(node.children.size());
    for (const auto& child : node.children) list.push_back(child->key);
    for (const auto& child : node.children) collect(*child, child->key, out);
}

// The depth tells a child from a sibling: A holding B hashes depths 1 and 2, A beside B hashes 1
// and 1. 0xFFFF marks the end of a key. A change of label alone keeps the hash.
void hashWalk(const TreeNode& node, int depth, std::uint64_t& h) {
    for (const auto& child : node.children) {
        // FNV-1a over the depth and the key's UTF-16 units.
        h = (h ^ std::uint64_t(depth + 1)) * 1099511628211ULL;
        for (QChar c : child->key) h = (h ^ c.unicode()) * 1099511628211ULL;
        h = (h ^ 0xFFFFu) * 1099511628211ULL;
        hashWalk(*child, depth + 1, h);
    }
}

}  // namespace

ChildrenMap childrenMapOf(const TreeNode& root) {
    ChildrenMap out;
    collect(root, QString(), out);
    return out;
}

std::uint64_t structureSignature(const TreeNode& root) {
    std::uint64_t h = 14695981039346656037ULL;
    hashWalk(root, 0, h);
    return h;
}

// {a, c} is found in {a, b, c}, but {c, a} stops after c. An empty list matches anything.
bool isSubsequence(const std::vector<QString>& shorter, const std::vector<QString>& full) {
    std::size_t at = 0;
    for (const QString& k : full) {
        if (at == shorter.size()) break;
        if (k == shorter[at]) ++at;
    }
    return at == shorter.size();
}

// A new row is itself a parent in newMap and has no entry in oldMap; a row moved to another known
// parent fails the order test there.
bool isPureRemoval(const ChildrenMap& oldMap, const ChildrenMap& newMap) {
    for (const auto& [parent, children] : newMap) {
        const auto old = oldMap.find(parent);
        if (old == oldMap.end()) return false;
        if (!isSubsequence(children, old->second)) return false;
    }
    return true;
}

bool isSafeAppend(const ChildrenMap& oldMap, const ChildrenMap& newMap, const QSet<QString>& expandedKeys) {
    // Collects the expanded parents reachable from the root; a key remembered below a collapsed
    // row does not count.
    QSet<QString> visibleExpanded;
    std::vector<QString> walk{QString()};
    while (!walk.empty()) {
        const QString parent = walk.back();
        walk.pop_back();
        const auto it = newMap.find(parent);
        if (it == newMap.end()) continue;
        for (const QString& child : it->second) {
            if (!expandedKeys.contains(child) || visibleExpanded.contains(child)) continue;
            visibleExpanded.insert(child);
            walk.push_back(child);
        }
    }
    bool appended = false;
    for (const auto& [parent, children] : newMap) {
        const auto old = oldMap.find(parent);
        if (old == oldMap.end()) continue;
        const auto& before = old->second;
        // The old children must lead the new list: {a, b} may become {a, b, c} but not {a, c, b}.
        if (children.size() < before.size() || !std::equal(before.begin(), before.end(), children.begin()))
            return false;
        if (children.size() == before.size()) continue;
        // Growth at the top level, in a parent that had no children or in one not expanded in view
        // calls for a new signature.
        if (parent.isNull() || before.empty() || !visibleExpanded.contains(parent)) return false;
        appended = true;
    }
    return appended;
}

std::uint64_t SectionSignatures::update(WSSection section, const TreeNode& root, const QSet<QString>& expandedKeys) {
    const std::uint64_t shape = structureSignature(root);
    const auto known = shapes_.find(section);
    // The same structure is a pure removal of nothing: the signature stays, the map too.
    if (known != shapes_.end() && known->second == shape && last_.count(section)) return signatures_[section];
    ChildrenMap next = childrenMapOf(root);
    const auto last = last_.find(section);
    if (last == last_.end() || !(isPureRemoval(last->second, next) || isSafeAppend(last->second, next, expandedKeys)))
        signatures_[section] = shape;
    // Map and shape move on even when the signature stays, so the next call compares with the
    // latest tree.
    last_[section] = std::move(next);
    shapes_[section] = shape;
    return signatures_[section];
}

std::uint64_t SectionSignatures::signature(WSSection section) const {
    const auto it = signatures_.find(section);
    return it == signatures_.end() ? 0 : it->second;
}

// Rows come in screen order without the roots; the pointers last only as long as the trees.
std::vector<const TreeNode*> visibleNodes(const std::map<WSSection, const TreeNode*>& roots,
                                          const QSet<WSSection>& collapsed,
                                          const std::function<bool(const TreeNode&)>& isExpanded) {
    std::vector<const TreeNode*> out;
    auto walk = [&](auto&& self, const TreeNode& node) -> void {
        for (const auto& child : node.children) {
            out.push_back(child.get());
            if (!child->children.empty() && isExpanded(*child)) self(self, *child);
        }
    };
    for (WSSection s : kWSSections) {
        if (collapsed.contains(s)) continue;
        const auto it = roots.find(s);
        if (it == roots.end() || !it->second) continue;
        walk(walk, *it->second);
    }
    return out;
}

// Stops at the ends instead of wrapping. With no selected row in view current is -1, so a step of
// 1 gives row 0, and a step of -1 gives -2, clamped to 0.
int navigateTarget(const std::vector<const TreeNode*>& visible, const QString& selectedId, int step) {
    if (visible.empty()) return -1;
    int current = -1;
    if (!selectedId.isEmpty()) {
        for (int i = 0; i < int(visible.size()); ++i) {
            if (visible[i]->data && visible[i]->data->id == selectedId) {
                current = i;
                break;
            }
        }
    }
    return std::clamp(current + step, 0, int(visible.size()) - 1);
}

// Covers collapsed rows too, and goes on into the children of a row without data.
std::vector<WorkspaceTab> tabsOfRows(const TreeNode& root) {
    std::vector<WorkspaceTab> out;
    auto walk = [&](auto&& self, const TreeNode& node) -> void {
        for (const auto& child : node.children) {
            if (child->data)
                if (auto tab = child->data->tab()) out.push_back(std::move(*tab));
            self(self, *child);
        }
    };
    walk(walk, root);
    return out;
}

}  // namespace tessarine_studio
