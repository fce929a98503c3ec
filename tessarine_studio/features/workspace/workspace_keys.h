#pragma once

// The workspace's keyboard shortcuts as a table from a key press to what it does. Mod is
// Control or Meta (either, or both); keys are matched by key code, never by the text typed.

#include <QString>
#include <Qt>

namespace tessarine_studio {

enum class WorkspaceKeyAction {
    none,  // not handled: the key goes on to the focused control
    leaveDistractionFree,
    nextTab,
    previousTab,
    closeTab,
    toggleTree,
    toggleDistractionFree,
    searchRequest,
    trackChangesRequest,
    commentsRequest,
    jumpTo,  // index 0..8
    railToggleRequest,
    toolRequest,  // tool: the writing tool's name
};

struct WorkspaceKey {
    WorkspaceKeyAction action = WorkspaceKeyAction::none;
    int index = -1;
    QString tool;
    bool handled() const { return action != WorkspaceKeyAction::none; }
};

// `manuscriptTab`: the active tab is a scene or chapter tab.
WorkspaceKey workspaceKeyFor(int key, Qt::KeyboardModifiers modifiers, bool distractionFree, bool manuscriptTab);

// The writing tool of a tool key used with Mod + Alt; empty for any other key.
QString workspaceToolForKey(int key);

}  // namespace tessarine_studio
