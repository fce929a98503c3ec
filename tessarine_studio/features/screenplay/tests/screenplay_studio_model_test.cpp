// What the screenplay studio works out without widgets: the controller's identity key, element
// metadata read back in stored order, the blocks a save sends (ids and creation times kept),
// import titles, export bytes, and the beats of a script with their filters and statuses.

#include "features/screenplay/screenplay_imports.h"
#include "features/screenplay/screenplay_review_panel.h"
#include "features/screenplay/screenplay_studio_model.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;

using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;
using namespace tessarine_export;

// Without the last argument meta is JSON null, not an object, and the block gets the shared form
// of empty metadata. A braced list of key and value pairs becomes an object and keeps the order in
// which it was written.
ScriptBlock element(const QString& id, ScriptElementType type, const QString& text, nlohmann::ordered_json meta = {}) {
    return ScriptBlock(id, type, text, meta.is_object() ? makeScriptMetadata(std::move(meta)) : emptyScriptMetadata());
}

TEST(ScreenplayStudioModel, ControllerKeyIsStampAndCount) {
    ScreenplayDocument d;
    d.id = UuidValue::parse("11111111-2222-4333-8444-555555555555");
    // A document with neither a stamp nor a block list falls back to its id and the word null, so
    // there is a key even before anything was stored.
    EXPECT_EQ(screenplayControllerKey(d), QStringLiteral("11111111-2222-4333-8444-555555555555:null"));
    d.blocks = RecordList<ScreenplayBlock>{ScreenplayBlock{}, ScreenplayBlock{}};
    // Once there is a stamp it takes the place of the id at the front of the key. Only the seconds
    // are compared, which leaves the form of the fraction and zone open.
    d.updatedAt = DateTime::utc(2026, 3, 1, 14, 5, 9);
    const QString key = screenplayControllerKey(d);
    EXPECT_TRUE(key.startsWith(QStringLiteral("2026-03-01T14:05:09"))) << key.toStdString();
    EXPECT_TRUE(key.endsWith(QStringLiteral(":2")));
    // The stamp stays the same and one block goes, so the count alone has to change the key.
    d.blocks = RecordList<ScreenplayBlock>{ScreenplayBlock{}};
    EXPECT_NE(screenplayControllerKey(d), key);
}

TEST(ScreenplayStudioModel, MetadataKeepsKeyOrderAndReadsAnythingElseAsEmpty) {
    // The keys are deliberately not in alphabetical order. A plain nlohmann::json would sort them
    // to alpha, status, zeta, and a later save would then write the metadata in another order than
    // it was read.
    const auto m = decodeScreenplayMetadata(std::string(R"({"zeta":"1","alpha":"2","status":"final"})"));
    std::vector<std::string> keys;
    for (const auto& [k, v] : m.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "status"}));
    // No text, an array, broken JSON and a bare string each give an empty object. Callers can look
    // up keys in the result without checking its type first.
    for (const std::optional<std::string>& text :
         {std::optional<std::string>(), std::optional<std::string>("[1,2]"), std::optional<std::string>("{"),
          std::optional<std::string>("\"x\"")}) {
        const auto empty = decodeScreenplayMetadata(text);
        EXPECT_TRUE(empty.is_object());
        EXPECT_TRUE(empty.empty()) << text.value_or("(none)");
    }
}

