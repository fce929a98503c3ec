#pragma once

// The workspace of the current project: the docking layout, the open tabs, the active tab and
// the editors that may hold unsaved work. Everything that opens, closes or renames a tab goes
// through it; the docking area only shows its layout and reports what the author did. It runs
// without widgets (the contents it keeps may be none), so its rules are tested headless.

#include "core/providers/live_reload_tabs.h"
#include "core/registry/tab_content.h"
#include "features/workspace/docking/dock_layout.h"
#include "features/workspace/workspace_layout_store.h"
#include "features/workspace/workspace_tab.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QWidget;

namespace tessarine_studio {

// The part of one record selected in the project tree (a page of a book), shared by the tree and
// the record's editor.
class PartSelection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    QString partId() const { return partId_; }  // empty: no part selected
    void set(const QString& partId) {
        partId_ = partId;
        Q_EMIT changed(partId_);
    }

Q_SIGNALS:
    void changed(const QString& partId);

private:
    QString partId_;
};

class WorkspaceController : public QObject, public LiveReloadWorkspace {
    Q_OBJECT

public:
    // Builds a tab's content when it is first shown, and again after each reload.
    using ContentFactory = std::function<TabContent(const WorkspaceTab&)>;
    // The scenes of a chapter of the loaded project, in order; empty when unknown.
    using ChapterScenes = std::function<std::vector<QString>(const QString& chapterId)>;
    // Drops the cached content of a scene, so it is read afresh next time.
    using InvalidateScene = std::function<void(const QString& sceneId)>;

    explicit WorkspaceController(WorkspaceLayoutStore store = WorkspaceLayoutStore(), QObject* parent = nullptr);
    ~WorkspaceController() override;

    void setContentFactory(ContentFactory factory) { factory_ = std::move(factory); }
    void setChapterScenes(ChapterScenes lookup) { chapterScenes_ = std::move(lookup); }
    void setInvalidateScene(InvalidateScene invalidate) { invalidateScene_ = std::move(invalidate); }

    // ---- state --------------------------------------------------------------------------------
    const DockLayout& layout() const { return layout_; }
    QString activeTabId() const { return activeTabId_; }
    // The registered tab that is active, or none.
    std::optional<WorkspaceTab> activeTab() const;
    const WorkspaceTab* tab(const QString& tabId) const;
    // The record kinds its tabs may be of (the store's).
    const Registries& kinds() const { return store_.kinds(); }
    // Every registered tab in the order it was first registered.
    std::vector<WorkspaceTab> tabs() const;
    std::optional<QString> projectId() const { return projectId_; }
    bool isRestoring() const { return restoring_; }
    // Raised by every restore: the tree was replaced, even where it reads the same.
    int layoutEpoch() const { return layoutEpoch_; }

    // ---- tabs ---------------------------------------------------------------------------------
    void openTab(const WorkspaceTab& tab);
    void closeTab(const QString& tabId);
    // The docking area removed the item itself (its close button).
    void onItemClose(const QString& tabId);
    void onItemSelection(const QString& tabId);
    void updateTabTitle(const QString& tabId, const QString& title);
    void jumpTo(int index);
    void cycle(int delta);

    // ---- arrangement (drag and drop, maximise, splitter sizes) -------------------------------
    bool moveToGroup(const QString& tabId, DockNode* group, int index = -1);
    bool moveOntoLone(const QString& tabId, DockNode* lone);
    bool moveToEdge(const QString& tabId, DockNode* target, DockEdge edge);
    void setMaximized(DockNode* area);
    void setWeightsFromSizes(DockNode* container, const std::vector<int>& sizes);

    // ---- editors ------------------------------------------------------------------------------
    void registerEditor(const QString& tabId, std::shared_ptr<TabEditorHandle> editor);
    // Removes the entry only when it is this very editor (a newer one may have replaced it).
    void unregisterEditor(const QString& tabId, const TabEditorHandle* editor);
    void registerDirtyAware(const QString& tabId, std::shared_ptr<TabEditorHandle> editor);
    void unregisterDirtyAware(const QString& tabId, const TabEditorHandle* editor);
    TabEditorHandle* editorFor(const QString& tabId) const;
    TabEditorHandle* dirtyAwareFor(const QString& tabId) const;
    // Editors closed or forgotten whose flush has not ended yet (kept alive until it does).
    int pendingFlushes() const { return int(retired_.size()); }
    // Deletes now every content widget, shown, parked or taken out of the area (those still
    // waiting for their flush included); a tab asked for again builds its content anew. They read
    // the container, so they go with the views that showed them, never after it.
    void dropContents();

