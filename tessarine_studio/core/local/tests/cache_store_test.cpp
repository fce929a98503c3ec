// The cache store on a temporary directory: key → file naming, whole-file replacement, the
// directory walks and the failures it swallows.
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    QStringList entries() const {
        return QDir(dir()).entryList(QDir::Files, QDir::Name);
    }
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
        {"scene_1a2b-3c4d", "scene_1a2b_3c4d"},
        {"op_queue", "op_queue"},
        {"Plots_ÄB.c/d", "Plots___B_c_d"},  // two bytes of UTF-8 give two "_"
        {"../../etc/passwd", "______etc_passwd"},
        {"", ""},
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
        {CK::worldNodeTemplates("p"), "world_node_templates_p"},
        {CK::timelines("p"), "timelines_p"},
        {CK::plots("p"), "plots_p"},
        {CK::plot("p"), "plot_p"},
        {CK::researchBoards("p"), "research_boards_p"},
        {CK::mindMaps("p"), "mind_maps_p"},
        {CK::notes("p"), "notes_p"},
        {CK::tasks("a"), "tasks_a"},
        {CK::planningFolders("p"), "planning_folders_p"},
        {CK::screenplayDocument("d"), "screenplay_document_d"},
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
    EXPECT_EQ(entries(), QStringList{QStringLiteral("scene_ab_cd")});
}

TEST_F(CacheStoreTest, WritesLeaveNoTemporaryEntriesBehind) {
    CacheStore store = makeStore();
    for (int i = 0; i < 20; ++i) store.put("notes_p", std::string(1000 + i, 'x'));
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
    for (const char* key : {"op_queue", "op_queue_old", "profile_u1", "current_project_a1",
                            "project_list_a1", "scene_s1", "plots_p1", "screenplay_document_d1",
                            "notes_p1"})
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
    EXPECT_EQ(first->size, 4);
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

}  // namespace
