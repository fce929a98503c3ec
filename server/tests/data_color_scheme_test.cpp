// Custom colour schemes: the author's own to list, write and delete; public ones found by name
// and copied.

#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Saves complete colour schemes as a given author and reads the lists back as plain names, which
// keeps the expectations short. The tests use Alice as the owner and Bob as the other author, and
// follow a scheme through search, copying, editing and deletion. Each call names an author besides
// the caller's session, and several checks let the two disagree to see the call refused.
class ColorSchemeTest : public DataServiceTest {
protected:
    // The record carries no id, so each call makes a new scheme. The answer has the id, and a test
    // edits a scheme by sending that answer back.
    Json scheme(const Session& who, const std::string& name, bool isPublic) {
        Json s = {{"__className__", "CustomColorScheme"}, {"authorId", who.authorId}, {"name", name},
                  {"isPublic", isPublic}};
        for (const char* colour : {"inkBlack", "deepInk", "surface1", "surface2", "surface3", "editorBackground",
                                   "editorAlt", "midnight", "interfaceBlue", "interfaceSecondary", "storm",
                                   "deepSlate", "mist", "ink", "softInk", "info", "gunmetal"})
            s[colour] = 0xFF0A0B12;
        // Must follow the loop, which also fills this colour. It differs from the rest, with an
        // alpha of 0x22 instead of 0xFF, so that a lost or forced alpha would show.
        s["gunmetal"] = 0x22262A3C;
        return call(who, "colorScheme", "saveScheme", {{"authorId", who.authorId}, {"scheme", s}});
    }
    std::vector<std::string> mine(const Session& who) {
        std::vector<std::string> out;
        for (const auto& s : call(who, "colorScheme", "listMySchemes", {{"authorId", who.authorId}}))
            out.push_back(s.at("name").get<std::string>());
        return out;
    }
    // The query is a Json value and not a string, because null, meaning no filter, must be passed
    // as well.
    std::vector<std::string> publicNames(const Session& who, Json query) {
        std::vector<std::string> out;
        for (const auto& s : call(who, "colorScheme", "getPublicSchemes", {{"query", std::move(query)}}))
            out.push_back(s.at("name").get<std::string>());
        return out;
    }
};

TEST_F(ColorSchemeTest, PublicSchemesAreFoundByNameInAnyCaseWithTheirOwner) {
    call(alice, "author", "updateProfile",
         {{"authorId", alice.authorId},
          {"penName", "A. Quill"},
          {"avatarUrl", nullptr},
          {"bio", nullptr},
          {"websiteUrl", nullptr},
          {"isPublic", true}});
    scheme(alice, "Night", true);
    scheme(alice, "Private Night", false);
    scheme(bob, "Daylight", true);

    using Names = std::vector<std::string>;
    // The names are compared in order, Night having been saved first. Bob's own public scheme is
    // listed along with Alice's, and her private one is not.
    EXPECT_EQ(publicNames(bob, nullptr), (Names{"Night", "Daylight"}));
    // "Private Night" contains the same letters and still stays out, so the search runs over
    // public schemes alone.
    EXPECT_EQ(publicNames(bob, "nig"), (Names{"Night"}));
    EXPECT_EQ(publicNames(bob, "  NIGHT "), (Names{"Night"}));
    // Spaces are trimmed first, so a query of nothing else counts as none and lists everything
    // public.
    EXPECT_EQ(publicNames(bob, "   "), (Names{"Night", "Daylight"}));
    EXPECT_EQ(publicNames(bob, "nothing"), Names{});

    const Json found = call(bob, "colorScheme", "getPublicSchemes", {{"query", "nig"}});
    ASSERT_TRUE(found[0].contains("author"));
    EXPECT_EQ(found[0]["author"].value("id", std::string()), alice.authorId);
    EXPECT_EQ(found[0]["author"].value("penName", std::string()), "A. Quill");
    // The owner is shown by id and pen name, but the account's userId must not reach other
    // authors.
    EXPECT_FALSE(found[0]["author"].contains("userId"));
    EXPECT_EQ(found[0]["gunmetal"], 0x22262A3C);
    expectDecodes(found, "List<CustomColorScheme>");
}

