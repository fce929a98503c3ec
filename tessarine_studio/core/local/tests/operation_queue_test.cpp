// The offline operation queue: its JSON form, load/enqueue/remove, the array and its log of
// changes (crashes at each step), compaction, and a stored queue that cannot be read.
#include "core/local/cache_store.h"
#include "core/local/operation_dispatch.h"
#include "core/local/operation_queue.h"
#include "registered_operation_types.h"
#include "protocol/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tessarine_studio;
using tessarine_client::dumpJson;
using tessarine_client::parseJson;
using ::testing::HasSubstr;

namespace {

OperationEntry entry(std::string id, std::string type, Json payload, std::int64_t createdAt = 1) {
    OperationEntry e;
    e.id = std::move(id);
    e.type = type;
    e.payload = std::move(payload);
    e.createdAt = createdAt;
    return e;
}

std::vector<std::string> ids(const std::vector<OperationEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

class OperationQueueTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(tmp.path());
    OperationQueue queue{store, shippedOperationTypes()};
};

TEST(OpTypeNames, ShippedTypesWithTheirCompaction) {
    const auto types = shippedOperationTypes();
    const auto& names = types->storedNames();
    ASSERT_EQ(names.size(), 64u);
    for (const char* name : {"saveSceneContent", "createBook", "createWorldNode",
                             "createTimelineEvent", "saveScreenplayBlocks"})
        EXPECT_NE(types->find(name), nullptr) << name;
    EXPECT_EQ(std::string("createTimelineEvent"), "createTimelineEvent");
    int compacted = 0;
    for (const std::string& name : names) compacted += types->isCompacted(name);
    EXPECT_EQ(compacted, 12);
    EXPECT_TRUE(types->isCompacted("updateNote"));
    EXPECT_FALSE(types->isCompacted("createNote"));
    EXPECT_FALSE(types->isCompacted("noSuchType"));
}

// A feature's own type is stored, compacted and dispatched like a shipped one; a name is taken
// once, and an entry of a type nobody registered is refused when read.
TEST(OpTypeNames, AFeatureRegistersItsOwnType) {
    OperationTypes types;
    const auto dispatch = [](const DispatchContext&, const OperationEntry&) -> QCoro::Task<DispatchResult> {
        co_return DispatchResult{};
    };
    types.add({"pinCard", {"cardId"}, dispatch});
    ASSERT_NE(types.find("pinCard"), nullptr);
    EXPECT_TRUE(types.isCompacted("pinCard"));
    EXPECT_EQ(types.storedNames(), std::vector<std::string>{"pinCard"});
    EXPECT_THROW(types.add({"pinCard", {}, dispatch}), std::logic_error);
    EXPECT_THROW(types.add({"", {}, dispatch}), std::logic_error);
    EXPECT_THROW(types.add({"noDispatch", {}, {}}), std::logic_error);

    // The record a compacted entry is about is named by the key its type registered.
    const auto pin = [](const char* id, const char* card) {
        return entry(id, "pinCard", Json{{"cardId", card}, {"id", "same"}});
    };
    const auto kept = OperationQueue::compact({pin("1", "a"), pin("2", "b"), pin("3", "a")}, types);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, "2");
    EXPECT_EQ(kept[1].id, "3");

    const Json unknown = tessarine_client::parseJson(R"({"id":"1","type":"notRegistered","payload":{},"createdAt":1})");
    EXPECT_THROW(OperationEntry::fromJson(unknown, types), tessarine_client::ProtocolError);
    // Another set of types knows nothing of this one.
    EXPECT_THROW(OperationEntry::fromJson(entry("1", "pinCard", Json::object()).toJson(), *shippedOperationTypes()),
                 tessarine_client::ProtocolError);
}

TEST(OperationEntryJson, KeysInOrderAndRoundTrip) {
    const auto e = entry("1700000000000000_create_note", "createNote",
                         parseJson(R"({"tempId":"t1","noteJson":"{\"a\":1}","projectId":"p"})"), 1700000000000);
    const Json json = e.toJson();
    EXPECT_EQ(
        tessarine_client::dumpJson(json),
        R"({"id":"1700000000000000_create_note","type":"createNote","payload":{"tempId":"t1","noteJson":"{\"a\":1}","projectId":"p"},"createdAt":1700000000000})");
    const auto back = OperationEntry::fromJson(json, *shippedOperationTypes());
    EXPECT_EQ(back.id, e.id);
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.payload, e.payload);
    EXPECT_EQ(back.createdAt, e.createdAt);
}

