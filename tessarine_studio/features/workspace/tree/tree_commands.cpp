// The commands of the project tree's menus and keys. None writes a record itself: each runs an
// entry a feature contributed to the row's node kind, which asks first where a deletion is at
// stake, calls a facade or a dialog, and lets the tree learn of the result through the
// providers those invalidate. An entry reaches the tree only through its host, which outlives it
// and does nothing once the tree is gone.

#include "features/workspace/tree/workspace_tree.h"

#include "core/registry/registries.h"
#include "core/state/guarded.h"
#include "features/structure/project_actions.h"
#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/tree/tree_node_kinds.h"
#include "features/workspace/workspace_controller.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/enum_codec.h"

#include <QTimer>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {
tc::UuidValue uuid(const QString& id) { return tc::UuidValue::parse(id.toStdString()); }
}  // namespace

class WorkspaceTree::Host : public TreeHost {
public:
    Host(WorkspaceTree* tree, ProviderContainer& container) : tree_(tree), container_(&container) {}

    bool isShown() const override { return !tree_.isNull(); }
    ProviderContainer& container() const override { return *container_; }
    QWidget* dialogParent() const override { return tree_.data(); }
    const tc::Project* project() const override { return tree_ && tree_->project_ ? &*tree_->project_ : nullptr; }

    void openRow(const TreeRow& row) override {
        if (tree_) tree_->openRow(row);
    }
    void openTab(const QString& kind, const QString& id, const QString& title) override {
        if (tree_) tree_->controller_.openTab(WorkspaceTab(kind, id, title));
    }
    bool isTabOpen(const QString& kind, const QString& id) const override {
        return tree_ && tree_->controller_.isTabOpen(tabId(kind, id));
    }
    void closeTab(const QString& kind, const QString& id) override {
        if (isTabOpen(kind, id)) tree_->controller_.closeTab(tabId(kind, id));
    }
    QCoro::Task<void> flushTab(QString kind, QString id) override {
        const QString tab = tabId(kind, id);
        QPointer<WorkspaceTree> tree = tree_;
        if (!tree) co_return;
        if (TabEditorHandle* editor = tree->controller_.editorFor(tab)) co_await editor->flush();
        if (!tree) co_return;
        if (TabEditorHandle* aware = tree->controller_.dirtyAwareFor(tab)) co_await aware->flush();
    }
    void reloadTab(const QString& kind, const QString& id) override {
        if (isTabOpen(kind, id)) tree_->controller_.bumpReload(tabId(kind, id));
    }
    void selectInTab(const QString& kind, const QString& id, const QString& itemId) override {
        if (!tree_ || kind != QLatin1String("pictureBook")) return;
        tree_->controller_.selectPart(id, itemId);
        // The tree's own highlight goes with it (the row shows once the tree has reloaded), so
        // it does not stay on a page that is gone.
        tree_->selectedId_ = itemId;
        tree_->selectedKey_.clear();
        for (const Pane& pane : tree_->panes_) pane.view->viewport()->update();
    }
    QCoro::Task<bool> confirmDelete(QString title, QString message,
                                    std::function<QCoro::Task<void>()> action) override {
        QPointer<WorkspaceTree> tree = tree_;
        if (!tree) co_return false;
        auto asking = tree->confirmDelete(std::move(title), std::move(message), std::move(action));
        co_return co_await std::move(asking);
    }
    void message(const QString& text) override {
        if (tree_) tree_->message(text);
    }
    void reveal(const QString& id, const QString& folderId) override {
        if (tree_) tree_->revealWhenShown(id, folderId);
    }
    QCoro::Task<void> moveToFolder(TreeRow row, QString folderId) override {
        QPointer<WorkspaceTree> tree = tree_;
        if (!tree) co_return;
        auto moving = tree->moveToFolder(std::move(row), std::move(folderId));
        co_await std::move(moving);
    }

private:
    static QString tabId(const QString& kind, const QString& id) { return WorkspaceTab(kind, id, {}).id(); }

    QPointer<WorkspaceTree> tree_;
    ProviderContainer* container_;
};

std::shared_ptr<WorkspaceTree::Host> WorkspaceTree::makeHost(WorkspaceTree* tree, ProviderContainer& container) {
    return std::make_shared<Host>(tree, container);
}

