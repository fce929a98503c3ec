/*
 * Follows the current project's update stream and brings cached data and open tabs up to date. A
 * loaded project opens the stream through connectFor; each notice then goes to onUpdate, which
 * drops the affected providers, awaits their new data and reloads the tabs or publishes a
 * question. Notices for entities in selfSaved_ are skipped, so a writer has to mark its entity
 * before the echo is handled. Callbacks and coroutines can outlive a build, so they hold a weak
 * copy of alive_ and test it before they touch the notifier.
 */
#include "core/providers/live_reload_provider.h"

#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"

#include "core/providers/live_reload_tabs.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <string_view>
#include <utility>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

const QString kOwner = QStringLiteral("LiveReloadNotifier");

// The length is passed along because a string_view need not end in a null character.
QString tabIdOf(std::string_view kind, const UuidValue& id) {
    return QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size())) + QLatin1Char(':') +
           QString::fromStdString(id.toString());
}

// Turns a task of any result type into a void one that does not throw, so different loads fit in
// one vector and one failed load does not stop the wait for the others.
template <typename T>
QCoro::Task<void> ignoringFailure(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Tabs reload all the same; they show whatever the providers hold.
    }
}

// The project's own records; every other kind names itself where it is registered.
constexpr std::pair<std::string_view, const char*> kProjectRecords[]{
    {"scene", "Scene"}, {"project", "Project"}, {"book", "Book"},
    {"draft", "Draft"}, {"bookPart", "Part"},   {"chapter", "Chapter"},
};

// Scenes are absent on purpose: awaitFreshDataForProjectUpdate gives them their own branch, which
// also waits for the scene's text.
bool isManuscriptKind(const std::string& type) {
    return type == "project" || type == "book" || type == "draft" || type == "bookPart" || type == "chapter";
}

// Empty both when the provider holds no value and when it holds a value without a project.
std::optional<UuidValue> currentProjectIdIn(ProviderContainer& container) {
    const auto current = container.read(initialLoadProvider);
    const auto* project = current.valueOrNull();
    if (!project || !*project) return std::nullopt;
    return (*project)->id;
}

// The chapter that holds the scene, searching every draft of every book.
std::optional<UuidValue> chapterIdForScene(const Project& project, const UuidValue& sceneId) {
    std::optional<UuidValue> found;
    forEachScene(project, [&](const Chapter& chapter, const Scene& scene) {
        if (scene.id == sceneId) found = chapter.id;
        return found.has_value();
    });
    return found;
}

}  // namespace

// The built-in names are tried first, so a registered label cannot replace the name of one of the
// project's own records.
QString liveReloadLabelFor(const Registries& registries, const std::string& entityType) {
    for (const auto& [type, label] : kProjectRecords)
        if (type == entityType) return QString::fromLatin1(label);
    const QString label = registries.liveLabel(QString::fromStdString(entityType));
    return label.isEmpty() ? QStringLiteral("Item") : label;
}

namespace {
// The project with its books, drafts, chapters and scenes, as a change to the project itself drops it.
void invalidateProjectTree(ProviderContainer& c) {
    c.invalidate(initialLoadProvider);
    c.invalidate(projectListProvider);
    c.invalidate(projectFullListProvider);
    c.invalidate(projectBooksProvider);
}
}  // namespace

// Each kind drops the project load plus the lists in which the record appears: a changed draft,
// for example, drops the project, the draft lists and the chapter lists. For a scene, only that
// scene's text and time stamp are dropped, not those of other scenes. The registered followers run
// for the project's own kinds too.
void invalidateProvidersForProjectUpdate(ProviderContainer& c, const ProjectEntityUpdate& update) {
    const std::string& type = update.entityType;
    const OptionalId id = update.entityId;
    if (type == "project") {
        invalidateProjectTree(c);
    } else if (type == "book") {
        c.invalidate(initialLoadProvider);
        c.invalidate(projectBooksProvider);
        c.invalidate(bookDraftsProvider);
    } else if (type == "draft") {
        c.invalidate(initialLoadProvider);
        c.invalidate(bookDraftsProvider);
        c.invalidate(draftChaptersAndScenesProvider);
    } else if (type == "bookPart" || type == "chapter") {
        c.invalidate(initialLoadProvider);
        c.invalidate(draftChaptersAndScenesProvider);
    } else if (type == "scene") {
        c.invalidate(initialLoadProvider);
        c.invalidate(draftChaptersAndScenesProvider);
        c.invalidate(sceneContentProvider(id));
        c.invalidate(sceneLastUpdatedProvider(id));
    }
    for (const KindLive& live : registries(c).live(QString::fromStdString(type)))
        if (live.invalidate) live.invalidate(c, update.entityId);
}

