#pragma once

// What live reload needs of the workspace: which tabs are open, whether a tab has unsaved
// changes, and a way to build a tab's content again from fresh data. The workspace implements
// it and supplies it through liveReloadWorkspaceProvider.
//
// Asking the author goes the other way: the workspace listens to liveReloadProvider; every
// LiveReloadEvent becomes a notice (reloaded, or a question with a "Reload" action for a tab
// with unsaved changes) and "Reload" calls LiveReloadNotifier::reloadTab.
//
// A tab id is the tab's kind, ":" and the target's id text ("scene:<uuid>", "chapter:<uuid>").

#include "core/state/provider.h"

#include "protocol/uuid_value.h"

#include <QString>

#include <memory>
#include <string>

namespace tessarine_studio {

// An editor that can tell whether it shows an entity as the providers hold it now. After a live
// update's fresh data has arrived, a tab whose editor shows it already (it read that data, or the
// data is the editor's own save) keeps its editor, caret and undo.
class LiveReloadAware {
public:
    virtual ~LiveReloadAware() = default;
    virtual bool showsFreshData(const std::string& entityType, const tessarine_client::UuidValue& entityId) const = 0;
};

class LiveReloadWorkspace {
public:
    virtual ~LiveReloadWorkspace() = default;

    virtual bool isTabOpen(const QString& tabId) const = 0;
    // True when the manuscript editor registered for the tab has unsaved changes or, when it has
    // none, the other editor registered for it does; false when nothing is registered.
    virtual bool hasUnsavedChanges(const QString& tabId) const = 0;
    // Whether the tab's editor shows the entity as the providers hold it now (LiveReloadAware);
    // false when it cannot tell.
    virtual bool showsFreshData(const QString& tabId, const std::string& entityType,
                                const tessarine_client::UuidValue& entityId) const {
        (void)tabId;
        (void)entityType;
        (void)entityId;
        return false;
    }
    // Raises the tab's reload counter, so its content is built again from fresh data.
    virtual void bumpReload(const QString& tabId) = 0;
    // The refresh of everything: rebuilds every open tab that holds no unsaved changes.
    virtual void reloadCleanTabs() {}
};

// The workspace of the run; null while there is none (then no tab is open).
extern const Provider<std::shared_ptr<LiveReloadWorkspace>> liveReloadWorkspaceProvider;

}  // namespace tessarine_studio
