// The world-building, note and planning-folder facades: online they call the server; offline
// they patch the cached lists and queue the entries the replay reads. Overlapping offline writes
// keep both changes, an unreadable cached list fails the write and is kept aside, and deleting
// a folder offline purges its subtree and the items filed in it.
#include "core/events/tests/event_texts.h"
#include "core/providers/tests/studio_test_support.h"

#include "features/world/world_events.h"
#include "core/local/cache_keys.h"
#include "core/local/operation_queue.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"
#include "features/world/cached_list.h"
#include "features/world/note_kind.h"
#include "features/world/note_provider.h"
#include "features/world/planning_folder_provider.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_queue.h"

#include <QDir>

#include <regex>
#include <set>

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::Note;
using tessarine_client::parseJson;
using tessarine_client::PlanningCategory;
using tessarine_client::PlanningFolder;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

namespace world_facades_test {

// The helpers below file their records under this project, and the cache keys are built from it,
// so records and lists always match.
const UuidValue kProject = UuidValue::parse("cc000000-0000-4000-8000-0000000000a1");

UuidValue idOf(int n) {
    // The fixed part has 24 characters and the number is padded to 12 digits, so with the
    // terminator 37 of the 40 bytes are used. idOf(7) ends in 000000000007. Nodes, notes and
    // folders share these numbers, so node 1 and folder 1 have the same id.
    char text[40];
    std::snprintf(text, sizeof text, "ee000000-0000-4000-8000-%012d", n);
    return UuidValue::parse(text);
}

WorldNode node(int n, std::string name, WorldNodeType type = WorldNodeType::character, std::optional<int> parent = {}) {
    WorldNode w;
    w.id = idOf(n);
    w.projectId = kProject;
    w.name = std::move(name);
    w.type = type;
    // Left unset the node is a root. The parent is given by number alone and need not exist in the
    // list.
    if (parent) w.parentId = idOf(*parent);
    return w;
}

Note note(int n, std::string name, std::optional<int> folder = {}) {
    Note x;
    x.id = idOf(n);
    x.projectId = kProject;
    x.name = std::move(name);
    if (folder) x.folderId = idOf(*folder);
    return x;
}

PlanningFolder folder(int n, std::string name, std::optional<int> parent = {}) {
    PlanningFolder f;
    f.id = idOf(n);
    f.projectId = kProject;
    f.category = PlanningCategory::note;
    f.name = std::move(name);
    if (parent) f.parentId = idOf(*parent);
    return f;
}

template <typename T>
T done(QCoro::Task<T> task) {
    // Runs the task to its end. An error is reported as a test failure but does not stop the test:
    // the caller goes on with a default value, so T must be default constructible, and a failed
    // bool task reads as false.
    auto r = finish(std::move(task));
    if (r.error) ADD_FAILURE() << r.message();
    return r.value ? std::move(*r.value) : T();
}

std::set<std::string> keysOf(const Json& payload) {
    // A set ignores the order of the keys, and comparing whole sets catches an extra key as well
    // as a missing one.
    std::set<std::string> keys;
    for (const auto& [k, v] : payload.items()) keys.insert(k);
    return keys;
}

class WorldFacadesTest : public StudioFixture {
protected:
    // online: none = the connectivity has no value yet.
    void begin(std::optional<bool> online) {
        // The mark function is replaced by one that records the ids, so tests can check which
        // records were marked and in what order.
        std::vector<Override> overrides{
            worldSelfSaveMarkProvider.overrideWithValue(
                [this](ProviderContainer&, const UuidValue& id) { marks.push_back(id); }),
            connectivityProvider.overrideWith([online](Ref, StreamSink<bool> sink) {
                // With no value the stream stays silent, and the provider remains in the state it
                // has before connectivity is known.
                if (online) sink.add(*online);
            }),
        };
        start(true, true, std::move(overrides));
        // The listener is set up before the test body makes any write, so the first event is not
        // missed. Events are kept as text, which lets tests compare them with plain strings.
        busSub = appEventBus.listen([this](const AppEventPtr& e) { events.push_back(e->toString().toStdString()); });
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    template <typename R>
    void cacheList(const std::string& key, const std::vector<R>& records) {
        // Writes straight to the cache, past the facades, so a test can set up stored lists
        // without queueing entries or firing events.
        cache->put(key, tessarine_client::dumpJson(jsonList(records)));
    }
    // A missing entry is read as JSON null, which iterates as empty. cachedNames therefore cannot
    // tell a missing list from an empty one; tests that care ask the cache directly.
    Json cached(const std::string& key) { return parseJson(cache->get(key).value_or("null")); }
    std::vector<std::string> cachedNames(const std::string& key) {
        std::vector<std::string> out;
        for (const auto& e : cached(key)) out.push_back(e.value("name", std::string()));
        return out;
    }
    SharedEntries queued() { return container().read(writeQueueProvider).pending; }

    std::vector<UuidValue> marks;
    std::vector<std::string> events;
    ZenBusSubscription<AppEventPtr> busSub;
};

TEST_F(WorldFacadesTest, OfflineWritesQueueTheEntriesTheReplayReads) {
    begin(false);
    cacheList(CK::worldNodes(kProject), std::vector<WorldNode>{node(1, "Mara")});
    cacheList(CK::notes(kProject), std::vector<Note>{note(2, "Ideas")});
    cacheList(CK::planningFolders(kProject), std::vector<PlanningFolder>{folder(3, "Act One")});
    auto& c = container();
    struct Case {
        const char* type;
        const char* suffix;
        std::set<std::string> keys;
        std::function<void()> run;
    };
    // The cases run in this order and share one cache and queue. Each kind is created, updated and
    // then deleted, and the deletions target the records the updates changed. Creations carry
    // tempId where the others carry id, and deletions carry no record.
    const std::vector<Case> cases{
        {"createWorldNode",
         "_create_world_node",
         {"tempId", "projectId", "nodeJson"},
         [&] { done(WorldBuilderActions::createNode(c, node(10, "Olm"))); }},
        {"updateWorldNode",
         "_update_world_node",
         {"id", "projectId", "nodeJson"},
         [&] { done(WorldBuilderActions::updateNode(c, node(1, "Mara Vell"))); }},
        {"deleteWorldNode",
         "_delete_world_node",
         {"id", "projectId"},
         [&] { EXPECT_TRUE(done(WorldBuilderActions::deleteNode(c, node(1, "Mara Vell")))); }},
        {"createNote",
         "_create_note",
         {"tempId", "projectId", "noteJson"},
         [&] { done(NoteActions::createNote(c, note(11, "New"))); }},
        {"updateNote",
         "_update_note",
         {"id", "projectId", "noteJson"},
         [&] { done(NoteActions::updateNote(c, note(2, "Ideas 2"))); }},
        {"deleteNote",
         "_delete_note",
         {"id"},
         [&] { (void)finishVoid(NoteActions::deleteNote(c, note(2, "Ideas 2"))); }},
        {"createPlanningFolder",
         "_create_planning_folder",
         {"tempId", "projectId", "folderJson"},
         [&] { done(PlanningFolderActions::createFolder(c, folder(12, "Act Two"))); }},
        {"updatePlanningFolder",
         "_update_planning_folder",
         {"id", "projectId", "folderJson"},
         [&] { done(PlanningFolderActions::updateFolder(c, folder(3, "Act I"))); }},
        {"deletePlanningFolder",
         "_delete_planning_folder",
         {"id"},
         [&] { EXPECT_TRUE(done(PlanningFolderActions::deleteFolder(c, folder(3, "Act I")))); }},
    };
    std::set<std::string> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.type);
        k.run();
        const auto entries = queued();
        // Each write must add exactly one entry. The assertion also guarantees that back() is the
        // entry of this case.
        ASSERT_EQ(entries.size(), i + 1);
        const OperationEntry& e = *entries.back();
        EXPECT_EQ(e.type, k.type);
        // regex_match needs the whole id to fit: sixteen digits followed by the suffix of the
        // operation, with nothing before or after.
        EXPECT_TRUE(std::regex_match(e.id, std::regex("[0-9]{16}" + std::string(k.suffix)))) << e.id;
        // insert reports false for an id already seen, so writes made right after one another must
        // still get different ids.
        EXPECT_TRUE(ids.insert(e.id).second) << "ids never repeat";
        EXPECT_EQ(keysOf(e.payload), k.keys);
        for (const auto& [key, value] : e.payload.items()) {
            ASSERT_TRUE(value.is_string()) << key;
            if (!key.ends_with("Json")) continue;
            // The record is stored as JSON text inside the payload, not as a nested object, so it
            // has to be parsed a second time.
            const Json record = parseJson(value.get<std::string>());
            // Two yes-or-no answers are compared, so one line covers both directions: createNote
            // has a tempId and its record must lack an id, while updateNote has no tempId and its
            // record must have one.
            EXPECT_EQ(record.contains("id"), !e.payload.contains("tempId")) << "a creation's record carries no id";
        }
    }
    // Only the offline creation of a node fires its event.
    EXPECT_EQ(events, std::vector<std::string>{"Created world node \"Olm\""});
    // The ids belong to the updated node and the updated note. The folder update, with id 3,
    // leaves no mark, and neither do the offline creations.
    EXPECT_EQ(marks, (std::vector<UuidValue>{idOf(1), idOf(2)})) << "updates mark themselves saved offline too";
}

