// The offline operation queue: its JSON form, load/enqueue/remove, compaction, and a stored
// queue that cannot be read.
#include "local/cache_store.h"
#include "local/operation_queue.h"
#include "protocol/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tessarine_studio;
using tessarine_client::parseJson;
using ::testing::HasSubstr;

namespace {

// Fills the fields directly, without the checks of fromJson(), so a test can hold a payload with a
// numeric id.
OperationEntry entry(std::string id, OpType type, Json payload, std::int64_t createdAt = 1) {
    OperationEntry e;
    e.id = std::move(id);
    e.type = type;
    e.payload = std::move(payload);
    e.createdAt = createdAt;
    return e;
}

// Reduces a list to its ids, so one comparison checks both which entries remain and their order.
std::vector<std::string> ids(const std::vector<OperationEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

class OperationQueueTest : public ::testing::Test {
protected:
    // Declaration order matters: the store needs the folder's path and the queue needs the store.
    // Destruction runs backwards, so the folder is removed last.
    QTemporaryDir tmp;
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(tmp.path());
    OperationQueue queue{store};
};

TEST(OpTypeNames, DeclarationOrderAndTextForm) {
    using tessarine_client::enumFromJson;
    using tessarine_client::enumToString;
    EXPECT_EQ(enumFromJson<OpType>("saveSceneContent"), OpType::saveSceneContent);
    // The numbers pin positions in the enum, so inserting or moving a type ahead of one of these
    // fails here.
    EXPECT_EQ(static_cast<int>(enumFromJson<OpType>("createBook")), 12);
    EXPECT_EQ(static_cast<int>(enumFromJson<OpType>("createWorldNode")), 19);
    EXPECT_EQ(static_cast<int>(enumFromJson<OpType>("createTimelineEvent")), 49);
    EXPECT_EQ(static_cast<int>(enumFromJson<OpType>("saveScreenplayBlocks")), 63);
    EXPECT_EQ(enumToString(OpType::updateNote), "OpType.updateNote");
    int compacted = 0;
    // A bool adds as 0 or 1, so the sum counts the types that compaction may drop. Adding a type
    // to isCompactedOpType() means changing the 12 as well.
    for (std::size_t i = 0; i < kOpTypeCount; ++i) compacted += isCompactedOpType(static_cast<OpType>(i));
    EXPECT_EQ(compacted, 12);
}

TEST(OperationEntryJson, KeysInOrderAndRoundTrip) {
    const auto e = entry("1700000000000000_create_note", OpType::createNote,
                         parseJson(R"({"tempId":"t1","noteJson":"{\"a\":1}","projectId":"p"})"),
                         1700000000000);
    const Json json = e.toJson();
    // Compares the full text, so key order counts too, and noteJson has to stay an escaped string
    // rather than become an object.
    EXPECT_EQ(tessarine_client::dumpJson(json),
              R"({"id":"1700000000000000_create_note","type":"createNote","payload":{"tempId":"t1","noteJson":"{\"a\":1}","projectId":"p"},"createdAt":1700000000000})");
    const auto back = OperationEntry::fromJson(json);
    EXPECT_EQ(back.id, e.id);
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.payload, e.payload);
    EXPECT_EQ(back.createdAt, e.createdAt);
}

TEST(OperationEntryJson, BadEntriesFail) {
    // In turn: no id, a numeric id, an unknown type, a list as payload, a fractional createdAt, no
    // createdAt, and a list in place of the entry.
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
        EXPECT_THROW(OperationEntry::fromJson(parseJson(text)), tessarine_client::ProtocolError) << text;
}

TEST_F(OperationQueueTest, EnqueueLoadRemoveClear) {
    EXPECT_TRUE(queue.load().empty());
    queue.enqueue(entry("a", OpType::createNote, parseJson(R"({"tempId":"t"})")));
    queue.enqueue(entry("b", OpType::updateNote, parseJson(R"({"id":"t"})")));
    queue.enqueue(entry("a", OpType::deleteNote, parseJson(R"({"id":"t"})")));
    // Ids need not be unique: the queue keeps both "a" entries in the order they came.
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"a", "b", "a"}));

    queue.remove("missing");
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"a", "b", "a"}));
    queue.remove("a");  // every entry with the id goes
    EXPECT_EQ(ids(queue.load()), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(queue.lastLoadError().isEmpty());

    queue.clear();
    EXPECT_TRUE(queue.load().empty());
    // The key must be gone, which an empty list saved as "[]" would not satisfy.
    EXPECT_FALSE(store->get("op_queue").has_value());
}

