// The write queue: replay order and server ids, a replay that stops half-way, conflicts and
// their two resolutions, and what starts a replay.
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "registered_operation_types.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/registries.h"

#include "tessarine_client/tests/loopback_peer.h"

#include "protocol/client.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QTemporaryDir>

#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;
using tessarine_testing::drainEvents;
using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;

namespace {

// kTemp plays the id made up offline and kServer the one the server assigns on creation. kOld and
// kNew are two stamps of the same scene: a baseline of kOld against a server at kNew means the
// scene changed in between.
const std::string kTemp = "7a7a7a7a-0000-4000-8000-0000000000aa";
const std::string kServer = "5e5e5e5e-0000-4000-8000-000000000001";
const std::string kScene = "0b0b0b0b-0000-4000-8000-0000000000bb";
const std::string kChapter = "0c0c0c0c-0000-4000-8000-0000000000cc";
const std::string kAuthor = "a0a0a0a0-0000-4000-8000-0000000000a0";
const std::string kOld = "2026-01-01T00:00:00.000Z";
const std::string kNew = "2026-02-02T00:00:00.000Z";

// Only the id is set and the other fields keep their defaults, which is enough of a record for a
// create call whose answer is read for the new id.
template <typename T>
std::string recordText(const std::string& id) {
    T record;
    record.id = UuidValue::parse(id);
    return dumpJson(record.toJson());
}

// createdAt is the same for each entry, so the tests tell entries apart by their ids.
OperationEntry op(std::string id, std::string type, Json payload) {
    OperationEntry e;
    e.id = std::move(id);
    e.type = type;
    e.payload = std::move(payload);
    e.createdAt = 1;
    return e;
}

// Without a baseline the payload has no such key at all, and the save is then sent without asking
// for the scene's stamp first. With one, the replay compares it with the server's stamp.
Json sceneSave(const std::string& sceneId, const std::string& content, std::optional<std::string> baseline = {},
               int diff = 0) {
    Json p = {
        {"sceneId", sceneId}, {"content", content}, {"wordCount", 2}, {"wordCountDiff", diff}, {"characterCount", 5}};
    if (baseline) p["baseline"] = *baseline;
    return p;
}

// The server: records every call; a method can be made to fail a number of times.
struct Server {
    // A call is recorded before the failure check, so refused calls appear in calls too. A count
    // of 1 in failures gives one 500 with an empty body, and the next call of that method is
    // answered normally.
    Server() {
        peer.setHandler([this](const PeerRequest& r) -> std::optional<PeerResponse> {
            const Json body = parseJson(r.body);
            const std::string method = body.value("method", std::string());
            calls.push_back({method, body});
            if (auto f = failures.find(method); f != failures.end() && f->second > 0) {
                --f->second;
                return PeerResponse{500, ""};
            }
            // The stamp is put in quotes because the body has to be a JSON string.
            if (method == "getSceneLastUpdated") return PeerResponse{200, "\"" + stamp + "\""};
            // With no savedAt set, a save falls through to the plain "null" at the end, so it
            // succeeds but reports no new stamp.
            if (method == "saveSceneContent" && savedAt) return PeerResponse{200, dumpJson(Json(*savedAt))};
            // Without content the scene's text is JSON null, which equals no queued text; the
            // conflict tests rely on that when they leave content unset.
            if (method == "getSceneContent") return PeerResponse{200, content ? dumpJson(Json(*content)) : "null"};
            if (method == "createScene") return PeerResponse{200, recordText<Scene>(kServer)};
            if (method == "createSketch") return PeerResponse{200, dumpJson(Json{{"id", kServer}})};
            if (method == "deleteNote") return PeerResponse{200, "true"};
            return PeerResponse{200, "null"};
        });
    }
    // Gives the method names in order of arrival, so one comparison checks which calls were made,
    // how often and in what order.
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.first);
        return out;
    }
    LoopbackPeer peer;
    std::vector<std::pair<std::string, Json>> calls;
    // Remaining failures for each method; the handler counts them down to zero.
    std::map<std::string, int> failures;
    std::string stamp = kOld;
    std::optional<std::string> content;  // the scene's text on the server
    std::optional<std::string> savedAt;  // what a scene save answers
};

