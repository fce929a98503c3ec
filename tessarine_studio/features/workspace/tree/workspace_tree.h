#pragma once

// The project tree: the current project's books, world building and planning in three stacked
// sections that the author resizes and collapses; rows that open, create, rename, move and
// delete what they show. It never writes a record itself: its menus and keys run the entries
// the features contribute to each node kind.

#include "core/registry/workspace_tree_lists.h"
#include "features/workspace/tree/tree_expansion_service.h"
#include "features/workspace/tree/tree_menu.h"
#include "features/workspace/tree/tree_structure.h"
#include "features/workspace/tree/ws_node.h"

#include <QCoro/QCoroTask>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QMenu;
class QSplitter;
class QToolButton;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;
class WorkspaceController;
class WorkspaceTreeModel;

class WorkspaceTree;

// A section's view: rows painted by the tree's delegate, keys and pointer handed to the tree.
class SectionTreeView : public QTreeView {
    Q_OBJECT

public:
    SectionTreeView(WorkspaceTree* tree, WSSection section, QWidget* parent);
    WSSection section() const { return section_; }
    bool pressedOnBranch() const { return pressedOnBranch_; }
    // While an expansion is drawn, rows are not yet where they will stay.
    bool isAnimating() const { return state() == AnimatingState; }
    // Where a drag now shows it would land (between rows, on a row, or nowhere).
    DropIndicatorPosition dropPosition() const { return dropIndicatorPosition(); }
    // The line drawn where a dragged row would land, in the viewport; empty when none shows.
    QRect dropLine() const { return showsDropLine() ? dropLine_ : QRect(); }
    using QTreeView::state;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool showsDropLine() const;
    // Where a row dragged between rows would land, in the viewport; empty otherwise.
    QRect dropLine_;
    WorkspaceTree* tree_;
    WSSection section_;
    bool pressedOnBranch_ = false;
    // The draggable row under the last press and where it was pressed; the row being dragged.
    QPersistentModelIndex dragFrom_;
    QPoint pressedAt_;
    QPersistentModelIndex dragging_;
};

class WorkspaceTree : public QWidget {
    Q_OBJECT

public:
    WorkspaceTree(ProviderContainer& container, WorkspaceController& controller, QWidget* parent = nullptr);
    ~WorkspaceTree() override;

    // ---- state (also what tests read) -------------------------------------------------------
    const TreeNode* sectionRoot(WSSection section) const;
    SectionTreeView* sectionView(WSSection section) const;
    QWidget* sectionPane(WSSection section) const;
    QWidget* collapsedBar(WSSection section) const;
    QSplitter* sectionSplit() const { return split_; }
    std::uint64_t signature(WSSection section) const { return signatures_.signature(section); }
    const QString& selectedId() const { return selectedId_; }
    const QSet<QString>& expandedKeys() const { return expandedKeys_; }
    const QSet<WSSection>& collapsedSections() const { return collapsed_; }
    bool isReady() const;
    // The row of the first node whose record has this id (none when hidden by nothing: any row).
    const TreeNode* findNode(const QString& id) const;
    const TreeNode* findKey(const QString& key) const;
    std::vector<const TreeNode*> visibleRows() const;
    bool isExpanded(const TreeNode& node) const;
    QRect rowRect(const TreeNode& node) const;  // in this widget's coordinates; empty when hidden

    // ---- what the rows, keys and menus do ---------------------------------------------------
    void select(const TreeNode& node);
    void toggle(const TreeNode& node);
    void toggleSection(WSSection section);
    void navigateBy(int step);
    void activateSelected();
    void renameSelected();
    void deleteSelected();
    void onRowTap(const TreeNode& node);
    void onRowDoubleTap(const TreeNode& node);
    // The menu of a row (header and entries), shown at a global position.
    void showContextMenu(const QPoint& globalPos, const TreeNode& node);
    // The built menu without showing it, for tests and screenshots.
    QMenu* buildContextMenu(const TreeNode& node);
    void showSectionMenu(WSSection section, const QPoint& globalPos);
    // Runs a menu entry on a row (null: the section header of `section`).
    void runAction(const TreeMenuItem& entry, const TreeNode* node, WSSection section = WSSection::books);
    // The entries of a row's menu and of a section's header.
    std::vector<TreeMenuItem> menuEntries(const TreeNode& node) const;
    std::vector<TreeMenuItem> sectionEntries(WSSection section) const;
    void handleDrop(const WSNode& dragged, const WSNode& target);
    // A scene dropped among its chapter's scenes moves by that many places (negative: earlier).
    void moveScene(const WSNode& scene, int steps);
    bool handleKey(QKeyEvent* event);

    // The running commands, for tests that wait on them.
    int runningCommands() const { return running_; }

private:
    struct Pane {
        QWidget* pane = nullptr;
        QWidget* expanded = nullptr;
        QWidget* strip = nullptr;
        QWidget* bar = nullptr;
        SectionTreeView* view = nullptr;
        WorkspaceTreeModel* model = nullptr;
        std::uint64_t modelSignature = 0;
        QString modelProject;
    };

    void render();
    void buildPane(WSSection section);
    void showRoot(WSSection section, TreeRoot root);
    void applyExpansion(WSSection section);
    void onExpansionChanged(WSSection section, const QModelIndex& index, bool expanded);
    void loadSectionState(const QString& projectId);
    void applyCollapsed();
    void onSectionsResized();
    void saveSizes();
    QString sectionTitle(WSSection section) const;
    void start(const QString& name, QCoro::Task<void>&& task);

    class Host;
    friend class Host;
    static std::shared_ptr<Host> makeHost(WorkspaceTree* tree, ProviderContainer& container);
    // Commands; each checks that the tree is still shown after every wait.
    void runItem(const TreeMenuItem& entry, TreeRow row);
    QCoro::Task<void> openNode(WSNode node);
    void openRow(const TreeRow& row);
    QCoro::Task<bool> confirmDelete(QString title, QString message, std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> moveToFolder(TreeRow row, QString folderId);
    void message(const QString& text);
    // A created item's row is shown, its category and folders opened, once its list has it (in
    // the folder, when one is given).
    void revealWhenShown(const QString& id, const QString& folderId = QString());
    void revealPending();

    ProviderContainer& container_;
    WorkspaceController& controller_;
    // What the entries reach of the tree; it outlives the tree while an entry still runs.
    std::shared_ptr<Host> host_;
    TreeExpansionService expansion_;
    WorkspaceSectionSizes sizes_;
    WidgetBinding* binding_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* loading_ = nullptr;
    QWidget* header_ = nullptr;
    QSplitter* split_ = nullptr;
    std::array<Pane, 3> panes_;
    SectionSignatures signatures_;
    QSet<QString> expandedKeys_;
    QSet<WSSection> collapsed_;
    QString loadedProjectId_;
    QString selectedId_;
    QString selectedKey_;  // of the selected row, for rows without a record
    std::array<int, 3> flex_{100, 100, 100};
    QTimer resizeTimer_;
    bool applyingExpansion_ = false;
    bool ready_ = false;
    int running_ = 0;
    QString revealId_;
    QString revealFolder_;
    // The project as last rendered, and the lists the commands read without waiting.
    std::optional<tessarine_client::Project> project_;
    std::vector<tessarine_client::PlanningFolder> folders_;
};

}  // namespace tessarine_studio
