// Picture books as the server keeps them: a layout saved as sent in one transaction (children the
// call leaves out are deleted, other books' records refused, a stale time refused with nothing
// kept), sorted spreads with their pages and elements, the project tree's pages, progress, and
// one announcement per save.

#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Builds layouts as nested JSON, saves them through the pictureBook calls and reads them back to
// see what the server kept. The small builders give spreads, pages and elements fixed ids from a
// number, so a test can name a record again in a later save. A save sends the whole tree along
// with the document record, whose update time must be the latest one; tests therefore carry the
// returned document into the next save, or keep an old one on purpose. Store snapshots and the
// list of updates show whether a refused call left a trace.
class PictureBookMethodsTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        projectId = createProject(alice, "Stories");
    }
    // A null session means Alice. It is a pointer because a default argument cannot name a member
    // of the fixture object.
    Json pb(const std::string& method, Json args, const Session* who = nullptr) {
        return call(who ? *who : alice, "pictureBook", method, std::move(args));
    }
    // Sent as the creation time of everything built here, so these records cannot be put in order
    // by age and sorting has to come from sortOrder.
    static constexpr const char* kNow = "2026-03-01T10:00:00.000Z";
    // The id is fixed, so this makes one book per test. A second book has to be created without
    // it, as in OtherBooksRecordsAreRefused.
    Json createBook(const std::string& title = "Moon") {
        return pb("createDocument", {{"document",
                                      {{"__className__", "PictureBookDocument"},
                                       {"id", "bbbbbbbb-0000-4000-8000-000000000001"},
                                       {"projectId", projectId},
                                       {"title", title},
                                       {"trimWidthPt", 576.0},
                                       {"trimHeightPt", 576.0},
                                       {"createdAt", kNow}}}});
    }
    // Pads the number to twelve digits, so 31 ends in 000000000031. The result is 36 characters
    // and a terminator, and no int needs more than twelve places, so 40 bytes are enough.
    static std::string id(int n) {
        char text[40];
        std::snprintf(text, sizeof text, "cccccccc-0000-4000-8000-%012d", n);
        return text;
    }
    // The delta is JSON text inside the payload, and the payload is turned into text again for
    // payloadJson, so a reader has to parse twice to reach the words.
    static Json element(int n, int sortOrder, const std::string& delta = "Once upon a time") {
        const Json payload = {{"delta", tessarine_client::dumpJson(Json::array({Json{{"insert", delta + "\n"}}}))},
                              {"style", {{"fontSize", 24}}},
                              {"color", "#000000"},
                              {"alignment", "center"}};
        return {{"__className__", "PictureBookPageElement"},
                {"id", id(n)},
                {"pageId", id(0)},
                {"type", "text"},
                {"sortOrder", sortOrder},
                {"geometryJson", R"({"x":0.15,"y":0.7,"width":0.7,"height":0.15,"rotationDegrees":0.0})"},
                {"payloadJson", tessarine_client::dumpJson(payload)},
                {"createdAt", kNow}};
    }
    static Json page(int n, int sortOrder, Json elements = Json::array()) {
        return {{"__className__", "PictureBookPage"},
                {"id", id(n)},
                {"spreadId", id(0)},
                {"sortOrder", sortOrder},
                {"createdAt", kNow},
                {"elements", std::move(elements)}};
    }
    // The document id sent is a filler as well, since a spread belongs to the document it is saved
    // with.
    static Json spread(int n, int sortOrder, const std::string& layout, Json pages) {
        return {{"__className__", "PictureBookSpread"},
                {"id", id(n)},
                {"documentId", id(0)},
                {"sortOrder", sortOrder},
                {"layout", layout},
                {"createdAt", kNow},
                {"pages", std::move(pages)}};
    }
    // The update time inside the document is what the server compares, so passing an older copy
    // gives a 409 and not a save.
    Json save(const Json& document, Json spreads, const Session* who = nullptr) {
        return pb("saveDocumentLayout", {{"document", document}, {"spreads", std::move(spreads)}}, who);
    }

    std::string projectId;
};

TEST_F(PictureBookMethodsTest, GetDocumentIsNullWhenAbsent) {
    // No test creates a record numbered 99. An unknown id is answered with null, not an error.
    EXPECT_TRUE(pb("getDocument", {{"documentId", id(99)}}).is_null());
    const Json book = createBook();
    expectDecodes(book, "PictureBookDocument");
    EXPECT_EQ(pb("getDocument", {{"documentId", book.at("id")}}).at("title"), "Moon");
    EXPECT_EQ(pb("getDocumentsForProject", {{"projectId", projectId}}).size(), 1u);
    // A book without a layout gives an empty list, which a caller can loop over without a null
    // check.
    EXPECT_TRUE(pb("getSpreads", {{"documentId", book.at("id")}}).empty());
}

