// The cache store on a temporary directory: key → file naming, whole-file replacement, the
// directory walks and the failures it swallows, and the writes it finishes in the background
// (seen at once by reads, landed in order, drained, failures reported, a crash's leftovers).
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace {

class CacheStoreTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString dir() const { return tmp.path() + QStringLiteral("/tessarine_cache"); }
    CacheStore makeStore() {
        QDir().mkpath(dir());
        return CacheStore(dir());
    }
    QStringList entries() const { return QDir(dir()).entryList(QDir::Files, QDir::Name); }
    QByteArray fileText(const QString& name) const {
        QFile f(dir() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(CacheStoreTest, KeysMapToFileNames) {
    struct Case {
        const char* key;
        const char* file;
    };
    const Case cases[] = {
        {"scene_1a2b-3c4d", "scene_1a2b_3c4d"},   {"op_queue", "op_queue"},
        {"Charts_ÄB.c/d", "Charts___B_c_d"},  // two bytes of UTF-8 give two "_"
        {"../../etc/passwd", "______etc_passwd"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CacheStore::fileNameFor(c.key), QString::fromUtf8(c.file)) << c.key;
}

TEST_F(CacheStoreTest, KeyBuildersJoinPrefixAndId) {
    const auto id = tessarine_client::UuidValue::parse("6F9619FF-8B86-4D01-B42D-00C04FC964FF");
    struct Case {
        std::string key;
        const char* expected;
    };
    const Case cases[] = {
        {CK::profile("auth-1"), "profile_auth-1"},
        {CK::currentProject(id), "current_project_6f9619ff-8b86-4d01-b42d-00c04fc964ff"},
        {CK::projectList("p"), "project_list_p"},
        {CK::sceneContent(id), "scene_6f9619ff-8b86-4d01-b42d-00c04fc964ff"},
        {CK::worldNodes("p"), "world_nodes_p"},
        {CK::timelines("p"), "timelines_p"},
        {CK::plots("p"), "plots_p"},
        {CK::researchBoards("p"), "research_boards_p"},
        {CK::mindMaps("p"), "mind_maps_p"},
        {CK::notes("p"), "notes_p"},
        {CK::planningFolders("p"), "planning_folders_p"},
        {std::string(CK::opQueue), "op_queue"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, c.expected);
}

TEST_F(CacheStoreTest, GetPutRemove) {
    CacheStore store = makeStore();
    EXPECT_FALSE(store.get("scene_x").has_value());
    store.put("scene_x", "");
    ASSERT_TRUE(store.get("scene_x").has_value());
    EXPECT_EQ(*store.get("scene_x"), "");
    store.put("scene_x", R"([{"insert":"Hello ✓\n"}])");
    EXPECT_EQ(*store.get("scene_x"), R"([{"insert":"Hello ✓\n"}])");
    store.put("scene_x", "short");  // a shorter value leaves nothing of the longer one
    EXPECT_EQ(*store.get("scene_x"), "short");
    store.remove("scene_x");
    EXPECT_FALSE(store.get("scene_x").has_value());
    store.remove("scene_x");  // removing a missing key is fine
}

TEST_F(CacheStoreTest, KeysThatDifferOnlyInPunctuationShareAFile) {
    CacheStore store = makeStore();
    store.put("scene_ab-cd", "one");
    EXPECT_EQ(*store.get("scene_ab_cd"), "one");
    store.put("scene_ab_cd", "two");
    EXPECT_EQ(*store.get("scene_ab-cd"), "two");
    ASSERT_TRUE(store.drain());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("scene_ab_cd")});
}

TEST_F(CacheStoreTest, WritesLeaveNoTemporaryEntriesBehind) {
    CacheStore store = makeStore();
    for (int i = 0; i < 20; ++i) store.put("notes_p", std::string(1000 + i, 'x'));
    ASSERT_TRUE(store.drain());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("notes_p")});
    EXPECT_EQ(store.cacheSize(), 1019);
}

TEST_F(CacheStoreTest, CacheSizeCountsOnlyTopLevelFiles) {
    CacheStore store = makeStore();
    EXPECT_EQ(store.cacheSize(), 0);
    store.put("a", "12345");
    store.put("b", "123");
    QDir(dir()).mkdir(QStringLiteral("sub"));
    QFile f(dir() + QStringLiteral("/sub/big"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    EXPECT_EQ(store.cacheSize(), 8);
    EXPECT_EQ(CacheStore(tmp.path() + QStringLiteral("/missing")).cacheSize(), 0);
}

TEST_F(CacheStoreTest, ClearContentCacheKeepsSessionFiles) {
    CacheStore store = makeStore();
    for (const char* key : {"op_queue", "op_queue_old", "profile_u1", "current_project_a1", "project_list_a1",
                            "scene_s1", "charts_p1", "sketch_document_d1", "memos_p1"})
        store.put(key, "v");
    store.clearContentCache();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("current_project_a1"), QStringLiteral("op_queue"),
                                      QStringLiteral("op_queue_old"), QStringLiteral("profile_u1"),
                                      QStringLiteral("project_list_a1")}));
}

