#pragma once

// Where the writing rail plugs into the workspace: the feature that builds the rail registers
// commands::writingRail; the context toolbar makes one rail and moves it from tab to tab by
// setting its target. While nobody registers it, the toolbar shows an inert rail.

#include "core/registry/registries.h"
#include "core/registry/tab_content.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessarine_studio {

class WorkspaceSection;

// What the rail works on: the scene or chapter tab's editor and the scene it acts on.
struct WritingRailTarget {
    QString tabId;
    std::optional<QString> sceneId;    // lower case; none when the chapter has no scene
    std::optional<QString> chapterId;  // lower case; none when the scene's chapter is unknown
    // The editor registered for the tab at the moment of the call (none while it is not).
    std::function<TabEditorHandle*()> editor;

    friend bool operator==(const WritingRailTarget& a, const WritingRailTarget& b) {
        return a.tabId == b.tabId && a.sceneId == b.sceneId && a.chapterId == b.chapterId;
    }
};

class WritingRailView : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setTarget(const WritingRailTarget& target) = 0;
};

// The identity under which the one workspace rail keeps its tool, panel and collapse state.
inline const QString kWorkspaceRailIdentity = QStringLiteral("workspace_manuscript_toolbar");

namespace commands {
// Builds the workspace's rail. The section carries the key requests the rail answers
// (requestsChanged); none in screens without one.
inline constexpr Command<WritingRailView*(ProviderContainer&, WorkspaceSection* requests, QWidget* parent)> writingRail{
    "workspace.writingRail"};
}  // namespace commands

}  // namespace tessarine_studio
