/*
 * Keeps a docking tree and several maps keyed by tab id in step: the tabs, their built contents
 * and the editors that may hold unsaved work. Opening registers a tab, places it in the tree,
 * makes it active and saves the arrangement; closing retires the content, then removes the item
 * from the tree, then forgets the id. Retired editors outlive their tab until a coroutine has
 * awaited each flush, and only then is the widget queued for deletion. A restore retires every
 * known id in the same way before it loads the next project's snapshot, with saving blocked
 * meanwhile.
 */
#include "features/workspace/workspace_controller.h"

#include "core/state/guarded.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tessarine_studio {

namespace {

// What a closed tab leaves behind until its editors have saved.
struct RetiredContent {
    // Weak, because dropContents() may delete the widget while a flush is still running; discard()
    // then receives null and returns.
    QPointer<QWidget> widget;
    std::vector<std::shared_ptr<TabEditorHandle>> editors;
};

}  // namespace

WorkspaceController::WorkspaceController(WorkspaceLayoutStore store, QObject* parent)
    : QObject(parent), store_(store) {}

WorkspaceController::~WorkspaceController() {
    // The token goes first, so a flush that ends during or after the deletions below finds it
    // expired and leaves the controller alone.
    alive_.reset();
    dropContents();
}

void WorkspaceController::dropContents() {
    std::vector<QPointer<QWidget>> widgets;
    for (const auto& [id, content] : contents_) {
        // An entry goes only if it holds the very editor built with this content; a different one
        // registered under the same id stays.
        for (auto* registered : {&editors_, &dirtyAware_})
            if (const auto it = registered->find(id); it != registered->end() && it->second == content.editor)
                registered->erase(it);
        widgets.push_back(content.widget);
    }
    contents_.clear();
    // The retired_ entries themselves stay, since each flush coroutine erases its own key when it
    // ends.
    for (const auto& [key, content] : retired_) widgets.push_back(content.widget);
    widgets.insert(widgets.end(), discarded_.begin(), discarded_.end());
    discarded_.clear();
    // Gathered first: a widget going may call back here.
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) delete widget.data();
}

// Empty also when the active id belongs to a layout item that has no registered tab, which a
// restore can leave behind.
std::optional<WorkspaceTab> WorkspaceController::activeTab() const {
    if (const WorkspaceTab* t = tab(activeTabId_)) return *t;
    return std::nullopt;
}

// The pointer leads into tabs_ and holds until that tab is forgotten or a restore clears the map;
// copy the tab to keep it longer.
const WorkspaceTab* WorkspaceController::tab(const QString& tabId) const {
    const auto it = tabs_.find(tabId);
    return it == tabs_.end() ? nullptr : &it->second;
}

std::vector<WorkspaceTab> WorkspaceController::tabs() const {
    std::vector<WorkspaceTab> out;
    out.reserve(order_.size());
    // at() throws for an id without a tab, so order_ and tabs_ must gain and lose their ids
    // together.
    for (const QString& id : order_) out.push_back(tabs_.at(id));
    return out;
}

// Registering a known id replaces the tab but keeps its place in order_.
void WorkspaceController::registerTab(const WorkspaceTab& tab) {
    const QString id = tab.id();
    if (tabs_.find(id) == tabs_.end()) order_.push_back(id);
    tabs_.insert_or_assign(id, tab);
}

// ---- tabs ------------------------------------------------------------------------------------

void WorkspaceController::openTab(const WorkspaceTab& tab) {
    const QString id = tab.id();
    // An id appears once in the tree: opening it again only selects and activates the item,
    // without registering or saving anything.
    if (DockNode* existing = layout_.findItem(id)) {
        focusItem(existing);
        setActive(id);
        return;
    }
    registerTab(tab);
    DockNode* item = nullptr;
    if (layout_.isEmpty()) {
        item = layout_.addRootItem(id);
    } else {
        // The new tab joins the active tab's group. Without an active item the first one serves as
        // anchor, and an anchor that stands alone is turned into a shared place by addOntoLone().
        DockNode* anchor = activeTabId_.isEmpty() ? nullptr : layout_.findItem(activeTabId_);
        if (!anchor) anchor = layout_.items().front();
        if (DockNode* group = DockLayout::groupOf(anchor)) item = layout_.addToGroup(group, id);
        else item = layout_.addOntoLone(anchor, id);
    }
    setActive(id);
    focusItem(item);
    persist();
    Q_EMIT layoutChanged();
}

