/*
 * Checks how the service keeps a comic book: a document plus a layout of nested spreads, pages,
 * panels and elements that is sent and read as one tree. The free functions build the JSON of
 * single parts, Tree joins them into a small book with known ids, and the fixture sends it through
 * the comicBook calls. A save is accepted only with the document as last stored, so a test that
 * saves again passes on the answer of the save before. The sent lists are out of order, so a
 * sorted answer shows the server's own sorting.
 */
#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// The parts share this one creation time, so the order in which pages and elements come back
// cannot be explained by it and has to come from their order fields.
constexpr const char* kCreated = "2026-01-02T03:04:05.000Z";

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The panelId is Json rather than a string so that nullptr can stand for an element lying on the
// page itself. Geometry and payload travel as JSON text inside the JSON, hence the dump().
Json element(const std::string& id, const std::string& pageId, const Json& panelId, int order, const std::string& text) {
    return {{"id", id},
            {"pageId", pageId},
            {"panelId", panelId},
            {"type", "balloon"},
            {"sortOrder", order},
            {"readingOrder", order},
            {"geometryJson", R"({"x":0.1,"y":0.1,"width":0.5,"height":0.2,"rotationDegrees":0})"},
            {"payloadJson", Json{{"shape", "speech"}, {"text", text}}.dump()},
            {"createdAt", kCreated}};
}

Json panel(const std::string& id, const std::string& pageId, int order) {
    return {{"id", id},
            {"pageId", pageId},
            {"sortOrder", order},
            {"readingOrder", order},
            {"geometryJson", R"({"x":0.0,"y":0.0,"width":0.5,"height":0.5,"rotationDegrees":0})"},
            {"styleJson", "{}"},
            {"createdAt", kCreated}};
}

// Nothing here compares the pageId inside the panels and elements with this id; the caller has to
// pass parts built for the same page.
Json page(const std::string& id, const std::string& spreadId, int order, Json panels, Json elements) {
    return {{"id", id},           {"spreadId", spreadId},         {"sortOrder", order}, {"createdAt", kCreated},
            {"panels", panels}, {"elements", elements}};
}

Json spreadJson(const std::string& id, const std::string& documentId, int order, Json pages) {
    return {{"id", id}, {"documentId", documentId}, {"sortOrder", order}, {"layout", "facing"},
            {"createdAt", kCreated}, {"pages", pages}};
}

class ComicBookTest : public DataServiceTest {
protected:
    // The document is sent without an id or an updatedAt. Tests read both from the answer: the id
    // to address the book, the time to prove that a later save starts from the current copy.
    Json createComic(const Session& s, const std::string& projectId) {
        Json document = {{"projectId", projectId}, {"title", "Night Market"}, {"trimWidthPt", 477.0},
                         {"trimHeightPt", 738.0},  {"bleedPt", 9.0},           {"createdAt", kCreated}};
        return call(s, "comicBook", "createDocument", {{"document", document}});
    }
    // Sends the whole layout, since a part that is missing from it is deleted. The answer carries
    // the new updatedAt and replaces the caller's copy for the next save.
    Json save(const Session& s, const Json& document, const Json& spreads) {
        return call(s, "comicBook", "saveDocumentLayout", {{"document", document}, {"spreads", spreads}});
    }
    // Makes the same request as save but gives the status code, for cases where a refusal is
    // expected and save would throw ApiError.
    int saveStatus(const Session& s, const Json& document, const Json& spreads) {
        return status(s, "comicBook", "saveDocumentLayout", {{"document", document}, {"spreads", spreads}});
    }
    // Uses only the id of the document, so an outdated copy reads the current layout just as well.
    Json spreadsOf(const Session& s, const Json& document) {
        return call(s, "comicBook", "getSpreads", {{"documentId", document.at("id")}});
    }

    // A book of one spread: two pages (given out of order), the first with two panels and three
    // elements, one of them in the second panel.
    struct Tree {
        // The ids are made once per Tree, so repeated calls to spreads on one object describe the
        // same parts, while two objects share none unless a test copies an id across.
        std::string spread = newId(), page1 = newId(), page2 = newId(), panel1 = newId(), panel2 = newId(),
                    e1 = newId(), e2 = newId(), e3 = newId();
        Json spreads(const std::string& documentId) const {
            return Json::array({spread_(documentId, true, true)});
        }
        Json spread_(const std::string& documentId, bool withPanel2, bool withE2) const {
            Json panels = Json::array({panel(panel1, page1, 0)});
            if (withPanel2) panels.push_back(panel(panel2, page1, 1));
            // Elements go in with sortOrder 2, 1, 0, so a server that merely kept the sent order
            // would return e3 first instead of e1.
            Json elements = Json::array({element(e3, page1, nullptr, 2, "Run!")});
            // Without panel2 the element moves to the page itself; otherwise it would name a panel
            // that is not in the tree.
            if (withE2) elements.push_back(element(e2, page1, withPanel2 ? Json(panel2) : Json(nullptr), 1, "Over here"));
            elements.push_back(element(e1, page1, panel1, 0, "Hello there, stranger"));
            // The page with order 1 is listed first. In the sent tree pages[0] is therefore page2
            // and pages[1] is page1, while in the tree read back it is the other way round.
            return spreadJson(spread, documentId, 0,
                          Json::array({page(page2, spread, 1, Json::array(), Json::array()),
                                       page(page1, spread, 0, panels, elements)}));
        }
    };
};

