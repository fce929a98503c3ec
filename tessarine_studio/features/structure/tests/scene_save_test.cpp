// Saving a scene's text: the server online, the cache and the queue offline, the conflict
// baseline the queued save carries, and a save that got no answer while the studio still read
// online.
#include "registered_operation_types.h"
#include "features/structure/manuscript_operations.h"
#include "core/providers/tests/studio_test_support.h"

#include "core/local/cache_keys.h"
#include "core/local/operation_queue.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "features/structure/project_actions.h"

#include "protocol/date_time.h"
#include "protocol/definitions/project_record.h"

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

const UuidValue kScene = UuidValue::parse("5c000000-0000-4000-8000-000000000001");
const std::string kContent = R"([{"insert":"Call me Ishmael.\n"}])";
// The save answer is a month later than the read stamp, so a queued baseline equal to one of them
// shows which source it was taken from.
const std::string kSavedAt = "2026-03-01T10:00:00.000Z";
const std::string kReadStamp = "2026-02-01T09:00:00.000Z";

// Runs saves against a canned server with connectivity under the test's control. A test sets the
// server's answers, calls startWith to build the container, saves, and then looks at three places:
// the calls the server got, the cached text and the queued entries.
class SceneSaveTest : public StudioFixture {
protected:
    // connectivity: true, false, or none (not known yet).
    void startWith(std::optional<bool> connected, bool serverUp = true) {
        // The provider's sink is kept in the fixture, so setConnected can change the connectivity
        // long after the provider was built.
        auto* slot = &sink;
        start(serverUp, true,
              {connectivityProvider.overrideWith([slot, connected](Ref, StreamSink<bool> s) {
                   slot->emplace(s);
                   // This asks whether there is a value, not whether it is true: false is sent as
                   // well, and only none leaves the stream silent.
                   if (connected) s.add(*connected);
               }),
               initialLoadProvider.overrideWith(
                   [](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return std::nullopt; }),
               authorWordGoalHistoryProvider.overrideWith(
                   [this](Ref) -> QCoro::Task<std::vector<tessarine_client::AuthorWordGoal>> {
                       ++goalBuilds;
                       co_return std::vector<tessarine_client::AuthorWordGoal>{};
                   }),
               writeQueueServicesProvider.overrideWithValue(services())});
        // This read builds the provider and so fills sink, which setConnected uses without
        // checking it.
        container().read(connectivityProvider);
        // The first build happens here, so goalBuilds stands at 1 before any save. The
        // subscription is held in the fixture so the provider is still listened to when a save
        // asks for a reload.
        container().read(authorWordGoalHistoryProvider);
        goalSub = container().listen(authorWordGoalHistoryProvider, [](const auto*, const auto&) {});
        tessarine_testing::drainEvents();
    }
    void setConnected(bool connected) {
        sink->add(connected);
        tessarine_testing::drainEvents();
    }
    WriteQueueServices services() {
        WriteQueueServices s;
        s.authorId = [] { return std::optional<UuidValue>(); };
        s.now = [] { return DateTime::utc(2026, 1, 1); };
        // In microseconds. A queued entry's id starts with this number as it is, while its
        // createdAt is the number divided by 1000.
        s.nowMicroseconds = [] { return std::int64_t{1'700'000'000'000'000}; };
        return s;
    }
    // Only the change in word count varies between tests; the totals stay at 42 words and 180
    // characters.
    Result<std::optional<DateTime>> save(std::int64_t diff = 3) {
        return finish(ProjectActions::saveSceneContent(container(), kScene, kContent, 42, diff, 180));
    }
    // Reads through a new queue over the same cache, so a test sees what was really stored and not
    // what a running queue holds in memory.
    std::vector<OperationEntry> queued() { return OperationQueue(cache, shippedOperationTypes()).load(); }
    // The first drain lets work left by the save finish, the flush rebuilds what that work made
    // stale, and the second drain lets those rebuilds run to their end.
    void settle() {
        tessarine_testing::drainEvents();
        container().flush();
        tessarine_testing::drainEvents();
    }
    // A table row starts over: a new container and an empty cache of its own.
    void nextRow() {
        // Call this before setting up answers and before startWith, since the old container is
        // torn down here and the cache is replaced.
        TearDown();
        SetUp();
        rowDirs.push_back(std::make_unique<QTemporaryDir>());
        cache = std::make_shared<CacheStore>(rowDirs.back()->path());
        callsBefore = server.peer.requests().size();
    }
    std::size_t callsSinceRowStart() const { return server.peer.requests().size() - callsBefore; }

    // A QTemporaryDir deletes its folder when it is destroyed, so each one is held for as long as
    // a row's cache may use it.
    std::vector<std::unique_ptr<QTemporaryDir>> rowDirs;
    std::size_t callsBefore = 0;

    std::optional<StreamSink<bool>> sink;
    int goalBuilds = 0;
    ProviderSubscription goalSub;
};

TEST_F(SceneSaveTest, OnlineSendsTheTextCachesItAndAnswersTheServerTime) {
    // The answer is JSON, so the time needs its own quotes inside the string.
    server.on("projects.saveSceneContent", "\"" + kSavedAt + "\"");
    startWith(true);

    const auto done = save();
    ASSERT_FALSE(done.error) << done.message();
    // There are two layers to check: the outer value says the call finished with a result, the
    // inner one that the result holds a time.
    ASSERT_TRUE(done.value && *done.value);
    EXPECT_EQ((*done.value)->toIso8601Utc(), kSavedAt);

    const auto calls = server.calls("projects.saveSceneContent");
    ASSERT_EQ(calls.size(), 1u);
    const Json body = tessarine_client::parseJson(calls[0].body);
    EXPECT_EQ(body["sceneId"], kScene.toString());
    EXPECT_EQ(body["content"], kContent);
    EXPECT_EQ(body["wordCount"], 42);
    EXPECT_EQ(body["wordCountDiff"], 3);
    EXPECT_EQ(body["characterCount"], 180);
    EXPECT_EQ(cache->get(CK::sceneContent(kScene)), kContent);
    // The new count is put in the overrides as well, where it can be read without loading the
    // scene again.
    EXPECT_EQ(container().read(sceneWordCountOverridesProvider).at(kScene), 42);
    EXPECT_TRUE(queued().empty());
}

TEST_F(SceneSaveTest, TheWordGoalHistoryReloadsOnlyWhenTheCountChanged) {
    struct Case {
        std::int64_t diff;
        int builds;
    };
    // One build comes from startWith. A difference of 0 adds none, while 5 and -5 each add one, so
    // words taken away count as a change too.
    for (const Case c : {Case{0, 1}, Case{5, 2}, Case{-5, 2}}) {
        SCOPED_TRACE(c.diff);
        nextRow();
        // Must be reset before startWith, whose own read is the first build counted.
        goalBuilds = 0;
        server.on("projects.saveSceneContent", "\"" + kSavedAt + "\"");
        startWith(true);
        ASSERT_FALSE(save(c.diff).error);
        // Without this the count could be read before a reload had run, and a wrong reload in the
        // 0 row would go unnoticed.
        settle();
        EXPECT_EQ(goalBuilds, c.builds);
    }
}

TEST_F(SceneSaveTest, OfflineWritesTheCacheAndQueuesOneEntryNamedAfterTheScene) {
    startWith(false);
    const auto before = DateTime::now();
    const auto done = save();
    ASSERT_FALSE(done.error) << done.message();
    ASSERT_TRUE(done.value && *done.value);
    EXPECT_GE(**done.value, before);
    // Offline the answer is a local time, unlike the server's UTC stamp in the online case.
    EXPECT_FALSE((*done.value)->isUtc());
    EXPECT_TRUE(server.peer.requests().empty() || server.calls("projects.saveSceneContent").empty());

    EXPECT_EQ(cache->get(CK::sceneContent(kScene)), kContent);
    const auto entries = queued();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, "1700000000000000_" + kScene.toString());
    EXPECT_EQ(entries[0].type, ManuscriptOp::saveSceneContent);
    // Milliseconds: 1,700,000,000,000,000 microseconds divided by 1000.
    EXPECT_EQ(entries[0].createdAt, 1'700'000'000'000);
    // Nothing loaded the scene's stamp, and the offline read fails: no baseline.
    EXPECT_EQ(entries[0].payload, (Json{{"sceneId", kScene.toString()},
                                        {"content", kContent},
                                        {"wordCount", 42},
                                        {"wordCountDiff", 3},
                                        {"characterCount", 180}}));
}

// Three stamps compete here: the one read on opening, the later save answer and a failed refetch.
// The save answer must win, or the queued save would carry a baseline older than the author's own
// last save.
TEST_F(SceneSaveTest, TheBaselineIsTheLastSaveAnswerEvenAfterAnOfflineRefetchFailed) {
    server.on("projects.saveSceneContent", "\"" + kSavedAt + "\"");
    server.on("projects.getSceneLastUpdated", "\"" + kReadStamp + "\"");
    startWith(true);
    // The editor read the stamp when it opened the scene, then saved online.
    const auto stampRead = finish(container().read(sceneLastUpdatedProvider(OptionalId(kScene)).future()));
    ASSERT_EQ(stampRead.value, std::optional<std::optional<std::string>>(kReadStamp));
    ASSERT_FALSE(save().error);

    setConnected(false);
    // The failing answer has to be in place before the invalidation, or the refetch could bring
    // back the old read stamp.
    server.on("projects.getSceneLastUpdated", "{}", 500);
    container().invalidate(sceneLastUpdatedProvider);
    ASSERT_FALSE(save().error);
    const auto entries = queued();
    ASSERT_EQ(entries.size(), 1u);
    // A missing baseline reads as an empty string here, so it fails the comparison with a clear
    // message.
    EXPECT_EQ(entries[0].payload.value("baseline", std::string()), kSavedAt);
}

TEST_F(SceneSaveTest, WithoutASaveTheBaselineIsTheStampLastRead) {
    server.on("projects.getSceneLastUpdated", "\"" + kReadStamp + "\"");
    startWith(true);
    ASSERT_TRUE(finish(container().read(sceneLastUpdatedProvider(OptionalId(kScene)).future())).value);
    setConnected(false);
    ASSERT_FALSE(save().error);
    const auto entries = queued();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].payload.value("baseline", std::string()), kReadStamp);
}