// Turns an exception into false, so a task without a result can be awaited and asserted on as a
// bool.
QCoro::Task<bool> guarded(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// The store, the server and the client belong to the fixture and not to the container, so calling
// start again drops the providers' state while the stored queue and the recorded calls stay.
class WriteQueueTest : public ::testing::Test {
protected:
    // A fresh container over the same cache: a restart of the application.
    void start(std::optional<bool> onlineAtStart) {
        // The old container goes before the sink is emptied and before a new one opens the same
        // store, so two notifiers never work on one queue.
        container.reset();
        sink.reset();
        auto sinkSlot = &sink;
        // Copied so that the connectivity override below owns its value: that closure lives in the
        // container and can run after this function's parameter is gone.
        auto online = onlineAtStart;
        std::vector<Override> overrides{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWith([this](Ref) { return client; }),
            connectivityProvider.overrideWith([sinkSlot, online](Ref, StreamSink<bool> s) {
                sinkSlot->emplace(s);
                // When no value is given the stream stays silent, which is the state "not yet
                // known" and differs from a reported offline.
                if (online) s.add(*online);
            }),
            writeQueueServicesProvider.overrideWithValue(services()),
            authorWordGoalHistoryProvider.overrideWith([this](Ref) -> QCoro::Task<std::vector<AuthorWordGoal>> {
                // Counts the builds, so a test can see that the replay made the word goal history
                // be computed anew.
                ++goalBuilds;
                co_return std::vector<AuthorWordGoal>{};
            }),
        };
        if (registries)
            overrides.push_back(registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // This read runs the override that fills sink. setOnline dereferences sink, so it must not
        // be called before start.
        container->read(connectivityProvider);
    }
    WriteQueueServices services() {
        WriteQueueServices s;
        s.authorId = [] { return std::optional(UuidValue::parse(kAuthor)); };
        s.now = [] { return DateTime::utc(2026, 1, 1); };
        // Grows by one on each call, so no two readings are equal, while now stays fixed.
        s.nowMicroseconds = [this] { return ++micros; };
        s.markSelfSaved = [this](const UuidValue& id) { marked.push_back(id.toString()); };
        // Looked at only while the container is being built, so a test has to set captureRetries
        // before it calls start. The retries are then collected and run by hand, with no real
        // waiting.
        if (captureRetries)
            s.schedule = [this](std::chrono::milliseconds delay, std::function<void()> retry) {
                delays.push_back(delay);
                retries.push_back(std::move(retry));
            };
        return s;
    }
    WriteQueueNotifier& notifier() { return container->read(writeQueueProvider.notifier()); }
    WriteQueueState state() { return container->read(writeQueueProvider); }
    // Replays at once, even after start(false), which lets a test queue writes offline and choose
    // the moment they are sent. It demands only that the task does not throw; a failed replay is
    // seen in lastError.
    void flush() { ASSERT_TRUE(waitForTask(guarded(notifier().flush()))); }
    // Opens a new queue over the store, so this shows what was persisted and not what the notifier
    // holds in memory. Entries of a test's own operation types have to be loaded with that test's
    // registries instead.
    std::vector<std::string> storedIds() {
        std::vector<std::string> out;
        for (const auto& e : OperationQueue(store, shippedOperationTypes()).load()) out.push_back(e.id);
        return out;
    }
    void setOnline(bool online) { sink->add(online); }

    QTemporaryDir tmp;
    // Built from tmp.path(), so tmp has to be declared before it; likewise server stands before
    // client, which takes the peer's address.
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(tmp.path());
    Server server;
    std::shared_ptr<Client> client = std::make_shared<Client>(server.peer.address());
    std::optional<StreamSink<bool>> sink;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<Registries> registries;  // the studio's when none
    std::int64_t micros = 1000;
    int goalBuilds = 0;
    bool captureRetries = false;
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::function<void()>> retries;
    std::vector<std::string> marked;  // records marked as this client's own writes, in order
};

TEST_F(WriteQueueTest, ReplaySendsOneCreateThenTheLatestSaveUnderTheServerId) {
    // Offline, so the three writes below are stored and none is sent until setOnline(true).
    start(false);
    notifier().enqueue(
        op("1_create_scene", "createScene", {{"tempId", kTemp}, {"chapterId", kChapter}, {"name", "S"}}));
    notifier().enqueue(op("2_save", "saveSceneContent", sceneSave(kTemp, "v1", {}, 3)));
    notifier().enqueue(op("3_save", "saveSceneContent", sceneSave(kTemp, "v2", {}, 4)));
    EXPECT_EQ(state().count(), 2u);  // the later save replaced the earlier
    store->put(CK::sceneContent(kTemp), "v2");
    // A cached list that mentions the scene only inside its text, to show that the temporary id is
    // replaced within values as well as in keys.
    store->put(CK::currentProject(kAuthor), R"({"scenes":[")" + kTemp + R"("]})");
    // Builds the history once now. The read at the end can then raise goalBuilds only if the
    // replay made this result stale.
    container->read(authorWordGoalHistoryProvider);
    const int goalBuildsBefore = goalBuilds;

    setOnline(true);
    // Not syncing is also true before the replay has begun, so the wait asks for the two calls and
    // an emptied store as well.
    ASSERT_TRUE(waitUntil([&] { return !state().syncing && server.calls.size() >= 2 && storedIds().empty(); }));
    EXPECT_EQ(server.methods(), (std::vector<std::string>{"createScene", "saveSceneContent"}));
    // The save was queued under kTemp; the id in the answer to createScene has been put in its
    // place before sending.
    EXPECT_EQ(server.calls[1].second["sceneId"], kServer);
    EXPECT_EQ(server.calls[1].second["content"], "v2");
    EXPECT_EQ(state().count(), 0u);
    EXPECT_FALSE(state().lastError);
    // The cache names the server's id now.
    EXPECT_EQ(store->get(CK::sceneContent(kServer)), "v2");
    EXPECT_FALSE(store->get(CK::sceneContent(kTemp)));
    EXPECT_EQ(store->get(CK::currentProject(kAuthor))->find(kTemp), std::string::npos);
    // The stored map from temporary to server ids is dropped once no entry is left that could need
    // it.
    EXPECT_FALSE(store->get("op_queue_ids"));
    container->read(authorWordGoalHistoryProvider);
    EXPECT_GT(goalBuilds, goalBuildsBefore);
    // The created scene is marked once the server named it, its save before it is sent: their
    // notices are this client's own.
    EXPECT_EQ(marked, (std::vector<std::string>{kServer, kServer}));
}

// A kind that only this test knows: its offline write is queued, survives a restart (a fresh
// queue over the same store) and is replayed by the type its registration gave, in registries
// that share nothing with the studio's.
TEST_F(WriteQueueTest, AKindsOwnOperationReplaysAfterARestart) {
    // Shared by the test and the dispatchers of both registries, so writes replayed after the
    // restart land in the same list.
    auto replayed = std::make_shared<std::vector<Json>>();
    const auto kindRegistries = [replayed] {
        auto r = std::make_shared<Registries>();
        KindSpec pin;
        pin.storedName = QStringLiteral("pinboard");
        pin.label = QStringLiteral("Pinboard");
        // The second part names the payload key by which writes are compacted: two pins with the
        // same id count as writes of one card.
        pin.operations.push_back(
            {"pinCard", {"id"}, [replayed](const DispatchContext&, const OperationEntry& e) -> QCoro::Task<DispatchResult> {
                 replayed->push_back(e.payload);
                 co_return DispatchResult{};
             }});
        r->addKind(std::move(pin), QStringLiteral("pinboard test"));
        return r;
    };
    registries = kindRegistries();
    EXPECT_EQ(registries->operationTypes()->storedNames(), std::vector<std::string>{"pinCard"});
    // Fresh registries know no operation at all, so pinCard can come from nowhere but the
    // registration above.
    EXPECT_EQ(Registries().operationTypes()->storedNames().size(), 0u);

    start(false);
    notifier().enqueue(op("1_pin", "pinCard", {{"id", kScene}, {"at", 1}}));
    notifier().enqueue(op("2_pin", "pinCard", {{"id", kScene}, {"at", 2}}));
    EXPECT_TRUE(replayed->empty());

    // A restart: new registries from the same registration, a new queue on the same store.
    registries = kindRegistries();
    start(false);
    // The stored queue is loaded asynchronously. A count of 2 shows that both pins were kept as
    // written and are reduced to one only when they are replayed.
    ASSERT_TRUE(waitUntil([&] { return state().count() == 2; }));
    setOnline(true);
    ASSERT_TRUE(waitUntil([&] { return !state().syncing && state().count() == 0; }));
    // Compaction went by the key the type registered: only the latest write of the card is sent.
    EXPECT_EQ(*replayed, (std::vector<Json>{Json{{"id", kScene}, {"at", 2}}}));
    // This dispatcher never uses the client, so a request here would mean that the entry had gone
    // through some other operation.
    EXPECT_TRUE(server.calls.empty());
}

// A kind that only this test knows brings its own conflict policy: the queue stops at its
// conflict, the dialog names the record as the policy says, and each choice keeps what the policy
// says; another record's write goes on either way.
TEST_F(WriteQueueTest, AKindsOwnConflictPolicyDecidesWhatEachChoiceKeeps) {
    const std::string otherSketch = "5c5c5c5c-0000-4000-8000-0000000000cc";
    for (const bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine ? "keep mine" : "take theirs");
        auto sent = std::make_shared<std::vector<Json>>();
        auto theirsTaken = std::make_shared<int>(0);
        auto policy = std::make_shared<OperationConflictPolicy>();
        // Writes belong to the same record when their sketchId is equal, which separates the two
        // sketches below. The key rev marks a write that is still checked.
        policy->recordKey = "sketchId";
        policy->baselineKeys = {"rev"};
        // For keep mine the content comes from the last queued write of the sketch, here strokes
        // 2, and not from the write that met the conflict.
        policy->mineTakesLaterWrites = true;
        // For take theirs the later write of the same sketch is dropped as well, not just the
        // conflicting one.
        policy->theirsDropsEveryWrite = true;
        policy->afterTheirs = [theirsTaken](ProviderContainer&) { ++*theirsTaken; };
        policy->name = [](ProviderContainer&, const UuidValue&) { return QStringLiteral("A sketch"); };
        KindSpec sketch;
        sketch.storedName = QStringLiteral("sketch");
        sketch.label = QStringLiteral("Sketch");
        // A save still checked against a revision meets another device's change.
        sketch.operations.push_back(
            {"saveSketch", {},
             [sent](const DispatchContext&, const OperationEntry& e) -> QCoro::Task<DispatchResult> {
                 // Stands in for the server's check: any payload with rev conflicts. Keep mine can
                 // therefore only succeed if the resolved write has lost that key.
                 if (e.payload.contains("rev"))
                     throw OperationConflictError(UuidValue::parse(e.payload["sketchId"].get<std::string>()));
                 sent->push_back(e.payload);
                 co_return DispatchResult{};
             },
             policy});
        registries = std::make_shared<Registries>();
        registries->addKind(std::move(sketch), QStringLiteral("sketch test"));
        // The store outlives each pass of the loop, so leftovers of the pass before are removed
        // before the new container loads the queue.
        OperationQueue(store, registries->operationTypes()).clear();
        start(false);
        notifier().enqueue(op("1_sketch", "saveSketch", {{"sketchId", kScene}, {"strokes", 1}, {"rev", "r1"}}));
        notifier().enqueue(op("2_sketch", "saveSketch", {{"sketchId", kScene}, {"strokes", 2}}));
        notifier().enqueue(op("3_sketch", "saveSketch", {{"sketchId", otherSketch}, {"strokes", 9}}));
        // No conflict is pending yet, so there is no record to name and the name is empty.
        EXPECT_EQ(conflictingRecordName(*container), QString());

        flush();
        ASSERT_TRUE(state().pendingConflict);
        EXPECT_EQ(*state().pendingConflict, (ConflictEntry{"1_sketch", UuidValue::parse(kScene)}));
        EXPECT_EQ(conflictingRecordName(*container), QStringLiteral("A sketch"));
        // The conflict is on the first entry, and the replay stops there: not even the unrelated
        // sketch behind it has been sent.
        EXPECT_TRUE(sent->empty());

        notifier().resolveConflict(keepMine);
        ASSERT_TRUE(waitUntil([&] { return state().count() == 0 && !state().syncing; }));
        if (keepMine) {
            // The newest strokes go, unchecked, after the other sketch's save.
            EXPECT_EQ(*sent, (std::vector<Json>{Json{{"sketchId", otherSketch}, {"strokes", 9}},
                                                Json{{"sketchId", kScene}, {"strokes", 2}}}));
            EXPECT_EQ(*theirsTaken, 0);
        } else {
            // Every save of the sketch goes; the other sketch's stays.
            EXPECT_EQ(*sent, (std::vector<Json>{Json{{"sketchId", otherSketch}, {"strokes", 9}}}));
            EXPECT_EQ(*theirsTaken, 1);
        }
    }
}

TEST(WriteQueueAnnouncedRecords, AQueueHoldsWritesOfTheRecordsItNamesOrCreates) {
    const std::string owner = "1d1d1d1d-0000-4000-8000-000000000001";
    WriteQueueState state;
    // The three entries name a record by tempId, by id and by its holder's timelineId; each of
    // these keys alone makes the queue hold writes of that record. kChapter appears in none of
    // them.
    state.pending = {
        std::make_shared<const OperationEntry>(op("1_a", "createResearchBoard", {{"tempId", kTemp}})),
        std::make_shared<const OperationEntry>(op("2_b", "updateResearchBoard", {{"id", kScene}})),
        std::make_shared<const OperationEntry>(op("3_c", "saveSceneContent", {{"timelineId", owner}}))};
    EXPECT_TRUE(holdsWritesOf(state, UuidValue::parse(kTemp)));
    EXPECT_TRUE(holdsWritesOf(state, UuidValue::parse(kScene)));
    EXPECT_TRUE(holdsWritesOf(state, UuidValue::parse(owner)));
    EXPECT_FALSE(holdsWritesOf(state, UuidValue::parse(kChapter)));
    EXPECT_FALSE(holdsWritesOf(WriteQueueState{}, UuidValue::parse(kScene)));
}

TEST(WriteQueueAnnouncedRecords, TheWrittenRecordAndTheOneItIsAnnouncedAs) {
    const std::string owner = "1d1d1d1d-0000-4000-8000-000000000001";
    const std::string other = "2d2d2d2d-0000-4000-8000-000000000002";
    struct Case {
        const char* name;
        Json payload;
        std::vector<std::string> ids;
    };
    // The expected ids are ordered, the record before its holder. A tempId is not reported, and
    // neither are projectId and plotChapterId, so a new record yields just its holder.
    const std::vector<Case> cases{
        {"a board's update", {{"id", kScene}, {"projectId", kChapter}, {"boardJson", "{}"}}, {kScene}},
        {"a record and its holder", {{"id", kServer}, {"timelineId", owner}}, {kServer, owner}},
        {"a new record's holder", {{"tempId", kTemp}, {"plotChapterId", kChapter}, {"plotId", other}}, {other}},
        {"a scene's save", {{"sceneId", kScene}, {"content", "x"}}, {kScene}},
        {"an event as its text",
         {{"tempId", kTemp}, {"eventJson", dumpJson(Json{{"id", kTemp}, {"timelineId", owner}})}},
         {owner}},
        {"a text that does not read", {{"laneJson", "{broken"}}, {}},
        {"an id still temporary or no id", {{"id", "not-an-id"}, {"projectId", kChapter}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ids;
        // The type is the same for each case, so the differences in the result come from the
        // payload alone.
        for (const UuidValue& id : recordsAnnouncedFor(op("1_x", "saveSceneContent", c.payload)))
            ids.push_back(id.toString());
        EXPECT_EQ(ids, c.ids);
    }
}

// A kind that only this test knows makes, changes and deletes its records through the server; its
// creation gives the server's id, which every later write and the cache take on.
std::shared_ptr<Registries> sketchRegistries() {
    // Makes a dispatcher for one endpoint method. Only the pointer to the name is captured, so
    // call has to be given text that lives on, such as the literals below.
    const auto call = [](const char* method) {
        return [method](const DispatchContext& context, const OperationEntry& e) -> QCoro::Task<DispatchResult> {
            Json::object_t args;
            // The whole payload travels as one argument named sketch, which is why the test later
            // looks for the id under ["sketch"]["id"].
            args["sketch"] = e.payload;
            auto calling = context.client->callEndpointRaw("sketch", method, std::move(args), true);
            const QByteArray body = co_await std::move(calling);
            DispatchResult result;
            // Only a creation carries tempId, and only its answer has an id to read; the server
            // answers the other methods with null. Setting newId is what makes the replay exchange
            // the temporary id.
            if (e.payload.contains("tempId"))
                result.newId =
                    parseJson(std::string_view(body.constData(), std::size_t(body.size())))["id"].get<std::string>();
            co_return result;
        };
    };
    auto r = std::make_shared<Registries>();
    KindSpec sketch;
    sketch.storedName = QStringLiteral("sketch");
    sketch.label = QStringLiteral("Sketch");
    sketch.operations = {{"createSketch", {}, call("createSketch")},
                         {"updateSketch", {}, call("updateSketch")},
                         {"deleteSketch", {}, call("deleteSketch")}};
    r->addKind(std::move(sketch), QStringLiteral("sketch test"));
    return r;
}

TEST_F(WriteQueueTest, ServerIdsSurviveAReplayThatStopsHalfWay) {
    const auto sketchText = [](const std::string& id) { return dumpJson(Json{{"id", id}, {"name", "Harbour"}}); };
    // Loads with the test's own operation types, since the sketch operations are not among the
    // shipped ones. It reads the registries member on each call and so follows the restart below.
    const auto storedSketchIds = [this] {
        std::vector<std::string> out;
        for (const auto& e : OperationQueue(store, registries->operationTypes()).load()) out.push_back(e.id);
        return out;
    };
    registries = sketchRegistries();
    store->put("sketches_p1", "[" + sketchText(kTemp) + "]");
    start(false);
    notifier().enqueue(op("1_create_sketch", "createSketch", {{"tempId", kTemp}, {"sketchJson", sketchText(kTemp)}}));
    // The id sits inside sketchJson, a JSON text within the payload, so replacing it has to reach
    // into that string.
    notifier().enqueue(op("2_update_sketch", "updateSketch", {{"sketchJson", sketchText(kTemp)}}));
    // The creation succeeds and the update then gets one 500, which stops the replay between the
    // two entries.
    server.failures["updateSketch"] = 1;

    flush();
    EXPECT_EQ(server.methods(), (std::vector<std::string>{"createSketch", "updateSketch"}));
    // The creation left the store as soon as it succeeded, so the next replay cannot create the
    // sketch a second time.
    EXPECT_EQ(storedSketchIds(), std::vector<std::string>{"2_update_sketch"});
    EXPECT_TRUE(state().lastError);
    EXPECT_FALSE(state().syncing);
    // The stored entry and the cache already carry the server id; the map is kept.
    EXPECT_NE(OperationQueue(store, registries->operationTypes()).load()[0].payload.dump().find(kServer),
              std::string::npos);
    EXPECT_EQ(store->get("sketches_p1")->find(kTemp), std::string::npos);
    // The map has to outlive this stop: a write queued later can still carry the temporary id, as
    // the deletion below does.
    EXPECT_NE(store->get("op_queue_ids")->find(kTemp), std::string::npos);

    // A restart; a view that still held the temporary id queues one more write.
    registries = sketchRegistries();
    start(false);
    notifier().enqueue(op("3_delete_sketch", "deleteSketch", {{"id", kTemp}}));
    // Leaves only the calls of the second replay to be compared, so index 1 below is the deletion.
    server.calls.clear();
    flush();
    EXPECT_EQ(server.methods(), (std::vector<std::string>{"updateSketch", "deleteSketch"}));
    // The deletion was queued with kTemp after a restart, so the server's id can only have come
    // from the stored map.
    EXPECT_EQ(server.calls[1].second["sketch"]["id"], kServer);
    EXPECT_TRUE(storedSketchIds().empty());
    // With the queue empty the map has done its work and is removed, as after an undisturbed
    // replay.
    EXPECT_FALSE(store->get("op_queue_ids"));
    EXPECT_FALSE(state().lastError);
}

TEST_F(WriteQueueTest, ConflictStopsTheReplayUntilTheAuthorDecides) {
    for (const bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine ? "keep mine" : "take theirs");
        OperationQueue(store, shippedOperationTypes()).clear();
        server.calls.clear();
        server.stamp = kNew;
        start(false);
        // The baseline is kOld while the server's stamp is kNew, and the server's text is null, so
        // neither the stamp nor the text lets this save pass.
        notifier().enqueue(op("1_save", "saveSceneContent", sceneSave(kScene, "mine", kOld)));
        notifier().enqueue(op("2_delete_note", "deleteNote", {{"id", kTemp}}));
        flush();
        ASSERT_TRUE(state().pendingConflict);
        EXPECT_EQ(*state().pendingConflict, (ConflictEntry{"1_save", UuidValue::parse(kScene)}));
        // The stamp is asked for first, and the text is fetched because the stamps differ. The
        // note's deletion, queued behind the save, has not been tried.
        EXPECT_EQ(server.methods(), (std::vector<std::string>{"getSceneLastUpdated", "getSceneContent"}));
        EXPECT_EQ(state().count(), 2u);

        // Nothing replays while the decision waits.
        flush();
        // Still the two calls from before: with a decision pending, a flush does not even ask for
        // the stamp again.
        EXPECT_EQ(server.calls.size(), 2u);

        notifier().resolveConflict(keepMine);
        EXPECT_FALSE(state().pendingConflict);
        ASSERT_TRUE(waitUntil([&] { return storedIds().empty() && !state().syncing; }));
        if (keepMine) {
            // The kept save is queued anew behind the deletion, hence the order, and it goes out
            // without a second getSceneLastUpdated.
            EXPECT_EQ(server.methods(), (std::vector<std::string>{"getSceneLastUpdated", "getSceneContent",
                                                                  "deleteNote", "saveSceneContent"}));
            EXPECT_EQ(server.calls.back().second["content"], "mine");
        } else {
            // The save is gone from the queue, and the deletion that waited behind it is sent
            // without a further call for the scene.
            EXPECT_EQ(server.methods(),
                      (std::vector<std::string>{"getSceneLastUpdated", "getSceneContent", "deleteNote"}));
        }
    }
}

TEST_F(WriteQueueTest, LaterOfflineSavesKeepTheFirstSavesBaseline) {
    server.stamp = kNew;  // another device saved the scene meanwhile
    start(false);
    notifier().enqueue(op("1_save", "saveSceneContent", sceneSave(kScene, "a", kOld)));
    // A save without a baseline must not clear the one it replaces, and the next save, which
    // brings kNew, must not overwrite it.
    notifier().enqueue(op("2_save", "saveSceneContent", sceneSave(kScene, "b")));
    notifier().enqueue(op("3_save", "saveSceneContent", sceneSave(kScene, "c", kNew)));
    for (const auto& e : OperationQueue(store, shippedOperationTypes()).load()) EXPECT_EQ(e.payload["baseline"], kOld) << e.id;

    flush();
    ASSERT_TRUE(state().pendingConflict);
    // Only the latest save is left, yet it conflicts, because it took over kOld. Checked against
    // its own kNew it would have equalled the server's stamp and gone over the other device's
    // text.
    EXPECT_EQ(state().pendingConflict->entryId, "3_save");

    // Keeping the offline text sends the newest one, unchecked.
    notifier().resolveConflict(true);
    ASSERT_TRUE(waitUntil([&] { return storedIds().empty() && !state().syncing; }));
    EXPECT_EQ(server.calls.back().first, "saveSceneContent");
    EXPECT_EQ(server.calls.back().second["content"], "c");
}

TEST_F(WriteQueueTest, KeepMineSendsTheNewestTextQueuedDuringTheConflict) {
    server.stamp = kNew;
    start(false);
    notifier().enqueue(op("1_save", "saveSceneContent", sceneSave(kScene, "old", kOld)));
    flush();
    ASSERT_TRUE(state().pendingConflict);
    // Arrives while the decision is pending, so the queue now holds the conflicting save and a
    // newer one of the same scene.
    notifier().enqueue(op("2_save", "saveSceneContent", sceneSave(kScene, "newer")));
    notifier().resolveConflict(true);
    // Read before waitUntil lets the replay go on, since the resolved entry leaves the store as
    // soon as it has been sent.
    const auto stored = OperationQueue(store, shippedOperationTypes()).load();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].id.ends_with("_resolved"));
    EXPECT_EQ(stored[0].payload["content"], "newer");
    // The missing baseline is what makes the entry go unchecked; with it the replay would meet the
    // same conflict again.
    EXPECT_FALSE(stored[0].payload.contains("baseline"));
    ASSERT_TRUE(waitUntil([&] { return storedIds().empty() && !state().syncing; }));
    EXPECT_EQ(server.calls.back().second["content"], "newer");

    // A save made after the author chose keeps that choice.
    server.calls.clear();
    notifier().enqueue(op("3_save", "saveSceneContent", sceneSave(kScene, "x")));
    flush();
    // The server's stamp is still kNew, but this save has no baseline, so neither the stamp nor
    // the text is asked for.
    EXPECT_EQ(server.methods(), std::vector<std::string>{"saveSceneContent"});
}