TEST_F(ComicBookTest, GetDocumentIsNullWhenAbsentAndSpreadsComeAsASortedTree) {
    const auto project = createProject(alice, "Comics");
    const Json document = createComic(alice, project);
    // An unknown id is answered with null, not with an error status.
    EXPECT_TRUE(call(alice, "comicBook", "getDocument", {{"documentId", newId()}}).is_null());
    EXPECT_EQ(call(alice, "comicBook", "getDocument", {{"documentId", document.at("id")}}).at("title"), "Night Market");
    EXPECT_EQ(spreadsOf(alice, document), Json::array());

    const Tree tree;
    const Json saved = save(alice, document, tree.spreads(document.at("id")));
    expectDecodes(saved, "ComicBookDocument");
    const Json spreads = spreadsOf(alice, saved);
    expectDecodes(spreads, "List<ComicBookSpread>");
    ASSERT_EQ(spreads.size(), 1u);
    const Json& pages = spreads.at(0).at("pages");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages.at(0).at("id"), tree.page1);
    EXPECT_EQ(pages.at(1).at("id"), tree.page2);
    const Json& elements = pages.at(0).at("elements");
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements.at(0).at("id"), tree.e1);
    // The middle element is e2, the only one in panel2, so this checks its place and its panel
    // reference at once.
    EXPECT_EQ(elements.at(1).at("panelId"), tree.panel2);
    EXPECT_EQ(elements.at(2).at("id"), tree.e3);
    EXPECT_EQ(pages.at(0).at("panels").size(), 2u);
    EXPECT_EQ(status(bob, "comicBook", "getSpreads", {{"documentId", document.at("id")}}), 403);
}

TEST_F(ComicBookTest, ASaveFromAnOlderCopyIsAConflictAndEachSaveIsNewer) {
    const auto project = createProject(alice, "Comics");
    const Json document = createComic(alice, project);
    const Tree tree;
    // Drops the announcements made while the project and book were created, so the count below
    // belongs to the save alone.
    updates.clear();
    const Json first = save(alice, document, tree.spreads(document.at("id")));
    EXPECT_EQ(updates.size(), 1u);  // one announcement for the whole tree
    // The EXPECT above lets the test go on after a failure, and back() on an empty list is
    // undefined, so this one has to stop it.
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().at("entityType"), "comicBookDocument");
    EXPECT_NE(first.at("updatedAt"), document.at("updatedAt"));
    EXPECT_EQ(first.at("revision"), 1);

    // The copy from before the first save is out of date; so is one without a time.
    Json stale = document;
    stale["title"] = "Stale";
    Json timeless = first;
    // Everything else in this copy is current; only the time is gone. A missing time counts as
    // outdated and does not switch the check off.
    timeless.erase("updatedAt");
    for (const Json& outdated : {stale, timeless}) {
        try {
            // The layout sent is empty, so if either save were stored the book would lose its
            // spread and the size check after the loop would notice.
            save(alice, outdated, Json::array());
            ADD_FAILURE() << "an outdated save was stored";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 409);
            EXPECT_STREQ(e.what(), "This book was changed elsewhere.");
        }
    }
    EXPECT_EQ(spreadsOf(alice, document).size(), 1u);  // nothing of the refused saves kept

    // The answer of the first save is still the current copy, because the two refused saves moved
    // nothing. The new time must be strictly later, even when both saves follow closely on each
    // other.
    const Json second = save(alice, first, tree.spreads(document.at("id")));
    EXPECT_GT(tessarine_client::DateTime::parse(second.at("updatedAt").get<std::string>()),
              tessarine_client::DateTime::parse(first.at("updatedAt").get<std::string>()));
}

TEST_F(ComicBookTest, PartsLeftOutOfASaveAreDeleted) {
    const auto project = createProject(alice, "Comics");
    const Tree tree;
    Json document = createComic(alice, project);
    document = save(alice, document, tree.spreads(document.at("id")));
    // The second panel and one element dropped: they are gone from the store, not just hidden.
    document = save(alice, document, Json::array({tree.spread_(document.at("id"), false, false)}));
    const Json pages = spreadsOf(alice, document).at(0).at("pages");
    EXPECT_EQ(pages.at(0).at("panels").size(), 1u);
    // Three elements less e2 leaves e1 and e3.
    EXPECT_EQ(pages.at(0).at("elements").size(), 2u);
    // Their ids are free again: another book may take them.
    Tree reuse;
    // Only the two dropped ids are carried over; the rest of this tree is new. If the first book
    // still held them, the save would be refused like the foreign tree in the next test.
    reuse.panel2 = tree.panel2;
    reuse.e2 = tree.e2;
    const Json other = createComic(alice, project);
    EXPECT_EQ(saveStatus(alice, other, reuse.spreads(other.at("id"))), 200);
    // An empty layout removes every part; a new part with a gone part's id is taken again.
    document = save(alice, document, Json::array());
    EXPECT_EQ(spreadsOf(alice, document), Json::array());
    const Tree again;
    document = save(alice, document, again.spreads(document.at("id")));
    EXPECT_EQ(spreadsOf(alice, document).at(0).at("pages").at(0).at("panels").size(), 2u);
}

