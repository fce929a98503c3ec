// Screenplays as the server keeps them: blocks in script order under the ids the studio gave them,
// a whole-list save that refuses a stale revision token and keeps nothing of a refused save,
// seasons with their episodes and scripts, renumbering moves, deletions that take the scripts
// along, title pages, the bible, Final Draft imports, and one announcement per write.

#include "data_test_support.h"

#include "screenplay/screenplay_revision_token.h"

namespace tessarine_server::testing {
namespace {

// The helpers shorten the screenplay calls, and the tests chain them: the JSON one call returns
// supplies the ids for the next, and a later read shows what was really stored. Tests that look at
// announcements clear the recorded updates just before the call in question, so that earlier
// writes don't count. Project and ids are members, and set-up makes a new project for each test.
class ScreenplayMethodsTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        projectId = createProject(alice, "Series");
    }
    // Acts as alice unless another session is given. A refusal arrives as an exception, so a test
    // that expects one uses spStatus instead.
    Json sp(const std::string& method, Json args, const Session* who = nullptr) {
        return call(who ? *who : alice, "screenplay", method, std::move(args));
    }
    int spStatus(const std::string& method, Json args, const Session& who) {
        return status(who, "screenplay", method, std::move(args));
    }
    // Each screenplay write that takes a time gets this one, so no expected order below can come
    // from timestamps.
    static constexpr const char* kNow = "2026-03-01T10:00:00.000Z";
    Json document(const std::string& title = "Pilot") {
        return sp("createDocument", {{"projectId", projectId}, {"title", title}, {"now", kNow}});
    }
    // Every block carries the same documentId and a sortOrder of 99, so a save that kept them
    // would lose both owner and order. The server has to set the two itself, from the document
    // being saved and the place in the list.
    static Json block(const std::string& id, const std::string& type, const std::string& text) {
        return {{"__className__", "ScreenplayBlock"},
                {"id", id},
                {"documentId", "00000000-0000-4000-8000-000000000000"},
                {"sortOrder", 99},
                {"elementType", type},
                {"text", text},
                {"createdAt", kNow}};
    }
    // A null token, the default, asks for no comparison, so the save goes through whatever the
    // server holds. Pass a token to have the save depend on the stored text.
    Json save(const Json& documentId, Json blocks, Json token = nullptr) {
        return sp("saveBlocks", {{"documentId", documentId},
                                 {"blocks", std::move(blocks)},
                                 {"now", kNow},
                                 {"expectedRevisionToken", std::move(token)}});
    }
    // Computes the token with the project's own function, from element type, text and metadata in
    // list order. Ids and sortOrder are not passed in, so they can't affect it.
    static std::string tokenOf(const Json& blocks) {
        std::vector<tessarine_export::ScreenplayRevisionBlock> fields;
        for (const auto& b : blocks) {
            // A block without metadata passes an unset optional rather than an empty string, which
            // keeps the two cases apart for the token function.
            std::optional<QString> metadata;
            if (b.contains("metadataJson")) metadata = QString::fromStdString(b.at("metadataJson").get<std::string>());
            fields.push_back({QString::fromStdString(b.at("elementType").get<std::string>()),
                              QString::fromStdString(b.at("text").get<std::string>()), metadata});
        }
        return tessarine_export::screenplayRevisionToken(fields).toStdString();
    }
    // Keeps the order of the list, so comparing the result checks both the texts and their
    // sequence.
    static std::vector<std::string> texts(const Json& blocks) {
        std::vector<std::string> out;
        for (const auto& b : blocks) out.push_back(b.at("text").get<std::string>());
        return out;
    }

    std::string projectId;
    // Fixed ids let a test tell an id that was kept from one the server made.
    const std::string id1 = "aaaaaaaa-0000-4000-8000-000000000001";
    const std::string id2 = "aaaaaaaa-0000-4000-8000-000000000002";
    const std::string id3 = "aaaaaaaa-0000-4000-8000-000000000003";
};