TEST_F(WorldFacadesTest, OfflineCreationGetsATemporaryIdAtTheEndOfTheCache) {
    begin(false);
    cacheList(CK::worldNodes(kProject), std::vector<WorldNode>{node(1, "Mara")});
    const WorldNode created = done(WorldBuilderActions::createNode(container(), node(10, "Olm")));
    // The id the caller supplied is dropped for a new one. The returned record, the cached record
    // and the queued tempId must all agree on it, since it is what ties the queued creation to the
    // cached entry.
    EXPECT_NE(created.id, idOf(10));
    EXPECT_EQ(cachedNames(CK::worldNodes(kProject)), (std::vector<std::string>{"Mara", "Olm"}));
    EXPECT_EQ(cached(CK::worldNodes(kProject))[1]["id"], created.id.toString());
    EXPECT_EQ(queued().back()->payload["tempId"], created.id.toString());

    const Note local = done(NoteActions::createNote(container(), note(11, "Loose")));
    EXPECT_NE(local.id, idOf(11));
    EXPECT_EQ(cached(CK::notes(kProject))[0]["id"], local.id.toString()) << "a missing list starts empty";
}

TEST_F(WorldFacadesTest, OfflineUpdateOfAnUncachedRecordLeavesTheCacheAndStillQueues) {
    begin(false);
    cacheList(CK::worldNodes(kProject), std::vector<WorldNode>{node(1, "Mara")});
    // The stored text itself is copied, so the later comparison also fails if the list is
    // rewritten with the same records in another form.
    const std::string before = *cache->get(CK::worldNodes(kProject));
    const WorldNode given = node(5, "Nobody");
    EXPECT_EQ(done(WorldBuilderActions::updateNode(container(), given)).name, "Nobody");
    EXPECT_EQ(*cache->get(CK::worldNodes(kProject)), before);
    // The missing cache record does not cancel the write: the change is still queued for the
    // server.
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(WorldFacadesTest, OfflineNodeDeletionDropsTheSubtreeAsTheServerDoes) {
    begin(false);
    cacheList(
        CK::worldNodes(kProject),
        std::vector<WorldNode>{node(1, "Cast", WorldNodeType::folder), node(2, "Mara", WorldNodeType::character, 1),
                               node(3, "Inner", WorldNodeType::folder, 1), node(4, "Olm", WorldNodeType::character, 3),
                               node(5, "Elsewhere")});
    // The walk follows parentId downwards: 1 leads to 2 and 3, and 3 leads to 4, so four nodes go
    // and "Elsewhere" stays. Only the root is queued, as a single entry, and no event fires
    // offline.
    EXPECT_TRUE(done(WorldBuilderActions::deleteNode(container(), node(1, "Cast", WorldNodeType::folder))));
    EXPECT_EQ(cachedNames(CK::worldNodes(kProject)), std::vector<std::string>{"Elsewhere"});
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(WorldFacadesTest, OverlappingOfflinePatchesKeepBothChanges) {
    begin(false);
    cacheList(CK::worldNodes(kProject), std::vector<WorldNode>{node(1, "A"), node(2, "B")});
    // All three writes are started before any is finished. If each patched the list it had read at
    // its own start, the last to save would drop the others' changes; the expected A2, B2, C shows
    // that each builds on the one before.
    auto first = WorldBuilderActions::updateNode(container(), node(1, "A2"));
    auto second = WorldBuilderActions::updateNode(container(), node(2, "B2"));
    auto third = WorldBuilderActions::createNode(container(), node(3, "C"));
    done(std::move(first));
    done(std::move(second));
    done(std::move(third));
    EXPECT_EQ(cachedNames(CK::worldNodes(kProject)), (std::vector<std::string>{"A2", "B2", "C"}));
    EXPECT_EQ(queued().size(), 3u);
}

TEST_F(WorldFacadesTest, UnreadableCachedListFailsTheOfflineWriteAndIsKeptAside) {
    begin(false);
    // The text breaks off in the middle, so it cannot be parsed as a list.
    cache->put(CK::notes(kProject), "[{\"broken\"");
    const auto r = finish(NoteActions::updateNote(container(), note(2, "X")));
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.message().find("The cached notes could not be read"), std::string::npos) << r.message();
    // The write fails before anything is queued, so the caller's error and the queue agree that
    // nothing was saved.
    EXPECT_TRUE(queued().empty());
    // The unreadable text no longer sits under its key, but one file in the corrupt folder still
    // holds it, so the data is not lost.
    EXPECT_FALSE(cache->get(CK::notes(kProject)));
    EXPECT_EQ(QDir(cache->directory() + QStringLiteral("/corrupt")).entryList(QDir::Files).size(), 1);
}

TEST_F(WorldFacadesTest, NoConnectivityValueYetTakesTheOnlineRoad) {
    // No value is different from offline: the facades queue when connectivity says false, and call
    // the server when it has said nothing.
    begin(std::nullopt);
    server.onJson("world.createNode", node(20, "Server copy").toJson());
    // A false answer is a normal result, not an error. The deletion returns it to the caller,
    // queues nothing and fires no deletion event.
    server.onJson("world.deleteNode", false);
    EXPECT_EQ(done(WorldBuilderActions::createNode(container(), node(10, "Olm"))).name, "Server copy");
    EXPECT_FALSE(done(WorldBuilderActions::deleteNode(container(), node(20, "Server copy"))));
    EXPECT_TRUE(queued().empty());
    // The answer false fires nothing.
    EXPECT_EQ(events, std::vector<std::string>{"Created world node \"Server copy\""});
}

// A record created online is marked as this client's own, under the id the server gave it, so its
// echo on the stream does not reload the tab that opens for it.
TEST_F(WorldFacadesTest, OnlineCreationsMarkTheServersIdAsTheirOwn) {
    begin(true);
    server.onJson("world.createNode", node(20, "Server copy").toJson());
    server.onJson("note.createNote", note(21, "Server note").toJson());
    done(WorldBuilderActions::createNode(container(), node(10, "Olm")));
    done(NoteActions::createNote(container(), note(11, "Ideas")));
    // The callers passed 10 and 11 while the server answered with 20 and 21. Marking the ids
    // passed in would miss the echo, which carries the server's.
    EXPECT_EQ(marks, (std::vector<UuidValue>{idOf(20), idOf(21)}));
}

// A mind map's converted branch becomes a note of the project with the branch's title and text,
// saved as any new note is, and is answered as the record to open.
TEST_F(WorldFacadesTest, AnOutlineNoteIsSavedAsANoteAndAnsweredAsItsRecord) {
    begin(true);
    server.onJson("note.createNote", note(21, "Crew").toJson());
    const KindLinkTarget made =
        done(makeOutlineNote(container(), kProject, QStringLiteral("Crew"), R"([{"insert":"Crew\n"}])"));
    // The kind is compared with the name the note kind is stored under, and the type stays empty
    // for a note.
    EXPECT_EQ(made.kind, noteKind().storedName);
    EXPECT_EQ(made.id, QString::fromStdString(idOf(21).toString()));
    EXPECT_EQ(made.title, QStringLiteral("Crew"));
    EXPECT_FALSE(made.type);
    const auto calls = server.calls("note.createNote");
    ASSERT_EQ(calls.size(), 1u);
    // The record is read from the request, under its "note" member. The server's answer here has
    // no content, so the request is the place to see that the branch's text was sent.
    const Json sent = parseJson(calls[0].body)["note"];
    EXPECT_EQ(sent.value("name", std::string()), "Crew");
    // The content must arrive as the same string it was given as, JSON text within JSON, and not
    // as a nested array.
    EXPECT_EQ(sent.value("content", std::string()), R"([{"insert":"Crew\n"}])");
    EXPECT_EQ(sent.value("projectId", std::string()), kProject.toString());
    EXPECT_EQ(marks, (std::vector<UuidValue>{idOf(21)}));
}

TEST_F(WorldFacadesTest, OnlineFailuresReachTheCallerAndQueueNothing) {
    begin(true);
    // No answers are registered for these calls, so each one fails. The list is built before the
    // loop starts, so all three have run by the time the first error is checked.
    for (auto& r : {finish(WorldBuilderActions::updateNode(container(), node(1, "A"))).error,
                    finish(NoteActions::createNote(container(), note(2, "B"))).error,
                    finish(PlanningFolderActions::deleteFolder(container(), folder(3, "C"))).error})
        EXPECT_TRUE(r);
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(WorldFacadesTest, SearchFindsNamesIgnoringCaseAndKeepsTheQueryAsTyped) {
    begin(true);
    // Three of the four nodes are characters. "Marabel" matches the searches for "mara" by name
    // but is a location, so the character searches must leave it out.
    server.onJson("world.getAllNodes",
                  jsonList(std::vector<WorldNode>{node(1, "Mara Vell"), node(2, "maraud"),
                                                  node(3, "Marabel", WorldNodeType::location), node(4, "Olm")}));
    struct Case {
        QString query;
        std::vector<std::string> names;
    };
    // The query is not trimmed: "mara " with its space finds "Mara Vell" but not "maraud". An
    // empty query finds all nodes of the type.
    const std::vector<Case> cases{
        {QString(), {"Mara Vell", "maraud", "Olm"}},
        {QStringLiteral("MARA"), {"Mara Vell", "maraud"}},
        {QStringLiteral("mara "), {"Mara Vell"}},
        {QStringLiteral("zzz"), {}},
    };
    for (const auto& k : cases) {
        // The key holds the project, the node type as a number and the query, so each query has
        // its own provider.
        const auto found = done(container().read(
            searchWorldNodesProvider(WorldNodeSearchKey{{kProject, int(WorldNodeType::character)}, k.query}).future()));
        std::vector<std::string> names;
        for (const auto& n : found) names.push_back(n.name);
        EXPECT_EQ(names, k.names) << k.query.toStdString();
    }
    const auto places = done(container().read(locationNodesProvider(kProject).future()));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].name, "Marabel");
    // Four searches and the read of the locations make five reads, yet a single request goes out.
    EXPECT_EQ(server.calls("world.getAllNodes").size(), 1u) << "the views share one fetch";
}