TEST_F(CacheStoreTest, ReplaceAllContentSkipsTheQueue) {
    CacheStore store = makeStore();
    // The queue, its log and its id map are the queue's own to rewrite.
    for (const char* key : {"op_queue", "op_queue_log", "op_queue_ids"}) store.put(key, R"([{"tempId":"tmp-1"}])");
    store.put("notes_p", R"([{"id":"tmp-1"},{"parent":"tmp-1"}])");
    store.put("plots_p", R"([{"id":"other"}])");
    store.replaceAllContent("tmp-1", "server-9");
    EXPECT_EQ(*store.get("notes_p"), R"([{"id":"server-9"},{"parent":"server-9"}])");
    EXPECT_EQ(*store.get("plots_p"), R"([{"id":"other"}])");
    for (const char* key : {"op_queue", "op_queue_log", "op_queue_ids"})
        EXPECT_EQ(*store.get(key), R"([{"tempId":"tmp-1"}])") << key;

    store.replaceAllContent("server-9", "server-9");  // equal texts touch nothing
    store.replaceAllContent("", "x");                 // nor does an empty pattern
    EXPECT_EQ(*store.get("notes_p"), R"([{"id":"server-9"},{"parent":"server-9"}])");
    EXPECT_EQ(*store.get("plots_p"), R"([{"id":"other"}])");
}

TEST_F(CacheStoreTest, ADeletedDirectoryIsNeverRecreatedByWrites) {
    CacheStore store = makeStore();
    store.put("scene_1", "x");
    // The writer thread must be done with the folder, or the removal races its file.
    ASSERT_TRUE(store.drain());
    ASSERT_TRUE(QDir(dir()).removeRecursively());
    store.put("scene_1", "y");
    EXPECT_FALSE(store.get("scene_1").has_value());
    EXPECT_FALSE(QDir(dir()).exists());
    EXPECT_FALSE(store.append("op_queue_log", "line\n"));
    EXPECT_FALSE(store.putSynced("op_queue", "[]"));
    EXPECT_FALSE(store.stamp("op_queue"));
    EXPECT_FALSE(QDir(dir()).exists());
    store.remove("scene_1");
    store.clearContentCache();
    store.replaceAllContent("a", "b");
    EXPECT_EQ(store.cacheSize(), 0);
}

TEST_F(CacheStoreTest, AppendAddsSyncedBytesAndStampsFollowChanges) {
    CacheStore store = makeStore();
    EXPECT_FALSE(store.stamp("op_queue_log"));
    ASSERT_TRUE(store.append("op_queue_log", "one\n"));
    const auto first = store.stamp("op_queue_log");
    ASSERT_TRUE(first);
    // The writer appends the bytes; once they are on disk the stamp stays the one seen before.
    ASSERT_TRUE(store.drain());
    EXPECT_EQ(QFileInfo(dir() + QStringLiteral("/op_queue_log")).size(), 4);
    EXPECT_EQ(store.stamp("op_queue_log"), first);
    ASSERT_TRUE(store.append("op_queue_log", "two\n"));
    EXPECT_EQ(*store.get("op_queue_log"), "one\ntwo\n");
    EXPECT_NE(store.stamp("op_queue_log"), first);
    // A replacement is another file, even with the same size.
    const auto before = store.stamp("op_queue_log");
    ASSERT_TRUE(store.putSynced("op_queue_log", "six\nsix\n"));
    EXPECT_NE(store.stamp("op_queue_log"), before);
}

TEST_F(CacheStoreTest, MoveAsideKeepsTheTextOutOfTheCache) {
    CacheStore store = makeStore();
    store.put("op_queue", "not json");
    const QString kept = store.moveAside("op_queue");
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_FALSE(store.get("op_queue").has_value());
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not json"));
    EXPECT_EQ(store.cacheSize(), 0);  // the kept copy is no cache entry
    EXPECT_TRUE(store.moveAside("op_queue").isEmpty());
}

