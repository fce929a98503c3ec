// The project providers: cached lists and current project when the server cannot be reached,
// the cache rules, the scenes of the current tree, word-count overrides and the empty values
// while the profile is unavailable.
#include "core/providers/tests/studio_test_support.h"

#include "core/local/cache_keys.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::Project;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

namespace {

// Checks how the project providers choose between the server's answer, the cached JSON and an
// empty value. A test fills the cache and scripts the server's answers, calls start, and then
// loads the profile, because the author's cache keys and requests depend on its id. Each load
// returns a result holding a value or an error, which lets the tests tell an empty success from a
// failure. This id goes into both the profile and the cache keys; if the two differed, the seeded
// copies would not be found.
const UuidValue kAuthorId = UuidValue::parse("aa000000-0000-4000-8000-000000000001");

AuthorProfile profile() {
    AuthorProfile p;
    p.id = kAuthorId;
    // The cached profile is filed under this sign-in id, while lists and the current project are
    // filed under the author id above.
    p.authUserId = kUserId;
    p.penName = std::string("Ada Quill");
    return p;
}

Project project(const char* id, const char* name, bool pinned = false) {
    Project p;
    p.id = UuidValue::parse(id);
    p.name = name;
    p.isPinned = pinned;
    p.authorId = kAuthorId;
    return p;
}

tessarine_client::Scene scene(const char* name) {
    tessarine_client::Scene s;
    s.title = name;
    return s;
}

// A project whose one book has two drafts; scenes in tree order: a1 a2 b1 | c1.
Project currentProjectWithTree() {
    // Same id, name and pin as the first entry of the list in seedCache, so the cached current
    // project is also a member of the cached list.
    Project p = project("cc000000-0000-4000-8000-000000000001", "Dune", true);
    tessarine_client::Chapter c1, c2, c3;
    c1.scenes = RecordList<tessarine_client::Scene>{scene("a1"), scene("a2")};
    c2.scenes = RecordList<tessarine_client::Scene>{scene("b1")};
    c3.scenes = RecordList<tessarine_client::Scene>{scene("c1")};
    tessarine_client::Chapter empty;  // no scene list at all
    tessarine_client::Draft d1, d2;
    // The chapter without a list stands between two filled ones, so a walk that stopped at it
    // would lose b1.
    d1.chapters = RecordList<tessarine_client::Chapter>{c1, empty, c2};
    d2.chapters = RecordList<tessarine_client::Chapter>{c3};
    tessarine_client::Book book;
    book.projectId = p.id;
    book.drafts = RecordList<tessarine_client::Draft>{d1, d2};
    p.books = RecordList<tessarine_client::Book>{book};
    return p;
}

// Keeps the order of the input, so comparing the names checks the order of the projects too.
std::vector<std::string> names(const std::vector<Project>& projects) {
    std::vector<std::string> out;
    for (const auto& p : projects) out.push_back(p.name);
    return out;
}

class ProjectProvidersTest : public StudioFixture {
protected:
    void answerProfile() {
        server.onJson("author.getAuthorProfile", profile().toJson());
        server.on("colorScheme.listMySchemes", "[]");
        server.on("bookFormat.listMyFormats", "[]");
    }
    // Emma alone is not pinned, which gives the pinned list something to leave out. Call it before
    // start, so the copies are there when the providers first read.
    void seedCache() {
        cache->put(CK::profile(kUserId), tessarine_client::dumpJson(profile().toJson()));
        cache->put(CK::projectList(kAuthorId), tessarine_client::dumpJson(jsonList(std::vector{
                                                   project("cc000000-0000-4000-8000-000000000001", "Dune", true),
                                                   project("cc000000-0000-4000-8000-000000000002", "Emma"),
                                                   project("cc000000-0000-4000-8000-000000000003", "Ivanhoe", true)})));
        cache->put(CK::currentProject(kAuthorId), tessarine_client::dumpJson(currentProjectWithTree().toJson()));
    }
    template <typename P>
    auto load(const P& provider) {
        return finish(container().read(provider.future()));
    }
    // The profile first: until it has arrived the author's providers show their empty values.
    void loadProfile() {
        const auto p = load(authorProfileProvider);
        ASSERT_TRUE(p.value) << p.message();
    }
};

TEST_F(ProjectProvidersTest, OfflineStartServesCachedListsAndCurrentProjectButNotTheTreeLists) {
    seedCache();
    start(false);
    loadProfile();

    const auto list = load(projectListProvider);
    ASSERT_TRUE(list.value) << list.message();
    EXPECT_EQ(names(*list.value), (std::vector<std::string>{"Dune", "Emma", "Ivanhoe"}));

    const auto pinned = load(pinnedProjectsProvider);
    ASSERT_TRUE(pinned.value) << pinned.message();
    // Filtered from the cached list and in its order: of Dune, Emma and Ivanhoe, the first and
    // third are pinned.
    EXPECT_EQ(names(*pinned.value), (std::vector<std::string>{"Dune", "Ivanhoe"}));

    const auto current = load(initialLoadProvider);
    ASSERT_TRUE(current.value) << current.message();
    // Two optionals are nested here: the outer one says that the load succeeded, the inner one
    // whether there is a current project.
    ASSERT_TRUE(current.value->has_value());
    EXPECT_EQ((*current.value)->name, "Dune");

    const OptionalId someId = UuidValue::parse("dd000000-0000-4000-8000-000000000001");
    // The three lists below the project have no cached copy to fall back on, so offline they
    // report an error and not an empty list, which would look like a project without books.
    EXPECT_TRUE(load(projectBooksProvider(someId)).error);
    EXPECT_TRUE(load(bookDraftsProvider(someId)).error);
    EXPECT_TRUE(load(draftChaptersAndScenesProvider(someId)).error);
    // The projects home's cards read the same cached list as the pinned row, so the two agree.
    const auto full = load(projectFullListProvider);
    ASSERT_TRUE(full.value) << full.message();
    EXPECT_EQ(names(*full.value), (std::vector<std::string>{"Dune", "Emma", "Ivanhoe"}));
}

// Offline, the full list kept by an earlier run is what the cards show; a damaged one fails the
// read and is not hidden behind the plain list.
TEST_F(ProjectProvidersTest, OfflineTheKeptFullListIsServedAndADamagedOneFails) {
    seedCache();
    // Holds Emma alone, unlike the three names of the plain list, so the result shows which of the
    // two copies was read.
    cache->put(CK::projectFullList(kAuthorId),
               tessarine_client::dumpJson(jsonList(std::vector{project("cc000000-0000-4000-8000-000000000002", "Emma")})));
    start(false);
    loadProfile();
    const auto kept = load(projectFullListProvider);
    ASSERT_TRUE(kept.value) << kept.message();
    EXPECT_EQ(names(*kept.value), (std::vector<std::string>{"Emma"}));

    // Valid JSON of the wrong shape: an object where a list is expected. The failure must come
    // from decoding the list, not from parsing the text.
    cache->put(CK::projectFullList(kAuthorId), "{\"not\": \"a list\"}");
    // Makes the next load read the cache again instead of giving back the list already loaded.
    container().invalidate(projectFullListProvider);
    EXPECT_TRUE(load(projectFullListProvider).error);
}

TEST_F(ProjectProvidersTest, OfflineWithoutCachedCopiesGivesEmptyValues) {
    // The profile is still cached, so what is tested is missing lists and not a missing author.
    cache->put(CK::profile(kUserId), tessarine_client::dumpJson(profile().toJson()));
    start(false);
    loadProfile();
    const auto list = load(projectListProvider);
    ASSERT_TRUE(list.value) << list.message();
    // With neither server nor copy the list is a successful empty value, in contrast to a damaged
    // copy, which is an error.
    EXPECT_TRUE(list.value->empty());
    const auto current = load(initialLoadProvider);
    ASSERT_TRUE(current.value) << current.message();
    EXPECT_FALSE(current.value->has_value());
}

TEST_F(ProjectProvidersTest, OnlineLoadsReplaceTheCachedCopies) {
    // The old copies hold other projects, so finding Middlemarch in the cache afterwards proves
    // that they were overwritten.
    seedCache();
    answerProfile();
    server.onJson("projects.getProjectsForAuthor",
                  jsonList(std::vector{project("cc000000-0000-4000-8000-000000000009", "Middlemarch")}));
    Project fresh = project("cc000000-0000-4000-8000-000000000009", "Middlemarch");
    server.onJson("projects.getAuthorCurrentProject", fresh.toJson());
    start();
    loadProfile();

    ASSERT_TRUE(load(projectListProvider).value);
    // A missing entry reads as an empty list, so the size check fails cleanly and the index below
    // it is not reached.
    const auto cachedList = tessarine_client::parseJson(cache->get(CK::projectList(kAuthorId)).value_or("[]"));
    ASSERT_EQ(cachedList.size(), 1u);
    EXPECT_EQ(cachedList[0]["name"], "Middlemarch");
    // The author's whole record goes to the server.
    const auto asked = server.calls("projects.getProjectsForAuthor");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(tessarine_client::parseJson(asked[0].body)["profile"]["id"], kAuthorId.toString());

    ASSERT_TRUE(load(initialLoadProvider).value);
    // The defaults turn a missing entry or a missing name into an empty string, so the comparison
    // fails instead of throwing.
    EXPECT_EQ(tessarine_client::parseJson(cache->get(CK::currentProject(kAuthorId)).value_or("{}")).value("name", ""),
              "Middlemarch");
}

TEST_F(ProjectProvidersTest, NoCurrentProjectOnTheServerDeletesTheCachedOne) {
    seedCache();
    answerProfile();
    // A null answer is a success that says there is no current project. It differs from an
    // unreachable server, for which the cached project would be served.
    server.on("projects.getAuthorCurrentProject", "null");
    start();
    loadProfile();
    const auto current = load(initialLoadProvider);
    ASSERT_TRUE(current.value) << current.message();
    EXPECT_FALSE(current.value->has_value());
    // The copy has to go as well, or a later offline start would bring back a project the server
    // no longer names as current.
    EXPECT_FALSE(cache->get(CK::currentProject(kAuthorId)));
}

TEST_F(ProjectProvidersTest, CorruptCachedListFailsTheProvider) {
    seedCache();
    // Not parseable at all. The provider reports the damage as an error and does not pass it off
    // as an empty list.
    cache->put(CK::projectList(kAuthorId), "{not json");
    start(false);
    loadProfile();
    EXPECT_TRUE(load(projectListProvider).error);
}

TEST_F(ProjectProvidersTest, AllScenesWalksEveryDraftOfTheCurrentProjectOnly) {
    seedCache();
    start(false);
    loadProfile();
    // The scenes come from the current project already in memory and are read below without
    // waiting, so it has to be loaded first.
    ASSERT_TRUE(load(initialLoadProvider).value);
    struct Case {
        const char* name;
        OptionalId projectId;
        std::vector<std::string> scenes;
    };
    // For the current project the walk gives a1 and a2 from the first chapter, nothing from the
    // one without a list, b1 from the next, and c1 from the second draft. The second id is in the
    // cached list but is not the current project, so it gives no scenes.
    const Case cases[] = {
        {"current", UuidValue::parse("cc000000-0000-4000-8000-000000000001"), {"a1", "a2", "b1", "c1"}},
        {"another project", UuidValue::parse("cc000000-0000-4000-8000-000000000002"), {}},
        {"no id", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& s : container().read(allScenesProvider(c.projectId))) got.push_back(s.title);
        EXPECT_EQ(got, c.scenes) << c.name;
    }
}

TEST_F(ProjectProvidersTest, ProfileBranchingProvidersYieldEmptyValuesWhileTheProfileFails) {
    start(false, false);  // nobody signed in: the profile fails
    const auto count = load(projectWordCountProvider);
    ASSERT_TRUE(count.value);
    // The failed profile is turned into a successful pair of zeros; the next three providers
    // likewise succeed with their own empty value.
    EXPECT_EQ(*count.value, (std::pair<std::int64_t, std::int64_t>(0, 0)));
    const auto current = load(initialLoadProvider);
    ASSERT_TRUE(current.value);
    EXPECT_FALSE(current.value->has_value());
    const auto list = load(projectListProvider);
    ASSERT_TRUE(list.value);
    EXPECT_TRUE(list.value->empty());
    const auto goal = load(authorDailyWordGoalProvider);
    ASSERT_TRUE(goal.value);
    EXPECT_FALSE(goal.value->has_value());
    // The goal history waits for the profile instead, and fails with it.
    EXPECT_TRUE(load(authorWordGoalHistoryProvider).error);
}

TEST_F(ProjectProvidersTest, WordCountAsksForTheProfilesCurrentProject) {
    AuthorProfile p = profile();
    // Set before the profile is serialised, since the server's answer is fixed at that point.
    p.currentProjectId = UuidValue::parse("cc000000-0000-4000-8000-000000000001");
    server.onJson("author.getAuthorProfile", p.toJson());
    server.on("colorScheme.listMySchemes", "[]");
    server.on("bookFormat.listMyFormats", "[]");
    // The pair travels as an array under "p" and is decoded in order, 1200 first and 90000 second.
    server.on("projects.getProjectWordCount", R"({"p":[1200,90000]})");
    start();
    ASSERT_TRUE(load(authorProfileProvider).value);
    const auto count = load(projectWordCountProvider);
    ASSERT_TRUE(count.value) << count.message();
    EXPECT_EQ(*count.value, (std::pair<std::int64_t, std::int64_t>(1200, 90000)));
    const auto asked = server.calls("projects.getProjectWordCount");
    // More than one call is allowed and the last one is checked; back() needs at least one.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(tessarine_client::parseJson(asked.back().body)["projectId"], p.currentProjectId->toString());
}

TEST_F(ProjectProvidersTest, SceneContentFallsBackToTheCache) {
    const UuidValue sceneId = UuidValue::parse("ee000000-0000-4000-8000-000000000001");
    const std::string delta = R"([{"insert":"It was a dark night.\n"}])";
    // The delta is JSON text that is itself sent as a JSON string, so it is quoted and escaped
    // once more here. Decoding the answer gives back exactly the text in delta, and that is also
    // what gets cached.
    server.on("projects.getSceneContent", tessarine_client::dumpJson(Json(delta)));
    start();
    const auto online = load(sceneContentProvider(sceneId));
    ASSERT_TRUE(online.value) << online.message();
    EXPECT_EQ(online.value->value_or(""), delta);
    EXPECT_EQ(cache->get(CK::sceneContent(sceneId)).value_or(""), delta);

    // The server goes away: the copy stands in.
    server.on("projects.getSceneContent", R"({"message":"down"})", 500);
    // Invalidated without a scene id, on the provider as a whole; otherwise the load below could
    // return the earlier online result and never reach the fallback.
    container().invalidate(sceneContentProvider);
    const auto offline = load(sceneContentProvider(sceneId));
    ASSERT_TRUE(offline.value) << offline.message();
    EXPECT_EQ(offline.value->value_or(""), delta);

    // No argument: nothing, and no call.
    const auto none = load(sceneContentProvider(std::nullopt));
    ASSERT_TRUE(none.value);
    EXPECT_FALSE(none.value->has_value());
}

TEST_F(ProjectProvidersTest, WordCountOverrideNotifiesOnlyOnChange) {
    start(false);
    const UuidValue sceneId = UuidValue::parse("ee000000-0000-4000-8000-000000000001");
    int notifications = 0;
    // The subscription is kept in a variable so that it lasts until the notifications have been
    // counted.
    auto sub = container().listen(sceneWordCountOverridesProvider,
                                  [&](const SceneWordCounts*, const SceneWordCounts&) { ++notifications; });
    auto& overrides = container().read(sceneWordCountOverridesProvider.notifier());
    overrides.set(sceneId, 120);
    overrides.set(sceneId, 120);
    overrides.set(sceneId, 121);
    // Three calls make two changes: from no entry to 120, then 120 again without effect, then from
    // 120 to 121.
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(container().read(sceneWordCountOverridesProvider).at(sceneId), 121);
}

}  // namespace