TEST_F(WriteQueueTest, WhatStartsAReplay) {
    // Writes through a queue of its own, before the notifier exists, so the entry looks like one
    // left behind by an earlier run.
    const auto queued = [&] {
        OperationQueue(store, shippedOperationTypes()).enqueue(op("1_delete_note", "deleteNote", {{"id", kTemp}}));
    };
    struct Case {
        const char* name;
        std::optional<bool> onlineAtStart;
        bool replays;
    };
    // An unknown connection counts as a reason to try; only a reported offline holds the stored
    // entries back.
    const Case loads[] = {{"online", true, true}, {"not yet known", std::nullopt, true}, {"offline", false, false}};
    for (const Case& c : loads) {
        SCOPED_TRACE(c.name);
        OperationQueue(store, shippedOperationTypes()).clear();
        queued();
        server.calls.clear();
        start(c.onlineAtStart);
        // The first read creates the notifier, and creating it is what loads the stored queue and
        // may start a replay.
        notifier();
        // The replay can be over before this looks, so an already emptied store is accepted as
        // well as a loaded count of 1.
        ASSERT_TRUE(waitUntil([&] { return state().count() == 1u || storedIds().empty(); }));
        if (c.replays) {
            ASSERT_TRUE(waitUntil([&] { return storedIds().empty() && !state().syncing; }));
            EXPECT_EQ(server.methods(), std::vector<std::string>{"deleteNote"});
        } else {
            // Lets a replay that should not have started show itself before the calls are checked.
            drainEvents();
            EXPECT_TRUE(server.calls.empty());
            EXPECT_EQ(state().count(), 1u);
            // Back online with entries pending: the replay starts.
            setOnline(true);
            ASSERT_TRUE(waitUntil([&] { return storedIds().empty() && !state().syncing; }));
            EXPECT_EQ(server.methods(), std::vector<std::string>{"deleteNote"});
        }
    }

    // A failed replay waits for "Retry" (a flush) — no timer tries again.
    OperationQueue(store, shippedOperationTypes()).clear();
    server.calls.clear();
    server.failures["deleteNote"] = 1;
    start(false);
    notifier().enqueue(op("1_delete_note", "deleteNote", {{"id", kTemp}}));
    flush();
    EXPECT_TRUE(state().lastError);
    drainEvents();
    // One call, the failed one: draining the events brought no second attempt, and it takes the
    // flush below to send the entry again.
    EXPECT_EQ(server.calls.size(), 1u);
    flush();
    EXPECT_FALSE(state().lastError);
    EXPECT_TRUE(storedIds().empty());
}