void WorkspaceController::closeTab(const QString& tabId) {
    // The order matters: the scene lookup needs the tab still registered, and forget() picks the
    // next active tab from a tree that must already lack this one.
    flushAndInvalidate(tabId);
    layout_.removeItem(tabId);
    forget(tabId);
    persist();
    Q_EMIT layoutChanged();
}

void WorkspaceController::onItemClose(const QString& tabId) {
    if (!tabId.isEmpty()) {
        flushAndInvalidate(tabId);
        layout_.removeItem(tabId);
        forget(tabId);
    }
    persist();
    Q_EMIT layoutChanged();
}

void WorkspaceController::onItemSelection(const QString& tabId) {
    if (tabId.isEmpty()) return;
    if (DockNode* item = layout_.findItem(tabId)) layout_.select(item);
    setActive(tabId);
}

void WorkspaceController::updateTabTitle(const QString& tabId, const QString& title) {
    const auto it = tabs_.find(tabId);
    if (it == tabs_.end() || it->second.title() == title) return;
    it->second = it->second.copyWith(title);
    Q_EMIT layoutChanged();
    persist();
}

void WorkspaceController::jumpTo(int index) {
    const auto items = layout_.items();
    if (index < 0 || index >= int(items.size())) return;
    activate(items[std::size_t(index)]);
}

void WorkspaceController::cycle(int delta) {
    const auto items = layout_.items();
    if (items.empty()) return;
    const int count = int(items.size());
    int current = 0;
    for (int i = 0; i < count; ++i)
        if (items[std::size_t(i)]->id == activeTabId_) current = i;
    // The second addition of count keeps the result in range for negative steps: with 3 items,
    // current 0 and delta -1, the remainder is -1, then 2, so it wraps to the last item. If no
    // item is active, counting starts from index 0.
    const int next = ((current + delta) % count + count) % count;
    activate(items[std::size_t(next)]);
}

// An item outside a group has nothing to be selected among, so it causes no signal here.
void WorkspaceController::focusItem(DockNode* item) {
    if (!item || !DockLayout::groupOf(item)) return;
    layout_.select(item);
    Q_EMIT layoutChanged();
}

// The item must not be null: focusItem() tolerates that, but the id is read right after.
void WorkspaceController::activate(DockNode* item) {
    focusItem(item);
    if (!item->id.isEmpty()) setActive(item->id);
}

// Emits even when the id is unchanged, and accepts an empty id for no active tab.
void WorkspaceController::setActive(const QString& tabId) {
    activeTabId_ = tabId;
    Q_EMIT activeTabChanged(tabId);
}

void WorkspaceController::flushAndInvalidate(const QString& tabId) {
    retire(tabId, true);
    const auto it = tabs_.find(tabId);
    if (it == tabs_.end()) return;
    const WorkspaceTab& t = it->second;
    if (!invalidateScene_) return;
    if (t.kind() == QLatin1String("scene")) {
        invalidateScene_(t.targetId());
    } else if (t.kind() == QLatin1String("chapter") && chapterScenes_) {
        // A chapter tab shows no single scene, so the cache entry of each scene listed for it is
        // dropped.
        for (const QString& sceneId : chapterScenes_(t.targetId())) invalidateScene_(sceneId);
    }
}

void WorkspaceController::forget(const QString& tabId) {
    tabs_.erase(tabId);
    order_.erase(std::remove(order_.begin(), order_.end(), tabId), order_.end());
    if (editors_.erase(tabId)) Q_EMIT editorRegistrationChanged(tabId);
    dirtyAware_.erase(tabId);
    if (activeTabId_ == tabId) {
        // Closing the active tab hands over to the last item in layout order, or to none when the
        // tree is empty.
        const auto items = layout_.items();
        setActive(items.empty() ? QString() : items.back()->id);
    }
}