TEST_F(OperationQueueTest, UnreadableQueueIsKeptAsideAndReported) {
    // Three ways to fail: text that isn't JSON, JSON that isn't a list, and a list whose second
    // entry has an unknown type. The last shows that the valid first entry isn't salvaged.
    const char* stored[] = {
        "not json at all",
        R"({"id":"a"})",
        R"([{"id":"a","type":"createNote","payload":{},"createdAt":1},
            {"id":"b","type":"noSuchType","payload":{},"createdAt":2}])",
    };
    for (const char* text : stored) {
        store->put("op_queue", text);
        // This load moves the bad text aside, so the enqueue below starts from an empty queue and
        // the next load holds just "new".
        EXPECT_TRUE(queue.load().empty()) << text;
        EXPECT_THAT(queue.lastLoadError().toStdString(), HasSubstr("could not be read")) << text;

        // The unreadable text survives the next change, in the "corrupt" folder.
        queue.enqueue(entry("new", OpType::createNote, Json::object()));
        EXPECT_EQ(ids(queue.load()), std::vector<std::string>{"new"});
        const QStringList kept = QDir(tmp.path() + QStringLiteral("/corrupt")).entryList(QDir::Files);
        // The folder can hold files from earlier rounds, so the loop looks for one with exactly
        // the stored bytes and doesn't rely on a file name.
        bool found = false;
        for (const QString& name : kept) {
            QFile f(tmp.path() + QStringLiteral("/corrupt/") + name);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == QByteArray(text)) found = true;
        }
        EXPECT_TRUE(found) << text;
        // Leaves no queue behind for the next round, which stores its own text.
        queue.clear();
    }
}

TEST(Compaction, KeepsTheLastUpdatePerRecordInPlace) {
    const std::vector<OperationEntry> in = {
        entry("u1", OpType::updateNote, parseJson(R"({"id":"n1","v":1})")),
        entry("u2", OpType::updateNote, parseJson(R"({"id":"n1","v":2})")),
        entry("c1", OpType::createNote, parseJson(R"({"tempId":"n3"})")),
        entry("u3", OpType::updateNote, parseJson(R"({"id":"n2"})")),
        entry("u4", OpType::updateNote, parseJson(R"({"id":"n1","v":3})")),
        entry("s1", OpType::saveSceneContent, parseJson(R"({"sceneId":"s","content":"a"})")),
        entry("s2", OpType::saveSceneContent, parseJson(R"({"sceneId":"s","content":"b"})")),
        entry("pb1", OpType::updatePlotBook, parseJson(R"({"id":"b"})")),
        entry("pb2", OpType::updatePlotBook, parseJson(R"({"id":"b"})")),
        entry("te1", OpType::updateTimelineEvent, parseJson(R"({"id":"e"})")),
        entry("te2", OpType::updateTimelineEvent, parseJson(R"({"id":"e"})")),
        entry("x1", OpType::updateTask, parseJson(R"({"other":1})")),
        entry("x2", OpType::updateTask, parseJson(R"({"id":null})")),
        entry("y1", OpType::updateMindMap, parseJson(R"({"id":"m"})")),
        entry("y2", OpType::updateResearchBoard, parseJson(R"({"id":"m"})")),
    };
    const auto out = OperationQueue::compact(in);
    // u1 and u2 give way to u4, and s1 to s2. x1 gives way to x2 because neither has a usable id,
    // so both get the key "updateTask:". The pb and te types are not compacted, and y1 and y2
    // share an id but differ in type.
    EXPECT_EQ(ids(out), (std::vector<std::string>{"c1", "u3", "u4", "s2", "pb1", "pb2", "te1",
                                                  "te2", "x2", "y1", "y2"}));
    EXPECT_EQ(in.size(), 15u);  // the given list is untouched
}

TEST(Compaction, NonTextIdIsATypeError) {
    const std::vector<OperationEntry> in = {
        entry("u1", OpType::updateNote, parseJson(R"({"id":7})")),
    };
    // The id is read while the key is built, so a single entry is enough to throw, even with no
    // duplicate to drop.
    EXPECT_THROW(OperationQueue::compact(in), tessarine_client::TypeError);
    // Types that are not compacted never look at the id.
    EXPECT_EQ(OperationQueue::compact({entry("d", OpType::deleteNote, parseJson(R"({"id":7})"))}).size(), 1u);
}

}  // namespace
