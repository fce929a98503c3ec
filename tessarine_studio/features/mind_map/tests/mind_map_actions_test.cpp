// The mind-map write facade online and offline, and the autosave setting.

#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_operations.h"
#include "features/mind_map/mind_map_provider.h"

#include "features/mind_map/mind_map_events.h"
#include "core/events/tests/event_texts.h"
#include "core/local/cache_keys.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/record_write_services.h"
#include "core/providers/tests/studio_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::MindMap;
using tessarine_client::UuidValue;
using testing::finish;
using testing::finishVoid;

// Runs the write actions against the fixture's test server and cache, and records what they hand
// on: ids marked as this client's own writes in `marked`, offline operations in `queued`, and the
// texts of the fired events in `events`.
class MindMapActionsTest : public testing::StudioFixture {
protected:
    // With std::nullopt the connectivity stream never gives a value, which stands for the time
    // before the state is known.
    void startWith(std::optional<bool> online) {
        auto* self = this;
        // The clock override is a fixed number, so the ids of queued operations, which begin with
        // it, can be compared as whole strings.
        start(true, true,
              {connectivityProvider.overrideWith([online](Ref, StreamSink<bool> s) {
                   if (online) s.add(*online);
               }),
               recordWriteServicesProvider.overrideWithValue(RecordWriteServices{
                   [self](ProviderContainer&, const UuidValue& id) { self->marked.push_back(id); },
                   [self](ProviderContainer&, OperationEntry e) { self->queued.push_back(std::move(e)); },
                   [] { return std::int64_t(1700000000000000); }})});
        // Reading the provider starts its stream and draining the events delivers the first value.
        // Without this an offline test could write while the state is still unknown, which counts
        // as online.
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
        // The listener stores texts, not events, so the tests compare what a reader of the log
        // would see. The subscription is a member and lasts as long as the fixture.
        subscription = appEventBus.listen([this](const AppEventPtr& e) { events.push_back(e->toString()); });
    }
    // Reads the stored text directly, past the provider. A missing entry and an empty list both
    // come back as an empty vector.
    std::vector<MindMap> cached() {
        std::vector<MindMap> out;
        if (const auto text = cache->get(CK::mindMaps(projectId)))
            for (const Json& j : tessarine_client::parseJson(*text)) out.push_back(MindMap::fromJson(j));
        return out;
    }
    void cacheList(const std::vector<MindMap>& list) {
        Json a = Json::array();
        for (const auto& m : list) a.push_back(m.toJson());
        cache->put(CK::mindMaps(projectId), tessarine_client::dumpJson(a));
    }
    MindMap map(const char* name) {
        MindMap m;
        m.projectId = projectId;
        m.name = name;
        m.content = R"({"nodes":[],"links":[]})";
        m.nodeCount = 0;
        m.createdAt = DateTime::utc(2024);
        return m;
    }

    UuidValue projectId = UuidValue::random();
    std::vector<UuidValue> marked;
    std::vector<OperationEntry> queued;
    std::vector<QString> events;
    std::optional<ZenBusSubscription<AppEventPtr>> subscription;
};

TEST_F(MindMapActionsTest, OnlineWritesReachTheServerAndLogTheirLines) {
    MindMap answer = map("Heist");
    server.onJson("mindMap.createMindMap", answer.toJson());
    server.onJson("mindMap.updateMindMap", answer.toJson());
    server.on("mindMap.deleteMindMap", "false");  // the answer is not examined
    startWith(std::nullopt);                      // not known yet counts as online
    const auto created = finish(MindMapActions::createMindMap(container(), map("Heist")));
    ASSERT_FALSE(created.error) << created.message();
    EXPECT_EQ(created.value->id, answer.id);
    ASSERT_FALSE(finish(MindMapActions::updateMindMap(container(), answer)).error);
    ASSERT_FALSE(finishVoid(MindMapActions::deleteMindMap(container(), answer)).error);
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("Created mind map \"Heist\""),
                                            QStringLiteral("Saved mind map \"Heist\""),
                                            QStringLiteral("Deleted mind map \"Heist\"")}));
    // The created map (named by the server's answer), the saved one and the deleted one: the
    // server's notices of all three are this client's own.
    EXPECT_EQ(marked, (std::vector<UuidValue>{answer.id, answer.id, answer.id}));
    EXPECT_TRUE(queued.empty());
}