TEST_F(WriteQueueTest, FlushOfAnEmptyQueueClearsTheStoredKeyAndTheError) {
    start(false);
    // Stored directly while no notifier exists yet; the flush below creates it and finds the entry
    // in the store.
    OperationQueue(store, shippedOperationTypes()).enqueue(op("1_delete_note", "deleteNote", {{"id", kTemp}}));
    server.failures["deleteNote"] = 1;
    flush();
    ASSERT_TRUE(state().lastError);
    // Takes the entry away behind the notifier's back. The key itself stays in the store, as the
    // next line asserts, so its later absence is the work of the flush.
    OperationQueue(store, shippedOperationTypes()).remove("1_delete_note");
    ASSERT_TRUE(store->get(CK::opQueue));
    flush();
    EXPECT_FALSE(store->get(CK::opQueue));
    // The error belonged to an entry that is gone, and with nothing left to send only the empty
    // flush can clear it.
    EXPECT_FALSE(state().lastError);
    EXPECT_EQ(state().count(), 0u);
}

TEST(WriteQueueStateCopy, KeepsOrClearsEachField) {
    WriteQueueState s;
    // The arguments are the entries, syncing, the error with its clear flag, and the conflict with
    // its clear flag. Empty braces for the entries leave them as they are.
    s = s.copyWith({}, true, QStringLiteral("boom"), false, ConflictEntry{"e", UuidValue::parse(kScene)});
    EXPECT_TRUE(s.syncing);
    EXPECT_EQ(s.lastError, QStringLiteral("boom"));
    // Fields that are not passed are kept: the error, the conflict and syncing survive a change of
    // the entries.
    const auto kept = s.copyWith(shareEntries({op("x", "deleteNote", Json::object())}));
    EXPECT_EQ(kept.count(), 1u);
    EXPECT_TRUE(kept.syncing);
    EXPECT_TRUE(kept.lastError && kept.pendingConflict);
    // Passing nullopt reads as "not given" and would keep the old value, so clearing the error or
    // the conflict needs the true that follows it.
    const auto cleared = s.copyWith({}, false, std::nullopt, true, std::nullopt, true);
    EXPECT_FALSE(cleared.lastError || cleared.pendingConflict || cleared.syncing);
}

}  // namespace