TEST_F(ComicBookTest, PartsOfAnotherBookAreRefused) {
    const auto project = createProject(alice, "Comics");
    const Tree mine;
    Json other = createComic(alice, project);
    other = save(alice, other, mine.spreads(other.at("id")));
    Json document = createComic(alice, project);

    struct Case {
        const char* name;
        Json spreads;
        int status;
    };
    Tree fresh;
    Json twice = fresh.spreads(document.at("id"));
    // The copied spread repeats its own id and those of the parts inside it.
    twice.push_back(twice.at(0));
    Json strayPanel = fresh.spreads(document.at("id"));
    // At index 0 of the sent pages stands page2, and the element names page2 correctly. Only its
    // panel is wrong, since panel1 lies on page1, so the 400 can come from nothing but the panel
    // check.
    strayPanel[0]["pages"][0]["elements"] = Json::array({element(newId(), fresh.page2, fresh.panel1, 0, "Lost")});
    Json noId = fresh.spreads(document.at("id"));
    noId[0].erase("id");
    const Case cases[] = {
        {"the other book's tree", mine.spreads(document.at("id")), 403},
        {"an id given twice", twice, 400},
        {"an element naming a panel of another page", strayPanel, 400},
        {"a spread without an id", noId, 400},
        {"spreads that are not a list", Json::object(), 400},
    };
    // The same document copy serves every case, because a refused save leaves its updatedAt
    // current.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saveStatus(alice, document, c.spreads), c.status);
    }
    // The other book kept all of its parts.
    EXPECT_EQ(spreadsOf(alice, other).at(0).at("pages").at(0).at("elements").size(), 3u);
    EXPECT_EQ(spreadsOf(alice, document), Json::array());
    // Nor may another author save over the book.
    EXPECT_EQ(saveStatus(bob, document, Json::array()), 403);
}

TEST_F(ComicBookTest, ProgressCountsLetteringWordsPagesOrPanels) {
    const auto project = createProject(alice, "Comics");
    const Tree tree;
    Json document = createComic(alice, project);
    Json spreads = tree.spreads(document.at("id"));
    Json text = element(newId(), tree.page1, nullptr, 3, "");
    text["type"] = "text";
    text["payloadJson"] = Json{{"delta", R"([{"insert":"The end\n"}])"}}.dump();
    // Index 1 of the sent pages is page1, which matches the pageId the element was built with.
    spreads[0]["pages"][1]["elements"].push_back(text);
    // A second element needs its own id, as an id given twice is refused.
    text["id"] = newId();
    text["type"] = "artwork";
    // The artwork payload has a text field too. Counting it would add the two words of "not
    // lettering" and give 10 instead of 8.
    text["payloadJson"] = Json{{"assetId", newId()}, {"text", "not lettering"}}.dump();
    spreads[0]["pages"][1]["elements"].push_back(text);
    text["pageId"] = tree.page2;
    save(alice, document, spreads);

    const Json progressArgs = {{"documentType", "comicBook"}, {"documentId", document.at("id")}};
    Json snapshot = call(alice, "creativeProgress", "getCreativeProgress", progressArgs);
    expectDecodes(snapshot, "CreativeProgressSnapshot");
    EXPECT_EQ(snapshot.at("documentType"), "comicBook");
    // "Hello there, stranger" "Over here" "Run!" "The end"
    EXPECT_EQ(snapshot.at("wordCount"), 8);
    // The lettering adds up to 3 + 2 + 1 + 2 = 8 words. Before a target is set the unit is pages,
    // and the tree has two.
    EXPECT_EQ(snapshot.at("unitKind"), "pages");
    EXPECT_EQ(snapshot.at("unitCount"), 2);
    snapshot = call(alice, "creativeProgress", "updateCreativeProgressTargets",
                    {{"documentType", "comicBook"},
                     {"documentId", document.at("id")},
                     {"wordTarget", 500},
                     {"unitTarget", 40},
                     {"unitKind", "panels"}});
    EXPECT_EQ(snapshot.at("unitKind"), "panels");
    // The unit is now panels, and the count is taken again from panel1 and panel2.
    EXPECT_EQ(snapshot.at("unitCount"), 2);
    EXPECT_EQ(snapshot.at("unitTarget"), 40);
    EXPECT_EQ(status(bob, "creativeProgress", "getCreativeProgress", progressArgs), 403);
    // An unknown book is 404 here, whereas getDocument answers null for one.
    EXPECT_EQ(status(alice, "creativeProgress", "getCreativeProgress",
                     {{"documentType", "comicBook"}, {"documentId", newId()}}),
              404);
}

}  // namespace
}  // namespace tessarine_server::testing
