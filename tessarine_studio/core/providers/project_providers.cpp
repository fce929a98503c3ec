/*
 * Reads the author's projects, manuscripts and word goals from the server and offers them as
 * providers. Several start from the author's profile and show an empty value until it is there.
 * The two project lists, the current project and scene text go through the cache store under keys
 * made from the author's or scene's id; the remaining server calls pass their failures on. Other
 * values are derived: the pinned row from the plain list, the word total from the full list, and
 * the scene list and the offline chapters from the current project's tree. Plain helpers walk that
 * tree, where a list at any level may be missing.
 */
#include "core/providers/project_providers.h"

#include "core/local/cache_keys.h"
#include "core/session/auth_invalidation.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/planning_item_lists_tag.h"
#include "core/providers/write_queue_provider.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"
#include "protocol/json.h"

#include <stdexcept>

namespace tessarine_studio {

// The result points into the book's own draft list, so it is valid only while that book lives and
// its drafts are left alone. If several drafts are marked active, the first in list order wins.
const tessarine_client::Draft* activeDraft(const tessarine_client::Book& book) {
    if (!book.drafts) return nullptr;
    for (const auto& d : *book.drafts)
        if (d.isActive) return &d;
    return nullptr;
}

// Sums one draft per book, so alternative drafts do not count twice. With active drafts of 1200
// and 800 words and a third book without an active draft, the answer is 2000; a project without
// books gives 0.
std::int64_t projectWordsWritten(const tessarine_client::Project& project) {
    std::int64_t words = 0;
    if (project.books)
        for (const auto& book : *project.books)
            if (const auto* draft = activeDraft(book)) words += draft->wordCount;
    return words;
}

const Provider<std::optional<std::int64_t>> currentProjectWordsProvider{
    "currentProjectWordsProvider", [](Ref ref) -> std::optional<std::int64_t> {
        // The async values are kept in named locals because valueOrNull hands out a pointer into
        // them.
        const auto profile = ref.watch(authorProfileProvider);
        const auto* author = profile.valueOrNull();
        if (!author || !author->currentProjectId) return std::nullopt;
        const auto projects = ref.watch(projectFullListProvider);
        const auto* list = projects.valueOrNull();
        if (!list) return std::nullopt;
        // A project that is found but has no words gives 0, while an id that is not in the list
        // gives none. Screens can therefore tell "nothing written" from "not known".
        for (const auto& p : *list)
            if (p.id == *author->currentProjectId) return projectWordsWritten(p);
        return std::nullopt;
    }};

using tessarine_client::AuthorProfile;
using tessarine_client::Json;
using tessarine_client::Project;

namespace {

// Copies the records into a plain vector, so the result no longer depends on the server's answer
// staying alive.
template <typename T>
std::vector<T> toVector(const tessarine_client::RecordList<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

// The profile for providers that show their empty value while it loads or fails: they are
// built again when it arrives.
std::optional<AuthorProfile> profileOrNone(const Ref& ref) {
    // The watch is what ties the calling provider to the profile, so callers ask for the profile
    // before they return their empty value. Loading and failure both come out as none and cannot
    // be told apart here.
    const auto value = ref.watch(authorProfileProvider);
    return value.when([](const AuthorProfile& p) { return std::optional<AuthorProfile>(p); },
                      [](const std::exception_ptr&) { return std::optional<AuthorProfile>(); },
                      [] { return std::optional<AuthorProfile>(); });
}

// A missing list reads as an empty one.
template <typename T>
const tessarine_client::RecordList<T>& listOrEmpty(const std::optional<tessarine_client::RecordList<T>>& list) {
    // One shared empty list per record type stands in for a missing one, so callers can loop over
    // a reference without copying. When the list is present the reference points into the
    // argument, which must outlive the loop.
    static const tessarine_client::RecordList<T> empty;
    return list ? *list : empty;
}

std::shared_ptr<tessarine_client::Client> clientOf(const Ref& ref) { return ref.read(clientProvider); }

// One try of the server, quietly: offline or failing, the last list or project we saw, or nothing.
constexpr FetchPolicy kOneQuietTry{.attempts = 1, .logServingCache = false};

// Without a profile there is no author id to build the cache key from, so the list is empty and
// neither cache nor server is asked.
QCoro::Task<std::vector<Project>> buildProjectList(Ref ref) {
    const auto profile = profileOrNone(ref);
    if (!profile) co_return std::vector<Project>();
    const auto store = ref.read(cacheStoreProvider);
    const auto client = clientOf(ref);
    const AuthorProfile author = *profile;
    // The lambda is a coroutine that reads its captures after it has been called, so they are
    // copies of the client pointer and the profile. The function object has to live until its task
    // is done, which is why it is moved into the cache call.
    std::function<QCoro::Task<std::vector<Project>>()> fetch = [client, author]() -> QCoro::Task<std::vector<Project>> {
        co_return toVector(co_await client->projects.getProjectsForAuthor(author));
    };
    auto task = fetchListWithCache<Project>(
        *store, CK::projectList(author.id), std::move(fetch), "project list",
        [](const Json& j) { return Project::fromJson(j); }, [](const Project& p) { return p.toJson(); },
        ref.read(fetchRetryDelayProvider), kOneQuietTry);
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<Project>> buildInitialLoad(Ref ref) {
    const auto profile = profileOrNone(ref);
    if (!profile) co_return std::nullopt;
    const auto store = ref.read(cacheStoreProvider);
    const auto client = clientOf(ref);
    const auto authorId = profile->id;
    const std::string key = CK::currentProject(authorId);
    // The store is captured as well, because the fetch itself drops the cached project once the
    // server has answered. A failing call throws before that point and leaves the cached copy in
    // place for the fallback.
    std::function<QCoro::Task<std::optional<Project>>()> fetch = [client, store, key,
                                                                  authorId]() -> QCoro::Task<std::optional<Project>> {
        auto project = co_await client->projects.getAuthorCurrentProject(authorId);
        // A later offline start must not bring back a project the author no longer has open.
        if (!project) store->remove(key);
        co_return project;
    };
    auto task = fetchWithCache<Project>(
        *store, key, std::move(fetch), "current project", [](const Json& j) { return Project::fromJson(j); },
        [](const Project& p) { return p.toJson(); }, ref.read(fetchRetryDelayProvider), kOneQuietTry);
    co_return co_await std::move(task);
}

// A list by id from the server; empty without an id, failures passed on.
template <typename T, typename Call>
auto listById(Call call) {
    // The record type is named by the caller and the call's type is deduced. The local client
    // pointer keeps the client alive across the await, since the call receives only a reference to
    // it.
    return [call](Ref ref, OptionalId id) -> QCoro::Task<std::vector<T>> {
        if (!id) co_return std::vector<T>();
        const auto client = clientOf(ref);
        co_return toVector(co_await call(*client, *id));
    };
}

}  // namespace

const FutureProvider<std::vector<Project>> projectListProvider{"projectListProvider", buildProjectList, {kUserDataTag}};

const FutureProvider<std::vector<Project>> projectFullListProvider{
    "projectFullListProvider",
    [](Ref ref) -> QCoro::Task<std::vector<Project>> {
        const auto profile = profileOrNone(ref);
        if (!profile) co_return std::vector<Project>();
        const auto store = ref.read(cacheStoreProvider);
        const auto client = clientOf(ref);
        // The key stays a named local because it is needed twice: for the cached fetch and for the
        // lookup after a failure. It differs from the plain list's key, so the two cached lists do
        // not overwrite each other.
        const std::string key = CK::projectFullList(profile->id);
        const tessarine_client::UuidValue authorId = profile->id;
        std::function<QCoro::Task<std::vector<Project>>()> fetch = [client, authorId]() -> QCoro::Task<std::vector<Project>> {
            co_return toVector(co_await client->projects.getFullProjectsForAuthor(authorId));
        };
        // There are three ways out: the list from the server or the cache, the error itself when a
        // copy is stored but the read still failed, and the plain list when no copy is stored. A
        // co_await is not allowed inside a catch handler, so the handler only decides whether to
        // rethrow, and the fallback is awaited after it.
        try {
            co_return co_await fetchListWithCache<Project>(
                *store, key, std::move(fetch), "full project list", [](const Json& j) { return Project::fromJson(j); },
                [](const Project& p) { return p.toJson(); }, ref.read(fetchRetryDelayProvider),
                {.attempts = 1, .logServingCache = false, .failWithoutCopy = true});
        } catch (...) {
            // A damaged copy fails the read.
            if (store->get(key)) throw;
        }
        // Offline or failing with no full list kept: the plain list the pinned row reads, so the
        // cards and the pinned row show the same projects.
        co_return co_await ref.watch(projectListProvider.future());
    },
    {kUserDataTag}};

const FutureProvider<std::vector<Project>> pinnedProjectsProvider{
    "pinnedProjectsProvider",
    [](Ref ref) -> QCoro::Task<std::vector<Project>> {
        // Built on the plain list's future, so pinning costs no server call of its own, and
        // invalidating projectListProvider refreshes this row too.
        const auto projects = co_await ref.watch(projectListProvider.future());
        std::vector<Project> pinned;
        for (const auto& p : projects)
            if (p.isPinned) pinned.push_back(p);
        co_return pinned;
    },
    {kUserDataTag}};

const FutureProvider<std::vector<Project>> teamSharedProjectsProvider{
    "teamSharedProjectsProvider",
    [](Ref ref) -> QCoro::Task<std::vector<Project>> {
        // The profile only decides whether to ask at all; its id is not sent with the request.
        const auto profile = profileOrNone(ref);
        if (!profile) co_return std::vector<Project>();
        const auto client = clientOf(ref);
        co_return toVector(co_await client->team.getTeamSharedProjects());
    },
    {kUserDataTag}};

// Besides giving the current project, this tree feeds allScenesProvider and the offline path of
// draftChaptersAndScenesProvider, so a change to what it loads changes both.
const FutureProvider<std::optional<Project>> initialLoadProvider{
    "initialLoadProvider", buildInitialLoad, {kUserDataTag}};

const FutureProviderFamily<std::vector<tessarine_client::Book>, OptionalId> projectBooksProvider{
    "projectBooksProvider",
    listById<tessarine_client::Book>([](tessarine_client::Client& c, const tessarine_client::UuidValue& id) {
        return c.projects.getBooksForProject(id);
    }),
    {kUserDataTag}};

const FutureProviderFamily<std::vector<tessarine_client::Draft>, OptionalId> bookDraftsProvider{
    "bookDraftsProvider",
    listById<tessarine_client::Draft>([](tessarine_client::Client& c, const tessarine_client::UuidValue& id) {
        return c.projects.getDraftsForBook(id);
    }),
    {kUserDataTag}};

const FutureProviderFamily<std::vector<tessarine_client::Chapter>, OptionalId> draftChaptersAndScenesProvider{
    "draftChaptersAndScenesProvider",
    [](Ref ref, OptionalId draftId) -> QCoro::Task<std::vector<tessarine_client::Chapter>> {
        if (!draftId) co_return std::vector<tessarine_client::Chapter>();
        const auto client = clientOf(ref);
        const auto id = *draftId;
        // The server's error is kept so that the fallback can be awaited outside the handler. It
        // is thrown again when the cached project cannot supply the draft, and the caller then
        // sees the original cause.
        std::exception_ptr error;
        try {
            co_return toVector(co_await client->projects.getChaptersAndScenesForDraft(id));
        } catch (...) {
            error = std::current_exception();
        }
        // Offline: the draft as the cached project tree holds it, with the writes queued since.
        const auto project = co_await ref.watch(initialLoadProvider.future());
        // All drafts of all books are searched, not just the active ones, but only in the current
        // project: a draft of another project ends in the rethrow. A draft that is found without
        // chapters gives an empty list, not an error.
        if (project)
            for (const auto& book : listOrEmpty(project->books))
                for (const auto& draft : listOrEmpty(book.drafts))
                    if (draft.id == id) co_return toVector(listOrEmpty(draft.chapters));
        std::rethrow_exception(error);
    },
    {kUserDataTag}};

const ProviderFamily<std::vector<tessarine_client::Scene>, OptionalId> allScenesProvider{
    "allScenesProvider",
    [](Ref ref, OptionalId projectId) {
        std::vector<tessarine_client::Scene> scenes;
        // Watched before the id is checked, so a family member that answers empty now is built
        // again when the current project changes.
        const auto current = ref.watch(initialLoadProvider);
        const auto* project = current.valueOrNull();
        // Two layers are checked: a null pointer means the load has no value yet, while an empty
        // optional means it finished and the author has no current project. The id comparison
        // keeps scenes of the open project from being shown under another one.
        if (!projectId || !project || !project->has_value() || (*project)->id != *projectId) return scenes;
        // Scenes come in tree order and from every draft, active or not, so a book with two drafts
        // contributes the scenes of both.
        for (const auto& book : listOrEmpty((*project)->books))
            for (const auto& draft : listOrEmpty(book.drafts))
                for (const auto& chapter : listOrEmpty(draft.chapters))
                    for (const auto& scene : listOrEmpty(chapter.scenes)) scenes.push_back(scene);
        return scenes;
    },
    {kUserDataTag}};

const FutureProviderFamily<std::optional<std::string>, OptionalId> sceneContentProvider{
    "sceneContentProvider",
    [](Ref ref, OptionalId sceneId) -> QCoro::Task<std::optional<std::string>> {
        // The order of the steps matters: the queue is asked first, and only without queued
        // writes, or when the cache holds no text for them, does the read go to the server.
        if (!sceneId) co_return std::nullopt;
        const auto store = ref.read(cacheStoreProvider);
        const auto client = clientOf(ref);
        const auto id = *sceneId;
        // A save still queued is newer than the server's copy: the cache holds its text, and an
        // editor opened on the server's copy would save the older text over it.
        if (ref.read(writeQueueProvider.notifier()).holdsStoredWritesOf(id))
            if (auto cached = store->get(CK::sceneContent(id))) co_return std::move(cached);
        // Arguments go through named values: temporaries inside a co_await are not safe with
        // every compiler we build with.
        std::function<QCoro::Task<std::optional<std::string>>()> fetch = [client, id]() {
            // This lambda is not a coroutine; it passes the client's own task straight on.
            // Captured by value, the client lives as long as the function object does.
            return client->projects.getSceneContent(id);
        };
        // No policy is passed here, unlike for the project lists, so the function's own defaults
        // for tries and logging apply.
        auto task = fetchStringWithCache(*store, CK::sceneContent(id), std::move(fetch), "sceneContent",
                                         ref.read(fetchRetryDelayProvider));
        co_return co_await std::move(task);
    },
    {kUserDataTag}};

const FutureProviderFamily<std::optional<std::string>, OptionalId> sceneLastUpdatedProvider{
    "sceneLastUpdatedProvider",
    [](Ref ref, OptionalId sceneId) -> QCoro::Task<std::optional<std::string>> {
        if (!sceneId) co_return std::nullopt;
        const auto client = clientOf(ref);
        // Goes past the cache, so a failure reaches the caller and no old stamp can be taken for
        // the current one.
        co_return co_await client->projects.getSceneLastUpdated(*sceneId);
    },
    {kUserDataTag}};

// Setting an equal count leaves the state alone, so watchers are not woken for nothing. Otherwise
// the whole map is copied, changed and put in place as a new state: with a scene at 120, setting
// 120 returns early and setting 125 replaces the map, keeping the other scenes' counts.
void SceneWordCountOverrides::set(const tessarine_client::UuidValue& sceneId, std::int64_t wordCount) {
    const auto found = state().find(sceneId);
    if (found != state().end() && found->second == wordCount) return;
    SceneWordCounts next = state();
    next[sceneId] = wordCount;
    setState(std::move(next));
}

// The two providers share a notifier class but hold separate maps. Through the second one the
// wordCount argument of set carries a character count.
const NotifierProvider<SceneWordCountOverrides> sceneWordCountOverridesProvider{"sceneWordCountOverridesProvider"};
const NotifierProvider<SceneWordCountOverrides> sceneCharacterCountOverridesProvider{
    "sceneCharacterCountOverridesProvider"};

const FutureProvider<std::pair<std::int64_t, std::int64_t>> projectWordCountProvider{
    "projectWordCountProvider",
    [](Ref ref) -> QCoro::Task<std::pair<std::int64_t, std::int64_t>> {
        const auto profile = profileOrNone(ref);
        if (!profile) co_return std::pair<std::int64_t, std::int64_t>(0, 0);
        const auto client = clientOf(ref);
        // The current project's id may be none and is handed to the server as it is; only a
        // missing profile gives (0, 0) here.
        co_return co_await client->projects.getProjectWordCount(profile->currentProjectId);
    },
    {kUserDataTag}};

const FutureProvider<std::vector<tessarine_client::AuthorWordGoal>> authorWordGoalHistoryProvider{
    "authorWordGoalHistoryProvider", [](Ref ref) -> QCoro::Task<std::vector<tessarine_client::AuthorWordGoal>> {
        // Waits for the profile instead of using profileOrNone, so the history stays loading until
        // the profile is there and fails if the profile fails. The daily goal below shows none in
        // both cases.
        const AuthorProfile profile = co_await ref.watch(authorProfileProvider.future());
        const auto client = clientOf(ref);
        co_return toVector(co_await client->projects.getWordGoalHistory(profile.id));
    }};

const FutureProvider<std::optional<tessarine_client::AuthorWordGoal>> authorDailyWordGoalProvider{
    "authorDailyWordGoalProvider", [](Ref ref) -> QCoro::Task<std::optional<tessarine_client::AuthorWordGoal>> {
        const auto profile = profileOrNone(ref);
        if (!profile) co_return std::nullopt;
        const auto client = clientOf(ref);
        co_return co_await client->projects.getTodaysWordGoal(profile->id);
    }};

// The return inside the innermost loop ends the whole walk, not just the current chapter: if visit
// answers true for the second scene, no later chapter, draft or book is looked at. Inactive drafts
// are walked too. The references given to visit point into the project, so a visitor that keeps
// their addresses must not outlive it.
void forEachScene(const Project& project,
                  const std::function<bool(const tessarine_client::Chapter&, const tessarine_client::Scene&)>& visit) {
    if (!project.books) return;
    for (const tessarine_client::Book& book : *project.books) {
        if (!book.drafts) continue;
        for (const tessarine_client::Draft& draft : *book.drafts) {
            if (!draft.chapters) continue;
            for (const tessarine_client::Chapter& chapter : *draft.chapters) {
                if (!chapter.scenes) continue;
                for (const tessarine_client::Scene& scene : *chapter.scenes)
                    if (visit(chapter, scene)) return;
            }
        }
    }
}

}  // namespace tessarine_studio