    // ---- contents -----------------------------------------------------------------------------
    // The tab's content widget, built on first request (so a restore builds a hidden tab's
    // content when it is first shown). Null for an unknown tab or a headless factory.
    QWidget* contentFor(const QString& tabId);
    bool hasContent(const QString& tabId) const { return contents_.count(tabId) > 0; }
    int reloadCounter(const QString& tabId) const;
    // "tabId#counter": changes whenever the content is built anew.
    QString contentKey(const QString& tabId) const;

    // ---- LiveReloadWorkspace ------------------------------------------------------------------
    bool isTabOpen(const QString& tabId) const override;
    bool hasUnsavedChanges(const QString& tabId) const override;
    // Asks the manuscript editor registered for the tab.
    bool showsFreshData(const QString& tabId, const std::string& entityType,
                        const tessarine_client::UuidValue& entityId) const override;
    void bumpReload(const QString& tabId) override;
    // The refresh of everything: every open tab without unsaved work is rebuilt.
    void reloadCleanTabs() override;

    // ---- parts of records ---------------------------------------------------------------------
    // The same object for a record for the whole run, made on first request.
    PartSelection* partSelectionFor(const QString& recordId);
    void selectPart(const QString& recordId, const QString& partId);

    // ---- project ------------------------------------------------------------------------------
    // The loaded project changed (none: no project selected, the open tabs stay). A different
    // id restores that project's layout on the next turn of the event loop; when several
    // changes come before it runs, only the last one is restored.
    void followProject(const std::optional<QString>& projectId);
    // Restores at once (what followProject schedules).
    void restoreProject(const QString& projectId);

Q_SIGNALS:
    // The tree changed shape, an item was renamed or selected: the docking area redraws.
    void layoutChanged();
    void activeTabChanged(const QString& tabId);
    // A tab's content was dropped (reload): the docking area asks for it again.
    void contentReset(const QString& tabId);
    // A tab's editor was registered, replaced or removed (whoever follows an editor looks again).
    void editorRegistrationChanged(const QString& tabId);

private:
    struct Content {
        QPointer<QWidget> widget;
        std::shared_ptr<TabEditorHandle> editor;
    };

    void registerTab(const WorkspaceTab& tab);
    void focusItem(DockNode* item);
    void activate(DockNode* item);
    void setActive(const QString& tabId);
    void flushAndInvalidate(const QString& tabId);
    void forget(const QString& tabId);
    // Takes the content out of the area; the widget goes once its editor's flush has ended.
    void retire(const QString& tabId, bool flush);
    // Deletes a retired widget at the next turn of the event loop, or with the views if sooner.
    void discard(QWidget* widget);
    void persist();
    void edited();

    WorkspaceLayoutStore store_;
    ContentFactory factory_;
    ChapterScenes chapterScenes_;
    InvalidateScene invalidateScene_;

    DockLayout layout_;
    std::vector<QString> order_;  // tab ids in registration order
    std::unordered_map<QString, WorkspaceTab> tabs_;
    std::unordered_map<QString, std::shared_ptr<TabEditorHandle>> editors_;
    std::unordered_map<QString, std::shared_ptr<TabEditorHandle>> dirtyAware_;
    std::unordered_map<QString, Content> contents_;
    std::unordered_map<QString, int> reloadCounters_;
    std::map<int, Content> retired_;
    std::vector<QPointer<QWidget>> discarded_;  // retired contents waiting for their deletion
    std::unordered_map<QString, PartSelection*> partSelections_;  // children of this
    int nextRetired_ = 0;
    QString activeTabId_;
    std::optional<QString> projectId_;
    std::optional<QString> pendingProject_;
    bool restoring_ = false;
    int layoutEpoch_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
