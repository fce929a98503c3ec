/*
 * Serves a tree of nodes to Qt's item views and updates it in place when a rebuilt tree arrives.
 * Indexes carry raw node pointers, so merge keeps the old node objects for rows whose keys survive
 * and signals just the removals, insertions and visible changes; if kept rows changed order, it
 * resets the model instead. Drags travel as text and are parsed back on drop. A drop changes no
 * rows here: it emits a request, and the result comes in through a later merge.
 */
#include "features/workspace/tree/tree_model.h"

#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/tree/tree_node_kinds.h"

#include <QMimeData>
#include <QTreeView>

#include <unordered_map>
#include <unordered_set>

namespace tessarine_studio {

namespace {

// Decides whether a kept row is announced as changed. A field that the view draws must be compared
// here, or a change to it alone gives no dataChanged; fields left out are still replaced by the
// merge, silently.
bool sameLook(const WSNode& a, const WSNode& b) {
    return a.label == b.label && a.displayLabel == b.displayLabel && a.isEmpty == b.isEmpty &&
           a.isActive == b.isActive && a.coverPath == b.coverPath && a.thumbnailPath == b.thumbnailPath &&
           a.type == b.type && a.icon == b.icon && a.colour == b.colour && a.pageType == b.pageType;
}

}  // namespace

WorkspaceTreeModel::WorkspaceTreeModel(TreeRoot root, QObject* parent)
    : QAbstractItemModel(parent), root_(std::move(root)) {}

const TreeNode* WorkspaceTreeModel::nodeAt(const QModelIndex& index) const {
    // The invalid index stands for the root, which is not shown as a row itself. Any other index
    // must come from this model, since its pointer is cast unchecked.
    return index.isValid() ? static_cast<const TreeNode*>(index.internalPointer()) : root_.get();
}

QModelIndex WorkspaceTreeModel::indexOf(const TreeNode* node) const {
    // The root maps back to the invalid index, the counterpart of nodeAt. A node's row is looked
    // up through its parent, so the parent link has to be right before this is called.
    if (!node || node == root_.get() || !node->parent) return {};
    return createIndex(node->row(), 0, const_cast<TreeNode*>(node));
}

QModelIndex WorkspaceTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TreeNode* p = nodeAt(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size())) return {};
    return createIndex(row, 0, p->children[row].get());
}

QModelIndex WorkspaceTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const TreeNode* node = nodeAt(child);
    return indexOf(node->parent);
}

int WorkspaceTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    return int(nodeAt(parent)->children.size());
}

int WorkspaceTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant WorkspaceTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TreeNode* node = nodeAt(index);
    // Hands out the node's address, which is good only until that row is removed or the model is
    // reset.
    if (role == kNodeRole) return QVariant::fromValue(static_cast<const void*>(node));
    if (role == Qt::DisplayRole && node->data) return node->data->rowText();
    return {};
}

Qt::ItemFlags WorkspaceTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    const TreeNode* node = nodeAt(index);
    if (node->data && isTreeDraggable(*node->data)) f |= Qt::ItemIsDragEnabled;
    // A chapter takes its scenes between its rows: the view draws the line there only when the
    // parent accepts drops.
    if (node->data) {
        const TreeNodeKind& kind = treeNodeKindOf(*node->data);
        if (kind.filesRows || kind.ordersChildren) f |= Qt::ItemIsDropEnabled;
    }
    return f;
}

QStringList WorkspaceTreeModel::mimeTypes() const { return {QString::fromLatin1(kTreeRowMimeType)}; }

// Only the first index is carried, so a drag moves a single row. The caller takes ownership of the
// returned object.
QMimeData* WorkspaceTreeModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) return nullptr;
    const TreeNode* node = nodeAt(indexes.first());
    if (!node->data) return nullptr;
    const WSNode& n = *node->data;
    auto* mime = new QMimeData;
    const QString& cat = n.planningCat;
    // The label comes last because it may itself hold line breaks. A node without a planning
    // category leaves an empty third field, so the label still starts at the fourth.
    mime->setData(QString::fromLatin1(kTreeRowMimeType), (n.kind + QLatin1Char('\n') + n.id +
                                                          QLatin1Char('\n') + cat + QLatin1Char('\n') + n.label)
                                                             .toUtf8());
    return mime;
}

