// The routines that patch the cached project tree offline: insert, remove, rename, a chapter's
// part and the order of parts.
#include "features/structure/cached_tree.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using tessarine_client::parseJson;

namespace {

// A project with one book, one draft with two parts and two chapters, and a record of another
// list that happens to share a chapter's id (every matching object is patched).
Json tree() {
    // Chapter c1 and the lore record share an id on purpose. "books" is written before "lore" and
    // also sorts before it, so a walk meets the chapter first; the insert test below relies on
    // that.
    return parseJson(R"({
      "id": "p1", "name": "Dune",
      "books": [{"id": "b1", "title": "Book", "drafts": [{
          "id": "d1", "name": "Draft 1",
          "chapters": [{"id": "c1", "title": "One", "partId": "A", "scenes": [{"id": "s1", "title": "S"}]},
                       {"id": "c2", "title": "Two", "partId": null, "scenes": []}],
          "parts": [{"id": "A", "title": "Part A", "sortOrder": 1},
                    {"id": "B", "title": "Part B", "sortOrder": 2},
                    {"id": "C", "title": "Part C", "sortOrder": 3}]}]}],
      "lore": [{"id": "c1", "name": "Twin"}]
    })");
}

// The new child goes to the end of the named list: d1 has two chapters, so it lands at index 2.
// Scene s1 has no "notes" list, so one is made and the child stands at index 0. The return value
// says whether the parent was found.
TEST(CachedTreeTest, InsertGoesToTheFirstMatchAndMakesTheListWhenMissing) {
    struct Case {
        const char* parent;
        const char* list;
        bool found;
        const char* pointer;  // where the child must be
    };
    for (const Case c : {Case{"d1", "chapters", true, "/books/0/drafts/0/chapters/2"},
                         Case{"s1", "notes", true, "/books/0/drafts/0/chapters/0/scenes/0/notes/0"},
                         Case{"c1", "scenes", true, "/books/0/drafts/0/chapters/0/scenes/1"},
                         Case{"nowhere", "scenes", false, nullptr}}) {
        SCOPED_TRACE(c.parent);
        Json t = tree();
        // A copy of the whole tree is kept, so the row with an unknown parent can show that
        // nothing at all was changed, not merely that the child is absent.
        const Json before = t;
        EXPECT_EQ(insertIntoTree(t, c.parent, c.list, Json{{"id", "new"}}), c.found);
        if (c.pointer) EXPECT_EQ(t.at(Json::json_pointer(c.pointer)), (Json{{"id", "new"}}));
        else EXPECT_EQ(t, before);
    }
    // The other record with the same id is later in the walk: it gets nothing.
    Json t = tree();
    insertIntoTree(t, "c1", "scenes", Json{{"id", "new"}});
    EXPECT_FALSE(t["lore"][0].contains("scenes"));
}

// Both c1 objects go, the chapter and the lore record. The chapter list shrinks from two to one,
// which moves c2 to index 0, and the lore list stays in the tree as an empty list.
TEST(CachedTreeTest, RemoveDropsEveryMatchAtAnyDepthButNeverTheRoot) {
    Json t = tree();
    removeFromTree(t, "c1");
    EXPECT_EQ(t["books"][0]["drafts"][0]["chapters"].size(), 1u);
    EXPECT_EQ(t["books"][0]["drafts"][0]["chapters"][0]["id"], "c2");
    EXPECT_TRUE(t["lore"].empty());

    // The root stands in no list it could be taken out of, so asking for its id must leave the
    // tree equal to a new one.
    Json root = tree();
    removeFromTree(root, "p1");
    EXPECT_EQ(root, tree());
}

// The chapter already has a title, which is replaced. The lore record has none, so the field is
// added there and its "name" stays as it was.
TEST(CachedTreeTest, PatchSetsTheFieldOnEveryMatchAddingItWhenMissing) {
    Json t = tree();
    patchFieldInTree(t, "c1", "title", "Renamed ✨ עברית");
    EXPECT_EQ(t["books"][0]["drafts"][0]["chapters"][0]["title"], "Renamed ✨ עברית");
    EXPECT_EQ(t["lore"][0]["title"], "Renamed ✨ עברית");
    EXPECT_EQ(t["lore"][0]["name"], "Twin");

    // A chapter leaving its part keeps the key, with null.
    patchFieldInTree(t, "c1", "partId", Json());
    // The key is looked for before it is read: operator[] on a JSON object that can be changed
    // adds a missing key with null, so the null check alone would pass even if the key had been
    // dropped.
    ASSERT_TRUE(t["books"][0]["drafts"][0]["chapters"][0].contains("partId"));
    EXPECT_TRUE(t["books"][0]["drafts"][0]["chapters"][0]["partId"].is_null());
}