void invalidateProvidersForProjectUpdate(const Ref& ref, const ProjectEntityUpdate& update) {
    invalidateProvidersForProjectUpdate(ref.container(), update);
}

// Expects the providers to have been invalidated already, since it only reads and waits. The
// update is taken by value because the coroutine uses it across suspensions; the container is a
// reference and must outlive the task.
QCoro::Task<void> awaitFreshDataForProjectUpdate(ProviderContainer& c, ProjectEntityUpdate update) {
    const std::string type = update.entityType;
    const UuidValue entityId = update.entityId;
    const std::optional<UuidValue> projectId = currentProjectIdIn(c);

    // Every read starts before the first wait, so the loads run side by side.
    std::vector<QCoro::Task<void>> waits;
    if (type == "scene") {
        waits.push_back(ignoringFailure(c.read(sceneContentProvider(OptionalId(entityId)).future())));
        waits.push_back(ignoringFailure(c.read(initialLoadProvider.future())));
    } else if (isManuscriptKind(type)) {
        waits.push_back(ignoringFailure(c.read(initialLoadProvider.future())));
    }
    // Kept here until every wait is over: the waits run in the functions' captures.
    const std::vector<KindLive> followers = registries(c).live(QString::fromStdString(type));
    for (const KindLive& live : followers)
        if (live.awaitFresh) waits.push_back(ignoringFailure(live.awaitFresh(c, entityId, projectId)));
    for (auto& wait : waits) co_await std::move(wait);
}

// ---- the notifier ----

LiveReloadNotifier::LiveReloadNotifier() = default;
// Defined here because the header only forward-declares LiveStreamKeeper, and destroying the
// unique_ptr needs the complete type.
LiveReloadNotifier::~LiveReloadNotifier() = default;

// May run again on the same notifier. Replacing alive_ first makes the callbacks of the previous
// build expire before its keeper is destroyed, and clearing projectId_ lets the same project
// connect again through the new keeper. The marks in selfSaved_ are kept.
LiveReloadState LiveReloadNotifier::build() {
    alive_ = std::make_shared<int>(0);
    clock_ = ref().read(liveUpdateClockProvider);
    keeper_ = std::make_unique<LiveStreamKeeper>(kOwner, clock_);
    projectId_.reset();

    const std::weak_ptr<int> alive = alive_;
    // The weak pointer ties this handler to its own build: once a later build has replaced alive_,
    // an old handler must not stop the new keeper.
    ref().onDispose([this, alive] {
        if (!alive.expired()) cleanup();
    });
    ref().listen(
        initialLoadProvider,
        [this, alive](const AsyncValue<std::optional<Project>>*, const AsyncValue<std::optional<Project>>& next) {
            // A load in progress or a failed one leaves the present stream alone, so a refresh of
            // the project does not cut the connection.
            if (alive.expired() || next.isLoading() || next.hasError()) return;
            const auto* project = next.valueOrNull();
            if (!project || !*project) return;
            const UuidValue id = (*project)->id;
            // Reading the same project again must not reconnect. Each opened stream invalidates
            // the project tree, so without this test the resulting reload would open a new stream,
            // which would invalidate the tree again, without end.
            if (projectId_ == id) return;
            runGuarded(kOwner, [&] { connectFor(id); });
        },
        true);
    return LiveReloadState{};
}