TEST_F(SceneSaveTest, NoAnswerWhileReadingOnlineTakesTheOfflineBranch) {
    // Connectivity reads online (or is not known yet), but the server does not answer.
    for (const std::optional<bool> connected : {std::optional<bool>(true), std::optional<bool>()}) {
        SCOPED_TRACE(connected.has_value());
        nextRow();
        // The second argument takes the server down, so the save starts on its normal path and
        // finds out only by trying.
        startWith(connected, false);
        const auto done = save();
        ASSERT_FALSE(done.error) << done.message();
        ASSERT_TRUE(done.value && *done.value);
        EXPECT_EQ(cache->get(CK::sceneContent(kScene)), kContent);
        const auto entries = queued();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, ManuscriptOp::saveSceneContent);
        EXPECT_EQ(entries[0].payload["content"], kContent);
    }
}

// A refusal is an answer, unlike silence, so it does not fall back to the queue. The text is not
// cached either, which keeps the cache from holding a save the server turned down.
TEST_F(SceneSaveTest, ARefusalIsPassedOnAndNothingIsQueued) {
    for (const int status : {403, 404, 500}) {
        SCOPED_TRACE(status);
        nextRow();
        server.on("projects.saveSceneContent", R"({"message":"refused"})", status);
        startWith(true);
        const auto done = save();
        EXPECT_TRUE(done.error);
        EXPECT_TRUE(queued().empty());
        EXPECT_FALSE(cache->get(CK::sceneContent(kScene)));
    }
}

TEST_F(SceneSaveTest, ProjectWordCountIsThePairAsReceived) {
    const UuidValue project = UuidValue::parse("cc000000-0000-4000-8000-000000000001");
    // The two numbers arrive by position under "p", and the result must keep their order: 41250
    // first, 80000 second.
    server.on("projects.getProjectWordCount", R"({"p":[41250,80000]})");
    startWith(true);
    const auto done = finish(ProjectActions::getProjectWordCount(container().read(clientProvider), project));
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_EQ(*done.value, (ProjectWordCount{41250, 80000}));
    const auto calls = server.calls("projects.getProjectWordCount");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(tessarine_client::parseJson(calls[0].body)["projectId"], project.toString());
}

}  // namespace