// The text patch gives what decoding, patching and writing the tree gives, on compact text.
TEST(CachedTreeTest, TextPatchMatchesTheDecodedPatch) {
    struct Case {
        const char* name;
        std::string text;
        const char* id;
        const char* field;
        Json value;
    };
    // The text comes from the writer itself, so the rows that use it meet the condition for the
    // byte comparison below.
    const std::string compact = tessarine_client::dumpJson(tree());
    // "x" sits inside the title of "y", which the patch of "y" replaces; the root matches too.
    const std::string nested = R"({"id":"y","title":{"id":"x","title":"in"},"more":[{"id":"x"}]})";
    // The key and the id are spelled with escapes that decode to "id" and "s/1". A search in the
    // raw text for the plain id would miss this object, so the match has to be made on decoded
    // strings.
    const std::string escaped =
        R"({"list":[{"\u0069d":"\u0073\/1","title":"S","note":"a\"b\\c\n\u00e9\ud83d\ude00"}]})";
    // In the nested text, patching "y" replaces its whole title object, and the "x" inside goes
    // with it. Patching "x" instead changes the title of the inner object and adds one to the
    // object in "more", while "y" keeps its own title object.
    const std::vector<Case> cases{
        {"scene", compact, "s1", "title", "Renamed ✨ עברית"},
        {"every match, added when missing", compact, "c1", "title", "Uno"},
        {"null part", compact, "c1", "partId", Json()},
        {"root", compact, "p1", "name", "Arrakis"},
        {"number", compact, "A", "sortOrder", 7},
        {"no match", compact, "nowhere", "title", "X"},
        {"the id itself", compact, "s1", "id", "s9"},
        {"nested replaced", nested, "y", "title", "out"},
        {"nested kept", nested, "x", "title", "out"},
        {"escapes", escaped, "s/1", "title", "T \"q\""},
        {"empty objects and lists", R"({"id":"r","a":{},"b":[],"c":[{}],"d":-0.5e+3})", "r", "title", true},
    };
    // The tree patch serves as the reference: the same change is made on the decoded text, and the
    // two results are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto patched = patchFieldInText(c.text, c.id, c.field, c.value);
        ASSERT_TRUE(patched);
        Json decoded = parseJson(c.text);
        patchFieldInTree(decoded, c.id, c.field, c.value);
        // Text the writer would write the same way comes out byte for byte as the writer's.
        if (tessarine_client::dumpJson(parseJson(c.text)) == c.text) {
            // Bytes are compared just for text that comes back unchanged from a parse and a write.
            // The escaped row does not: the writer puts "/" where the text has "\/". Such rows are
            // compared by value alone.
            EXPECT_EQ(*patched, tessarine_client::dumpJson(decoded));
        }
        EXPECT_EQ(parseJson(*patched), decoded);
    }
    // A text without a match comes back as it was given, not as an empty result. An empty result
    // therefore means that the text or the value was not taken.
    EXPECT_EQ(patchFieldInText(compact, "nowhere", "title", "X"), compact);
}

// The bytes around the change stay as they are. The root's title is replaced in place, between its
// old spaces. The object in the list has no title, so one is added in compact form right before
// the closing brace, after the space that already stood there.
TEST(CachedTreeTest, TextPatchKeepsTheLayoutOfAnyValidText) {
    const std::string spaced = "{ \"id\" : \"r\" ,\n \"title\" : \"Old\" , \"items\" : [ { \"id\" : \"r\" } ] }\n";
    const auto patched = patchFieldInText(spaced, "r", "title", "New");
    ASSERT_TRUE(patched);
    EXPECT_EQ(*patched,
              "{ \"id\" : \"r\" ,\n \"title\" : \"New\" , \"items\" : [ { \"id\" : \"r\" ,\"title\":\"New\"} ] }\n");
}

// What the full parse refuses, the scan refuses; what it reads its own way is left to it.
TEST(CachedTreeTest, TextPatchLeavesToTheFullParseWhatItDoesNotTake) {
    // Besides broken JSON, the list holds well-formed text that is refused as well: a root that is
    // a list or a string, and an object that repeats a key. A missing result thus does not prove
    // that the text is damaged.
    for (const char* text : {"",
                             "{not json",
                             "[1, 2]",
                             "\"text\"",
                             "{\"id\":\"r\"} x",
                             "{\"id\":\"r\"",
                             "{\"id\":\"r\",}",
                             "{\"id\":\"r\" \"a\":1}",
                             "{\"a\":[1,]}",
                             "{\"a\":01}",
                             "{\"a\":1.}",
                             "{\"a\":1e999}",
                             "{\"a\":tru}",
                             "{\"a\":\"\x01\"}",
                             "{\"a\":\"\xff\"}",
                             "{\"a\":\"\\ud800\"}",
                             "{\"a\":\"\\x\"}",
                             "\xEF\xBB\xBF{\"id\":\"r\"}",
                             "{\"id\":\"r\",\"id\":\"r\"}",
                             "{\"id\":\"r\",\"title\":1,\"title\":2}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(patchFieldInText(text, "r", "title", "X"));
    }
    // The brackets are balanced and the syntax is right, so it is the depth of 600 lists that gets
    // this text refused. A missing "r" would not explain it, since text without a match is
    // returned unchanged.
    std::string deep(600, '[');
    deep = "{\"a\":" + deep + std::string(600, ']') + "}";
    EXPECT_FALSE(patchFieldInText(deep, "r", "title", "X"));
    // The new value has to be a plain one. The text here is fine, yet an empty list or object as
    // the value gives no result; the strings, numbers, null and true in the table above are taken.
    EXPECT_FALSE(patchFieldInText("{\"id\":\"r\"}", "r", "title", Json::array()));
    EXPECT_FALSE(patchFieldInText("{\"id\":\"r\"}", "r", "title", Json::object()));
}

// The number comes from the place in the given list, counting unknown ids too. B is first and gets
// 1, X uses up 2 without a part, and A gets 3. C is not named, so it goes after them with its old
// 3, and two parts may then share a number.
TEST(CachedTreeTest, ReorderNumbersByPositionSkipsUnknownIdsAndKeepsTheRest) {
    Json t = tree();
    EXPECT_TRUE(reorderPartsInTree(t, {"B", "X", "A"}));
    const Json& parts = t["books"][0]["drafts"][0]["parts"];
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]["id"], "B");
    EXPECT_EQ(parts[0]["sortOrder"], 1);
    EXPECT_EQ(parts[1]["id"], "A");
    EXPECT_EQ(parts[1]["sortOrder"], 3);
    EXPECT_EQ(parts[2]["id"], "C");
    EXPECT_EQ(parts[2]["sortOrder"], 3);  // not named: unchanged
}