TEST_F(PictureBookMethodsTest, SaveKeepsTheSentTreeSortedAndAnnouncesOnce) {
    Json book = createBook();
    // Creating the book may have been announced too, so the list is emptied to count the save
    // alone.
    updates.clear();
    // Everything is sent out of order: spreads as 2, 0, 1, pages 22 before 21, element 2 before
    // element 1. Single items are wrapped in Json::array because braces around one Json value can
    // be taken as that value itself instead of a list holding it.
    const Json saved =
        save(book, {spread(30, 2, "single", Json::array({page(31, 0)})),
                    spread(10, 0, "single", Json::array({page(11, 0, {element(2, 1), element(1, 0, "Hello")})})),
                    spread(20, 1, "facing", {page(22, 1), page(21, 0)})});
    expectDecodes(saved, "PictureBookDocument");
    ASSERT_EQ(updatesOf("pictureBookDocument").size(), 1u);
    // The check above counts document updates, this one counts all kinds, so no spread, page or
    // element is announced by itself.
    EXPECT_EQ(updates.size(), 1u);
    // The time has to move strictly forward; if it stayed the same, a later save could not tell
    // this version from the one before. Both are parsed so that moments are compared and not their
    // spelling.
    EXPECT_GT(tessarine_client::DateTime::parse(saved.at("updatedAt").get<std::string>()),
              tessarine_client::DateTime::parse(book.at("updatedAt").get<std::string>()));

    const Json spreads = pb("getSpreads", {{"documentId", book.at("id")}});
    expectDecodes(spreads, "List<PictureBookSpread>");
    // Indexing a const list past its end is undefined, so the count is asserted before the
    // elements are read.
    ASSERT_EQ(spreads.size(), 3u);
    EXPECT_EQ(spreads[0].at("id"), id(10));
    EXPECT_EQ(spreads[1].at("layout"), "facing");
    EXPECT_EQ(spreads[1].at("pages")[0].at("id"), id(21));  // pages by sort order
    EXPECT_EQ(spreads[1].at("pages")[0].at("spreadId"), id(20));
    const Json& elements = spreads[0].at("pages")[0].at("elements");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].at("id"), id(1));
    EXPECT_EQ(elements[0].at("payloadJson"), element(1, 0, "Hello").at("payloadJson"));  // the text as sent
    EXPECT_EQ(elements[0].at("pageId"), id(11));
}

TEST_F(PictureBookMethodsTest, ChildrenLeftOutAreDeleted) {
    Json book = createBook();
    // Each save replaces the local book, because the next one is refused unless it carries the
    // time this one returned.
    book = save(book, {spread(10, 0, "facing", {page(11, 0, {element(1, 0), element(2, 1)}), page(12, 1)}),
                       spread(20, 1, "single", Json::array({page(21, 0, Json::array({element(3, 0)}))}))});
    // Leaves out spread 20, page 12 and element 1, so one deletion is tried on each level. Page 21
    // and element 3 go with their spread.
    book = save(book, Json::array({spread(10, 0, "single", Json::array({page(11, 0, Json::array({element(2, 0)}))}))}));
    const Json spreads = pb("getSpreads", {{"documentId", book.at("id")}});
    ASSERT_EQ(spreads.size(), 1u);
    ASSERT_EQ(spreads[0].at("pages").size(), 1u);
    ASSERT_EQ(spreads[0].at("pages")[0].at("elements").size(), 1u);
    // Element 2 was saved with sort order 1 and is now sent with 0, so a record that stays is also
    // brought up to date.
    EXPECT_EQ(spreads[0].at("pages")[0].at("elements")[0].at("sortOrder"), 0);
    EXPECT_TRUE(pb("getDocument", {{"documentId", id(21)}}).is_null());
    // A removed element's id can be used again by this book.
    book =
        save(book, Json::array({spread(10, 0, "single", Json::array({page(11, 0, {element(2, 0), element(3, 1)})}))}));
    // Element 3 used to sit on page 21 and now comes back on page 11, so its id was not held by
    // the page it was deleted with.
    EXPECT_EQ(pb("getSpreads", {{"documentId", book.at("id")}})[0].at("pages")[0].at("elements").size(), 2u);
}

TEST_F(PictureBookMethodsTest, AStaleTimeIsRefusedAndNothingIsKept) {
    const Json book = createBook();
    const Json saved = save(book, Json::array({spread(10, 0, "single", Json::array({page(11, 0)}))}));
    // Comparing the whole store catches a half-done save, such as spread 10 deleted before the
    // time was checked.
    const std::string before = storeSnapshot();
    updates.clear();
    // Caught by hand because the message is checked along with the status.
    try {
        save(book, Json::array({spread(20, 0, "single", Json::array({page(21, 0)}))}));  // still the created time
        // FAIL leaves the test at once, so the comparisons after the catch run only when the save
        // was refused.
        FAIL() << "a stale save was accepted";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 409);
        // what() is a C string, so this macro compares the text; EXPECT_EQ would compare pointers.
        EXPECT_STREQ(e.what(), "This book was changed elsewhere.");
    }
    EXPECT_EQ(storeSnapshot(), before);
    EXPECT_TRUE(updates.empty());
    // The server's latest time is accepted.
    EXPECT_NO_THROW(save(saved, Json::array({spread(10, 0, "single", Json::array({page(11, 0)}))})));
}

