#pragma once

// The docking area: shows the controller's layout tree with splitters (rows and columns) and
// tab groups (a tab bar over a stack), and turns what the author does — select, close, drag a
// tab into a group or onto an edge, maximise, resize — into controller calls. When the tree
// changes shape the splitters and bars are made anew, but the tab contents are only moved to
// their new place, so editors and their timers live on.

#include "features/workspace/docking/dock_layout.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QTabBar;

namespace tessarine_studio {

class WorkspaceController;
class DockGroupView;
class DockDropOverlay;

inline constexpr const char* kWorkspaceTabMime = "application/x-tessarine-workspace-tab";

class DockArea : public QWidget {
    Q_OBJECT

public:
    explicit DockArea(WorkspaceController& controller, QWidget* parent = nullptr);
    ~DockArea() override;

    struct DropTarget {
        enum class Kind { none, into, edge, areaEdge } kind = Kind::none;
        QString anchorId;  // an item of the target group (or the lone item)
        DockEdge edge = DockEdge::right;
        int index = -1;  // into: the place in the group's tabs
        QRect zone;      // what the overlay highlights, in area coordinates
    };
    // Where a tab dropped at `pos` (area coordinates) would go.
    DropTarget dropTargetAt(QPoint pos, const QString& tabId) const;
    // Moves the tab as a drop at `pos` would; false when the drop means nothing.
    bool dropTab(const QString& tabId, QPoint pos);
    // The drop-zone overlay as a drag over `pos` shows it.
    void showDropZone(QPoint pos, const QString& tabId);
    void hideDropZone();
    bool isDropZoneShown() const;

    // Maximises the area of the tab (its group, or the lone item), or restores every area.
    void toggleMaximized(const QString& tabId);

    QTabBar* tabBarFor(const QString& tabId) const;
    QWidget* groupViewFor(const QString& tabId) const;
    int groupCount() const { return int(groups_.size()); }
    int rebuildCount() const { return rebuilds_; }

    // Brings the widgets up to date with the controller (called on its layoutChanged).
    void sync();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DockGroupView;
    void rebuild();
    QWidget* build(DockNode* node, QWidget* parent);
    void showContent(const QString& tabId);
    void contentReset(const QString& tabId);
    QString signature() const;

    WorkspaceController& controller_;
    QWidget* parking_;  // holds built contents while their group is being made anew
    QWidget* root_ = nullptr;
    DockDropOverlay* overlay_;
    std::vector<DockGroupView*> groups_;
    QString signature_;
    int rebuilds_ = 0;
};

}  // namespace tessarine_studio