TEST(CachedTreeTest, ReorderWithNoKnownIdChangesNothingAndOnlyTheFirstListIsReordered) {
    Json t = tree();
    EXPECT_FALSE(reorderPartsInTree(t, {"X", "Y"}));
    EXPECT_EQ(t, tree());

    // Two lists hold a part with the same id. The one under "a" is met first and its part goes
    // from 5 to 1. The one under "b" keeps its 7 and also its stray 3, which shows that the list
    // was not rebuilt.
    Json two = parseJson(R"({"a": {"parts": [{"id": "A", "sortOrder": 5}]},
                             "b": {"parts": [{"id": "A", "sortOrder": 7}, 3]}})");
    EXPECT_TRUE(reorderPartsInTree(two, {"A"}));
    EXPECT_EQ(two["a"]["parts"][0]["sortOrder"], 1);
    EXPECT_EQ(two["b"]["parts"][0]["sortOrder"], 7);
    EXPECT_EQ(two["b"]["parts"].size(), 2u);
}

// Rebuilding the list keeps just the objects, so the string between the two parts is gone
// afterwards.
TEST(CachedTreeTest, ReorderDropsItemsThatAreNotObjects) {
    Json t = parseJson(R"({"parts": [{"id": "A", "sortOrder": 2}, "junk", {"id": "B", "sortOrder": 1}]})");
    EXPECT_TRUE(reorderPartsInTree(t, {"B", "A"}));
    EXPECT_EQ(t["parts"], parseJson(R"([{"id": "B", "sortOrder": 1}, {"id": "A", "sortOrder": 2}])"));
}

TEST(CachedTreeTest, MoveSceneReordersItsChapterAndNumbersItAsTheServerDoes) {
    struct Case {
        const char* scene;
        int steps;
        const char* order;  // ids after the move
    };
    // The target place is held within the list. Scene b stands at index 1, so 5 steps down would
    // give 6, which becomes 2, the last place; c at index 2 moved by -2 lands at 0.
    const Case cases[] = {
        {"a", 2, "b,c,a"}, {"c", -2, "c,a,b"}, {"b", -1, "b,a,c"},
        {"a", -1, "a,b,c"},  // held at the top
        {"b", 5, "a,c,b"},   // held at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " by " + std::to_string(c.steps));
        Json t = parseJson(R"({"chapters": [
            {"id": "c0", "scenes": [{"id": "x", "sortOrder": 0}]},
            {"id": "c1", "scenes": [{"id": "a", "sortOrder": 0, "sceneNumber": 1},
                                    {"id": "b", "sortOrder": 1, "sceneNumber": 2},
                                    {"id": "c", "sortOrder": 2, "sceneNumber": 3}]}]})");
        // A move that is held at an end still returns true, although the order does not change.
        // False means that the scene was not found, as the last check below shows.
        ASSERT_TRUE(moveSceneInTree(t, c.scene, c.steps));
        const Json& scenes = t["chapters"][1]["scenes"];
        std::string order;
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            order += (i ? "," : "") + scenes[i]["id"].get<std::string>();
            // The whole chapter is numbered again after a move, with sortOrder from 0 and
            // sceneNumber from 1. Moving a by 2 gives b 0 and 1, c 1 and 2, a 2 and 3.
            EXPECT_EQ(scenes[i]["sortOrder"], std::int64_t(i));
            EXPECT_EQ(scenes[i]["sceneNumber"], std::int64_t(i + 1));
        }
        EXPECT_EQ(order, c.order);
        // Scene x has no sceneNumber, so numbering the wrong chapter would show here as an added
        // field.
        EXPECT_EQ(t["chapters"][0]["scenes"], parseJson(R"([{"id": "x", "sortOrder": 0}])"));
    }
    Json t = tree();
    EXPECT_FALSE(moveSceneInTree(t, "nowhere", 1));
    EXPECT_EQ(t, tree());
}

}  // namespace
