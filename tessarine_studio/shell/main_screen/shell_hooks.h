#pragma once

// What the main screen and its bars and banners (shell) need of the author's data. Start-up fills
// the hooks from the data providers; a hook left empty gives the neutral behaviour written beside
// it, so the shell runs (and is tested) on its own. What the shell needs of features goes through
// the registries (core/registry), never through a hook.

#include "core/session/auth_invalidation.h"
#include "core/navigation/tessarine_section.h"
#include "core/providers/navigation_provider.h"
#include "core/state/async_value.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_client {
struct AuthorProfile;
struct Project;
struct SearchResult;
class UuidValue;
}  // namespace tessarine_client

namespace tessarine_studio {

class ConsumerRef;

// Progress of fetching the current project's scenes for offline use.
struct CacheWarmingView {
    int total = 0;
    int warmed = 0;
    bool active = false;
};

// The offline write queue as the banner shows it.
struct WriteQueueView {
    int pending = 0;        // entries waiting
    bool replaying = false;
    bool failed = false;    // the last replay stopped with an error
    std::optional<QString> conflictSceneId;  // a scene changed elsewhere while offline
};

using ProjectList = std::vector<tessarine_client::Project>;

struct ShellHooks {
    // ---- the author -------------------------------------------------------------------------
    // Empty: no profile and not loading (the content shows; nothing author-specific).
    std::function<AsyncValue<tessarine_client::AuthorProfile>(ConsumerRef&)> authorProfile;
    // Empty: the version is not known (no label).
    std::function<std::optional<QString>(ConsumerRef&)> appVersion;
    // Empty: quests on, AI off (the values while the author's settings are unknown).
    std::function<bool(ConsumerRef&)> questsEnabled;
    std::function<bool(ConsumerRef&)> aiEnabled;
    // Watches the long-lived streams (presence, live reload, notifications, release updates,
    // cache warming) so they run while the main screen is shown. Empty: none.
    std::function<void(ConsumerRef&)> keepStreamsAlive;
    // True while an administrator looks at another author's workspace. Empty: never.
    std::function<bool(ConsumerRef&)> impersonating;

    // ---- navigation and view state -----------------------------------------------------------
    std::function<SocialSubSection(ConsumerRef&)> socialSubSection;  // empty: authors
    std::function<void(ProviderContainer&, SocialSubSection)> setSocialSubSection;
    std::function<bool(ConsumerRef&)> distractionFree;                  // empty: off
    std::function<void(ProviderContainer&)> disableDistractionFree;
    std::function<void(ProviderContainer&, const tessarine_client::UuidValue&)> requestWorldNode;
    // The world-node editor's unsaved edits. Empty: never unsaved.
    std::function<bool(ProviderContainer&)> worldBuildingUnsaved;
    std::function<QCoro::Task<void>(ProviderContainer&)> saveWorldBuilding;
    std::function<void(ProviderContainer&)> discardWorldBuilding;

    // ---- projects ----------------------------------------------------------------------------
    // Empty: no projects.
    std::function<AsyncValue<ProjectList>(ConsumerRef&)> projectList;
    std::function<AsyncValue<ProjectList>(ConsumerRef&)> projectFullList;
    std::function<AsyncValue<ProjectList>(ConsumerRef&)> pinnedProjects;
    std::function<AsyncValue<ProjectList>(ConsumerRef&)> teamProjects;
    // The active project with its books, drafts, chapters and scenes; none when not loaded.
    std::function<std::optional<tessarine_client::Project>(ProviderContainer&)> currentProject;
    std::function<QCoro::Task<void>(ProviderContainer&, tessarine_client::Project)> setActiveProject;

    // ---- top bar -----------------------------------------------------------------------------
    std::function<std::optional<CacheWarmingView>(ConsumerRef&)> cacheWarming;  // empty: idle
    // The server search. Empty: through the server client of clientProvider.
    std::function<QCoro::Task<std::vector<tessarine_client::SearchResult>>(
        ProviderContainer&, tessarine_client::UuidValue authorId, QString query)>
        search;
    // The refresh button: drop every data provider's value and rebuild clean workspace tabs.
    // Empty: the providers tagged kUserDataTag.
    std::function<void(ProviderContainer&)> invalidateAll;
    // Completes when the profile and the project list have loaded again (failures included).
    std::function<QCoro::Task<void>(ProviderContainer&)> awaitReload;
    // The mobile bar's "Refresh": the profile, the initial load and the project list.
    std::function<void(ProviderContainer&)> refreshBasics;

    // ---- offline queue -----------------------------------------------------------------------
    std::function<WriteQueueView(ConsumerRef&)> writeQueue;  // empty: nothing queued
    std::function<void(ProviderContainer&)> retryQueue;
    std::function<QCoro::Task<void>(ProviderContainer&, bool keepLocal)> resolveConflict;
    // After a replay emptied the queue: reload the project data from the server.
    std::function<void(ProviderContainer&)> reloadAfterReplay;
};

// The shell's hooks: by default the studio's providers (studio_shell_hooks.h); tests override it.
extern const Provider<std::shared_ptr<const ShellHooks>> shellHooksProvider;

// The hooks of the container (never null). Coroutines keep the pointer across their waits.
const ShellHooks& shellHooks(ProviderContainer& container);
std::shared_ptr<const ShellHooks> shellHooksPtr(ProviderContainer& container);

}  // namespace tessarine_studio
