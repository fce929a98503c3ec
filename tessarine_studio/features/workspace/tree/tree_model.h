#pragma once

// One section of the project tree as an item model. A rebuilt root that keeps the section's
// signature is merged in place (rows removed and inserted, changed rows repainted), so the view
// keeps its expansion and scroll position while the author types; otherwise the tree makes a
// fresh model.

#include "features/workspace/tree/ws_node.h"

#include <QAbstractItemModel>
#include <QSet>

#include <functional>

class QTreeView;

namespace tessarine_studio {

class WorkspaceTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr int kNodeRole = Qt::UserRole + 1;  // const TreeNode*

    explicit WorkspaceTreeModel(TreeRoot root, QObject* parent = nullptr);

    // Takes the new root, announcing only the differences; falls back to a reset when the
    // children of some parent changed order.
    void merge(TreeRoot root);
    const TreeNode& root() const { return *root_; }
    const TreeNode* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node) const;

    // Decides whether a dragged row may land on a target row (set by the tree).
    using DropRule = std::function<bool(const WSNode& dragged, const WSNode& target)>;
    void setDropRule(DropRule rule) { dropRule_ = std::move(rule); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The node a drag carries, read back from its MIME data.
    static std::optional<WSNode> draggedNode(const QMimeData* data);

Q_SIGNALS:
    void dropRequested(const WSNode& dragged, const WSNode& target);
    // A scene dropped between the scenes of its own chapter: it moves by `steps` places.
    void reorderRequested(const WSNode& dragged, int steps);

private:
    // The dragged row's place among the parent's children, or -1 when it is not one of them.
    int rowAmong(const TreeNode& parent, const WSNode& dragged) const;
    void mergeChildren(TreeNode& old, TreeNode& fresh);
    // Removes the rows gone and inserts the new ones, so `old` has the fresh keys in order; the
    // inserted rows leave empty places in `fresh`.
    void placeChildren(TreeNode& old, TreeNode& fresh);

    TreeRoot root_;
    DropRule dropRule_;
};

// Expands, level by level, every node whose key is remembered and whose parent is expanded.
void expandRemembered(QTreeView* view, const WorkspaceTreeModel& model, const QSet<QString>& keys);

}  // namespace tessarine_studio
