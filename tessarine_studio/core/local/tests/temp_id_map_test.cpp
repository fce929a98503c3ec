// Temporary ids to server ids: the translation of texts and entries, and the stored map with
// its appended lines.
#include "core/local/cache_store.h"
#include "core/local/temp_id_map.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tessarine_studio;
using tessarine_client::parseJson;

namespace {

// The plain rule the translator must match: each pair in order, replaced everywhere.
std::string replaceInOrder(std::string text, const IdPairs& pairs) {
    // Each pair runs over the whole text, so a later pair also sees what an earlier one put in:
    // with t1 to t2 and t2 to S2, "t1" ends as "S2" here. The two ways agree as long as no server
    // id holds a temporary id and no temporary id is part of another.
    for (const auto& [from, to] : pairs) {
        // An empty id is found at every position and would keep the loop below running forever.
        if (from.empty() || from == to) continue;
        // The search goes on behind the inserted text, so a replacement that contains its own id,
        // such as "a" to "aa", is not matched again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

TEST(IdTranslator, Cases) {
    struct Case {
        const char* name;
        IdPairs pairs;
        std::string text;
        std::string expected;
    };
    // Two rows differ from pair-by-pair replacement: "t1-long t1" would come out there as "A-long
    // A" because t1 is listed first, and "t1" would be carried on through t2 to "S2".
    const Case cases[] = {
        {"no pairs", {}, "t1 t2", "t1 t2"},
        {"every occurrence", {{"t1", "S1"}}, "t1,t1 and t1", "S1,S1 and S1"},
        {"several ids", {{"t1", "S1"}, {"t2", "S2"}}, "[t2,t1]", "[S2,S1]"},
        {"at both ends", {{"t1", "S1"}}, "t1xt1", "S1xS1"},
        {"side by side", {{"ab", "X"}}, "ababab", "XXX"},
        {"first pair of an id counts", {{"t1", "S1"}, {"t1", "S9"}}, "t1", "S1"},
        {"same id twice is ignored", {{"t1", "t1"}, {"t2", "S2"}}, "t1 t2", "t1 S2"},
        {"longer ids first", {{"t1", "A"}, {"t1-long", "B"}}, "t1-long t1", "B A"},
        {"a server id is not searched again", {{"t1", "t2"}, {"t2", "S2"}}, "t1", "t2"},
        {"nothing found", {{"t1", "S1"}}, "t", "t"},
    };
    for (const Case& c : cases) {
        const IdTranslator translator(c.pairs);
        EXPECT_EQ(translator.apply(c.text), c.expected) << c.name;
        // translate() returns a value just when the text changes, while apply() hands back the
        // text either way.
        EXPECT_EQ(translator.translate(c.text).has_value(), c.expected != c.text) << c.name;
    }
}

// Many random UUIDs in texts that mix them with hex-like noise: the same result as pair-by-pair
// replacement, which is what a replay with thousands of learnt ids relies on.
TEST(IdTranslator, ManyIdsGiveWhatPairByPairReplacementGives) {
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const auto uuid = [&] {
        static const char hex[] = "0123456789abcdef";
        std::string id;
        for (int i = 0; i < 36; ++i) id += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[random() % 16];
        return id;
    };
    IdPairs pairs;
    for (int i = 0; i < 500; ++i) pairs.emplace_back(uuid(), uuid());
    // Filled through add(), where the cases above pass all pairs to the constructor.
    IdTranslator grown;
    for (const auto& [from, to] : pairs) grown.add(from, to);
    for (int t = 0; t < 50; ++t) {
        std::string text = R"({"noteJson":"{\"id\":\")";
        for (int k = 0; k < 20; ++k) {
            // About a third of the ids are known; the others are fresh ones that have to stay as
            // they are.
            text += (random() % 3 == 0) ? pairs[random() % pairs.size()].first : uuid();
            // The next id follows "deadbeef" directly, so a match has to be found in the middle of
            // a run of hex digits, not just after a quote.
            text += R"(\",\"x\":\"deadbeef)";
        }
        EXPECT_EQ(grown.apply(text), replaceInOrder(text, pairs));
    }
}

TEST(IdTranslator, EntryPayloadsIncludingNestedJsonTexts) {
    OperationEntry entry;
    entry.id = "1_update_note";
    entry.type = "updateNote";
    entry.createdAt = 5;
    // noteJson is a string that itself holds JSON, so its ids stand between escaped quotes and are
    // reached only by translating inside the string.
    entry.payload = parseJson(R"({"id":"t1","noteJson":"{\"id\":\"t1\",\"parentId\":\"t2\"}"})");
    const OperationEntry out = IdTranslator(IdPairs{{"t1", "S1"}, {"t2", "S2"}}).apply(entry);
    EXPECT_EQ(out.payload, parseJson(R"({"id":"S1","noteJson":"{\"id\":\"S1\",\"parentId\":\"S2\"}"})"));
    EXPECT_EQ(out.id, entry.id);
    EXPECT_EQ(out.type, entry.type);
    EXPECT_EQ(out.createdAt, 5);
    EXPECT_EQ(IdTranslator(IdPairs{{"zz", "S"}}).apply(entry).payload, entry.payload);
}

// The folder is declared before the store: it exists when the store is built on it and is removed
// after the fixture has let go of the store.
class TempIdMapTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(tmp.path());
};

TEST_F(TempIdMapTest, SaveAddLoadClear) {
    TempIdMap map(store);
    EXPECT_TRUE(map.load().empty());
    map.add({{"t1", "S1"}});
    map.add({{"t2", "S2"}, {"t3", "S3"}});
    const IdPairs all{{"t1", "S1"}, {"t2", "S2"}, {"t3", "S3"}};
    // A new map on the same store shows what was stored, not what the first one remembers.
    EXPECT_EQ(TempIdMap(store).load(), all);
    const std::string stored = *store->get("op_queue_ids");
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 2);  // a line per add, not a rewrite

    // Unlike add(), save() replaces the pairs stored before.
    map.save({{"t9", "S9"}});
    EXPECT_EQ(TempIdMap(store).load(), (IdPairs{{"t9", "S9"}}));
    map.clear();
    EXPECT_FALSE(store->get("op_queue_ids"));
    EXPECT_TRUE(TempIdMap(store).load().empty());
}

TEST_F(TempIdMapTest, ALineCutShortByACrashIsDroppedAndNotContinued) {
    TempIdMap(store).add({{"t1", "S1"}});
    // The text stops inside the second id and has no line end, which marks it as an unfinished
    // append.
    ASSERT_TRUE(store->append("op_queue_ids", R"([["t2","S)"));
    TempIdMap map(store);
    EXPECT_EQ(map.load(), (IdPairs{{"t1", "S1"}}));
    // Appended straight behind the fragment, the new pair would share its line and become
    // unreadable with it.
    map.add({{"t3", "S3"}});
    EXPECT_EQ(TempIdMap(store).load(), (IdPairs{{"t1", "S1"}, {"t3", "S3"}}));
}

TEST_F(TempIdMapTest, AnUnreadableMapIsKeptAside) {
    // The bad line is complete and has good lines on both sides, so it is no cut append: the whole
    // map is set aside and neither good pair is used.
    store->put("op_queue_ids", "[[\"t1\",\"S1\"]]\nnot json\n[[\"t2\",\"S2\"]]\n");
    EXPECT_TRUE(TempIdMap(store).load().empty());
    EXPECT_FALSE(store->get("op_queue_ids"));
    EXPECT_EQ(QDir(tmp.path() + QStringLiteral("/corrupt")).entryList(QDir::Files).size(), 1);
}

}  // namespace