TEST_F(ColorSchemeTest, PublicSchemesAreCopiedPrivateOnesAreNot) {
    const Json night = scheme(alice, "Night", true);
    const Json hidden = scheme(alice, "Hidden", false);

    // The copy takes over the name and the colours, but has an id of its own, belongs to Bob and
    // starts private although its source is public.
    const Json copy = call(bob, "colorScheme", "saveCopy", {{"authorId", bob.authorId}, {"sourceSchemeId", night["id"]}});
    EXPECT_EQ(copy["name"], "Night");
    EXPECT_EQ(copy["authorId"], bob.authorId);
    EXPECT_EQ(copy["isPublic"], false);
    EXPECT_NE(copy["id"], night["id"]);
    EXPECT_EQ(copy["inkBlack"], 0xFF0A0B12);
    EXPECT_EQ(mine(bob), std::vector<std::string>{"Night"});

    // A private scheme that exists answers 403, while the id below, which no scheme has, answers
    // 404.
    EXPECT_EQ(status(bob, "colorScheme", "saveCopy", {{"authorId", bob.authorId}, {"sourceSchemeId", hidden["id"]}}),
              403);
    EXPECT_EQ(status(bob, "colorScheme", "saveCopy",
                     {{"authorId", bob.authorId}, {"sourceSchemeId", "9a1f0c1e-8d0b-4b4a-9d43-3c1e7e0b5f21"}}),
              404);
    // One may copy one's own private scheme, for another without the author's leave.
    EXPECT_EQ(status(alice, "colorScheme", "saveCopy", {{"authorId", alice.authorId}, {"sourceSchemeId", hidden["id"]}}),
              200);
    // The source is public, so the refusal comes from Bob asking for a copy in Alice's name.
    EXPECT_EQ(status(bob, "colorScheme", "saveCopy", {{"authorId", alice.authorId}, {"sourceSchemeId", night["id"]}}),
              403);
}

TEST_F(ColorSchemeTest, OnlyTheOwnerChangesOrDeletesAScheme) {
    Json night = scheme(alice, "Night", true);
    EXPECT_EQ(status(bob, "colorScheme", "deleteScheme", {{"authorId", bob.authorId}, {"schemeId", night["id"]}}), 403);
    // Changes only the local record, which still has Alice's id for the scheme. Bob's save is thus
    // an attempt to overwrite hers, and the list below must go on showing the old name.
    night["name"] = "Taken";
    EXPECT_EQ(status(bob, "colorScheme", "saveScheme", {{"authorId", bob.authorId}, {"scheme", night}}), 403);
    EXPECT_EQ(status(bob, "colorScheme", "listMySchemes", {{"authorId", alice.authorId}}), 403);
    EXPECT_EQ(mine(alice), std::vector<std::string>{"Night"});

    // The owner's edit keeps the id.
    const Json edited = call(alice, "colorScheme", "saveScheme", {{"authorId", alice.authorId}, {"scheme", night}});
    EXPECT_EQ(edited["id"], night["id"]);
    // One name and not two: saving with a known id replaced the scheme instead of adding another.
    EXPECT_EQ(mine(alice), std::vector<std::string>{"Taken"});

    call(alice, "colorScheme", "deleteScheme", {{"authorId", alice.authorId}, {"schemeId", night["id"]}});
    EXPECT_EQ(mine(alice), std::vector<std::string>{});
    // The scheme was public, so it must vanish from the search of others as well as from the
    // owner's list.
    EXPECT_EQ(publicNames(bob, nullptr), std::vector<std::string>{});
}

}  // namespace
}  // namespace tessarine_server::testing