TEST(ScreenplayStudioModel, SaveBlocksKeepTheirIdsAndLoadTimeCreation) {
    const UuidValue documentId = UuidValue::random();
    const QString kept = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    // The two times differ so that the test can tell a creation time taken from the map, which is
    // keyed by block id, from one made at the save.
    const DateTime loaded = DateTime::utc(2025, 5, 5);
    const DateTime now = DateTime::utc(2026, 12, 17);
    ScriptDocument script(ScriptFormatProfile::screen,
                          {element(kept, ScriptElementType::sceneHeading, QStringLiteral("INT. HALL - DAY")),
                           element(QStringLiteral("not-a-uuid"), ScriptElementType::action, QStringLiteral("Rain."),
                                   nlohmann::ordered_json{{"b", "1"}, {"a", "2"}})});
    // Only the first block has an entry in the map. The second counts as new and gets the time of
    // the save as its creation time.
    const auto blocks = screenplayBlocksForSave(script, documentId, {{kept, loaded}}, now);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(QString::fromStdString(blocks[0].id.toString()), kept);
    EXPECT_EQ(blocks[0].createdAt, loaded);
    // An element without metadata sends no value at all rather than an empty object as text.
    EXPECT_FALSE(blocks[0].metadataJson);
    // The sort order is the position in the script counted from 0, so moving an element changes
    // what is sent for its neighbours too.
    EXPECT_EQ(blocks[0].sortOrder, 0);
    EXPECT_EQ(blocks[1].sortOrder, 1);
    EXPECT_EQ(blocks[1].createdAt, now);
    EXPECT_EQ(blocks[1].elementType, "action");
    // b comes before a, as the element was built: the text that is saved keeps the stored key
    // order.
    EXPECT_EQ(blocks[1].metadataJson, std::optional<std::string>(R"({"b":"1","a":"2"})"));
    EXPECT_EQ(blocks[0].documentId, documentId);
}

TEST(ScreenplayStudioModel, ImportTitles) {
    struct Case {
        ScreenplayImportKind kind;
        const char* name;
        const char* title;
    };
    // One ending is taken off, whatever its case: "notes.md.txt" becomes "notes.md", not "notes".
    // The fallback title is used when nothing or only spaces remain, as for "  .markdown".
    // Otherwise the spaces stay, so " Act One .md" gives " Act One ".
    const Case cases[] = {
        {ScreenplayImportKind::docx, "Draft.DOCX", "Draft"},
        {ScreenplayImportKind::docx, ".docx", "Imported Word Script"},
        {ScreenplayImportKind::fountain, "notes.md.txt", "notes.md"},
        {ScreenplayImportKind::fountain, "Pilot.FOUNTAIN", "Pilot"},
        {ScreenplayImportKind::fountain, "notes.txt.fountain", "notes.txt"},
        {ScreenplayImportKind::markdown, ".md", "Imported Markdown Script"},
        {ScreenplayImportKind::markdown, "  .markdown", "Imported Markdown Script"},
        {ScreenplayImportKind::markdown, " Act One .md", " Act One "},
    };
    for (const Case& c : cases) {
        // The endings and the fallback title come from the table of formats, so a change there
        // shows up here without a second list to keep in step.
        const auto& f = screenplayImportFormat(c.kind);
        EXPECT_EQ(screenplayImportTitle(QString::fromUtf8(c.name), f.endings, f.fallbackTitle),
                  QString::fromUtf8(c.title))
            << c.name;
    }
}

TEST(ScreenplayStudioModel, DecodingFilesRefusesMalformedText) {
    // The result is a variant: a decoded screenplay on success, or a message as a QString on
    // failure. Each check asks which one it holds before std::get, which would throw for the wrong
    // one.
    const auto fountain = decodeScreenplayFile(ScreenplayImportKind::fountain, QStringLiteral("Pilot.fountain"),
                                               QByteArray("INT. HOUSE - DAY\n\nShe waits.\n"));
    ASSERT_TRUE(std::holds_alternative<DecodedScreenplay>(fountain));
    EXPECT_EQ(std::get<DecodedScreenplay>(fountain).title, QStringLiteral("Pilot"));
    EXPECT_EQ(std::get<DecodedScreenplay>(fountain).script.blocks().front().type(), ScriptElementType::sceneHeading);
    // The byte C9 is É in Latin-1. In UTF-8 it starts a two-byte character and must be followed by
    // a continuation byte, but a space follows, so the text has to be refused rather than read
    // with a replacement character.
    const auto latin1 = decodeScreenplayFile(ScreenplayImportKind::fountain, QStringLiteral("Old.fountain"),
                                             QByteArray("INT. CAF\xC9 - DAY\n"));
    ASSERT_TRUE(std::holds_alternative<QString>(latin1));
    EXPECT_TRUE(std::get<QString>(latin1).contains(QStringLiteral("not UTF-8")))
        << std::get<QString>(latin1).toStdString();
    // A docx file is a zip archive and these five bytes are not one. Only the kind of result is
    // checked, not the wording of the message.
    const auto notZip =
        decodeScreenplayFile(ScreenplayImportKind::docx, QStringLiteral("Broken.docx"), QByteArray("hello"));
    EXPECT_TRUE(std::holds_alternative<QString>(notZip));
}

