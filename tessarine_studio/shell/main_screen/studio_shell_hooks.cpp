/*
 * Fills the shell's hooks with small lambdas over the studio's providers. Hooks that take a
 * ConsumerRef watch a provider, so the widget using them follows its changes; those that take a
 * ProviderContainer read once or act through a notifier. Reloading works by invalidation: the
 * refresh hooks drop cached values, and awaitReload then waits for the profile and project list to
 * load again.
 */
#include "shell/main_screen/studio_shell_hooks.h"

#include "core/providers/author_actions.h"
#include "core/providers/cache_warming_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/release_update_stream_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/impersonation_provider.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/consumer.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

namespace tessarine_studio {

namespace {

// The project data that a finished replay or the refresh button drops.
void invalidateProjectData(ProviderContainer& c) {
    // Covers neither the profile nor the full and pinned project lists; invalidateAll drops those
    // itself.
    c.invalidate(initialLoadProvider);
    c.invalidate(projectListProvider);
    c.invalidate(authorDailyWordGoalProvider);
    c.invalidate(projectWordCountProvider);
    c.invalidate(mindMapsProvider);
}

}  // namespace

// Each call makes a new set. The lambdas capture nothing and get their container or ref with each
// call, so a set is not tied to one container. Hooks not assigned here stay empty and fall back to
// the behaviour noted beside them in the header.
std::shared_ptr<const ShellHooks> studioShellHooks() {
    auto h = std::make_shared<ShellHooks>();
    h->authorProfile = [](ConsumerRef& ref) { return ref.watch(authorProfileProvider); };
    h->appVersion = [](ConsumerRef& ref) -> std::optional<QString> {
        const auto v = ref.watch(appVersionProvider);
        // A version that is still loading, failed to load or is blank gives no label in each case.
        if (const QString* text = v.valueOrNull(); text && !text->isEmpty()) return *text;
        return std::nullopt;
    };
    h->questsEnabled = [](ConsumerRef& ref) { return ref.watch(questsEnabledProvider); };
    h->aiEnabled = [](ConsumerRef& ref) { return ref.watch(aiEnabledProvider); };
    h->impersonating = [](ConsumerRef& ref) { return ref.watch(impersonatedProfileProvider).has_value(); };
    // The values are thrown away on purpose: watching is what keeps these providers in use for as
    // long as the caller's ref watches them.
    h->keepStreamsAlive = [](ConsumerRef& ref) {
        (void)ref.watch(cacheWarmingProvider);
        (void)ref.watch(liveReloadProvider);
        (void)ref.watch(releaseUpdateStreamProvider);
    };

    h->socialSubSection = [](ConsumerRef& ref) { return ref.watch(socialSubSectionProvider); };
    h->setSocialSubSection = [](ProviderContainer& c, SocialSubSection s) {
        c.read(socialSubSectionProvider.notifier()).set(s);
    };
    h->distractionFree = [](ConsumerRef& ref) { return ref.watch(distractionFreeModeProvider); };
    h->disableDistractionFree = [](ProviderContainer& c) { c.read(distractionFreeModeProvider.notifier()).disable(); };
    h->requestWorldNode = [](ProviderContainer& c, const tessarine_client::UuidValue& id) {
        c.read(requestedWorldNodeProvider.notifier()).request(id);
    };
    h->worldBuildingUnsaved = [](ProviderContainer& c) { return c.read(worldBuildingGuardProvider); };
    h->saveWorldBuilding = [](ProviderContainer& c) { return c.read(worldBuildingGuardProvider.notifier()).saveAndClear(); };
    h->discardWorldBuilding = [](ProviderContainer& c) { c.read(worldBuildingGuardProvider.notifier()).markClean(); };

    h->projectList = [](ConsumerRef& ref) { return ref.watch(projectListProvider); };
    h->projectFullList = [](ConsumerRef& ref) { return ref.watch(projectFullListProvider); };
    h->pinnedProjects = [](ConsumerRef& ref) { return ref.watch(pinnedProjectsProvider); };
    h->currentProject = [](ProviderContainer& c) -> std::optional<tessarine_client::Project> {
        // The value is copied out on return, because p points into this local result. As this is a
        // read, a later change of project does not notify the caller.
        const auto v = c.read(initialLoadProvider);
        if (const auto* p = v.valueOrNull()) return *p;
        return std::nullopt;
    };
    h->setActiveProject = [](ProviderContainer& c, tessarine_client::Project p) {
        return AuthorActions::setActiveProject(c, std::move(p));
    };

    h->cacheWarming = [](ConsumerRef& ref) -> std::optional<CacheWarmingView> {
        // Always returns a view, even when nothing is being fetched; active tells the two apart.
        const WarmingState s = ref.watch(cacheWarmingProvider);
        return CacheWarmingView{s.total, s.done, s.active};
    };
    // The order matters: values are dropped first and the tabs reloaded last, so that the tabs
    // fetch fresh data and not the old cached values. Without a workspace the tab step is skipped.
    h->invalidateAll = [](ProviderContainer& c) {
        c.invalidate(authorProfileProvider);
        c.invalidate(authorActivityLogProvider);
        invalidateProjectData(c);
        c.invalidate(projectFullListProvider);
        c.invalidate(pinnedProjectsProvider);
        c.invalidate(projectBooksProvider);
        c.invalidate(bookDraftsProvider);
        c.invalidate(draftChaptersAndScenesProvider);
        c.invalidateTagged(kUserDataTag);
        // Open tabs without unsaved work show the fresh data too.
        if (const auto workspace = c.read(liveReloadWorkspaceProvider)) workspace->reloadCleanTabs();
    };
    // Waits for the two loads in turn. Each has its own try block, so a failed profile neither
    // reaches the caller nor cuts short the wait for the project list.
    h->awaitReload = [](ProviderContainer& c) -> QCoro::Task<void> {
        try {
            (void)co_await c.read(authorProfileProvider.future());
        } catch (...) {
        }
        try {
            (void)co_await c.read(projectListProvider.future());
        } catch (...) {
        }
    };
    // Lighter than invalidateAll: tagged providers and open tabs are left alone.
    h->refreshBasics = [](ProviderContainer& c) {
        c.invalidate(authorProfileProvider);
        c.invalidate(initialLoadProvider);
        c.invalidate(projectListProvider);
    };

    // Reduces the queue's state to what the banner needs. Three waiting entries with no error and
    // no conflict give pending 3, failed false and no conflictSceneId.
    h->writeQueue = [](ConsumerRef& ref) {
        const WriteQueueState& s = ref.watch(writeQueueProvider);
        WriteQueueView v;
        v.pending = static_cast<int>(s.count());
        v.replaying = s.syncing;
        v.failed = s.lastError.has_value();
        if (s.pendingConflict) v.conflictSceneId = QString::fromStdString(s.pendingConflict->sceneId.toString());
        return v;
    };
    h->retryQueue = [](ProviderContainer& c) { c.read(writeQueueProvider.notifier()).startFlush(); };
    // Contains no wait of its own: the task is done once the notifier's call returns, and the
    // queue's new state reaches the banner through writeQueue.
    h->resolveConflict = [](ProviderContainer& c, bool keepLocal) -> QCoro::Task<void> {
        c.read(writeQueueProvider.notifier()).resolveConflict(keepLocal);
        co_return;
    };
    // Unlike invalidateAll, does not reload the open tabs.
    h->reloadAfterReplay = [](ProviderContainer& c) {
        invalidateProjectData(c);
        c.invalidateTagged(kUserDataTag);
    };
    return h;
}

}  // namespace tessarine_studio