std::optional<WSNode> WorkspaceTreeModel::draggedNode(const QMimeData* data) {
    if (!data || !data->hasFormat(QString::fromLatin1(kTreeRowMimeType))) return std::nullopt;
    const QStringList parts =
        QString::fromUtf8(data->data(QString::fromLatin1(kTreeRowMimeType))).split(QLatin1Char('\n'));
    // An unlabelled node still yields four parts, the last one empty. A label of two lines yields
    // five, and the last two are joined again below.
    if (parts.size() < 4) return std::nullopt;
    WSNode n;
    // The kind lookups made on the result rely on this test having passed. The node returned is
    // partial: just the kind, id, planning category and label are filled in.
    if (!isTreeNodeKind(parts[0], parts[2])) return std::nullopt;
    n.kind = parts[0];
    n.id = parts[1];
    n.planningCat = parts[2];
    n.label = parts.mid(3).join(QLatin1Char('\n'));
    return n;
}

Qt::DropActions WorkspaceTreeModel::supportedDropActions() const { return Qt::MoveAction; }

int WorkspaceTreeModel::rowAmong(const TreeNode& parent, const WSNode& dragged) const {
    for (int i = 0; i < int(parent.children.size()); ++i) {
        const auto& child = parent.children[std::size_t(i)];
        // The kind is compared as well as the id, so a row of another kind with an equal id does
        // not match.
        if (child->data && child->data->kind == dragged.kind && child->data->id == dragged.id) return i;
    }
    return -1;
}

bool WorkspaceTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                         const QModelIndex& parent) const {
    const auto dragged = draggedNode(data);
    const TreeNode* target = parent.isValid() ? nodeAt(parent) : nullptr;
    if (!dragged || !target || !target->data) return false;
    // A row of an ordered kind never reaches dropRule_. Qt passes row -1 for a drop onto the item
    // itself, which is refused here because it names no place among the children.
    if (treeNodeKindOf(*dragged).drag == TreeNodeKind::Drag::ordered)
        // Only between the rows of its own parent: the server moves scenes within their chapter.
        return treeNodeKindOf(*target->data).ordersChildren && row >= 0 && rowAmong(*target, *dragged) >= 0;
    // Without a rule installed, filing drops are refused.
    return dropRule_ && dropRule_(*dragged, *target->data);
}

bool WorkspaceTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent) {
    // Once this check passes, the data is known to parse and the target to have node data, so both
    // are dereferenced below without a test.
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const WSNode dragged = *draggedNode(data);
    const TreeNode& target = *nodeAt(parent);
    // The rows move when the lists come back; nothing is removed here.
    if (treeNodeKindOf(dragged).drag == TreeNodeKind::Drag::ordered) {
        // The first of three scenes dropped before row 2 gives 1 step down; the last dropped
        // before row 0 gives -2. A drop back in its own place emits nothing.
        const int steps = reorderSteps(rowAmong(target, dragged), row, int(target.children.size()));
        if (steps != 0) Q_EMIT reorderRequested(dragged, steps);
        // The result is false even after a signal, so an accepted drop is known from the signal
        // and not from the return value.
        return false;
    }
    Q_EMIT dropRequested(dragged, *target.data);
    return false;
}

namespace {

bool sameChildKeys(const TreeNode& a, const TreeNode& b) {
    if (a.children.size() != b.children.size()) return false;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (a.children[i]->key != b.children[i]->key) return false;
    return true;
}

// True when every parent's kept children appear in the same order among its fresh children.
bool mergeable(const TreeNode& old, const TreeNode& fresh) {
    // Most rebuilds (a count, a rename) keep every row in its place: no lookup tables then.
    if (sameChildKeys(old, fresh)) {
        // Equal key lists let the children be paired by position; their subtrees still have to be
        // checked.
        for (std::size_t i = 0; i < old.children.size(); ++i)
            if (!mergeable(*old.children[i], *fresh.children[i])) return false;
        return true;
    }
    std::unordered_map<QString, const TreeNode*> byKey;
    std::unordered_map<QString, int> place;
    for (int i = 0; i < int(fresh.children.size()); ++i) {
        byKey.emplace(fresh.children[i]->key, fresh.children[i].get());
        place.emplace(fresh.children[i]->key, i);
    }
    // Holds the fresh place of the last kept child, and places must not go down. Old A B C against
    // fresh A X C gives 0 and 2, with B skipped as removed, and can be merged; against fresh B A,
    // A gives 1 and B then 0, so it cannot.
    int last = -1;
    for (const auto& c : old.children) {
        const auto it = place.find(c->key);
        if (it == place.end()) continue;
        if (it->second < last) return false;
        last = it->second;
        if (!mergeable(*c, *byKey.at(c->key))) return false;
    }
    return true;
}

}  // namespace