// Also used to move to another project: opening the keeper again drops the connection to the
// previous one. The id is stored first, so a repeated value for this project is recognised at
// once.
void LiveReloadNotifier::connectFor(const UuidValue& projectId) {
    projectId_ = projectId;
    const ProjectUpdatesConnect connect = ref().read(projectUpdatesConnectProvider);
    const std::weak_ptr<int> alive = alive_;
    // A newly chosen project starts with the shortest reconnect delay instead of inheriting the
    // failures of the previous stream.
    keeper_->resetAttempts();
    // The project was read before the server began pushing its changes (and a reconnection
    // follows a gap): what changed meanwhile comes with one more read once the stream is open.
    auto caughtUp = [this, alive] {
        if (!alive.expired()) invalidateProjectTree(ref().container());
    };
    // The keeper calls this function again for every reconnection, so it holds its own copies of
    // the connect function and the project id.
    keeper_->open(
        [this, alive, connect, projectId](OutgoingStream<std::string> sink, LiveStreamKeeper::Events events) {
            return LiveStreamKeeper::listen<ProjectEntityUpdate>(connect(std::move(sink), projectId), std::move(events),
                                                                 [this, alive](ProjectEntityUpdate update) {
                                                                     if (!alive.expired())
                                                                         launch(kOwner, onUpdate(std::move(update)));
                                                                 });
        },
        std::move(caughtUp));
}

// The new mark has age zero and survives the sweep that follows. The sweep keeps the map small: a
// mark set at 0 is removed by the next call made after 5,000,000 microseconds.
void LiveReloadNotifier::markSelfSaved(const UuidValue& entityId) {
    const std::int64_t now = clock_->nowMicros();
    selfSaved_[entityId] = now;
    std::erase_if(selfSaved_, [now](const auto& mark) { return now - mark.second > kSelfSaveWindowMicros; });
}

// The limit is inclusive, matching the sweep in markSelfSaved: an age of exactly 5,000,000
// microseconds still counts, 5,000,001 does not. The age is tested here as well because old marks
// stay in the map until another save is marked.
bool LiveReloadNotifier::isSelfSaved(const UuidValue& entityId) const {
    const auto mark = selfSaved_.find(entityId);
    return mark != selfSaved_.end() && clock_->nowMicros() - mark->second <= kSelfSaveWindowMicros;
}

// Runs in a fixed order: skip own saves, invalidate, wait, then look at the tabs. Reloading a tab
// before the wait is over could show it the old data. The notifier may be disposed during any
// wait, so alive is tested after each one before a member is used.
QCoro::Task<void> LiveReloadNotifier::onUpdate(ProjectEntityUpdate update) {
    const std::weak_ptr<int> alive = alive_;
    if (isSelfSaved(update.entityId)) co_return;

    ProviderContainer& container = ref().container();
    invalidateProvidersForProjectUpdate(container, update);
    co_await awaitFreshDataForProjectUpdate(container, update);
    if (alive.expired()) co_return;
    // A creation's echo can outrun the answer that names the new record: the writer marks it
    // once it has the answer, which is usually before the fresh data arrived.
    if (isSelfSaved(update.entityId)) co_return;
    // The open tabs are held against the newest stored text: a save of this client may have
    // dropped it again while the project loaded.
    if (update.entityType == "scene") {
        co_await ignoringFailure(container.read(sceneContentProvider(OptionalId(update.entityId)).future()));
        if (alive.expired()) co_return;
    }

    const QString label = liveReloadLabelFor(registries(container), update.entityType);
    // The tabs are looked up only now, because finding a scene's chapter needs the loaded project
    // and tabs may have been opened or closed during the wait.
    for (const QString& tabId : openTabsFor(update)) {
        // Tested for each tab, since reloading a tab or publishing a state can run listeners that
        // dispose this notifier.
        if (alive.expired()) co_return;
        // Opened while the data loaded, or showing this client's own save: nothing to reload,
        // and its editor, caret and undo stay.
        if (showsFreshData(tabId, update.entityType, update.entityId)) continue;
        // Unsaved text wins over the fresh data: the tab stays as it is, and the event asks for a
        // later reloadTab call.
        if (isDirty(tabId)) {
            setState(LiveReloadState{LiveReloadEvent{tabId, label, true}});
        } else {
            // The tab is reloaded before the event is published, so a listener told of the reload
            // finds it already requested.
            reloadTab(tabId);
            setState(LiveReloadState{LiveReloadEvent{tabId, label, false}});
        }
    }
}