TEST_F(ScreenplayMethodsTest, SaveKeepsIdsOrderAndAnnouncesTheDocumentOnce) {
    const Json doc = document();
    expectDecodes(doc, "ScreenplayDocument");
    EXPECT_EQ(doc.at("pageCount"), 0);  // nothing written yet
    // Creating the document came first, so the record is emptied to count what the save alone
    // announces.
    updates.clear();

    // The order 2, 1, 3 differs from the order of the ids, so a server that sorted by id would
    // fail. Several blocks in braces become a JSON array; for a single block the tests write
    // Json::array, since braces around one Json value may be taken as a copy of it.
    const Json saved = save(doc.at("id"), {block(id2, "sceneHeading", "INT. HALL - DAY"), block(id1, "action", "Rain."),
                                           block(id3, "character", "ana")});
    expectDecodes(saved, "ScreenplayDocument");
    ASSERT_EQ(updatesOf("screenplayDocument").size(), 1u);
    EXPECT_EQ(updatesOf("screenplayDocument")[0].at("entityId"), doc.at("id"));
    // Three blocks were written, yet clients hear of the document only, not of each block.
    EXPECT_TRUE(updatesOf("screenplayBlock").empty());

    const Json read = sp("getDocument", {{"documentId", doc.at("id")}});
    ASSERT_EQ(read.at("blocks").size(), 3u);
    const std::vector<std::string> ids = {id2, id1, id3};
    // The place in the saved list becomes the sortOrder: id2 gets 0, id1 gets 1 and id3 gets 2, in
    // place of the 99 that was sent.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(read.at("blocks")[i].at("id"), ids[i]);
        EXPECT_EQ(read.at("blocks")[i].at("sortOrder"), static_cast<int>(i));
        EXPECT_EQ(read.at("blocks")[i].at("documentId"), doc.at("id"));
    }

    // A shorter list replaces the whole list.
    save(doc.at("id"), Json::array({block(id3, "character", "ANA")}));
    // The blocks under id1 and id2 were left out of the second save, so they are gone; the third
    // kept its id and took the new text.
    EXPECT_EQ(texts(sp("getDocument", {{"documentId", doc.at("id")}}).at("blocks")), std::vector<std::string>{"ANA"});
}

// A script counts the pages its text fills: none while nothing is written in it.
TEST_F(ScreenplayMethodsTest, AnEmptyScriptHasNoPages) {
    const Json doc = document();
    // Reads the document again after each save, so the count checked is the stored one and not
    // just the save's reply.
    const auto pagesAfter = [&](Json blocks) {
        save(doc.at("id"), std::move(blocks));
        return sp("getDocument", {{"documentId", doc.at("id")}}).at("pageCount").get<int>();
    };
    // One short line already counts as a full page.
    EXPECT_EQ(pagesAfter(Json::array({block(id1, "action", "Rain.")})), 1);
    // Two blocks are stored here, but blank text fills no page: the count follows the text, not
    // the number of blocks.
    EXPECT_EQ(pagesAfter(Json::array({block(id1, "action", ""), block(id2, "dialogue", "  ")})), 0);
    EXPECT_EQ(pagesAfter(Json::array()), 0);
}

TEST_F(ScreenplayMethodsTest, StaleTokenIsRefusedAndChangesNothing) {
    const Json doc = document();
    const Json first = save(doc.at("id"), Json::array({block(id1, "action", "One.")}));
    // This token stands for "One.". It matches while the server holds that text, and stops
    // matching once the next save has stored "Two.".
    const std::string current = tokenOf(first.at("blocks"));

    // The expected token of what the server holds lets the save through.
    save(doc.at("id"), Json::array({block(id1, "action", "Two.")}), current);
    // The old token no longer matches: refused, the text stays.
    EXPECT_EQ(spStatus("saveBlocks",
                       {{"documentId", doc.at("id")},
                        {"blocks", Json::array({block(id1, "action", "Three.")})},
                        {"now", kNow},
                        {"expectedRevisionToken", current}},
                       alice),
              409);
    // The 409 alone wouldn't prove that nothing was written, so the text is read back.
    EXPECT_EQ(texts(sp("getDocument", {{"documentId", doc.at("id")}}).at("blocks")), std::vector<std::string>{"Two."});
    // No token: the author's save wins.
    save(doc.at("id"), Json::array({block(id1, "action", "Three.")}));
    EXPECT_EQ(texts(sp("getDocument", {{"documentId", doc.at("id")}}).at("blocks")),
              std::vector<std::string>{"Three."});
}