TEST_F(WorldFacadesTest, ListsFallBackToTheCacheOrToNothing) {
    begin(true);
    // The server has no answer registered and the cache is empty, and the result is an empty list
    // and not an error.
    EXPECT_TRUE(done(container().read(worldNodeTemplatesProvider(kProject).future())).empty());
    EXPECT_TRUE(done(container().read(planningFoldersProvider(kProject).future())).empty());
    cacheList(CK::planningFolders(kProject), std::vector<PlanningFolder>{folder(3, "Kept")});
    // The provider keeps its earlier empty result, so a list put into the cache later is seen only
    // once the provider is invalidated and read again.
    container().invalidate(planningFoldersProvider(kProject));
    const auto folders = done(container().read(planningFoldersProvider(kProject).future()));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, "Kept");
    // Without a project there is nothing to ask for, so the list is empty and no request is made.
    EXPECT_TRUE(done(container().read(notesProvider(std::nullopt).future())).empty());
    EXPECT_TRUE(server.calls("note.getNotesForProject").empty());
}

TEST_F(WorldFacadesTest, MentionQueryWithoutASignedInAuthorAsksNothing) {
    // The fixture is started directly because begin always signs an author in; the false here
    // leaves that out.
    start(true, false);
    // An answer is registered although none should be needed. It is an empty list too, so the
    // empty result alone proves nothing; the count of calls shows that the server was not asked.
    server.onJson("worldNodeMention.getMentionedScenes", Json::array());
    EXPECT_TRUE(done(WorldBuilderActions::getMentionedScenes(container(), idOf(1))).empty());
    EXPECT_TRUE(server.calls("worldNodeMention.getMentionedScenes").empty());
}