TEST(ScreenplayStudioModel, ExportBytes) {
    // The length is given because the last two bytes are control characters: 15 readable
    // characters and 2 bytes make 17. They show that the content is not passed through a text
    // encoding on the way.
    const QByteArray pdf("%PDF-1.4 binary\x01\x02", 17);
    // For pdf and docx the content is base64 text and has to be decoded. For fountain and markdown
    // it is the script itself and is written as UTF-8.
    EXPECT_EQ(screenplayExportBytes(QString::fromLatin1(pdf.toBase64()), QStringLiteral("pdf")), pdf);
    EXPECT_EQ(screenplayExportBytes(QString::fromLatin1(pdf.toBase64()), QStringLiteral("docx")), pdf);
    EXPECT_EQ(screenplayExportBytes(QStringLiteral("INT. CAFÉ"), QStringLiteral("fountain")),
              QStringLiteral("INT. CAFÉ").toUtf8());
    EXPECT_EQ(screenplayExportBytes(QStringLiteral("# Act"), QStringLiteral("markdown")), QByteArray("# Act"));
    // Text that is not valid base64 gives no bytes at all, so a caller can tell a failed export
    // from a file with content.
    EXPECT_FALSE(screenplayExportBytes(QStringLiteral("not base64 !!"), QStringLiteral("pdf")));
}

TEST(ScreenplayStudioModel, BeatStatusMapping) {
    struct Case {
        nlohmann::ordered_json value;
        ScreenplayBeatStatus status;
    };
    // Matching is exact and case matters: "Final" with a capital is unknown and falls back to
    // outline, as do other words and values that are not strings.
    const Case cases[] = {
        {"outline", ScreenplayBeatStatus::outline},     {"draft", ScreenplayBeatStatus::draft},
        {"revised", ScreenplayBeatStatus::revised},     {"final", ScreenplayBeatStatus::finalised},
        {"finalised", ScreenplayBeatStatus::finalised}, {"Final", ScreenplayBeatStatus::outline},
        {"done", ScreenplayBeatStatus::outline},        {7, ScreenplayBeatStatus::outline},
    };
    for (const Case& c : cases) EXPECT_EQ(screenplayBeatStatusOf(&c.value), c.status) << c.value.dump();
    // A null pointer stands for a key that is absent from the metadata, and reads as outline too.
    EXPECT_EQ(screenplayBeatStatusOf(nullptr), ScreenplayBeatStatus::outline);
    // Both "final" and "finalised" are read as the same status, but only "final" is written, so a
    // status set again ends up in that form.
    EXPECT_EQ(screenplayBeatStatusMetadataText(ScreenplayBeatStatus::finalised), QStringLiteral("final"));
    EXPECT_EQ(screenplayBeatStatusLabel(ScreenplayBeatStatus::finalised), QStringLiteral("Final"));
}