TEST_F(ScreenplayMethodsTest, AnotherAuthorCanNeitherReadNorWrite) {
    const Json doc = document();
    // The document exists and belongs to alice's project, so bob is answered 403, not 404.
    EXPECT_EQ(spStatus("getDocument", {{"documentId", doc.at("id")}}, bob), 403);
    // An empty list would wipe the script if it got through. The null token waives only the
    // comparison of revisions, not the check of who is asking.
    EXPECT_EQ(spStatus("saveBlocks",
                       {{"documentId", doc.at("id")},
                        {"blocks", Json::array()},
                        {"now", kNow},
                        {"expectedRevisionToken", nullptr}},
                       bob),
              403);
    // The project itself is closed to bob as well, not just a document whose id he knows.
    EXPECT_EQ(spStatus("listSeasons", {{"projectId", projectId}}, bob), 403);
}

TEST_F(ScreenplayMethodsTest, BlockIdOfAnotherDocumentIsNotTaken) {
    const Json a = document("A");
    const Json b = document("B");
    save(a.at("id"), Json::array({block(id1, "action", "In A.")}));
    const Json saved = save(b.at("id"), Json::array({block(id1, "action", "In B.")}));
    // The text is saved in B under a new id. Callers must therefore take block ids from the reply,
    // not assume that those they sent were kept.
    EXPECT_NE(saved.at("blocks")[0].at("id"), id1);
    // Had the save taken over the id, A would have lost its block or shown B's text.
    EXPECT_EQ(texts(sp("getDocument", {{"documentId", a.at("id")}}).at("blocks")), std::vector<std::string>{"In A."});
}

TEST_F(ScreenplayMethodsTest, SeasonsListEpisodesWithScriptsAndPageCounts) {
    const Json s1 = sp("createSeason", {{"projectId", projectId}, {"name", "One"}, {"sortOrder", 0}, {"now", kNow}});
    // The second episode is created first, so listing by creation would put S1E2 ahead; only
    // sortOrder gives the expected sequence.
    const Json e2 =
        sp("createEpisodeDocument",
           {{"seasonId", s1.at("id")}, {"code", "S1E2"}, {"title", "Second"}, {"sortOrder", 1}, {"now", kNow}});
    // Creating an episode returns its script, with the episode nested inside: "id" is the
    // document's, and the episode's own is found under "episodeId".
    const Json e1 =
        sp("createEpisodeDocument",
           {{"seasonId", s1.at("id")}, {"code", "S1E1"}, {"title", "First"}, {"sortOrder", 0}, {"now", kNow}});
    expectDecodes(e1, "ScreenplayDocument");
    ASSERT_TRUE(e1.contains("episode"));
    EXPECT_EQ(e1.at("episode").at("seasonId"), s1.at("id"));

    Json blocks = Json::array();
    // 120 blocks of 300 characters make 36,000 characters, far more than one page holds. Each
    // block gets a random id, since ids in a script must differ.
    for (int i = 0; i < 120; ++i)
        blocks.push_back(block(tessarine_client::UuidValue::random().toString(), "action", std::string(300, 'x')));
    save(e1.at("id"), blocks);

    const Json seasons = sp("listSeasons", {{"projectId", projectId}});
    expectDecodes(seasons, "List<ScreenplaySeason>");
    ASSERT_EQ(seasons.size(), 1u);
    // A reference into the list above, valid only as long as that list lives.
    const Json& episodes = seasons[0].at("episodes");
    ASSERT_EQ(episodes.size(), 2u);
    EXPECT_EQ(episodes[0].at("code"), "S1E1");
    EXPECT_EQ(episodes[1].at("code"), "S1E2");
    EXPECT_EQ(episodes[0].at("document").at("id"), e1.at("id"));
    // Only "more than one" is asked, so the test doesn't depend on how many characters fit on a
    // page.
    EXPECT_GT(episodes[0].at("document").at("pageCount").get<int>(), 1);
    EXPECT_EQ(episodes[1].at("document").at("id"), e2.at("id"));
    // The whole JSON is compared, so the board and the season list must agree on every field of
    // the episodes, scripts and page counts included.
    EXPECT_EQ(sp("getSeasonBoard", {{"seasonId", s1.at("id")}}), episodes);
}

