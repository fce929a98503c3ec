/*
 * Drops cached provider values in three widths, so that the next read loads them again, and offers
 * a wait for the two loads that matter most. The full refresh and the one after a replay share one
 * helper for the project data and both reach the tagged providers; the basic refresh does neither.
 */
#include "core/providers/user_data_refresh.h"

#include "core/providers/cache_warming_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/presence_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/release_update_stream_provider.h"
#include "core/session/auth_invalidation.h"
#include "core/state/consumer.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

namespace tessarine_studio {

namespace {

// The project data that a finished replay or the refresh button drops.
void invalidateProjectData(ProviderContainer& c) {
    c.invalidate(initialLoadProvider);
    c.invalidate(projectListProvider);
    c.invalidate(authorDailyWordGoalProvider);
    c.invalidate(projectWordCountProvider);
}

}  // namespace

void invalidateAllUserData(ProviderContainer& c) {
    c.invalidate(authorProfileProvider);
    c.invalidate(authorActivityLogProvider);
    // A provider added to this helper is also dropped after each replay, not just here.
    invalidateProjectData(c);
    c.invalidate(projectFullListProvider);
    c.invalidate(pinnedProjectsProvider);
    c.invalidate(teamSharedProjectsProvider);
    c.invalidate(projectBooksProvider);
    c.invalidate(bookDraftsProvider);
    c.invalidate(draftChaptersAndScenesProvider);
    c.invalidateTagged(kUserDataTag);
    // Open tabs without unsaved work show the fresh data too.
    if (const auto workspace = c.read(liveReloadWorkspaceProvider)) workspace->reloadCleanTabs();
}

// Call it after the invalidation, since it only awaits the providers' current futures. The
// container is held by reference and must outlive the coroutine.
QCoro::Task<void> awaitUserDataReload(ProviderContainer& c) {
    // Each wait has its own try, so a failed profile load still leaves the project list awaited;
    // the caller never learns of either failure.
    try {
        (void)co_await c.read(authorProfileProvider.future());
    } catch (...) {
    }
    try {
        (void)co_await c.read(projectListProvider.future());
    } catch (...) {
    }
}

// Tagged providers, word counts and open tabs keep what they have.
void refreshBasics(ProviderContainer& c) {
    c.invalidate(authorProfileProvider);
    c.invalidate(initialLoadProvider);
    c.invalidate(projectListProvider);
}

void reloadAfterReplay(ProviderContainer& c) {
    invalidateProjectData(c);
    c.invalidateTagged(kUserDataTag);
}

// The values are discarded because the watch itself is what counts; presence is kept running too.
void keepAuthorStreamsAlive(ConsumerRef& ref) {
    (void)ref.watch(cacheWarmingProvider);
    (void)ref.watch(liveReloadProvider);
    (void)ref.watch(releaseUpdateStreamProvider);
    (void)ref.watch(presenceProvider);
}

}  // namespace tessarine_studio