TEST(ScreenplayStudioModel, BeatsFollowSceneOpeningElements) {
    // In a stage script the act and the scenes open beats, while the action before the first of
    // them belongs to none. Five elements therefore give three beats: act, s1 and s2.
    ScriptDocument script(
        ScriptFormatProfile::stage,
        {element(u"pre"_s, ScriptElementType::action, u"Before anything."_s),
         element(u"act"_s, ScriptElementType::act, u"ACT ONE"_s),
         element(u"s1"_s, ScriptElementType::scene, u"  "_s, {{"beatTag", "  "}, {"status", "finalised"}}),
         element(u"d1"_s, ScriptElementType::stageDirection, u"Lights up."_s),
         element(u"s2"_s, ScriptElementType::scene, u"The quay"_s,
                 {{"beatTag", "Climax"}, {"summary", " They meet. "}, {"status", "draft"}})});
    const auto beats = buildScreenplayBeats(script);
    ASSERT_EQ(beats.size(), 3u);
    EXPECT_EQ(beats[0].blockId, QStringLiteral("act"));
    EXPECT_EQ(beats[0].pageCount, 1);
    // The text of s1 is only spaces, so the beat gets a placeholder title instead of a blank one.
    EXPECT_EQ(beats[1].title, QStringLiteral("(untitled beat)"));
    EXPECT_FALSE(beats[1].beatTag);  // blank counts as none
    EXPECT_EQ(beats[1].status, ScreenplayBeatStatus::finalised);
    EXPECT_EQ(beats[2].summary, std::optional<QString>(QStringLiteral("They meet.")));

    // The act and s1 count as unplanned because neither has a tag. The final status of s1 does not
    // change that.
    EXPECT_EQ(filterScreenplayBeats(beats, {.unplannedOnly = true}).size(), 2u);
    EXPECT_EQ(filterScreenplayBeats(beats, {.tag = QStringLiteral("Climax")}).size(), 1u);
    // The filters are combined with "and": a beat tagged Climax is planned, so asking for both
    // leaves nothing.
    EXPECT_TRUE(filterScreenplayBeats(beats, {.tag = QStringLiteral("Climax"), .unplannedOnly = true}).empty());
    EXPECT_EQ(filterScreenplayBeats(beats, {.status = ScreenplayBeatStatus::draft}).front().blockId,
              QStringLiteral("s2"));
    // A script with no element that opens a scene has no beats, even though it has text.
    EXPECT_TRUE(buildScreenplayBeats(
                    ScriptDocument(ScriptFormatProfile::screen, {element(u"a"_s, ScriptElementType::action, u"x"_s)}))
                    .empty());
}

// Kept page counts answer as a fresh count does, through edits that change a scene's length,
// move an element between scenes and remove a scene.
TEST(ScreenplayStudioModel, KeptPageCountsFollowEveryChange) {
    // 1200 times six characters is 7200 characters, enough to take a scene past one page, which
    // the checks on first[1] rely on.
    const QString longText = QString(u"words "_s).repeated(1200);
    ScriptBlocks blocks{element(u"h1"_s, ScriptElementType::sceneHeading, u"INT. ONE"_s),
                        element(u"a1"_s, ScriptElementType::action, u"Short."_s),
                        element(u"h2"_s, ScriptElementType::sceneHeading, u"INT. TWO"_s),
                        element(u"a2"_s, ScriptElementType::action, longText)};
    // The same object is handed to every build in this test. Counts kept from an earlier script
    // are therefore still there when the next one is measured, which is where an outdated count
    // would show.
    ScreenplayBeatPageCounts counts;
    const auto pagesOf = [](const std::vector<ScreenplayBeat>& beats) {
        std::vector<std::pair<QString, int>> out;
        for (const auto& b : beats) out.emplace_back(b.blockId, b.pageCount);
        return out;
    };
    // The first build brings the kept counts up to date and is compared with a build that has
    // none. The pages returned come from one more build over the same script, so they are read
    // with the counts already in place.
    const auto check = [&](const ScriptBlocks& list) {
        const ScriptDocument doc(ScriptFormatProfile::screen, list);
        EXPECT_EQ(pagesOf(buildScreenplayBeats(doc, &counts)), pagesOf(buildScreenplayBeats(doc)));
        return pagesOf(buildScreenplayBeats(doc, &counts));
    };
    auto first = check(blocks);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].second, 1);
    EXPECT_GT(first[1].second, 1);
    // The id stays a1 while the text grows. A count kept by block id alone would still say one
    // page.
    blocks[1] = element(u"a1"_s, ScriptElementType::action, longText);  // the first scene grows
    EXPECT_GT(check(blocks)[0].second, 1);
    // The order is now h1, a2, a1, h2: the first scene holds both long actions and the second only
    // its heading. No text changed, so only the order tells that the counts are different.
    blocks.move(3, 1);  // the long action moves into the first scene
    check(blocks);
    // What remains is a2, a1, h2. The two actions now come before any heading and belong to no
    // beat, so one beat is left.
    blocks.remove(0, 1);  // the first heading goes; its elements lead the script
    EXPECT_EQ(check(blocks).size(), 1u);
}