TEST_F(ScreenplayMethodsTest, MovesRenumberFromZero) {
    // The size is read before push_back adds the new season, so A, B and C get sort orders 0, 1
    // and 2.
    std::vector<Json> seasons;
    for (const char* name : {"A", "B", "C"})
        seasons.push_back(sp("createSeason", {{"projectId", projectId},
                                              {"name", name},
                                              {"sortOrder", static_cast<int>(seasons.size())},
                                              {"now", kNow}}));
    updates.clear();
    // C goes from place 2 to 0, and the others move down one: A from 0 to 1, B from 1 to 2.
    const Json moved = sp("moveSeason", {{"seasonId", seasons[2].at("id")}, {"toSortOrder", 0}, {"now", kNow}});
    EXPECT_EQ(moved.at("sortOrder"), 0);
    EXPECT_FALSE(updatesOf("screenplaySeason").empty());
    std::vector<std::string> names;
    for (const auto& s : sp("listSeasons", {{"projectId", projectId}})) names.push_back(s.at("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
    // Past the end: the last place.
    sp("moveSeason", {{"seasonId", seasons[2].at("id")}, {"toSortOrder", 9}, {"now", kNow}});
    // The vector is used again, so the first listing must be emptied out or the names would pile
    // up.
    names.clear();
    for (const auto& s : sp("listSeasons", {{"projectId", projectId}})) {
        names.push_back(s.at("name"));
    }
    // With three seasons the last place is 2, so the requested 9 ends there and the first order is
    // back.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));

    const Json e1 =
        sp("createEpisodeDocument",
           {{"seasonId", seasons[0].at("id")}, {"code", "1"}, {"title", ""}, {"sortOrder", 0}, {"now", kNow}});
    const Json e2 =
        sp("createEpisodeDocument",
           {{"seasonId", seasons[0].at("id")}, {"code", "2"}, {"title", ""}, {"sortOrder", 1}, {"now", kNow}});
    // The ids kept above are those of script documents, so the episode to move is named by
    // "episodeId" and not by "id".
    const Json movedEpisode = sp("moveEpisode", {{"episodeId", e2.at("episodeId")}, {"toSortOrder", 0}, {"now", kNow}});
    expectDecodes(movedEpisode, "ScreenplayEpisode");
    const Json board = sp("getSeasonBoard", {{"seasonId", seasons[0].at("id")}});
    // Both numbers matter: episode "2" takes 0 and pushes "1" from 0 to 1, leaving no gap and no
    // shared place.
    EXPECT_EQ(board[0].at("code"), "2");
    EXPECT_EQ(board[0].at("sortOrder"), 0);
    EXPECT_EQ(board[1].at("code"), "1");
    EXPECT_EQ(board[1].at("sortOrder"), 1);
    (void)e1;
}

TEST_F(ScreenplayMethodsTest, DeletingSeasonTakesEpisodesScriptsAndBlocks) {
    const Json season =
        sp("createSeason", {{"projectId", projectId}, {"name", "One"}, {"sortOrder", 0}, {"now", kNow}});
    const Json doc =
        sp("createEpisodeDocument",
           {{"seasonId", season.at("id")}, {"code", "1"}, {"title", "T"}, {"sortOrder", 0}, {"now", kNow}});
    save(doc.at("id"), Json::array({block(id1, "action", "Gone.")}));
    // This script is in the same project but in no season, so deleting the season must leave it in
    // place.
    const Json standalone = document("Stays");

    sp("deleteSeason", {{"seasonId", season.at("id")}});
    EXPECT_TRUE(sp("listSeasons", {{"projectId", projectId}}).empty());
    // Alice may read the project, so the 404 means that the script is gone, not that it is closed
    // to her.
    EXPECT_EQ(spStatus("getDocument", {{"documentId", doc.at("id")}}, alice), 404);
    // The block's id is free again: nothing of the episode's script is left.
    const Json reused = save(standalone.at("id"), Json::array({block(id1, "action", "New.")}));
    // A leftover block would still hold id1, and the server would then hand out a new id, as it
    // does when another document has the block.
    EXPECT_EQ(reused.at("blocks")[0].at("id"), id1);
}

TEST_F(ScreenplayMethodsTest, EpisodeUpdateAndDelete) {
    const Json season =
        sp("createSeason", {{"projectId", projectId}, {"name", "One"}, {"sortOrder", 0}, {"now", kNow}});
    const Json doc =
        sp("createEpisodeDocument",
           {{"seasonId", season.at("id")}, {"code", "1"}, {"title", "T"}, {"sortOrder", 0}, {"now", kNow}});
    // The update goes by the episode's id and leaves the script's text out of it; the reply is the
    // episode, not the document.
    const Json episode = sp("updateEpisode", {{"episodeId", doc.at("episodeId")},
                                              {"code", "101"},
                                              {"title", "Pilot"},
                                              {"status", "locked"},
                                              {"logline", "A storm."},
                                              {"storyNotes", ""},
                                              {"productionNotes", ""},
                                              {"now", kNow}});
    expectDecodes(episode, "ScreenplayEpisode");
    EXPECT_EQ(episode.at("code"), "101");
    EXPECT_EQ(episode.at("status"), "locked");
    EXPECT_EQ(episode.at("logline"), "A storm.");
    EXPECT_FALSE(episode.contains("storyNotes"));

    updates.clear();
    sp("deleteEpisode", {{"episodeId", doc.at("episodeId")}});
    // The record was cleared just before, so this announcement belongs to the deletion.
    EXPECT_FALSE(updatesOf("screenplayEpisode").empty());
    // The season itself remains and can still be asked for its board; only the episode and its
    // script are gone.
    EXPECT_TRUE(sp("getSeasonBoard", {{"seasonId", season.at("id")}}).empty());
    EXPECT_EQ(spStatus("getDocument", {{"documentId", doc.at("id")}}, alice), 404);
}

TEST_F(ScreenplayMethodsTest, TitlePageIsSetAndCleared) {
    const Json doc = document();
    const Json set =
        sp("updateTitlePage", {{"documentId", doc.at("id")}, {"titlePageJson", R"({"title":"Pilot"})"}, {"now", kNow}});
    // The title page travels as a string holding JSON, and it comes back character for character.
    EXPECT_EQ(set.at("titlePageJson"), R"({"title":"Pilot"})");
    const Json cleared = sp("updateTitlePage", {{"documentId", doc.at("id")}, {"titlePageJson", ""}, {"now", kNow}});
    // A cleared title page leaves the record altogether: the key is absent, not null.
    EXPECT_FALSE(cleared.contains("titlePageJson"));
    expectDecodes(cleared, "ScreenplayDocument");
}

TEST_F(ScreenplayMethodsTest, BibleEntriesUpsertByIdAndAnnounce) {
    updates.clear();
    // A null id asks for a new entry; the second call sends the id made here and so changes that
    // entry.
    const Json made = sp("upsertBibleEntry", {{"projectId", projectId},
                                              {"id", nullptr},
                                              {"kind", "character"},
                                              {"name", "Ana"},
                                              {"body", "Lead."},
                                              {"episodeOriginId", nullptr},
                                              {"now", kNow}});
    expectDecodes(made, "ScreenplayBibleEntry");
    EXPECT_EQ(updatesOf("screenplayBibleEntry").size(), 1u);
    sp("upsertBibleEntry", {{"projectId", projectId},
                            {"id", made.at("id")},
                            {"kind", "character"},
                            {"name", "Ana"},
                            {"body", "Lead, older."},
                            {"episodeOriginId", nullptr},
                            {"now", kNow}});
    const Json list = sp("listBibleEntries", {{"projectId", projectId}});
    // One entry after two calls shows that the second replaced the first. The name alone wouldn't
    // prove it, since both calls send the same one.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("body"), "Lead, older.");
}

TEST_F(ScreenplayMethodsTest, ImportFdxAppliesResolutionsByBlockId) {
    // The last two paragraphs share an unknown type, but only "2" is given a resolution. It
    // reaches that paragraph alone, so choices apply to single paragraphs and not to the style as
    // a whole.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<FinalDraft DocumentType="Script" Template="No" Version="5"><Content>
<Paragraph Type="Scene Heading" Number="1"><Text>INT. BOAT - NIGHT</Text></Paragraph>
<Paragraph Type="Odd Style" Number="2"><Text>A strange line.</Text></Paragraph>
<Paragraph Type="Odd Style" Number="3"><Text>Another.</Text></Paragraph>
</Content></FinalDraft>)";
    const Json doc =
        sp("importFdx", {{"projectId", projectId}, {"xml", xml}, {"resolutions", {{"2", "shot"}}}, {"now", kNow}});
    expectDecodes(doc, "ScreenplayDocument");
    ASSERT_EQ(doc.at("blocks").size(), 3u);
    EXPECT_EQ(doc.at("blocks")[0].at("elementType"), "sceneHeading");
    EXPECT_EQ(doc.at("blocks")[1].at("elementType"), "shot");
    EXPECT_EQ(doc.at("blocks")[2].at("elementType"), "action");  // unresolved: action
    // What the import returns must be what was stored, block ids included.
    EXPECT_EQ(sp("getDocument", {{"documentId", doc.at("id")}}).at("blocks"), doc.at("blocks"));

    // Text that isn't well-formed XML is the caller's error, so it is answered with 400.
    EXPECT_EQ(spStatus("importFdx",
                       {{"projectId", projectId}, {"xml", "<not xml"}, {"resolutions", Json::object()}, {"now", kNow}},
                       alice),
              400);
}

TEST_F(ScreenplayMethodsTest, ProgressCountsWordsAndPagesAgainstStoredTargets) {
    const Json doc = document();
    save(doc.at("id"),
         Json::array({block(id1, "sceneHeading", "INT. HALL - DAY"), block(id2, "action", "Rain falls on the roof.")}));
    const auto progress = [&](const Session& who) {
        return call(who, "creativeProgress", "getCreativeProgress",
                    {{"documentType", "screenplay"}, {"documentId", doc.at("id")}});
    };
    Json snapshot = progress(alice);
    expectDecodes(snapshot, "CreativeProgressSnapshot");
    // Kept to compare with the count after the script is shortened at the end.
    const auto wordsBefore = snapshot.at("wordCount").get<std::int64_t>();
    // The action line alone has five words: Rain, falls, on, the, roof. A lower bound leaves open
    // how the heading is counted.
    EXPECT_GE(wordsBefore, 5);
    EXPECT_EQ(snapshot.at("unitCount"), 1);
    // A target that was never set is present as null, unlike a cleared title page, whose key is
    // missing.
    EXPECT_TRUE(snapshot.at("wordTarget").is_null());
    EXPECT_EQ(snapshot.at("unitKind"), "pages");

    const Json targets = {{"documentType", "screenplay"},
                          {"documentId", doc.at("id")},
                          {"wordTarget", 20000},
                          {"unitTarget", 110},
                          {"unitKind", "pages"}};
    snapshot = call(alice, "creativeProgress", "updateCreativeProgressTargets", targets);
    EXPECT_EQ(snapshot.at("wordTarget"), 20000);
    EXPECT_EQ(snapshot.at("unitTarget"), 110);
    // Changed once more, with one target cleared: still one record of targets.
    Json cleared = targets;
    // Null clears the word target. The copy still carries the unit target of 110, so that one must
    // survive the same update.
    cleared["wordTarget"] = nullptr;
    call(alice, "creativeProgress", "updateCreativeProgressTargets", cleared);
    snapshot = progress(alice);
    EXPECT_TRUE(snapshot.at("wordTarget").is_null());
    EXPECT_EQ(snapshot.at("unitTarget"), 110);
    // The counts follow the script.
    save(doc.at("id"), Json::array({block(id1, "sceneHeading", "INT. HALL - DAY")}), nullptr);
    // The action line is gone and the heading is left, so the count must fall. It comes from the
    // current script, not from the first reading.
    EXPECT_LT(progress(alice).at("wordCount").get<std::int64_t>(), wordsBefore);

    EXPECT_EQ(status(bob, "creativeProgress", "getCreativeProgress",
                     {{"documentType", "screenplay"}, {"documentId", doc.at("id")}}),
              403);
    // Bob can neither read the progress nor set targets for it: the two calls check access
    // separately.
    EXPECT_EQ(status(bob, "creativeProgress", "updateCreativeProgressTargets", targets), 403);
    // Another kind's progress reads a document of that kind; a kind without progress is refused.
    EXPECT_EQ(status(alice, "creativeProgress", "getCreativeProgress",
                     {{"documentType", "comicBook"}, {"documentId", doc.at("id")}}),
              404);
    EXPECT_EQ(status(alice, "creativeProgress", "getCreativeProgress",
                     {{"documentType", "novel"}, {"documentId", doc.at("id")}}),
              400);
}

}  // namespace
}  // namespace tessarine_server::testing
