// What the export screens ask of the server: book formats kept per author and found by name when
// public, and a script exported as Final Draft XML.

#include "data_test_support.h"

#include <QByteArray>

namespace tessarine_server::testing {
namespace {

// Saves, lists, copies and deletes book formats and exports a script through the data service, as
// two signed-in authors, alice and bob. format() returns the server's reply, whose id the later
// overwrite, delete and copy calls need, and names() cuts a list down to its names in reply order,
// so one comparison covers both content and order. The format test builds on its own state: the
// refused calls in its middle must leave alice's format as it was, since the copy made afterwards
// is checked against its name.
class ExportMethodsTest : public DataServiceTest {
protected:
    // The record goes out without an id, and the reply brings the one the server gave it. A test
    // that wants to change a format has to send that reply back, not call this again.
    Json format(const Session& who, const std::string& name, bool isPublic) {
        Json f = {{"__className__", "BookFormat"}, {"authorId", who.authorId}, {"name", name}, {"isPublic", isPublic}};
        return call(who, "bookFormat", "saveFormat", {{"authorId", who.authorId}, {"format", f}});
    }
    // at() throws when a record has no name, so a malformed reply ends the test instead of passing
    // as an empty string.
    static std::vector<std::string> names(const Json& list) {
        std::vector<std::string> out;
        for (const auto& f : list) out.push_back(f.at("name").get<std::string>());
        return out;
    }
};

TEST_F(ExportMethodsTest, FormatsAreTheAuthorsOwnAndPublicOnesAreFoundByName) {
    const Json mine = format(alice, "Night Noir", true);
    format(alice, "Private Draft", false);
    format(bob, "Bright Day", true);
    EXPECT_EQ(names(call(alice, "bookFormat", "listMyFormats", {{"authorId", alice.authorId}})),
              (std::vector<std::string>{"Night Noir", "Private Draft"}));
    EXPECT_EQ(status(alice, "bookFormat", "listMyFormats", {{"authorId", bob.authorId}}), 403);

    const Json all = call(bob, "bookFormat", "getPublicFormats", {{"query", nullptr}});
    // Night Noir before Bright Day is the order of saving, not of the alphabet, so sorting the
    // reply by name would break this check. Private Draft is left out because it is not public.
    EXPECT_EQ(names(all), (std::vector<std::string>{"Night Noir", "Bright Day"}));
    // A lower-case part of the name is enough: "noir" finds "Night Noir" and leaves out "Bright
    // Day".
    const Json found = call(bob, "bookFormat", "getPublicFormats", {{"query", "noir"}});
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0].contains("author"));
    EXPECT_EQ(found[0]["author"].value("id", std::string()), alice.authorId);
    EXPECT_FALSE(found[0]["author"].contains("userId"));
    expectDecodes(found[0], "BookFormat");

    // Another author may neither overwrite nor delete it, but may copy it.
    Json changed = mine;
    changed["name"] = "Taken";
    // The record still carries the id and authorId of alice's format. Bob is refused both when he
    // sends it under his own authorId and when he sends it under hers.
    EXPECT_EQ(status(bob, "bookFormat", "saveFormat", {{"authorId", bob.authorId}, {"format", changed}}), 403);
    EXPECT_EQ(status(bob, "bookFormat", "saveFormat", {{"authorId", alice.authorId}, {"format", changed}}), 403);
    EXPECT_EQ(status(bob, "bookFormat", "deleteFormat", {{"authorId", bob.authorId}, {"formatId", mine.at("id")}}),
              403);
    const Json copy =
        call(bob, "bookFormat", "saveCopy", {{"authorId", bob.authorId}, {"sourceFormatId", mine.at("id")}});
    EXPECT_EQ(copy.at("name"), "Night Noir");
    // The source is public, yet its copy starts private, so copying adds no second Night Noir to
    // the public list.
    EXPECT_EQ(copy.at("isPublic"), false);
    EXPECT_EQ(names(call(bob, "bookFormat", "listMyFormats", {{"authorId", bob.authorId}})),
              (std::vector<std::string>{"Bright Day", "Night Noir"}));

    call(alice, "bookFormat", "deleteFormat", {{"authorId", alice.authorId}, {"formatId", mine.at("id")}});
    EXPECT_EQ(names(call(alice, "bookFormat", "listMyFormats", {{"authorId", alice.authorId}})),
              (std::vector<std::string>{"Private Draft"}));
}

TEST_F(ExportMethodsTest, AScriptExportsAsFinalDraft) {
    const std::string projectId = createProject(alice, "Series");
    const Json doc = call(alice, "screenplay", "createDocument",
                          {{"projectId", projectId}, {"title", "Pilot & <Co>"}, {"now", "2026-03-01T10:00:00.000Z"}});
    Json blocks = Json::array();
    const std::vector<std::pair<std::string, std::string>> lines = {{"sceneHeading", "INT. LIGHTHOUSE - NIGHT"},
                                                                    {"action", "Waves hit the glass."},
                                                                    {"character", "ANA"},
                                                                    {"dialogue", "Who keeps the light <now>?"},
                                                                    {"transition", "CUT TO:"}};
    // Raised while the id is built, and entries in braces are evaluated left to right: the first
    // block gets an id ending in 1 and then sortOrder 1, the fifth gets 5 and 5. Putting sortOrder
    // ahead of the id would shift it to 0 to 4. A tenth line would make the id one digit too long.
    int i = 0;
    for (const auto& [type, text] : lines)
        blocks.push_back({{"__className__", "ScreenplayBlock"},
                          {"id", "aaaaaaaa-0000-4000-8000-00000000000" + std::to_string(++i)},
                          {"documentId", doc.at("id")},
                          {"sortOrder", i},
                          {"elementType", type},
                          {"text", text},
                          {"createdAt", "2026-03-01T10:00:00.000Z"}});
    call(alice, "screenplay", "saveBlocks",
         {{"documentId", doc.at("id")},
          {"blocks", blocks},
          {"now", "2026-03-01T10:00:00.000Z"},
          {"expectedRevisionToken", nullptr}});
    const std::string fdx =
        call(alice, "screenplay", "exportScript", {{"documentId", doc.at("id")}, {"format", "fdx"}});
    EXPECT_NE(fdx.find("<FinalDraft"), std::string::npos);
    // Left as they are, the angle brackets in the dialogue would read as a tag and break the XML.
    EXPECT_NE(fdx.find("Who keeps the light &lt;now&gt;?"), std::string::npos);
    // Script PDFs are painted, which needs the server's GUI application; this test's console one
    // answers that it cannot (the PDF itself is checked against the real server end to end).
    EXPECT_EQ(status(alice, "screenplay", "exportScript", {{"documentId", doc.at("id")}, {"format", "pdf"}}), 503);
    // A format the server does not know is a bad request, unlike pdf above, which it knows but
    // cannot make here.
    EXPECT_EQ(status(alice, "screenplay", "exportScript", {{"documentId", doc.at("id")}, {"format", "rtf"}}), 400);
    EXPECT_EQ(status(bob, "screenplay", "exportScript", {{"documentId", doc.at("id")}, {"format", "fdx"}}), 403);
}

}  // namespace
}  // namespace tessarine_server::testing