TEST_F(WorldFacadesTest, OfflineFolderDeletionPurgesTheSubtreeAndItsItems) {
    begin(false);
    // 1 ⊃ 2 ⊃ 3; 4 elsewhere; 5 and 6 point at each other (a loop the walk must end).
    cacheList(CK::planningFolders(kProject),
              std::vector<PlanningFolder>{folder(1, "Act One"), folder(2, "Scene notes", 1), folder(3, "Deep", 2),
                                          folder(4, "Act Two"), folder(5, "Loop A", 6), folder(6, "Loop B", 5)});
    cacheList(CK::notes(kProject),
              std::vector<Note>{note(10, "In one", 1), note(11, "In deep", 3), note(12, "In two", 4), note(13, "Top")});
    // Written by hand and not dumped from a record. The first board is filed in folder 2; the
    // second has no folder, and its double space and the number 1.50e3 would not survive parsing
    // and writing out again.
    const std::string board = R"([{"id":"b1","folderId":")" + idOf(2).toString() +
                              R"(","content":"{}"},{"id":"b2","name":"kept",  "x":1.50e3}])";
    cache->put(CK::researchBoards(kProject), board);

    // The subtree of folder 1 is 1, 2 and 3. Notes 10 and 11 are filed in folders 1 and 3 and go
    // with it; note 12 is in folder 4 and note 13 in none, so both stay.
    EXPECT_TRUE(done(PlanningFolderActions::deleteFolder(container(), folder(1, "Act One"))));
    EXPECT_EQ(cachedNames(CK::planningFolders(kProject)), (std::vector<std::string>{"Act Two", "Loop A", "Loop B"}));
    EXPECT_EQ(cachedNames(CK::notes(kProject)), (std::vector<std::string>{"In two", "Top"}));
    // The kept board must be the same to the byte, so boards are cut out of the stored text and
    // the rest is not reformatted.
    EXPECT_EQ(*cache->get(CK::researchBoards(kProject)), R"([{"id":"b2","name":"kept",  "x":1.50e3}])");
    EXPECT_FALSE(cache->get(CK::plots(kProject))) << "a missing list stays missing";
    ASSERT_EQ(queued().size(), 1u);
    // The payload names the top folder alone; the subfolders and the purged items are not listed
    // in it.
    EXPECT_EQ(queued()[0]->payload, Json({{"id", idOf(1).toString()}}));

    // The folder passed in has no parent, so the loop comes from the cached list: 5 leads to 6,
    // and 6 leads back to 5. The walk must remember the folders it has visited, or it would never
    // end here.
    EXPECT_TRUE(done(PlanningFolderActions::deleteFolder(container(), folder(5, "Loop A"))));
    EXPECT_EQ(cachedNames(CK::planningFolders(kProject)), std::vector<std::string>{"Act Two"});
}