QCoro::Task<bool> WorkspaceTree::confirmDelete(QString title, QString message,
                                               std::function<QCoro::Task<void>()> action) {
    QPointer<WorkspaceTree> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::show(this, title, message);
    if (!confirmed || !self) co_return false;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) self->message(QStringLiteral("Error: ") + errorText(failure));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> WorkspaceTree::openNode(WSNode node) {
    const TreeNodeKind& kind = treeNodeKindOf(node);
    if (kind.opensInOwner) {
        if (node.openedInId.isEmpty() || !node.hasId()) co_return;
        const QString title = node.openedInTitle.isEmpty() ? QStringLiteral("Storybook") : node.openedInTitle;
        controller_.openTab(WorkspaceTab(kind.tabKind, node.openedInId, title));
        // The studio reads its selection once its tab is there: select after this frame.
        QPointer<WorkspaceTree> self(this);
        QTimer::singleShot(0, this, [self, book = node.openedInId, page = node.id] {
            if (self) self->controller_.selectPart(book, page);
        });
        co_return;
    }
    if (const auto tab = node.tab()) controller_.openTab(*tab);
}

void WorkspaceTree::openRow(const TreeRow& row) {
    // Made from the row, not looked up: the row may be gone (a rebuild) or not shown yet (a page
    // just added).
    const QString category = row.section == sectionName(WSSection::planning) ? row.type : QString();
    const TreeSectionSource* listed = registries(container_).treeSectionOf(row.kind);
    if (!isTreeNodeKind(row.kind, category) && !listed) return;
    WSNode node;
    node.kind = row.kind;
    node.planningCat = category;
    node.id = row.id;
    node.label = row.label;
    node.isFolder = row.isFolder;
    if (listed) {
        node.listedIn = sectionFromName(listed->section);
        node.tabKind = listed->tabKind;
        node.type = row.type;
    }
    if (treeNodeKindOf(node).opensInOwner) {
        node.openedInId = row.ownerId;
        node.openedInTitle = row.ownerLabel;
    }
    start(QStringLiteral("open"), openNode(node));
}

QCoro::Task<void> WorkspaceTree::moveToFolder(TreeRow row, QString folderId) {
    const TreeMove* move = registries(container_).treeMove(row.kind);
    if (!move || !project_) co_return;
    TreeRequest r{host_, std::move(row), std::move(folderId), idText(project_->id)};
    // Started before the wait: a by-value argument made inside the co_await would be destroyed twice.
    auto moving = move->run(std::move(r));
    co_await std::move(moving);
}

void WorkspaceTree::handleDrop(const WSNode& dragged, const WSNode& target) {
    if (!canDropOn(dragged, target, folders_)) return;
    const QString folder = dropFolderOf(target);
    if (dragged.kind == planningFolderKind()) {
        const auto f =
            std::find_if(folders_.begin(), folders_.end(), [&](const auto& x) { return idText(x.id) == dragged.id; });
        if (f == folders_.end() || idText(f->parentId) == folder) return;
        if (!folder.isEmpty() && isDescendantFolder(folders_, folder, dragged.id)) return;
    }
    start(QStringLiteral("drop"), moveToFolder(treeRowOf(dragged, 0), folder));
}

void WorkspaceTree::moveScene(const WSNode& scene, int steps) {
    if (treeNodeKindOf(scene).drag != TreeNodeKind::Drag::ordered || !scene.hasId() || steps == 0) return;
    auto move = [](QPointer<WorkspaceTree> self, ProviderContainer& c, tc::UuidValue id,
                   int places) -> QCoro::Task<void> {
        try {
            co_await ProjectActions::moveScene(c, id, places);
        } catch (...) {
            // The tree shows the order the server kept.
            if (self) showShellMessage(self, QStringLiteral("Could not move the scene: ") + errorText(std::current_exception()));
        }
    };
    start(QStringLiteral("reorder"), move(this, container_, uuid(scene.id), steps));
}

void WorkspaceTree::runItem(const TreeMenuItem& entry, TreeRow row) {
    if (!entry.run) return;
    TreeRequest r{host_, std::move(row), entry.argument, project_ ? idText(project_->id) : QString()};
    start(QStringLiteral("command"), entry.run(std::move(r)));
}

}  // namespace tessarine_studio
