#pragma once

// The workspace section: the project tree (or its collapsed bar) beside the docking area, the
// workspace's keyboard shortcuts, and the messages of live reload.

#include "features/workspace/workspace_keys.h"
#include "features/workspace/workspace_tree_sheet.h"

#include "protocol/uuid_value.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QSplitter;

namespace tessarine_client {
struct BookCollaborator;
}

namespace tessarine_studio {

class ContextToolbar;
class DockArea;
class ProviderContainer;
class WidgetBinding;
class WorkspaceController;
class WorkspaceTree;

class WorkspaceSection : public QWidget {
    Q_OBJECT

public:
    WorkspaceSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~WorkspaceSection() override;

    WorkspaceController& controller() const { return *controller_; }
    DockArea* dockArea() const { return dock_; }
    QWidget* collapsedTreeBar() const { return collapsedBar_; }
    ContextToolbar* contextToolbar() const { return contextToolbar_; }
    WorkspaceTree* projectTree() const { return projectTree_; }
    // The tree's sheet on a narrow window while it is open.
    TreeBottomSheet* treeSheet() const { return treeSheet_; }
    // On a narrow window the bar's button shows the tree in a sheet from the bottom.
    void openTreeSheet();
    // The view of a book another author shared, shown over the workspace while one is open.
    QWidget* sharedBookView() const { return sharedView_; }

    // The requests the writing rail answers (it listens to requestsChanged).
    struct ToolRequest {
        int nonce = 0;
        QString tool;
    };
    int searchRequests() const { return searchRequests_; }
    int trackChangesRequests() const { return trackChangesRequests_; }
    int commentsRequests() const { return commentsRequests_; }
    int railToggleRequests() const { return railToggleRequests_; }
    std::optional<ToolRequest> toolRequest() const { return toolRequest_; }

    // Shortcuts act only while this section is on screen and no dialog or pop-up is open.
    bool shortcutsActive() const;
    // Applies the key table; true when the key was handled.
    bool handleKey(const QKeyEvent& event);
    // Whether the focused control takes this tab-jump key as its own.
    bool focusedControlClaims(QWidget* focused, const QKeyEvent& key);

Q_SIGNALS:
    void requestsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(const WorkspaceKey& key);
    void placeContextToolbar(QHBoxLayout* row);
    QWidget* buildProjectTree(QWidget* parent);
    bool isNarrow() const;
    // The page would be narrower than is worth writing on beside the tree and the writing tools.
    bool isCrowded() const;
    void showSharedBook(const std::optional<tessarine_client::BookCollaborator>& collaboration);

    ProviderContainer& container_;
    std::shared_ptr<WorkspaceController> controller_;
    WidgetBinding* binding_ = nullptr;
    QWidget* collapsedBar_;
    QSplitter* split_;
    QWidget* tree_;
    WorkspaceTree* projectTree_ = nullptr;
    DockArea* dock_;
    ContextToolbar* contextToolbar_ = nullptr;
    QPointer<TreeBottomSheet> treeSheet_;
    QPointer<QWidget> sharedView_;
    std::optional<tessarine_client::UuidValue> sharedKey_;
    int searchRequests_ = 0;
    int trackChangesRequests_ = 0;
    int commentsRequests_ = 0;
    int railToggleRequests_ = 0;
    int toolSequence_ = 0;
    mutable int treeWidth_ = 320;
    std::optional<ToolRequest> toolRequest_;
    bool probingFocus_ = false;
};

}  // namespace tessarine_studio
