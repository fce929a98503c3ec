// The cached-list patches of world building, notes and folders: the list changes, the subtree
// walk (a loop in the parent links ends it), the raw split of a JSON array, the purge that keeps
// every other item's stored text byte for byte, and unreadable lists moved aside.
#include "core/local/cache_store.h"
#include "features/world/cached_list.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tessarine_studio::world_cache;
using tessarine_client::parseJson;

namespace cached_list_test {

// With no folder given the folderId key is left out, not stored as null, so such an item is an
// object that holds just its id.
Json item(const char* id, const char* folderId = nullptr) {
    Json j = Json::object();
    j["id"] = id;
    if (folderId) j["folderId"] = folderId;
    return j;
}

// A folder without a parent has no parentId key, which is how the walk below meets a top-level
// folder.
Json folder(const char* id, const char* parentId = nullptr) {
    Json j = Json::object();
    j["id"] = id;
    if (parentId) j["parentId"] = parentId;
    return j;
}

// The id "a" stands in the list twice, at both ends, so that an update (first match) and a removal
// (every match) give different results.
TEST(WorldCachedList, ChangesAppendReplaceFirstAndRemoveEveryMatch) {
    struct Case {
        const char* name;
        ListChange change;
        std::vector<std::string> ids;
        std::string firstTag;
    };
    // The replacement has the same id as the old element, so only its tag can show which of the
    // two is in the list afterwards.
    Json replaced = item("a");
    replaced["tag"] = "new";
    const std::vector<Case> cases{
        {"add appends", ListChange::add(item("z")), {"a", "b", "a", "z"}, ""},
        {"update replaces the first only", ListChange::update(replaced), {"a", "b", "a"}, "new"},
        {"update of an unknown id changes nothing", ListChange::update(item("q")), {"a", "b", "a"}, ""},
        {"remove drops every match", ListChange::remove({"a"}), {"b"}, ""},
    };
    for (const auto& c : cases) {
        // Built anew for each case, because applyChange alters the list in place.
        Json list = Json::array({item("a"), item("b"), item("a")});
        applyChange(list, c.change);
        std::vector<std::string> ids;
        for (const auto& e : list) ids.push_back(e["id"].get<std::string>());
        EXPECT_EQ(ids, c.ids) << c.name;
        // A missing tag reads as "", so this check also proves that the first element stayed as it
        // was in the cases that expect no replacement.
        EXPECT_EQ(list[0].value("tag", std::string()), c.firstTag) << c.name;
        // Only the update that hit something needs a look at the second "a". The removal leaves
        // one element, so index 2 would not exist there.
        if (c.change.kind == ListChange::Kind::update && !c.firstTag.empty()) {
            EXPECT_FALSE(list[2].contains("tag")) << c.name;
        }
    }
}

TEST(WorldCachedList, SubtreeWalkFindsDescendantsAndEndsOnACycle) {
    const Json list =
        Json::array({folder("root"), folder("child", "root"), folder("grandchild", "child"), folder("other"),
                     folder("loopA", "loopB"), folder("loopB", "loopA"), folder("self", "self")});
    // The walk goes down more than one level: "grandchild" names only "child" as its parent, and
    // is reached through it.
    EXPECT_EQ(subtreeIds(list, "root"), (std::set<std::string>{"root", "child", "grandchild"}));
    // From loopA the walk finds loopB, whose child is loopA again. That id is already in the set,
    // so nothing new turns up and the walk ends.
    EXPECT_EQ(subtreeIds(list, "loopA"), (std::set<std::string>{"loopA", "loopB"}));
    EXPECT_EQ(subtreeIds(list, "self"), (std::set<std::string>{"self"}));
    // The starting id belongs to the result even when no folder in the list has it.
    EXPECT_EQ(subtreeIds(list, "unknown"), (std::set<std::string>{"unknown"}));
}

TEST(WorldCachedList, SplitGivesEachElementsExactText) {
    struct Case {
        const char* text;
        std::optional<std::vector<std::string>> parts;
    };
    // An empty array gives an empty list of parts, while malformed text gives none at all. Commas
    // and brackets inside a nested value or a string do not split, nor does an escaped quote end
    // the string; blanks around an element are dropped, those within it stay.
    const std::vector<Case> cases{
        {"[]", std::vector<std::string>{}},
        {" [ 1 , {\"a\": [1,2]} ,\"x,]\\\"}\" ] ", std::vector<std::string>{"1", "{\"a\": [1,2]}", "\"x,]\\\"}\""}},
        {"[1.50e3,2500.0]", std::vector<std::string>{"1.50e3", "2500.0"}},
        {"[1,]", std::nullopt},
        {"[,1]", std::nullopt},
        {"[1", std::nullopt},
        {"{}", std::nullopt},
        {"[1] x", std::nullopt},
        {"plain text", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = splitArray(c.text);
        // This must stop the test on a mismatch, since c.parts is dereferenced below whenever a
        // result is there.
        ASSERT_EQ(got.has_value(), c.parts.has_value()) << c.text;
        if (!got) continue;
        std::vector<std::string> parts(got->begin(), got->end());
        EXPECT_EQ(parts, *c.parts) << c.text;
    }
}

class WorldCacheStore : public ::testing::Test {
protected:
    // Declared before the store, so the folder exists when the store opens on its path and is
    // removed only after the store is gone.
    QTemporaryDir dir;
    CacheStore store{dir.path()};
    // Without a "corrupt" folder the listing is empty and the count is 0.
    int asideFiles() const { return int(QDir(dir.path() + QStringLiteral("/corrupt")).entryList(QDir::Files).size()); }
};

TEST_F(WorldCacheStore, PurgeKeepsOtherItemsTextByteForByte) {
    // Spacing, key order, a real written as 1.50e3 and escapes survive untouched.
    const std::string text =
        "[{\"id\":\"keep1\", \"z\":1.50e3,\"a\":\"\\u00e9\"},{\"id\":\"gone\",\"folderId\":\"f2\"},"
        "{\"folderId\":\"other\",\"id\":\"keep2\",\"content\":\"{\\\"folderId\\\":\\\"f1\\\"}\"},"
        "{\"id\":\"gone2\",\"folderId\":\"f1\"},{\"id\":\"top\"}]";
    // keep2 names f1 only inside its content string, while its own folderId is "other", so a plain
    // text search for the folder would wrongly drop it. keep1 and top have no folder and stay too.
    store.put("notes_p", text);
    // The result is the number of items removed: "gone" from f2 and "gone2" from f1.
    EXPECT_EQ(purgeItemsInFolders(store, "notes_p", {"f1", "f2"}), 2);
    EXPECT_EQ(
        *store.get("notes_p"),
        "[{\"id\":\"keep1\", \"z\":1.50e3,\"a\":\"\\u00e9\"},"
        "{\"folderId\":\"other\",\"id\":\"keep2\",\"content\":\"{\\\"folderId\\\":\\\"f1\\\"}\"},{\"id\":\"top\"}]");
}

TEST_F(WorldCacheStore, PurgeOfAMissingListWritesNothingAndAnUnreadableOneIsMovedAside) {
    EXPECT_EQ(purgeItemsInFolders(store, "plots_p", {"f"}), 0);
    // A purge that finds no list must not leave an empty one behind.
    EXPECT_FALSE(store.get("plots_p"));
    store.put("plots_p", "not json");
    // The result is 0 here as well, so the count alone does not tell an unreadable list from a
    // missing one.
    EXPECT_EQ(purgeItemsInFolders(store, "plots_p", {"f"}), 0);
    EXPECT_FALSE(store.get("plots_p"));
    EXPECT_EQ(asideFiles(), 1);
}

TEST_F(WorldCacheStore, UnreadableListFailsWithAMessageAndIsKeptAside) {
    using tessarine_client::Note;
    // Three ways to be unreadable: broken JSON, an object where a list is expected, and a list
    // whose record lacks what a Note needs.
    for (const char* bad : {"{not json", "{\"id\":1}", "[{\"name\":\"no project\"}]"}) {
        store.put("notes_x", bad);
        try {
            // The id to remove occurs in none of the texts; the failure must come from reading the
            // list, before any change matters.
            patchRecordList<Note>(store, "notes_x", "notes", ListChange::remove({"a"}));
            ADD_FAILURE() << bad << " was patched";
        } catch (const UnreadableCacheError& e) {
            EXPECT_NE(std::string(e.what()).find("The cached notes could not be read"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(store.get("notes_x")) << bad;
    }
    // The three texts were stored under one key, so a later file set aside must not overwrite an
    // earlier one.
    EXPECT_EQ(asideFiles(), 3);
}

TEST_F(WorldCacheStore, PatchesOneAfterAnotherKeepBothChanges) {
    using tessarine_client::Note;
    Note a;
    a.projectId = tessarine_client::UuidValue::random();
    a.name = "A";
    Note b = a;
    b.id = tessarine_client::UuidValue::random();
    b.name = "B";
    // Nothing is stored under this key yet, so the first add has to create the list.
    patchRecordList<Note>(store, "notes_y", "notes", ListChange::add(a.toJson()));
    patchRecordList<Note>(store, "notes_y", "notes", ListChange::add(b.toJson()));
    const Json list = parseJson(*store.get("notes_y"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "A");
    EXPECT_EQ(list[1]["name"], "B");
}

// The patches decode every record but write the untouched ones back as they were stored.
TEST_F(WorldCacheStore, PatchesKeepOtherRecordsTextByteForByte) {
    using tessarine_client::PlanningFolder;
    // The blank after the id's colon is deliberate: it lets a record that was encoded again differ
    // from its stored text.
    const auto folderText = [](const char* id, const char* parent, const char* name) {
        std::string t = std::string("{\"id\": \"") + id + "\",\"projectId\":\"cc000000-0000-4000-8000-00000000c001\"";
        if (parent) t += std::string(",\"parentId\":\"") + parent + "\"";
        return t + ",\"category\":\"note\",\"name\":\"" + name + "\",\"createdAt\":\"2026-01-01T00:00:00.000Z\"}";
    };
    const std::string root = "00000000-0000-4000-8000-000000000001";
    const std::string child = "00000000-0000-4000-8000-000000000002";
    const std::string loopA = "00000000-0000-4000-8000-000000000003";
    const std::string loopB = "00000000-0000-4000-8000-000000000004";
    const std::string other = "00000000-0000-4000-8000-000000000005";
    // The doubled backslash puts the six characters of the escape itself into the stored text, not
    // the letter, so decoding and writing back could change it.
    const std::string keptLoopA = folderText(loopA.c_str(), loopB.c_str(), "Loop A \\u00e9");
    const std::string keptLoopB = folderText(loopB.c_str(), loopA.c_str(), "Loop B");
    const std::string keptOther = folderText(other.c_str(), nullptr, "Other");
    // The folders to remove stand between ones that stay, so the kept texts have to be joined
    // again across the gaps.
    store.put("folders_p", "[" + folderText(root.c_str(), nullptr, "Root") + ", " + keptLoopA + "," +
                               folderText(child.c_str(), root.c_str(), "Child") + "," + keptLoopB + "," + keptOther +
                               "]");

    const auto ids = removeSubtree<PlanningFolder>(store, "folders_p", "planning folders", root);
    EXPECT_EQ(ids, (std::set<std::string>{root, child}));
    EXPECT_EQ(*store.get("folders_p"), "[" + keptLoopA + "," + keptLoopB + "," + keptOther + "]");

    EXPECT_EQ(removeSubtree<PlanningFolder>(store, "folders_p", "planning folders", loopB),
              (std::set<std::string>{loopA, loopB}))
        << "a loop in the parent links ends the walk";
    EXPECT_EQ(*store.get("folders_p"), "[" + keptOther + "]");

    PlanningFolder renamed = PlanningFolder::fromJson(parseJson(keptOther));
    renamed.name = "Renamed";
    // Loop A is put back to give the update an untouched neighbour to preserve.
    store.put("folders_p", "[" + keptLoopA + "," + keptOther + "]");
    patchRecordList<PlanningFolder>(store, "folders_p", "planning folders", ListChange::update(renamed.toJson()));
    // Only the changed record takes the form dumpJson gives it; Loop A keeps its stored text.
    EXPECT_EQ(*store.get("folders_p"), "[" + keptLoopA + "," + tessarine_client::dumpJson(renamed.toJson()) + "]");
}

}  // namespace cached_list_test
