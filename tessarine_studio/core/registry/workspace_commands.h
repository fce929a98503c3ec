#pragma once

// What the rest of the studio reaches of the workspace without including it.

#include "core/registry/registries.h"

#include <QString>

#include <memory>

namespace tessarine_studio {

class LiveReloadWorkspace;

namespace commands {

// The workspace of the container, for live reload and the refresh of everything.
inline constexpr Command<std::shared_ptr<LiveReloadWorkspace>(ProviderContainer&)> liveReloadWorkspace{
    "workspace.liveReloadWorkspace"};
// Opens (or shows) the tab of a record: kind name ("scene"), target id, title.
inline constexpr Command<void(ProviderContainer&, const QString& kind, const QString& targetId, const QString& title)>
    openWorkspaceTab{"workspace.openTab"};
// As openWorkspaceTab for a record of one of its kind's types ("character"), so its tab shows the
// type; a type the kind does not know opens the record without one.
inline constexpr Command<void(ProviderContainer&, const QString& kind, const QString& targetId, const QString& title,
                              const QString& type)>
    openTypedWorkspaceTab{"workspace.openTypedTab"};
// Closes a tab by its id ("plot:<id>"), flushing its editor first; nothing when it is not open.
inline constexpr Command<void(ProviderContainer&, const QString& tabId)> closeWorkspaceTab{"workspace.closeTab"};

}  // namespace commands
}  // namespace tessarine_studio