// A map's last save leaves as its tab closes; the studio can close before the server answers.
TEST_F(MindMapActionsTest, ASaveAnsweredAfterTheStudioClosedTouchesNothing) {
    const MindMap answer = map("Heist");
    server.onJson("mindMap.updateMindMap", answer.toJson());
    // Holds the answer back, so the container can be closed between the request and its reply.
    server.hold("mindMap.updateMindMap");
    startWith(true);
    bool done = false;
    // `done` is set on both paths and `failed` on a throw alone; together they tell a save that
    // ended quietly from one that never ended.
    bool failed = false;
    auto save = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await MindMapActions::updateMindMap(container(), answer);
        } catch (...) {
            failed = true;
        }
        done = true;
    };
    auto running = save();
    // The request has to be on its way before the container closes; otherwise the test would cover
    // a save that was never sent.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !server.calls("mindMap.updateMindMap").empty(); }));
    closeContainer();
    server.release("mindMap.updateMindMap");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return done; }));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(events.empty()) << "an event was fired on the closed studio's container";
}

// An error answer from a reachable server is not treated as being offline: the caller gets the
// error, and the write is not queued for later.
TEST_F(MindMapActionsTest, OnlineFailurePassesOnWithoutEventOrQueue) {
    server.on("mindMap.updateMindMap", R"({"message":"boom"})", 500);
    startWith(true);
    const auto result = finish(MindMapActions::updateMindMap(container(), map("Heist")));
    EXPECT_TRUE(result.error);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(queued.empty());
}

TEST_F(MindMapActionsTest, OfflineWritesPatchTheCacheAndQueueTheirPayloads) {
    startWith(false);
    MindMap a = map("A"), b = map("B");
    // The same map is listed twice on purpose. The list goes from A, B, A to A, B, A, New with the
    // creation, to A2, B, A, New with the update, and to A2, A, New with the deletion.
    cacheList({a, b, a});

    const auto created = finish(MindMapActions::createMindMap(container(), map("New")));
    ASSERT_FALSE(created.error) << created.message();
    a.name = "A2";
    ASSERT_FALSE(finish(MindMapActions::updateMindMap(container(), a)).error);
    ASSERT_FALSE(finishVoid(MindMapActions::deleteMindMap(container(), b)).error);

    const auto list = cached();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "A2");
    EXPECT_EQ(list[1].name, "A");  // only the first with the id is replaced
    EXPECT_EQ(list[2].id, created.value->id);
    // Offline writes fire no events, so the log has no line for them at this point.
    EXPECT_TRUE(events.empty());

    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].id, "1700000000000000_create_mind_map");
    EXPECT_EQ(queued[0].type, MindMapOp::createMindMap);
    // Collected in the payload's own order, so the comparison covers the order of the keys as well
    // as their names.
    std::vector<std::string> keys;
    for (auto it = queued[0].payload.begin(); it != queued[0].payload.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"tempId", "projectId", "mindMapJson"}));
    // The id returned to the caller, the id in the cached list and tempId are the same, which ties
    // the queued creation to the record already on show.
    EXPECT_EQ(queued[0].payload["tempId"], created.value->id.toString());
    const Json sent = tessarine_client::parseJson(queued[0].payload["mindMapJson"].get<std::string>());
    // The record's JSON travels without an id; the temporary one is sent beside it as tempId.
    EXPECT_FALSE(sent.contains("id"));
    EXPECT_EQ(sent["name"], "New");

    EXPECT_EQ(queued[1].id, "1700000000000000_update_mind_map");
    EXPECT_EQ(queued[1].payload["id"], a.id.toString());
    EXPECT_EQ(tessarine_client::parseJson(queued[1].payload["mindMapJson"].get<std::string>())["name"], "A2");
    EXPECT_EQ(queued[2].id, "1700000000000000_delete_mind_map");
    // Compares the whole payload, so an extra key would fail here too.
    EXPECT_EQ(queued[2].payload, (Json{{"id", b.id.toString()}, {"projectId", projectId.toString()}}));
}