namespace {

TEST_F(WriteQueueTest, AServerCopyEqualToTheQueuedTextIsNoConflict) {
    // The save got no answer but landed; the stamp moved on because of it.
    server.stamp = kNew;
    // The same text as the save below, so the differing stamp leads to a comparison of the texts
    // and that finds nothing to decide.
    server.content = "mine";
    start(false);
    notifier().enqueue(op("1_save", "saveSceneContent", sceneSave(kScene, "mine", kOld, 4)));
    flush();
    EXPECT_FALSE(state().pendingConflict);
    EXPECT_FALSE(state().lastError);
    EXPECT_TRUE(storedIds().empty());
    // Not sent again: its words were counted when it landed.
    EXPECT_EQ(server.methods(), (std::vector<std::string>{"getSceneLastUpdated", "getSceneContent"}));
    // The stamp the server reported is remembered although nothing was sent, so a later save can
    // start from it.
    EXPECT_EQ(container->read(sceneStampsProvider.notifier()).latest(UuidValue::parse(kScene)), kNew);

    // Other text is a conflict.
    server.calls.clear();
    server.content = "theirs";
    // The baseline is kOld again and the stamp still differs, but "theirs" is not "mine", so this
    // time the difference of the texts makes a conflict.
    notifier().enqueue(op("2_save", "saveSceneContent", sceneSave(kScene, "mine", kOld)));
    flush();
    EXPECT_TRUE(state().pendingConflict);
}

TEST_F(WriteQueueTest, AReplaySaveRemembersTheScenesNewStamp) {
    server.stamp = kOld;
    // The server's stamp equals the baseline, so the save goes through, and its answer brings
    // kNew. As the stamp itself stays kOld, the value checked at the end can only come from that
    // answer.
    server.savedAt = kNew;
    start(false);
    notifier().enqueue(op("1_save", "saveSceneContent", sceneSave(kScene, "mine", kOld)));
    flush();
    ASSERT_TRUE(storedIds().empty());
    // The next offline save of the scene starts from the replayed one.
    EXPECT_EQ(container->read(sceneStampsProvider.notifier()).latest(UuidValue::parse(kScene)), kNew);
}

TEST_F(WriteQueueTest, AReplayWithoutAnswerIsRetriedWithBackOffUntilItGoesThrough) {
    using std::chrono::milliseconds;
    // Set before start, because the schedule hook is installed only while the container is built.
    captureRetries = true;
    const auto live = client;
    client = std::make_shared<Client>("http://127.0.0.1:1/");  // nobody listens there
    start(true);
    // Lets the start-up work on the empty queue finish before an entry is added.
    drainEvents();
    notifier().enqueue(op("1_delete_note", "deleteNote", {{"id", kTemp}}));
    flush();
    // Exactly one retry is waiting after the failed flush; a second one would double the attempts
    // from here on.
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_TRUE(state().lastError);
    for (int i = 1; i < 6; ++i) {
        // Copied out before the call, because the failing replay appends to retries, and growing
        // the vector would move the function that is running.
        auto retry = retries.back();
        retry();
        ASSERT_TRUE(waitUntil([&] { return retries.size() == static_cast<std::size_t>(i + 1); }));
    }
    // Each delay doubles the one before, 5, 10, 20 and 40 seconds; the next would be 80 and is
    // held at 60.
    EXPECT_EQ(delays, (std::vector<milliseconds>{milliseconds(5000), milliseconds(10000), milliseconds(20000),
                                                 milliseconds(40000), milliseconds(60000), milliseconds(60000)}));
    // Six attempts without an answer have not cost the entry its place in the queue.
    EXPECT_EQ(storedIds(), std::vector<std::string>{"1_delete_note"});

    // The server is back: the next retry replays, and the back-off starts over.
    client = live;
    // The override returns whatever the client member holds when it runs, so the provider has to
    // be built again to pick up the working client.
    container->invalidate(clientProvider);
    auto retry = retries.back();
    retry();
    ASSERT_TRUE(waitUntil([&] { return storedIds().empty() && !state().syncing; }));
    EXPECT_EQ(server.methods(), std::vector<std::string>{"deleteNote"});
    // Still six: the replay that went through scheduled no further retry.
    EXPECT_EQ(retries.size(), 6u);

    client = std::make_shared<Client>("http://127.0.0.1:1/");
    container->invalidate(clientProvider);
    notifier().enqueue(op("2_delete_note", "deleteNote", {{"id", kTemp}}));
    flush();
    ASSERT_EQ(delays.size(), 7u);
    // The success in between reset the count, so this failure waits 5 seconds again and not 60.
    EXPECT_EQ(delays.back(), milliseconds(5000));
}

TEST_F(WriteQueueTest, AnAnsweredFailureIsNotRetried) {
    captureRetries = true;
    // A 500 is an answer, unlike the refused connection of the test before, so it ends in
    // lastError without a retry being scheduled.
    server.failures["deleteNote"] = 1;
    start(true);
    drainEvents();
    notifier().enqueue(op("1_delete_note", "deleteNote", {{"id", kTemp}}));
    flush();
    EXPECT_TRUE(state().lastError);
    EXPECT_TRUE(retries.empty());
}

TEST(WriteQueueRetryDelayTest, FiveSecondsDoublingToAMinute) {
    const std::vector<int> seconds{5, 10, 20, 40, 60, 60, 60};
    // The index is the number of failures before this one: 0 gives 5 seconds, 3 gives 40, and 4
    // would give 80 but is held at 60.
    for (std::size_t i = 0; i < seconds.size(); ++i)
        EXPECT_EQ(writeQueueRetryDelay(static_cast<int>(i)), std::chrono::seconds(seconds[i])) << i;
    // Doubling a thousand times would overflow any integer, so the limit has to hold for large
    // counts too and not only just past the minute.
    EXPECT_EQ(writeQueueRetryDelay(1000), std::chrono::seconds(60));
}

}  // namespace

