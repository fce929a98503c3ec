#pragma once

// The studios' right rail without widgets: which of the studio's panels is active, whether it
// is open and whether the rail is collapsed. Nothing is stored.

#include <QString>

#include <vector>

namespace tessarine_studio {

class EditorRightToolbarModel {
public:
    // The ids of the panels in button order (not empty); the first is active.
    explicit EditorRightToolbarModel(std::vector<QString> ids);

    // A rebuild with another list keeps the active id, even when no entry has it any more.
    void setIds(std::vector<QString> ids);
    const std::vector<QString>& ids() const { return ids_; }

    // The entry shown: the one with the active id, else the first.
    int activeIndex() const;
    const QString& activeId() const { return activeId_; }
    bool panelOpen() const { return panelOpen_; }
    bool collapsed() const { return collapsed_; }
    bool panelVisible() const { return panelOpen_ && !collapsed_; }
    // A button is highlighted while its entry is the active id and the panel is open.
    bool highlighted(const QString& id) const;

    void tap(const QString& id);
    void closePanel() { panelOpen_ = false; }
    void toggleCollapsed() { collapsed_ = !collapsed_; }

private:
    std::vector<QString> ids_;
    QString activeId_;
    bool panelOpen_ = true;
    bool collapsed_ = false;
};

}  // namespace tessarine_studio