TEST(ScreenplayStudioModel, TagsAreDistinctInCodeOrder) {
    ScriptBlocks blocks;
    int i = 0;
    for (const char* tag : {"alpha", "Zeta", "Midpoint", "Climax", "Zeta"})
        blocks.append(element(QString::number(i++), ScriptElementType::sceneHeading, u"INT. X"_s, {{"beatTag", tag}}));
    // Capitals sort before small letters by character code, so Zeta comes before alpha, where a
    // sort by locale would put alpha first. Zeta was given twice and appears once.
    EXPECT_EQ(screenplayBeatTags(buildScreenplayBeats(ScriptDocument(ScriptFormatProfile::screen, blocks))),
              (QStringList{u"Climax"_s, u"Midpoint"_s, u"Zeta"_s, u"alpha"_s}));
}

TEST(ScreenplayStudioModel, BlankMetadataValueRemovesTheKey) {
    const ScriptBlock b =
        element(u"h"_s, ScriptElementType::sceneHeading, u"INT. X"_s, {{"beatTag", "Old"}, {"synopsis", "keep"}});
    // Blank text removes the key instead of storing spaces, and the other keys stay. The change is
    // made on a returned copy: b keeps its old tag and is used again below.
    const ScriptBlock cleared = withMetadataValue(b, "beatTag", QStringLiteral("  "));
    EXPECT_FALSE(cleared.metadata().contains("beatTag"));
    EXPECT_EQ(cleared.metadata()["synopsis"], "keep");
    EXPECT_EQ(withMetadataValue(b, "status", QStringLiteral("final")).metadata()["status"], "final");
}

TEST(ScreenplayStudioModel, SnapshotPayloadAndPrettyForm) {
    ScreenplayBlock a;
    a.elementType = "action";
    a.text = "Rain.";
    a.metadataJson = R"({"status":"draft"})";
    ScreenplayBlock b;
    b.elementType = "dialogue";
    b.text = "Hi";
    EXPECT_EQ(ScreenplayReviewPanel::snapshotPayload({}), "[]");
    // The metadata goes in as a string holding JSON, with its quotes escaped, not as a nested
    // object. A block without metadata has null there, and the key is still written.
    EXPECT_EQ(ScreenplayReviewPanel::snapshotPayload({a, b}),
              R"([{"elementType":"action","text":"Rain.","metadataJson":"{\"status\":\"draft\"}"},)"
              R"({"elementType":"dialogue","text":"Hi","metadataJson":null}])");
    // Text that cannot be parsed is shown as it stands, so an unreadable payload can still be
    // looked at.
    EXPECT_EQ(ScreenplayReviewPanel::prettyPayload(QStringLiteral("not json")), QStringLiteral("not json"));
    EXPECT_EQ(ScreenplayReviewPanel::prettyPayload(QStringLiteral("[1]")), QStringLiteral("[\n  1\n]"));
}

}  // namespace
}  // namespace tessarine_studio