// Each case is a run of calls on one key; reads answer from it at once, and after the drain the
// file on disk holds the same.
TEST_F(CacheStoreTest, ReadsSeeEveryWriteAtOnceAndTheDiskMatchesAfterTheDrain) {
    struct Case {
        const char* name;
        std::function<void(CacheStore&)> calls;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"put", [](CacheStore& s) { s.put("k", "one"); }, "one"},
        {"put twice, the last wins",
         [](CacheStore& s) {
             s.put("k", "one");
             s.put("k", "two");
         },
         "two"},
        {"synced put", [](CacheStore& s) { ASSERT_TRUE(s.putSynced("k", "one")); }, "one"},
        {"put then remove",
         [](CacheStore& s) {
             s.put("k", "one");
             s.remove("k");
         },
         std::nullopt},
        {"remove then put",
         [](CacheStore& s) {
             s.put("k", "one");
             s.remove("k");
             s.put("k", "two");
         },
         "two"},
        {"append onto a waiting put",
         [](CacheStore& s) {
             s.put("k", "a\n");
             ASSERT_TRUE(s.append("k", "b\n"));
             ASSERT_TRUE(s.append("k", "c\n"));
         },
         "a\nb\nc\n"},
        {"append after a waiting removal",
         [](CacheStore& s) {
             s.put("k", "a\n");
             s.remove("k");
             ASSERT_TRUE(s.append("k", "b\n"));
         },
         "b\n"},
        {"the other key of a synced put goes once it lands",
         [](CacheStore& s) {
             s.put("k", "x");
             ASSERT_TRUE(s.putSynced("other", "y", "k"));
         },
         std::nullopt},
        {"bytes made by the writer",
         [](CacheStore& s) { ASSERT_TRUE(s.putSyncedLater("k", [] { return std::string("made"); })); }, "made"},
        {"bytes made by the writer, then a put",
         [](CacheStore& s) {
             ASSERT_TRUE(s.putSyncedLater("k", [] { return std::string("made"); }));
             s.put("k", "two");
         },
         "two"},
        {"append onto bytes still to be made",
         [](CacheStore& s) {
             ASSERT_TRUE(s.putSyncedLater("k", [] { return std::string("a\n"); }));
             ASSERT_TRUE(s.append("k", "b\n"));
         },
         "a\nb\n"},
        {"append after the removal that made bytes wait for",
         [](CacheStore& s) {
             s.put("k", "old\n");
             ASSERT_TRUE(s.putSyncedLater(
                 "other", [] { return std::string("[]"); }, "k"));
             ASSERT_TRUE(s.append("k", "new\n"));
         },
         "new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir fresh;
        CacheStore store(fresh.path());
        c.calls(store);
        EXPECT_EQ(store.get("k"), c.expected);
        EXPECT_EQ(store.stamp("k").has_value(), c.expected.has_value());
        ASSERT_TRUE(store.drain());
        QFile file(fresh.path() + QStringLiteral("/k"));
        EXPECT_EQ(file.exists(), c.expected.has_value());
        if (c.expected && file.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(file.readAll().toStdString(), *c.expected);
        }
        EXPECT_EQ(store.get("k"), c.expected);
        // Nothing is left waiting in the temporary folder.
        EXPECT_TRUE(QDir(fresh.path() + QStringLiteral("/partial")).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(CacheStoreTest, ManyWritesOfManyKeysAreAllOnDiskAfterTheDrainTheLastOfEachKeyWinning) {
    {
        CacheStore store = makeStore();
        for (int round = 0; round < 30; ++round)
            for (int key = 0; key < 5; ++key)
                store.put("scene_" + std::to_string(key), std::string(2000 + round, char('a' + key)));
        ASSERT_TRUE(store.drain());
        for (int key = 0; key < 5; ++key)
            EXPECT_EQ(fileText(QStringLiteral("scene_%1").arg(key)).toStdString(), std::string(2029, char('a' + key)));
        store.put("scene_0", "last");
    }
    // The store that goes drains too.
    EXPECT_EQ(fileText(QStringLiteral("scene_0")), QByteArray("last"));
}

// The queue tells its own writes from a change made elsewhere by the stamps.
TEST_F(CacheStoreTest, AStampStaysTheSameWhenTheWaitingWriteLandsAndChangesWithAnyOtherWrite) {
    CacheStore store = makeStore();
    ASSERT_TRUE(store.putSynced("op_queue", "[1]"));
    const auto waiting = store.stamp("op_queue");
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(store.drain());
    EXPECT_EQ(store.stamp("op_queue"), waiting);
    {
        CacheStore other(dir());
        ASSERT_TRUE(other.putSynced("op_queue", "[2]"));
    }
    EXPECT_NE(store.stamp("op_queue"), waiting);
    EXPECT_EQ(*store.get("op_queue"), "[2]");
    ASSERT_TRUE(store.append("op_queue", " "));
    EXPECT_NE(store.stamp("op_queue"), waiting);

    // Bytes the writer makes: the stamp answers before they exist and stays once they land.
    std::promise<void> release;
    auto released = release.get_future().share();
    ASSERT_TRUE(store.putSyncedLater("op_queue", [released] {
        released.wait();
        return std::string("[3]");
    }));
    const auto made = store.stamp("op_queue");
    ASSERT_TRUE(made);
    EXPECT_NE(made, waiting);
    release.set_value();
    ASSERT_TRUE(store.drain());
    EXPECT_EQ(store.stamp("op_queue"), made);
    EXPECT_EQ(*store.get("op_queue"), "[3]");
}

TEST_F(CacheStoreTest, AWriteThatFailsOnItsWayToTheDiskIsReportedAndTheOldValueStands) {
    CacheStore store = makeStore();
    store.put("op_queue_log", "old log\n");
    ASSERT_TRUE(store.drain());
    // A folder where the file should go: the bytes are taken, publishing them fails.
    ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("op_queue/blocked")));
    EXPECT_TRUE(store.putSynced("op_queue", "[]", "op_queue_log"));
    ASSERT_TRUE(store.drain());
    EXPECT_TRUE(store.takeFailure("op_queue"));
    EXPECT_TRUE(store.takeFailure("op_queue_log"));
    EXPECT_FALSE(store.takeFailure("op_queue"));  // reported once
    // The file that was to go after it stays.
    EXPECT_EQ(*store.get("op_queue_log"), "old log\n");
    EXPECT_FALSE(store.get("op_queue").has_value());
    EXPECT_TRUE(QDir(dir() + QStringLiteral("/partial")).entryList(QDir::Files).isEmpty());
}

// What a crashed run wrote but did not publish yet: the newest write of each key is published
// by the next store on the directory; a write cut short is dropped.
TEST_F(CacheStoreTest, WritesACrashedRunLeftUnpublishedArePublishedByTheNextStore) {
    {
        CacheStore store = makeStore();
        store.put("scene_a", "published");
    }
    const QString partial = dir() + QStringLiteral("/partial/");
    const QString crashed = QStringLiteral("2147483000");  // above any process id in use
    const auto leave = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    leave(partial + QStringLiteral("scene_a.") + crashed + QStringLiteral(".7"), "older");
    leave(partial + QStringLiteral("scene_a.") + crashed + QStringLiteral(".9"), "newest");
    leave(partial + QStringLiteral("scene_b.") + crashed + QStringLiteral(".8"), "new key");
    leave(partial + QStringLiteral("scene_c.") + crashed + QStringLiteral(".10.part"), "cut sh");

    CacheStore store = makeStore();
    EXPECT_EQ(*store.get("scene_a"), "newest");
    EXPECT_EQ(*store.get("scene_b"), "new key");
    EXPECT_FALSE(store.get("scene_c").has_value());
    EXPECT_EQ(fileText(QStringLiteral("scene_a")), QByteArray("newest"));
    EXPECT_TRUE(QDir(partial).entryList(QDir::Files).isEmpty());
}

}  // namespace

namespace {

// The key's bytes as the file holds them: what a killed process leaves.
QByteArray onDisk(const QString& dir, const char* key) {
    QFile f(dir + QLatin1Char('/') + CacheStore::fileNameFor(key));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST_F(CacheStoreTest, WrittenFinishesOnlyWhenEveryEarlierWriteIsOnDisk) {
    CacheStore store = makeStore();
    store.put("scene", "old");
    ASSERT_TRUE(store.drain());
    // Many rounds: the writer meets the barrier at every stage of its work.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const std::string mine = "mine " + std::to_string(round);
        store.put("scene", mine);
        ASSERT_TRUE(store.append("log", mine + "\n"));
        QFuture<void> written = store.written();
        // A later write of the key may replace the value, never let the old one stand.
        store.put("scene", "later " + std::to_string(round));
        written.waitForFinished();
        const QByteArray scene = onDisk(dir(), "scene");
        EXPECT_TRUE(scene == QByteArray::fromStdString(mine) || scene.startsWith("later ")) << scene.toStdString();
        EXPECT_TRUE(onDisk(dir(), "log").endsWith(QByteArray::fromStdString(mine + "\n")));
    }
}