TEST_F(MindMapActionsTest, UnreadableCachedListFailsTheOfflineWriteAndIsKept) {
    startWith(false);
    cache->put(CK::mindMaps(projectId), "{damaged");
    // The offline write has to patch the cached list, so a list that cannot be parsed fails the
    // creation, and the operation must not be queued either.
    EXPECT_TRUE(finish(MindMapActions::createMindMap(container(), map("X"))).error);
    EXPECT_TRUE(queued.empty());
    // Moved aside byte for byte, never overwritten by a shorter list.
    const QDir aside(cache->directory() + QStringLiteral("/corrupt"));
    const QStringList files = aside.entryList(QDir::Files);
    // Exactly one file: the damaged text is put aside once, not again for each attempt to read it.
    ASSERT_EQ(files.size(), 1);
    QFile kept(aside.filePath(files.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{damaged"));
}

TEST_F(MindMapActionsTest, AutosaveSettingDefaultsOnAndPersists) {
    startWith(true);
    // Nothing has been stored yet, so this is the default.
    EXPECT_TRUE(container().read(mindMapAutoSaveProvider));
    container().read(mindMapAutoSaveProvider.notifier()).setEnabled(false);
    EXPECT_FALSE(container().read(mindMapAutoSaveProvider));
    // Looks at the stored preference beneath the provider, to show that the switch was written and
    // not just held in memory.
    EXPECT_EQ(prefs.getBool(QString::fromLatin1(kMindMapAutoSaveKey)), false);
}

// What the activity log shows of this feature's events, and under which component.
TEST(MindMapEvents, EventTextsAndComponents) {
    // The created and updated events take the record, while the deleted one takes the bare name;
    // the texts have the same form in all three cases.
    const auto record = tessarine_studio::testing::castRecord();
    tessarine_studio::testing::expectEventTexts(EventComponent::mindMap, {
        {std::make_shared<MindMapCreatedEvent>(record), "Created mind map \"Cast\""},
        {std::make_shared<MindMapUpdatedEvent>(record), "Saved mind map \"Cast\""},
        {std::make_shared<MindMapDeletedEvent>(QStringLiteral("Cast")), "Deleted mind map \"Cast\""},
    });
}

// The list reads the server and keeps a copy that stands in once the server fails.
TEST_F(MindMapActionsTest, TheListFallsBackToItsCopyWhenTheServerFails) {
    server.onJson("mindMap.getMindMapsForProject", testing::jsonList(std::vector{map("Houses")}));
    startWith(true);
    // The first read succeeds and, as a side effect, fills the cache that the second read depends
    // on.
    ASSERT_TRUE(finish(container().read(mindMapsProvider(projectId).future())).value);
    ASSERT_EQ(cached().size(), 1u);

    server.on("mindMap.getMindMapsForProject", R"({"message":"down"})", 500);
    // Drops the result already held. Without it the second read could be answered from the
    // provider's state and never meet the failing server.
    container().invalidate(mindMapsProvider);
    const auto maps = finish(container().read(mindMapsProvider(projectId).future()));
    ASSERT_TRUE(maps.value) << maps.message();
    ASSERT_EQ(maps.value->size(), 1u);
    EXPECT_EQ(maps.value->front().name, "Houses");
    // Without a project the list is empty even while the server fails, because the provider
    // returns before it asks.
    EXPECT_TRUE(finish(container().read(mindMapsProvider(std::nullopt).future())).value->empty());
}

}  // namespace
}  // namespace tessarine_studio