TEST(OperationEntryJson, BadEntriesFail) {
    const char* bad[] = {
        R"({"type":"createNote","payload":{},"createdAt":1})",
        R"({"id":1,"type":"createNote","payload":{},"createdAt":1})",
        R"({"id":"a","type":"makeCoffee","payload":{},"createdAt":1})",
        R"({"id":"a","type":"createNote","payload":[],"createdAt":1})",
        R"({"id":"a","type":"createNote","payload":{},"createdAt":1.0})",
        R"({"id":"a","type":"createNote","payload":{}})",
        R"([])",
    };
    for (const char* text : bad)
        EXPECT_THROW(OperationEntry::fromJson(parseJson(text), *shippedOperationTypes()), tessarine_client::ProtocolError) << text;
}

TEST_F(OperationQueueTest, EnqueueLoadRemoveClear) {
    EXPECT_TRUE(queue.load().empty());
    queue.enqueue(entry("a", "createNote", parseJson(R"({"tempId":"t"})")));
    queue.enqueue(entry("b", "updateNote", parseJson(R"({"id":"t"})")));
    queue.enqueue(entry("a", "deleteNote", parseJson(R"({"id":"t"})")));
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"a", "b", "a"}));

    queue.remove("missing");
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"a", "b", "a"}));
    queue.remove("a");  // every entry with the id goes
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(queue.lastLoadError().isEmpty());

    queue.clear();
    EXPECT_TRUE(queue.load().empty());
    EXPECT_FALSE(store->get("op_queue").has_value());
}

TEST_F(OperationQueueTest, UnreadableQueueIsKeptAsideAndReported) {
    const char* stored[] = {
        "not json at all",
        R"({"id":"a"})",
        R"([{"id":"a","type":"createNote","payload":{},"createdAt":1},
            {"id":"b","type":"noSuchType","payload":{},"createdAt":2}])",
    };
    for (const char* text : stored) {
        store->put("op_queue", text);
        EXPECT_TRUE(queue.load().empty()) << text;
        EXPECT_THAT(queue.lastLoadError().toStdString(), HasSubstr("could not be read")) << text;

        // The unreadable text survives the next change, in the "corrupt" folder.
        queue.enqueue(entry("new", "createNote", Json::object()));
        EXPECT_EQ(ids(queue.load()), std::vector<std::string>{"new"});
        const QStringList kept = QDir(tmp.path() + QStringLiteral("/corrupt")).entryList(QDir::Files);
        bool found = false;
        for (const QString& name : kept) {
            QFile f(tmp.path() + QStringLiteral("/corrupt/") + name);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == QByteArray(text)) found = true;
        }
        EXPECT_TRUE(found) << text;
        queue.clear();
    }
}

// The stored form: the array, then a log of appends and removals that a new queue reads back.
TEST_F(OperationQueueTest, ChangesAreLoggedAndReadBackInOrder) {
    queue.enqueue(entry("a", "createNote", parseJson(R"({"tempId":"t"})")));
    queue.enqueue(entry("b", "updateNote", parseJson(R"({"id":"t","v":1})")));
    queue.enqueue(entry("c", "updateNote", parseJson(R"({"id":"t","v":2})")));
    queue.remove("b");
    ASSERT_TRUE(store->get("op_queue_log"));
    EXPECT_EQ(OperationQueue(store, shippedOperationTypes()).load()[1].payload, parseJson(R"({"id":"t","v":2})"));
    EXPECT_EQ(ids(OperationQueue(store, shippedOperationTypes()).load()), (std::vector<std::string>{"a", "c"}));

    // Emptied, the log is folded away and the array is empty.
    queue.remove("a");
    queue.remove("c");
    EXPECT_FALSE(store->get("op_queue_log"));
    EXPECT_EQ(*store->get("op_queue"), "[]");
}

TEST_F(OperationQueueTest, QueuesOnOneStoreSeeEachOthersChanges) {
    OperationQueue other(store, shippedOperationTypes());
    queue.enqueue(entry("a", "deleteNote", Json::object()));
    other.enqueue(entry("b", "deleteNote", Json::object()));
    queue.enqueue(entry("c", "deleteNote", Json::object()));
    other.update([](std::vector<OperationEntry>& entries) { entries.erase(entries.begin()); });
    queue.remove("c");
    other.enqueue(entry("d", "deleteNote", Json::object()));
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(ids(OperationQueue(store, shippedOperationTypes()).load()), (std::vector<std::string>{"b", "d"}));
}