void WorkspaceTreeModel::merge(TreeRoot fresh) {
    // The whole tree is checked before anything is touched, because mergeChildren changes nodes
    // and emits signals as it goes and could not turn back halfway.
    if (mergeable(*root_, *fresh)) {
        mergeChildren(*root_, *fresh);
        return;
    }
    // A reset makes views drop their expansion and selection state, so it is left for trees that
    // cannot be merged.
    beginResetModel();
    root_ = std::move(fresh);
    endResetModel();
}

// Needs a pair that mergeable has accepted. After placeChildren both child lists have the same
// length and order, so index i means the same row in each.
void WorkspaceTreeModel::mergeChildren(TreeNode& old, TreeNode& fresh) {
    if (!sameChildKeys(old, fresh)) placeChildren(old, fresh);
    // Kept rows: new data, then their own children.
    for (int i = 0; i < int(old.children.size()); ++i) {
        TreeNode& kept = *old.children[i];
        TreeNode* source = fresh.children[i].get();
        if (!source) continue;  // inserted by placeChildren
        // The comparison has to come before the move on the next line, which empties the source
        // and overwrites the old data.
        const bool changed = kept.data && source->data && !sameLook(*kept.data, *source->data);
        kept.data = std::move(source->data);
        if (changed) {
            const QModelIndex at = createIndex(i, 0, &kept);
            Q_EMIT dataChanged(at, at);
        }
        mergeChildren(kept, *source);
    }
}

void WorkspaceTreeModel::placeChildren(TreeNode& old, TreeNode& fresh) {
    const QModelIndex parentIndex = indexOf(&old);
    std::unordered_set<QString> freshKeys;
    for (const auto& c : fresh.children) freshKeys.insert(c->key);
    // Removals, last first so the rows above keep their places.
    for (int i = int(old.children.size()) - 1; i >= 0; --i) {
        // Neighbouring removals go out as one range. With old A B C D and fresh A D, C is found at
        // 2, the range grows back to 1, rows 1 to 2 are removed and the loop goes on at 0.
        if (freshKeys.count(old.children[i]->key)) continue;
        int first = i;
        while (first > 0 && !freshKeys.count(old.children[first - 1]->key)) --first;
        // Qt requires the begin call before the vector changes and the end call after it, with row
        // numbers as they were before the removal.
        beginRemoveRows(parentIndex, first, i);
        old.children.erase(old.children.begin() + first, old.children.begin() + i + 1);
        endRemoveRows();
        i = first;
    }
    // Insertions at their fresh places.
    for (int i = 0; i < int(fresh.children.size()); ++i) {
        // The rows left are in fresh order, so a mismatch means a new row. With old A D and fresh
        // A B D, D differs from B at 1, B is inserted there, and D then matches at 2.
        if (i < int(old.children.size()) && old.children[i]->key == fresh.children[i]->key) continue;
        beginInsertRows(parentIndex, i, i);
        // The new node moves in with its whole subtree, so one signal covers its descendants. The
        // null pointer left behind in fresh tells mergeChildren to skip this row, and the parent
        // link must be turned from the fresh tree to the kept node.
        auto moved = std::move(fresh.children[i]);
        moved->parent = &old;
        old.children.insert(old.children.begin() + i, std::move(moved));
        endInsertRows();
    }
}

// Goes down level by level and follows only rows it finds in keys, so a remembered row below one
// that is not remembered stays as it is. Rows are expanded but never collapsed.
void expandRemembered(QTreeView* view, const WorkspaceTreeModel& model, const QSet<QString>& keys) {
    if (keys.isEmpty()) return;
    const bool animated = view->isAnimated();
    // Animation is off while many rows open at once, and the view's own setting is put back at the
    // end.
    view->setAnimated(false);
    std::vector<const TreeNode*> level{&model.root()};
    while (!level.empty()) {
        std::vector<const TreeNode*> next;
        for (const TreeNode* parent : level)
            for (const auto& child : parent->children) {
                // A remembered row that has no children now is passed over; its key stays in the
                // set.
                if (child->children.empty() || !keys.contains(child->key)) continue;
                const QModelIndex index = model.indexOf(child.get());
                if (!view->isExpanded(index)) view->expand(index);
                next.push_back(child.get());
            }
        level = std::move(next);
    }
    view->setAnimated(animated);
}

}  // namespace tessarine_studio