TEST_F(WriteQueueTest, OfflineSavesOfOneSceneCompactAsTheyAreQueuedKeepingTheFirstBaseline) {
    const std::string kHourScene = "0b0b0b0b-0000-4000-8000-0000000000bc";
    server.stamp = kNew;  // another device saved the scene meanwhile
    start(false);
    notifier().enqueue(op("0001_save", "saveSceneContent", sceneSave(kHourScene, "text 0", kOld)));
    notifier().enqueue(op("0002_delete_note", "deleteNote", {{"id", kTemp}}));
    // Ten minutes of saves, one every two seconds.
    for (int i = 1; i < 300; ++i) {
        char id[32];
        // The number is i + 2 padded to six digits, so the last pass, i = 299, makes "000301_save"
        // with the text "text 299".
        std::snprintf(id, sizeof id, "%06d_save", i + 2);
        notifier().enqueue(op(id, "saveSceneContent", sceneSave(kHourScene, "text " + std::to_string(i), kNew)));
    }
    // As a restart reads it: one save, behind the write it followed, with the first baseline.
    const auto stored = OperationQueue(store, shippedOperationTypes()).load();
    ASSERT_EQ(stored.size(), 2u);
    // The deletion was queued second but now stands first: each new save is added at the end and
    // the older save of the scene is removed.
    EXPECT_EQ(stored[0].id, "0002_delete_note");
    EXPECT_EQ(stored[1].id, "000301_save");
    EXPECT_EQ(stored[1].payload["content"], "text 299");
    // The later saves all brought kNew, the server's present stamp. Had one of them replaced the
    // baseline, the check would have found no change and the other device's text would be lost.
    EXPECT_EQ(stored[1].payload["baseline"], kOld);
    EXPECT_EQ(state().count(), 2u);

    // The check still runs: the server copy changed since the first offline save.
    flush();
    ASSERT_TRUE(state().pendingConflict);
    // The deletion ahead of it has gone through, so the conflict is reported for the surviving
    // save and not for the long replaced 0001_save.
    EXPECT_EQ(state().pendingConflict->entryId, "000301_save");
    // Saves made while the author decides keep the conflicting one for that decision.
    notifier().enqueue(op("002000_save", "saveSceneContent", sceneSave(kHourScene, "while deciding", kNew)));
    notifier().enqueue(op("002001_save", "saveSceneContent", sceneSave(kHourScene, "still deciding", kNew)));
    // The save in conflict is left out of compaction while it awaits the decision; the two newer
    // ones are still reduced to the last, so 002000_save is gone.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"000301_save", "002001_save"}));

    // Keeping mine sends the newest text, unchecked.
    notifier().resolveConflict(true);
    ASSERT_TRUE(waitUntil([&] { return storedIds().empty() && !state().syncing; }));
    EXPECT_EQ(server.calls.back().first, "saveSceneContent");
    // Of the three texts that were queued since the flush began, only the last reaches the server.
    EXPECT_EQ(server.calls.back().second["content"], "still deciding");
}