// Works without a stream notice, so the self-save marks play no part here; the saving tab is
// excluded by its id instead. Only the scene's text and time stamp are dropped, not the project.
// Clean tabs reload without an event, and only a tab with unsaved changes leads to a question.
QCoro::Task<void> LiveReloadNotifier::reloadSiblingScene(UuidValue sceneId, QString ownTabId) {
    const std::weak_ptr<int> alive = alive_;
    ProviderContainer& container = ref().container();
    container.invalidate(sceneContentProvider(OptionalId(sceneId)));
    container.invalidate(sceneLastUpdatedProvider(OptionalId(sceneId)));
    co_await ignoringFailure(container.read(sceneContentProvider(OptionalId(sceneId)).future()));
    if (alive.expired()) co_return;

    for (const QString& tabId : openTabsForScene(sceneId)) {
        if (alive.expired()) co_return;
        if (tabId == ownTabId || showsFreshData(tabId, "scene", sceneId)) continue;
        if (isDirty(tabId)) setState(LiveReloadState{LiveReloadEvent{tabId, liveReloadLabelFor(registries(container), "scene"), true}});
        else reloadTab(tabId);
    }
}

void LiveReloadNotifier::reloadTab(const QString& tabId) {
    if (const auto workspace = ref().read(liveReloadWorkspaceProvider)) workspace->bumpReload(tabId);
}

// Without a workspace the answer is false, which means the tab is not known to be up to date.
bool LiveReloadNotifier::showsFreshData(const QString& tabId, const std::string& entityType,
                                        const UuidValue& entityId) const {
    const auto workspace = ref().read(liveReloadWorkspaceProvider);
    return workspace && workspace->showsFreshData(tabId, entityType, entityId);
}

bool LiveReloadNotifier::isDirty(const QString& tabId) const {
    const auto workspace = ref().read(liveReloadWorkspaceProvider);
    return workspace && workspace->hasUnsavedChanges(tabId);
}

// A scene can be shown by two tabs and has its own lookup; any other kind gives at most the one
// tab named after the entity.
std::vector<QString> LiveReloadNotifier::openTabsFor(const ProjectEntityUpdate& update) const {
    if (update.entityType == "scene") return openTabsForScene(update.entityId);
    const auto workspace = ref().read(liveReloadWorkspaceProvider);
    const QString tabId = tabIdOf(update.entityType, update.entityId);
    if (workspace && workspace->isTabOpen(tabId)) return {tabId};
    return {};
}

// A scene is shown by its own tab and by the tab of the chapter that contains it. With both open
// the result is the scene tab, then the chapter tab. While no project is loaded the chapter cannot
// be found, so only the scene tab can be returned.
std::vector<QString> LiveReloadNotifier::openTabsForScene(const UuidValue& sceneId) const {
    const auto workspace = ref().read(liveReloadWorkspaceProvider);
    if (!workspace) return {};
    std::vector<QString> tabs;
    const QString sceneTab = tabIdOf("scene", sceneId);
    if (workspace->isTabOpen(sceneTab)) tabs.push_back(sceneTab);
    const auto current = ref().read(initialLoadProvider);
    const auto* project = current.valueOrNull();
    if (project && *project) {
        if (const auto chapterId = chapterIdForScene(**project, sceneId)) {
            const QString chapterTab = tabIdOf("chapter", *chapterId);
            if (workspace->isTabOpen(chapterTab)) tabs.push_back(chapterTab);
        }
    }
    return tabs;
}

// alive_ is released before the keeper stops, so callbacks set off by closing the stream already
// find this build expired.
void LiveReloadNotifier::cleanup() {
    alive_.reset();
    if (keeper_) keeper_->stop();
}

const NotifierProvider<LiveReloadNotifier> liveReloadProvider{"liveReloadProvider"};

// Null when there are no registries or the command is not registered; the callers above test for
// that. The registries are watched, so a change to them builds the workspace again.
const Provider<std::shared_ptr<LiveReloadWorkspace>> liveReloadWorkspaceProvider{
    "liveReloadWorkspaceProvider", [](Ref ref) {
        // The workspace feature supplies it through the registries when it is built in.
        const auto& regs = ref.watch(registriesProvider);
        const auto* make = regs ? regs->command(commands::liveReloadWorkspace) : nullptr;
        return make ? (*make)(ref.container()) : std::shared_ptr<LiveReloadWorkspace>();
    }};

}  // namespace tessarine_studio