TEST_F(PictureBookMethodsTest, OtherBooksRecordsAreRefused) {
    const Json first = createBook();
    const Json firstSaved =
        save(first, Json::array({spread(10, 0, "single", Json::array({page(11, 0, Json::array({element(1, 0)}))}))}));
    // Same author and same project as the first book, so ownership by author cannot explain the
    // refusals below.
    Json second = pb("createDocument", {{"document",
                                         {{"__className__", "PictureBookDocument"},
                                          {"projectId", projectId},
                                          {"title", "Sun"},
                                          {"trimWidthPt", 576.0},
                                          {"trimHeightPt", 576.0},
                                          {"createdAt", kNow}}}});
    const std::string before = storeSnapshot();
    Json bookIdAsSpread = spread(40, 0, "single", {});
    bookIdAsSpread["id"] = first.at("id");
    // Each try uses an id that belongs to the first book, on another level: its spread 10, its
    // page 11, its element 1, and the book's own id sent as a spread. The ids 40 and 41 are new,
    // so they are not the cause.
    for (const Json& spreads :
         {Json::array({spread(10, 0, "single", Json::array({page(40, 0)}))}),
          Json::array({spread(40, 0, "single", Json::array({page(11, 0)}))}),
          Json::array({spread(40, 0, "single", Json::array({page(41, 0, Json::array({element(1, 0)}))}))}),
          Json::array({bookIdAsSpread})}) {
        EXPECT_NE(status(alice, "pictureBook", "saveDocumentLayout", {{"document", second}, {"spreads", spreads}}), 200)
            << spreads.dump();
    }
    // Taken after all four tries, so one of them keeping even its new spread or page would show
    // here.
    EXPECT_EQ(storeSnapshot(), before);
    EXPECT_EQ(pb("getSpreads", {{"documentId", first.at("id")}})[0].at("pages")[0].at("elements").size(), 1u);
    // Nor may another author save this book.
    EXPECT_EQ(status(bob, "pictureBook", "saveDocumentLayout", {{"document", firstSaved}, {"spreads", Json::array()}}),
              403);
}

TEST_F(PictureBookMethodsTest, TheProjectTreeListsSpreadsAndPages) {
    Json book = createBook();
    // Spreads and pages are again sent out of order, because the tree is read by another call and
    // has to sort them as well.
    save(book, {spread(20, 1, "facing", {page(22, 1), page(21, 0)}),
                spread(10, 0, "single", Json::array({page(11, 0, Json::array({element(1, 0)}))}))});
    const Json tree = call(alice, "projects", "getFullProjectsForAuthor", {{"profileId", alice.authorId}});
    ASSERT_EQ(tree.size(), 1u);
    expectDecodes(tree, "List<Project>");
    const Json& books = tree[0].at("pictureBookDocuments");
    ASSERT_EQ(books.size(), 1u);
    const Json& spreads = books[0].at("spreads");
    ASSERT_EQ(spreads.size(), 2u);
    EXPECT_EQ(spreads[0].at("id"), id(10));
    ASSERT_EQ(spreads[1].at("pages").size(), 2u);
    EXPECT_EQ(spreads[1].at("pages")[0].at("id"), id(21));
    EXPECT_FALSE(spreads[0].at("pages")[0].contains("elements"));  // the tree needs no layout
}

TEST_F(PictureBookMethodsTest, ProgressCountsWordsAndPages) {
    Json book = createBook();
    // Counts to 4 + 2 = 6 words: the extra spaces in "  the  end " make no words of their own.
    // Page 12 has no elements and still counts, which gives two pages.
    save(book, Json::array({spread(
                   10, 0, "facing",
                   {page(11, 0, {element(1, 0, "Once upon a time"), element(2, 1, "  the  end ")}), page(12, 1)})}));
    const Json args = {{"documentType", "pictureBook"}, {"documentId", book.at("id")}};
    Json snapshot = call(alice, "creativeProgress", "getCreativeProgress", args);
    expectDecodes(snapshot, "CreativeProgressSnapshot");
    EXPECT_EQ(snapshot.at("documentType"), "pictureBook");
    EXPECT_EQ(snapshot.at("wordCount"), 6);
    EXPECT_EQ(snapshot.at("unitCount"), 2);
    snapshot = call(alice, "creativeProgress", "updateCreativeProgressTargets",
                    {{"documentType", "pictureBook"},
                     {"documentId", book.at("id")},
                     {"unitKind", "pages"},
                     {"unitTarget", 32},
                     {"wordTarget", 500}});
    EXPECT_EQ(snapshot.at("unitTarget"), 32);
    // Reads again after the update, so the target must have been stored and not merely echoed in
    // the reply.
    EXPECT_EQ(call(alice, "creativeProgress", "getCreativeProgress", args).at("wordTarget"), 500);
    EXPECT_EQ(status(bob, "creativeProgress", "getCreativeProgress", args), 403);
}

}  // namespace
}  // namespace tessarine_server::testing