TEST_F(WorldFacadesTest, OfflineFolderDeletionOfAnUncachedFolderStillPurgesItsItems) {
    begin(false);
    // No folder list is cached at all. The walk then has just the given id to go by, which is
    // enough to drop the note filed in 7 and keep the one in 8.
    cacheList(CK::notes(kProject), std::vector<Note>{note(10, "Filed", 7), note(11, "Other", 8)});
    EXPECT_TRUE(done(PlanningFolderActions::deleteFolder(container(), folder(7, "Gone"))));
    EXPECT_EQ(cachedNames(CK::notes(kProject)), std::vector<std::string>{"Other"});
}

TEST_F(WorldFacadesTest, OfflineFolderMoveReplacesItInPlace) {
    begin(false);
    cacheList(CK::planningFolders(kProject),
              std::vector<PlanningFolder>{folder(1, "A"), folder(2, "B"), folder(3, "C")});
    // Folder 2 moves under folder 3, which stands after it in the list. Its own place must not
    // change: index 1 before and after.
    done(PlanningFolderActions::updateFolder(container(), folder(2, "B", 3)));
    const Json list = cached(CK::planningFolders(kProject));
    EXPECT_EQ(cachedNames(CK::planningFolders(kProject)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list[1]["parentId"], idOf(3).toString());
    // The new parent must reach the queued record as well as the cache, or the replay would send
    // the folder without its move.
    EXPECT_EQ(parseJson(queued()[0]->payload["folderJson"].get<std::string>())["parentId"], idOf(3).toString());
}

// What the activity log shows of this feature's events, and under which component.
TEST(WorldEvents, EventTextsAndComponents) {
    // The creation, update and save events are built from the whole record, the deletion events
    // from a name alone, yet all texts show the same name.
    const auto record = tessarine_studio::testing::castRecord();
    tessarine_studio::testing::expectEventTexts(EventComponent::worldNode, {
        {std::make_shared<WorldNodeCreatedEvent>(record), "Created world node \"Cast\""},
        {std::make_shared<WorldNodeUpdatedEvent>(record), "Updated world node \"Cast\""},
        {std::make_shared<WorldNodeDeletedEvent>(QStringLiteral("Cast")), "Deleted world node \"Cast\""},
        {std::make_shared<WorldNodeTemplateSavedEvent>(record), "Saved world node template \"Cast\""},
        {std::make_shared<WorldNodeTemplateDeletedEvent>(QStringLiteral("Cast")), "Deleted world node template \"Cast\""},
    });
}

// Generated titles are filed with books (the kind is compared as written), other names with world
// building.
TEST(WorldEvents, GeneratedNamesAreFiledByTheirKind) {
    tessarine_studio::testing::expectEventTexts(EventComponent::book, {
        {std::make_shared<NamesGeneratedEvent>(QStringLiteral("Title"), 1, QStringLiteral("fantasy")),
         "Generated 1 Title name (fantasy)"},
    });
    // The count decides the wording: 1 gives "name", while 5 and also 0 give "names". The last
    // case, "title" in lower case, lands here and not with books.
    tessarine_studio::testing::expectEventTexts(EventComponent::worldNode, {
        {std::make_shared<NamesGeneratedEvent>(QStringLiteral("Character"), 5, QStringLiteral("fantasy")),
         "Generated 5 Character names (fantasy)"},
        {std::make_shared<NamesGeneratedEvent>(QStringLiteral("title"), 0, QStringLiteral("x")),
         "Generated 0 title names (x)"},
    });
}

// Cache entries written by earlier runs are found under the same names.
TEST(WorldCache, CacheKeysKeepTheirStoredNames) {
    // The expected key is written out in full, so changing the prefix or the way the id is
    // appended fails here before stored entries become unreachable.
    EXPECT_EQ(CK::worldNodeTemplates("p"), "world_node_templates_p");
}

}  // namespace world_facades_test