void WorkspaceController::retire(const QString& tabId, bool flush) {
    auto retired = std::make_shared<RetiredContent>();
    const auto content = contents_.find(tabId);
    std::shared_ptr<TabEditorHandle> contentEditor;
    if (content != contents_.end()) {
        retired->widget = content->second.widget;
        contentEditor = content->second.editor;
        // Removed before any signal goes out, so a listener that calls contentFor() cannot get the
        // retired widget back.
        contents_.erase(content);
    }
    if (retired->widget) {
        retired->widget->hide();
        // Without a parent the widget is no longer deleted along with the view that showed it;
        // from here retired_ or discarded_ tracks it.
        retired->widget->setParent(nullptr);
    }
    if (!flush) {
        // A reload: the author has nothing to keep, or chose to discard it.
        if (contentEditor) {
            unregisterEditor(tabId, contentEditor.get());
            unregisterDirtyAware(tabId, contentEditor.get());
        }
        discard(retired->widget);
        return;
    }
    // contentFor() registers the editor it builds, so the same handle often turns up twice here;
    // the search keeps it from being flushed twice. A separately registered dirty-aware handle
    // gets its own flush.
    for (const auto& editor : {contentEditor, editors_[tabId], dirtyAware_[tabId]})
        if (editor && std::find(retired->editors.begin(), retired->editors.end(), editor) == retired->editors.end())
            retired->editors.push_back(editor);
    if (editors_.erase(tabId)) Q_EMIT editorRegistrationChanged(tabId);
    dirtyAware_.erase(tabId);
    if (retired->editors.empty()) {
        discard(retired->widget);
        return;
    }
    // Keep the editors (and the widget they live in) until every save they start has ended; a
    // tab that closes mid-save must not take the save down with it.
    const int key = nextRetired_++;
    // Entered before the coroutine is called: a QCoro task starts at once, so flushes that finish
    // immediately erase this key before launch() gets the task.
    retired_.emplace(key, Content{retired->widget, nullptr});
    // Everything comes in as arguments, which are copied into the coroutine frame; captures would
    // live in this local closure and be gone once retire() returns. The self pointer may be used
    // only after the alive check.
    auto finish = [](std::shared_ptr<RetiredContent> r, std::weak_ptr<int> alive, WorkspaceController* self,
                     int key) -> QCoro::Task<void> {
        for (const auto& editor : r->editors) {
            // Caught per editor, so one failed save neither skips the remaining flushes nor keeps
            // the widget from being discarded.
            try {
                co_await editor->flush();
            } catch (...) {
                reportError(QStringLiteral("WorkspaceController"), std::current_exception());
            }
        }
        // A controller gone has taken the widget with it.
        if (alive.expired()) co_return;
        self->discard(r->widget);
        self->retired_.erase(key);
    };
    launch(QStringLiteral("WorkspaceController"), finish(retired, alive_, this, key));
}