TEST_F(OperationQueueTest, AnAppendCutShortByACrashIsDropped) {
    queue.enqueue(entry("a", "deleteNote", Json::object()));
    queue.enqueue(entry("b", "deleteNote", Json::object()));
    // The process died in the middle of writing the next line.
    ASSERT_TRUE(store->append("op_queue_log", R"({"add":{"id":"c","type":"deleteNo)"));

    OperationQueue restarted(store, shippedOperationTypes());
    EXPECT_EQ(ids(restarted.load()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(restarted.lastLoadError().isEmpty());
    // Later changes are not glued to the broken line.
    restarted.enqueue(entry("d", "deleteNote", Json::object()));
    restarted.enqueue(entry("e", "deleteNote", Json::object()));
    EXPECT_EQ(ids(OperationQueue(store, shippedOperationTypes()).load()), (std::vector<std::string>{"a", "b", "d", "e"}));
}

TEST_F(OperationQueueTest, ALogAlreadyFoldedIntoTheArrayIsNotAppliedTwice) {
    queue.enqueue(entry("a", "deleteNote", Json::object()));
    queue.enqueue(entry("b", "deleteNote", Json::object()));
    const std::string log = *store->get("op_queue_log");
    // A fold wrote the new array, then the process died before the log was removed.
    queue.update([](std::vector<OperationEntry>&) {});
    ASSERT_FALSE(store->get("op_queue_log"));
    store->put("op_queue_log", log);

    OperationQueue restarted(store, shippedOperationTypes());
    EXPECT_EQ(ids(restarted.load()), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(store->get("op_queue_log"));
    EXPECT_EQ(QDir(tmp.path() + QStringLiteral("/corrupt")).entryList(QDir::Files).size(), 1);  // kept, not deleted
}

// A log of an earlier version names its array by a digest of the array's text.
TEST_F(OperationQueueTest, ALogNamingItsArrayByTheDigestOfItsTextIsRead) {
    const std::string array = "[" + dumpJson(entry("a", "deleteNote", Json::object()).toJson()) + "]";
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(array), QCryptographicHash::Sha256).toHex();
    store->put("op_queue", array);
    store->put("op_queue_log", dumpJson(Json{{"base", digest.toStdString()}}) + "\n" +
                                   dumpJson(Json{{"add", entry("b", "deleteNote", Json::object()).toJson()}}) +
                                   "\n");
    OperationQueue restarted(store, shippedOperationTypes());
    EXPECT_EQ(ids(restarted.load()), (std::vector<std::string>{"a", "b"}));
    restarted.enqueue(entry("c", "deleteNote", Json::object()));
    EXPECT_EQ(ids(OperationQueue(store, shippedOperationTypes()).load()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(QDir(tmp.path() + QStringLiteral("/corrupt")).entryList(QDir::Files).isEmpty());
}

TEST_F(OperationQueueTest, AnUnreadableLogLineKeepsBothFilesAside) {
    queue.enqueue(entry("a", "deleteNote", Json::object()));
    queue.enqueue(entry("b", "deleteNote", Json::object()));
    ASSERT_TRUE(store->append("op_queue_log", "{\"add\":{\"id\":\"c\"}}\n"));  // a whole line, not an entry

    OperationQueue restarted(store, shippedOperationTypes());
    EXPECT_TRUE(restarted.load().empty());
    EXPECT_THAT(restarted.lastLoadError().toStdString(), HasSubstr("could not be read"));
    EXPECT_EQ(QDir(tmp.path() + QStringLiteral("/corrupt")).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(store->get("op_queue"));
    EXPECT_FALSE(store->get("op_queue_log"));
}

TEST_F(OperationQueueTest, AGrowingLogIsFoldedIntoTheArray) {
    const std::string text(10000, 'x');
    for (int i = 0; i < 300; ++i) queue.enqueue(entry(std::to_string(i), "createNote", Json{{"text", text}}));
    // About 3 MB were queued: folds keep the log no larger than the array (or 1 MiB). The
    // array's text is made by the store's writer: the files are measured once it has landed.
    ASSERT_TRUE(store->drain());
    const QFileInfo array(tmp.path() + QStringLiteral("/op_queue"));
    const QFileInfo log(tmp.path() + QStringLiteral("/op_queue_log"));
    ASSERT_TRUE(array.exists());
    EXPECT_GT(array.size(), 1 << 20);
    EXPECT_LE(log.exists() ? log.size() : 0, std::max<qint64>(array.size(), 1 << 20) + 10100);
    const auto back = OperationQueue(store, shippedOperationTypes()).load();
    ASSERT_EQ(back.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)].id, std::to_string(i));
}

TEST(Compaction, KeepsTheLastUpdatePerRecordInPlace) {
    const std::vector<OperationEntry> in = {
        entry("u1", "updateNote", parseJson(R"({"id":"n1","v":1})")),
        entry("u2", "updateNote", parseJson(R"({"id":"n1","v":2})")),
        entry("c1", "createNote", parseJson(R"({"tempId":"n3"})")),
        entry("u3", "updateNote", parseJson(R"({"id":"n2"})")),
        entry("u4", "updateNote", parseJson(R"({"id":"n1","v":3})")),
        entry("s1", "saveSceneContent", parseJson(R"({"sceneId":"s","content":"a"})")),
        entry("s2", "saveSceneContent", parseJson(R"({"sceneId":"s","content":"b"})")),
        entry("pb1", "updatePlotBook", parseJson(R"({"id":"b"})")),
        entry("pb2", "updatePlotBook", parseJson(R"({"id":"b"})")),
        entry("te1", "updateTimelineEvent", parseJson(R"({"id":"e"})")),
        entry("te2", "updateTimelineEvent", parseJson(R"({"id":"e"})")),
        entry("x1", "updateTask", parseJson(R"({"other":1})")),
        entry("x2", "updateTask", parseJson(R"({"id":null})")),
        entry("y1", "updateMindMap", parseJson(R"({"id":"m"})")),
        entry("y2", "updateResearchBoard", parseJson(R"({"id":"m"})")),
    };
    const auto out = OperationQueue::compact(in, *shippedOperationTypes());
    EXPECT_EQ(ids(out),
              (std::vector<std::string>{"c1", "u3", "u4", "s2", "pb1", "pb2", "te1", "te2", "x2", "y1", "y2"}));
    EXPECT_EQ(in.size(), 15u);  // the given list is untouched

    // The shared form keeps the same entries, not copies of them.
    const SharedEntries shared = shareEntries(in);
    const SharedEntries kept = OperationQueue::compact(shared, *shippedOperationTypes());
    ASSERT_EQ(kept.size(), out.size());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i]->id, out[i].id);
    EXPECT_EQ(kept[0].get(), shared[2].get());
}

TEST(Compaction, NonTextIdIsATypeError) {
    const std::vector<OperationEntry> in = {
        entry("u1", "updateNote", parseJson(R"({"id":7})")),
    };
    EXPECT_THROW(OperationQueue::compact(in, *shippedOperationTypes()), tessarine_client::TypeError);
    // Types that are not compacted never look at the id.
    EXPECT_EQ(
        OperationQueue::compact({entry("d", "deleteNote", parseJson(R"({"id":7})"))}, *shippedOperationTypes())
            .size(),
        1u);
}

// A restart after the drain: a fresh store on the folder reads the same queue, through folds of
// the log and removals.
TEST_F(OperationQueueTest, AfterTheDrainAFreshStoreReadsTheSameQueue) {
    const std::string text(300000, 'x');
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        queue.enqueue(entry(std::to_string(i), "saveSceneContent",
                            Json{{"sceneId", "s" + std::to_string(i % 3)}, {"content", text}}));
        expected.push_back(std::to_string(i));
        if (i % 4 == 3) {
            queue.remove(std::to_string(i - 2));
            std::erase(expected, std::to_string(i - 2));
        }
    }
    EXPECT_EQ(ids(queue.load()), expected);
    ASSERT_TRUE(store->drain());
    const auto restarted = OperationQueue(std::make_shared<CacheStore>(tmp.path()), shippedOperationTypes()).load();
    EXPECT_EQ(ids(restarted), expected);
    ASSERT_FALSE(restarted.empty());
    EXPECT_EQ(restarted.back().payload["content"], text);
}

// The array cannot be published (a folder stands in its place): the failure shows only after
// the calls returned, and the queue of this run stays whole in memory rather than being read
// back from what the disk holds.
TEST_F(OperationQueueTest, AQueueWhoseWritesFailOnTheDiskKeepsItsEntriesInMemory) {
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("op_queue/blocked")));
    queue.enqueue(entry("a", "deleteNote", Json::object()));
    ASSERT_TRUE(store->drain());
    queue.enqueue(entry("b", "deleteNote", Json::object()));
    ASSERT_TRUE(store->drain());
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"a", "b"}));
    queue.enqueue(entry("c", "deleteNote", Json::object()));
    ASSERT_TRUE(store->drain());
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(queue.lastLoadError().isEmpty());
    // Nothing of it reached the disk.
    EXPECT_TRUE(OperationQueue(std::make_shared<CacheStore>(tmp.path()), shippedOperationTypes()).load().empty());
}

}  // namespace
