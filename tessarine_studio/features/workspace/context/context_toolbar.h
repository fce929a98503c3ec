#pragma once

// The context toolbar at the right edge of the workspace: for a scene or chapter tab the writing
// rail bound to that tab's editor and to the scene the author works in; for other tabs (and no
// tab) an inert rail with a hint.

#include "features/workspace/context/writing_rail_slot.h"
#include "features/workspace/workspace_tab.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;

namespace tessarine_studio {

class ProviderContainer;
class Registries;
class WidgetBinding;
class WorkspaceController;
class WorkspaceSection;

// The narrow inert rail: one icon whose tooltip is the hint ("No content open" when empty).
class RailPlaceholder : public QWidget {
public:
    explicit RailPlaceholder(QWidget* parent = nullptr);
    void set(const QString& icon, const QString& hint);
    QString icon() const { return icon_; }
    QString hint() const;  // the tooltip shown

    static constexpr int kWidth = 58;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* glyph_;
    QString icon_;
};

// The rail for one scene or chapter tab: follows the controller's editor registration for the
// tab and, in a chapter, the scene the author works in.
class ManuscriptToolbar : public QWidget {
public:
    ManuscriptToolbar(ProviderContainer& container, WorkspaceController& controller, WorkspaceSection* requests,
                      QWidget* parent = nullptr);
    ~ManuscriptToolbar() override;

    void setTab(const WorkspaceTab& tab);
    // What the rail works on now.
    const WritingRailTarget& target() const { return target_; }
    WritingRailView* rail() const { return rail_; }

private:
    void syncFocusSubscription();
    void refresh();

    ProviderContainer& container_;
    QPointer<WorkspaceController> controller_;
    std::optional<WorkspaceTab> tab_;
    const TabEditorHandle* watched_ = nullptr;  // identity only; never used to reach the editor
    QMetaObject::Connection focusConnection_;
    WritingRailTarget target_;
    WritingRailView* rail_ = nullptr;
    RailPlaceholder* placeholder_ = nullptr;
    WidgetBinding* binding_ = nullptr;
};

class ContextToolbar : public QWidget {
public:
    ContextToolbar(ProviderContainer& container, WorkspaceController& controller, WorkspaceSection* requests,
                   QWidget* parent = nullptr);

    // True while the manuscript rail is shown (a scene or chapter tab is active).
    bool showsManuscript() const;
    // Whether the workspace shows the toolbar beside this tab: only for a scene or chapter tab,
    // and not when that tab already carries the writing rail beside its editor while the
    // toolbar has none of its own (two rails side by side).
    bool wantedFor(const std::optional<WorkspaceTab>& tab) const;
    RailPlaceholder* placeholder() const { return placeholder_; }
    ManuscriptToolbar* manuscript() const { return manuscript_; }

private:
    void follow();

    QPointer<WorkspaceController> controller_;
    const Registries* kinds_;
    bool railInTab_ = false;
    QStackedLayout* stack_;
    RailPlaceholder* placeholder_;
    ManuscriptToolbar* manuscript_;
};

// Is the tab one the manuscript rail serves?
bool isManuscriptTab(const std::optional<WorkspaceTab>& tab);

}  // namespace tessarine_studio