void WorkspaceController::discard(QWidget* widget) {
    if (!widget) return;
    // Widgets already deleted leave null pointers behind; clearing them here keeps the list from
    // growing. The rest stay listed so dropContents() can delete them before the event loop does.
    std::erase_if(discarded_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    discarded_.push_back(widget);
    widget->deleteLater();
}

void WorkspaceController::persist() {
    if (restoring_ || !projectId_) return;
    // An empty tree removes the stored layout, so the next restore finds no old arrangement.
    if (layout_.isEmpty()) {
        store_.clear(*projectId_);
        return;
    }
    store_.save(*projectId_, WorkspaceLayoutSnapshot{writeLayoutV1(layout_), tabs()});
}

void WorkspaceController::edited() {
    // A drag or a maximise is kept at once, so the arrangement survives a quit right after it.
    persist();
    Q_EMIT layoutChanged();
}

// ---- arrangement ----------------------------------------------------------------------------

bool WorkspaceController::moveToGroup(const QString& tabId, DockNode* group, int index) {
    // A move the layout refuses changes nothing: no activation, no save, no signal.
    if (!layout_.moveToGroup(tabId, group, index)) return false;
    setActive(tabId);
    edited();
    return true;
}

bool WorkspaceController::moveOntoLone(const QString& tabId, DockNode* lone) {
    if (!layout_.moveOntoLone(tabId, lone)) return false;
    setActive(tabId);
    edited();
    return true;
}

bool WorkspaceController::moveToEdge(const QString& tabId, DockNode* target, DockEdge edge) {
    if (!layout_.moveToEdge(tabId, target, edge)) return false;
    setActive(tabId);
    edited();
    return true;
}

void WorkspaceController::setMaximized(DockNode* area) {
    layout_.setMaximized(area);
    edited();
}

void WorkspaceController::setWeightsFromSizes(DockNode* container, const std::vector<int>& sizes) {
    // Stored with the next save; a splitter reports every pixel of a drag.
    layout_.setWeightsFromSizes(container, sizes);
}

// ---- editors --------------------------------------------------------------------------------

void WorkspaceController::registerEditor(const QString& tabId, std::shared_ptr<TabEditorHandle> editor) {
    editors_[tabId] = std::move(editor);
    Q_EMIT editorRegistrationChanged(tabId);
}

void WorkspaceController::unregisterEditor(const QString& tabId, const TabEditorHandle* editor) {
    const auto it = editors_.find(tabId);
    if (it == editors_.end() || it->second.get() != editor) return;
    editors_.erase(it);
    Q_EMIT editorRegistrationChanged(tabId);
}

void WorkspaceController::registerDirtyAware(const QString& tabId, std::shared_ptr<TabEditorHandle> editor) {
    dirtyAware_[tabId] = std::move(editor);
}

void WorkspaceController::unregisterDirtyAware(const QString& tabId, const TabEditorHandle* editor) {
    const auto it = dirtyAware_.find(tabId);
    if (it != dirtyAware_.end() && it->second.get() == editor) dirtyAware_.erase(it);
}

// The result is not owned and may dangle after a close, reload or replacement; look it up afresh
// each time.
TabEditorHandle* WorkspaceController::editorFor(const QString& tabId) const {
    const auto it = editors_.find(tabId);
    return it == editors_.end() ? nullptr : it->second.get();
}

TabEditorHandle* WorkspaceController::dirtyAwareFor(const QString& tabId) const {
    const auto it = dirtyAware_.find(tabId);
    return it == dirtyAware_.end() ? nullptr : it->second.get();
}

// ---- contents -------------------------------------------------------------------------------

QWidget* WorkspaceController::contentFor(const QString& tabId) {
    if (const auto it = contents_.find(tabId); it != contents_.end()) return it->second.widget;
    const WorkspaceTab* t = tab(tabId);
    if (!t || !factory_) return nullptr;
    TabContent built = factory_(*t);
    // Stored before the editor is registered, so a listener asking for the content during that
    // signal gets this entry instead of a second build. A null widget counts as built too.
    contents_[tabId] = Content{built.widget, built.editor};
    if (built.editor) registerEditor(tabId, built.editor);
    return built.widget;
}

int WorkspaceController::reloadCounter(const QString& tabId) const {
    const auto it = reloadCounters_.find(tabId);
    return it == reloadCounters_.end() ? 0 : it->second;
}

QString WorkspaceController::contentKey(const QString& tabId) const {
    return tabId + u'#' + QString::number(reloadCounter(tabId));
}

// ---- live reload ----------------------------------------------------------------------------

bool WorkspaceController::isTabOpen(const QString& tabId) const { return layout_.findItem(tabId) != nullptr; }

bool WorkspaceController::hasUnsavedChanges(const QString& tabId) const {
    if (const TabEditorHandle* editor = editorFor(tabId); editor && editor->hasUnsavedChanges()) return true;
    const TabEditorHandle* other = dirtyAwareFor(tabId);
    return other && other->hasUnsavedChanges();
}

bool WorkspaceController::showsFreshData(const QString& tabId, const std::string& entityType,
                                         const tessarine_client::UuidValue& entityId) const {
    // The cast gives null both for a missing editor and for one that does not implement
    // LiveReloadAware, and either answers false.
    const auto* aware = dynamic_cast<const LiveReloadAware*>(editorFor(tabId));
    return aware && aware->showsFreshData(entityType, entityId);
}

void WorkspaceController::bumpReload(const QString& tabId) {
    // Counts even when no content has been built. It rises before contentReset, so listeners
    // already read the new contentKey(), such as "#1" at the end after the first reload.
    ++reloadCounters_[tabId];
    if (contents_.count(tabId)) {
        retire(tabId, false);
        Q_EMIT contentReset(tabId);
    }
}

void WorkspaceController::reloadCleanTabs() {
    for (DockNode* item : layout_.items())
        if (tabs_.count(item->id) && !hasUnsavedChanges(item->id)) bumpReload(item->id);
}

// ---- parts of records ------------------------------------------------------------------------

PartSelection* WorkspaceController::partSelectionFor(const QString& recordId) {
    auto& slot = partSelections_[recordId];
    if (!slot) slot = new PartSelection(this);
    return slot;
}

void WorkspaceController::selectPart(const QString& recordId, const QString& partId) {
    partSelectionFor(recordId)->set(partId);
}

// ---- project --------------------------------------------------------------------------------

void WorkspaceController::followProject(const std::optional<QString>& projectId) {
    if (!projectId) return;
    const QString& current = pendingProject_ ? *pendingProject_ : projectId_.value_or(QString());
    if (*projectId == current) return;
    const bool scheduled = pendingProject_.has_value();
    pendingProject_ = projectId;
    if (scheduled) return;
    // Not inside the notification that reported the change; the last change before this runs
    // is the one restored.
    QTimer::singleShot(0, this, [this] {
        // Emptied before the restore, so a project change reported during it schedules a new run.
        const auto next = std::exchange(pendingProject_, std::nullopt);
        // Going from A to B and back to A before this runs leaves A pending, which is still
        // loaded, so nothing is rebuilt.
        if (next && next != projectId_) restoreProject(*next);
    });
}

void WorkspaceController::restoreProject(const QString& projectId) {
    projectId_ = projectId;
    // projectId_ already names the new project while the old tabs are still here; this flag stops
    // persist() from saving them under the wrong id.
    restoring_ = true;
    // The previous project's editors save what they hold before they are forgotten.
    std::vector<QString> ids = order_;
    for (const auto& [id, content] : contents_)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (const auto& [id, editor] : editors_)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (const auto& [id, editor] : dirtyAware_)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (const QString& id : ids) retire(id, true);
    tabs_.clear();
    order_.clear();
    editors_.clear();
    dirtyAware_.clear();
    layout_.clear();

    if (auto snapshot = store_.load(projectId); snapshot && !snapshot->tabs.empty()) {
        for (const WorkspaceTab& t : snapshot->tabs) registerTab(t);
        if (auto restored = readLayoutV1(snapshot->layout)) {
            layout_ = std::move(*restored);
            for (DockNode* item : layout_.items()) {
                if (tabs_.count(item->id)) continue;
                // Known to the layout but not to the tabs: a tab titled with its kind's name;
                // an id that does not parse stays an empty item titled "Unknown".
                if (const auto parsed = WorkspaceTab::parseId(item->id, kinds()))
                    registerTab(WorkspaceTab(parsed->kind, parsed->targetId, parsed->kind));
            }
        } else {
            // An unreadable layout leaves the tree empty, so the tabs registered just above are
            // dropped again to match it.
            store_.markDamaged(projectId);
            tabs_.clear();
            order_.clear();
        }
    }
    // Lifted before the signals, so listeners see a finished restore and their changes are saved
    // again.
    restoring_ = false;
    ++layoutEpoch_;
    Q_EMIT layoutChanged();
    const auto items = layout_.items();
    setActive(items.empty() ? QString() : items.front()->id);
}

}  // namespace tessarine_studio
