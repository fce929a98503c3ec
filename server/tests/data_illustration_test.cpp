// Illustrations on the server: uploads typed and sized from their bytes, drafts drawn and served
// with how they were made, a picture still placed by a book kept, and character sheets and style
// bibles saved, listed and deleted with what belongs to them.

#include "data_test_support.h"

#include <QImage>

namespace tessarine_server::testing {
namespace {

// Uploads, generates, places and deletes pictures, mostly in one project of alice's that SetUp
// makes for each test. Results are checked in up to three places: the record a call returns, the
// picture behind its storagePath, and the number of files in the store. generate() sends a full
// set of arguments in which a test replaces only what it is about, and servedImage() follows a
// record back to its bytes. Character sheets and style bibles are saved under fixed ids, so that a
// second save can be seen to replace the first.
class IllustrationMethodsTest : public DataServiceTest {
protected:
    // The base set-up has to run first, because createProject already calls the service as alice.
    void SetUp() override {
        DataServiceTest::SetUp();
        projectId = createProject(alice, "Stories");
    }
    // A null who means alice, so only a test that acts for bob passes a session.
    Json il(const std::string& method, Json args, const Session* who = nullptr) {
        return call(who ? *who : alice, "illustration", method, std::move(args));
    }
    // The bytes travel as a JSON array of numbers, which lets a test pass a generated picture of a
    // chosen size.
    Json upload(Json bytes, const std::string& name = "moon.png") {
        return call(alice, "fileUpload", "uploadPictureBookIllustration",
                    {{"fileBytes", std::move(bytes)}, {"fileName", name}, {"projectId", projectId}});
    }
    Json generateArgs(Json extra) const {
        // A complete, acceptable request. When a test changes one entry and is refused, the
        // refusal therefore comes from that entry.
        Json args = {{"projectId", projectId},     {"prompt", "A fox in the snow"},
                     {"aspectRatio", "square"},    {"count", 1},
                     {"negativePrompt", nullptr},  {"platform", nullptr},
                     {"characterSheetIds", Json::array()}, {"styleBibleIds", Json::array()},
                     {"referenceAssetIds", Json::array()}, {"sceneId", nullptr}};
        // Assigning by key replaces one default and keeps the rest: {"count", 5} changes the count
        // alone. generate({}) passes a null Json, which has no items, so the defaults go out
        // unchanged.
        for (auto& [key, value] : extra.items()) args[key] = value;
        return args;
    }
    Json generate(Json extra) { return il("generate", generateArgs(std::move(extra))); }
    // Strips the six characters of "files/" from storagePath to get the name the store knows. A
    // missing file or bytes that do not decode give a null image, whose size of 0 by 0 then fails
    // the caller's size check.
    QImage servedImage(const Json& asset) {
        const std::string path = asset.at("storagePath").get<std::string>();
        EXPECT_TRUE(path.starts_with("files/"));
        const auto bytes = service->storedFile(path.substr(6));
        return bytes ? QImage::fromData(*bytes) : QImage();
    }
    // The project is a parameter because one test saves a sheet in a project of bob's. Traits are
    // not part of this record; they are sent beside it.
    Json sheet(const std::string& id, const std::string& name, const std::string& project) {
        return {{"__className__", "CharacterSheet"}, {"id", id}, {"projectId", project},
                {"name", name}, {"createdAt", "2026-03-01T10:00:00.000Z"}};
    }
    // The characterSheetId set here is not that of the sheet being saved, so the server has to put
    // in the right one. The random id keeps two traits of one save from clashing.
    static Json trait(const std::string& kind, const std::string& value) {
        return {{"__className__", "VisualTrait"}, {"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                {"characterSheetId", "00000000-0000-4000-8000-000000000000"}, {"kind", kind}, {"key", ""},
                {"value", value}, {"createdAt", "2026-03-01T10:00:00.000Z"}};
    }
    // Counts the files on disk rather than the records, so a picture left behind without a record
    // still shows. A folder that does not exist yet counts as 0.
    int filesStored() const {
        return static_cast<int>(QDir(dir.filePath(QStringLiteral("files"))).entryList(QDir::Files).size());
    }

    std::string projectId;
    static constexpr const char* kSheetId = "aaaaaaaa-0000-4000-8000-000000000001";
    static constexpr const char* kBibleId = "aaaaaaaa-0000-4000-8000-000000000002";
};

TEST_F(IllustrationMethodsTest, AnUploadIsTypedAndSizedFromItsBytesAndApproved) {
    // Width and height differ so that swapping them would show.
    const Json asset = upload(pngByteList(7, 5));
    expectDecodes(asset, "IllustrationAsset");
    EXPECT_EQ(asset.at("mimeType"), "image/png");
    EXPECT_EQ(asset.at("pixelWidth"), 7);
    EXPECT_EQ(asset.at("pixelHeight"), 5);
    // An upload is approved at once, while generated pictures start as drafts.
    EXPECT_EQ(asset.at("status"), "approved");
    EXPECT_EQ(servedImage(asset).size(), QSize(7, 5));
}

TEST_F(IllustrationMethodsTest, AFileThatIsNoImageIsRefusedAndNothingStored) {
    // Neither list of bytes decodes as a picture, though the file name ends in .png: the content
    // decides, not the name.
    for (const Json& bytes : {Json::array({1, 2, 3}), Json::array({137, 80, 78, 71, 13, 10, 26, 10, 0})}) {
        EXPECT_EQ(status(alice, "fileUpload", "uploadPictureBookIllustration",
                         {{"fileBytes", bytes}, {"fileName", "notes.png"}, {"projectId", projectId}}),
                  400);
    }
    // A refusal must leave neither a file nor a record, so the bytes have to be checked before
    // anything is kept.
    EXPECT_EQ(filesStored(), 0);
    EXPECT_TRUE(call(alice, "pictureBook", "getAssetsForProject", {{"projectId", projectId}}).empty());
}

TEST_F(IllustrationMethodsTest, DraftsAreDrawnInTheAspectsSizeAndCostFourCentsEach) {
    // The counts cover the whole allowed range of 1 to 4. "odd" is no known aspect and is drawn
    // square instead of being refused.
    const struct {
        const char* aspect;
        int count;
        QSize size;
    } cases[] = {{"square", 1, {64, 64}}, {"portrait", 3, {48, 64}}, {"landscape", 2, {64, 48}}, {"odd", 4, {64, 64}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        const Json result = generate({{"aspectRatio", c.aspect}, {"count", c.count}});
        expectDecodes(result, "IllustrationGenerationResult");
        ASSERT_EQ(result.at("assets").size(), static_cast<std::size_t>(c.count));
        // Three portrait drafts, for example, come to 0.12. The comparison allows for rounding in
        // the last digits, which an exact one would trip over.
        EXPECT_DOUBLE_EQ(result.at("totalCostEstimateUsd").get<double>(), 0.04 * c.count);
        // A set drops duplicates, so its size reaches the count only when no two drafts share a
        // colour. The corner pixel stands for the whole picture.
        std::set<QRgb> colours;
        for (const Json& asset : result.at("assets")) {
            EXPECT_EQ(asset.at("status"), "draft");
            EXPECT_EQ(asset.at("mimeType"), "image/png");
            EXPECT_EQ(asset.at("pixelWidth"), c.size.width());
            EXPECT_EQ(asset.at("pixelHeight"), c.size.height());
            const QImage image = servedImage(asset);
            EXPECT_EQ(image.size(), c.size);
            colours.insert(image.pixel(0, 0));
        }
        EXPECT_EQ(colours.size(), static_cast<std::size_t>(c.count)) << "each draft has its own colour";
    }
    // The same prompt and index draw the same colour.
    EXPECT_EQ(servedImage(generate({}).at("assets").at(0)).pixel(0, 0),
              servedImage(generate({}).at("assets").at(0)).pixel(0, 0));
}

TEST_F(IllustrationMethodsTest, ACountOutsideOneToFourIsRefused) {
    // 0 and 5 lie just outside the range; 1 and 4 are accepted in the test above.
    for (int count : {0, 5, -1})
        EXPECT_EQ(status(alice, "illustration", "generate", generateArgs({{"count", count}})), 400) << count;
    EXPECT_EQ(filesStored(), 0);
}

TEST_F(IllustrationMethodsTest, ProvenanceKeepsThePromptAndTheChosenIdsInOrder) {
    // The sheet has to exist before generating, or its id would be dropped like the unknown one
    // below.
    il("saveCharacterSheet", {{"projectId", projectId}, {"sheet", sheet(kSheetId, "Mira", projectId)}, {"traits", Json::array()}});
    const std::string picture = upload(pngByteList()).at("id").get<std::string>();
    const std::string other = upload(pngByteList(2, 2)).at("id").get<std::string>();
    // The pictures are sent in the reverse of their upload order, so a list rebuilt in stored
    // order would fail the check.
    const Json result = generate({{"characterSheetIds", {kSheetId, "aaaaaaaa-0000-4000-8000-0000000000ff"}},
                                  {"referenceAssetIds", {other, picture}}});
    // referenceAssetIds is a string holding a JSON array, hence the parse below. Sheet ids come
    // first in it, then the pictures: the unknown id ending in ff disappears and three remain.
    const Json provenance = result.at("assets").at(0).at("provenance");
    EXPECT_EQ(provenance.at("prompt"), "A fox in the snow");
    // The unknown id is left out; the others keep the order they were sent in.
    EXPECT_EQ(Json::parse(provenance.at("referenceAssetIds").get<std::string>()), Json::array({kSheetId, other, picture}));
    // Listed again, the draft still says how it was made.
    bool found = false;
    // The project also lists the two uploads, so the draft is picked by its id before its
    // provenance is read. found stays false if the draft is missing or its prompt differs.
    for (const Json& asset : call(alice, "pictureBook", "getAssetsForProject", {{"projectId", projectId}}))
        if (asset.at("id") == result.at("assets").at(0).at("id"))
            found = asset.at("provenance").at("prompt") == "A fox in the snow";
    EXPECT_TRUE(found);
}

TEST_F(IllustrationMethodsTest, AnotherAuthorsReferencesAreRefused) {
    const std::string bobsProject = createProject(bob, "Bob's");
    il("saveCharacterSheet", {{"projectId", bobsProject}, {"sheet", sheet(kSheetId, "Bob's", bobsProject)}, {"traits", Json::array()}}, &bob);
    // An id that matches nothing is skipped, but one that belongs to another author refuses the
    // whole request, before any draft is stored.
    EXPECT_EQ(status(alice, "illustration", "generate", generateArgs({{"characterSheetIds", {kSheetId}}})), 403);
    EXPECT_EQ(filesStored(), 0);
}

TEST_F(IllustrationMethodsTest, AVariantIsOneDraftNamingItsParentAndApprovalMakesItFinal) {
    const Json parent = generate({{"aspectRatio", "landscape"}, {"count", 2}}).at("assets").at(1);
    // The call names neither aspect nor count. The 64 by 48 expected below therefore has to come
    // from the landscape parent, and the single picture from the method itself.
    const Json result = il("variant", {{"projectId", projectId}, {"assetId", parent.at("id")}, {"seedVariant", nullptr}});
    ASSERT_EQ(result.at("assets").size(), 1u);
    const Json variant = result.at("assets").at(0);
    EXPECT_EQ(variant.at("provenance").at("parentAssetId"), parent.at("id"));
    EXPECT_EQ(variant.at("pixelWidth"), 64);
    EXPECT_EQ(variant.at("pixelHeight"), 48);
    // Same size as the parent but another colour, so the variant is a new drawing and not a copy
    // of the file.
    EXPECT_NE(servedImage(variant).pixel(0, 0), servedImage(parent).pixel(0, 0));
    EXPECT_DOUBLE_EQ(result.at("totalCostEstimateUsd").get<double>(), 0.04);
    EXPECT_EQ(il("approveAsset", {{"assetId", variant.at("id")}}).at("status"), "approved");
}

TEST_F(IllustrationMethodsTest, APicturePlacedByABookIsKeptUntilNoBookPlacesIt) {
    const Json asset = upload(pngByteList());
    const std::string assetId = asset.at("id").get<std::string>();
    Json book = call(alice, "pictureBook", "createDocument",
                     {{"document", {{"__className__", "PictureBookDocument"}, {"id", "bbbbbbbb-0000-4000-8000-000000000001"},
                                    {"projectId", projectId}, {"title", "Moon"}, {"trimWidthPt", 576.0},
                                    {"trimHeightPt", 576.0}, {"createdAt", "2026-03-01T10:00:00.000Z"}}}});
    // The element names its picture only inside payloadJson, which is JSON kept as a string. The
    // server has to read that text to know that the picture is placed.
    auto image = [&](const std::string& id) {
        return Json{{"__className__", "PictureBookPageElement"}, {"id", id}, {"pageId", "cccccccc-0000-4000-8000-000000000011"},
                    {"type", "image"}, {"sortOrder", 0},
                    {"geometryJson", R"({"x":0.1,"y":0.1,"width":0.8,"height":0.8})"},
                    {"payloadJson", tessarine_client::dumpJson(Json{{"assetId", assetId}})},
                    {"createdAt", "2026-03-01T10:00:00.000Z"}};
    };
    // Builds one spread with one page under fixed ids, and the page id matches the pageId in
    // image(). Saving again with an empty list therefore keeps the page and removes what was on
    // it. book is captured by reference and read at the time of the call.
    auto layout = [&](Json elements) {
        return Json::array({{{"__className__", "PictureBookSpread"}, {"id", "cccccccc-0000-4000-8000-000000000010"},
                             {"documentId", book.at("id")}, {"sortOrder", 0}, {"layout", "single"},
                             {"createdAt", "2026-03-01T10:00:00.000Z"},
                             {"pages", {{{"__className__", "PictureBookPage"}, {"id", "cccccccc-0000-4000-8000-000000000011"},
                                         {"spreadId", "cccccccc-0000-4000-8000-000000000010"}, {"sortOrder", 0},
                                         {"createdAt", "2026-03-01T10:00:00.000Z"}, {"elements", std::move(elements)}}}}}});
    };
    // The picture is placed twice on the page. The reply replaces book, so that the next save
    // starts from the record the server last returned.
    book = call(alice, "pictureBook", "saveDocumentLayout",
                {{"document", book},
                 {"spreads", layout({image("cccccccc-0000-4000-8000-000000000012"), image("cccccccc-0000-4000-8000-000000000013")})}});
    // Caught by hand because the message matters here, and status() gives just the code.
    try {
        call(alice, "pictureBook", "deleteAsset", {{"assetId", assetId}});
        FAIL() << "a placed picture was deleted";
    } catch (const ApiError& e) {
        EXPECT_NE(std::string(e.what()).find("still used by another book"), std::string::npos) << e.what();
    }
    // The refused delete must not have removed the file already; the book would be left with a
    // picture it cannot show.
    EXPECT_EQ(filesStored(), 1);
    call(alice, "pictureBook", "saveDocumentLayout", {{"document", book}, {"spreads", layout(Json::array())}});
    EXPECT_EQ(call(alice, "pictureBook", "deleteAsset", {{"assetId", assetId}}), true);
    EXPECT_EQ(filesStored(), 0);
    EXPECT_TRUE(call(alice, "pictureBook", "getAssetsForProject", {{"projectId", projectId}}).empty());
}

TEST_F(IllustrationMethodsTest, ASheetIsSavedWithTheTraitsSentReplacingItsOldOnes) {
    const Json saved = il("saveCharacterSheet", {{"projectId", projectId}, {"sheet", sheet(kSheetId, "Mira", projectId)},
                                                 {"traits", {trait("Hair", "auburn"), trait("Eyes", "green")}}});
    expectDecodes(saved, "CharacterSheet");
    ASSERT_EQ(saved.at("traits").size(), 2u);
    // trait() sent another sheet id, so this shows that the server wrote the real one into both
    // traits.
    for (const Json& t : saved.at("traits")) EXPECT_EQ(t.at("characterSheetId"), kSheetId);
    // Saved again under the same id: the name changes in place, and the one trait sent replaces
    // both old ones instead of joining them.
    il("saveCharacterSheet", {{"projectId", projectId}, {"sheet", sheet(kSheetId, "Mira Vale", projectId)},
                              {"traits", {trait("Build", "tall")}}});
    const Json listed = il("listCharacterSheets", {{"projectId", projectId}});
    expectDecodes(listed, "List<CharacterSheet>");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at(0).at("name"), "Mira Vale");
    ASSERT_EQ(listed.at(0).at("traits").size(), 1u);
    EXPECT_EQ(listed.at(0).at("traits").at(0).at("value"), "tall");

    il("deleteCharacterSheet", {{"projectId", projectId}, {"sheetId", kSheetId}});
    EXPECT_TRUE(il("listCharacterSheets", {{"projectId", projectId}}).empty());
    // The traits went with their sheet: a new sheet of that id starts without them.
    const Json again = il("saveCharacterSheet", {{"projectId", projectId}, {"sheet", sheet(kSheetId, "Mira", projectId)},
                                                 {"traits", Json::array()}});
    EXPECT_TRUE(again.at("traits").empty());
}

TEST_F(IllustrationMethodsTest, ABibleIsSavedInPlaceListedAndDeleted) {
    Json bible = {{"__className__", "StyleBible"}, {"id", kBibleId}, {"projectId", projectId}, {"name", "Watercolour"},
                  {"mood", "warm"}, {"createdAt", "2026-03-01T10:00:00.000Z"}};
    expectDecodes(il("saveStyleBible", {{"projectId", projectId}, {"bible", bible}}), "StyleBible");
    // With the id unchanged the second save updates the record, so the list still holds one bible,
    // now with the new mood.
    bible["mood"] = "gentle";
    il("saveStyleBible", {{"projectId", projectId}, {"bible", bible}});
    const Json listed = il("listStyleBibles", {{"projectId", projectId}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at(0).at("mood"), "gentle");
    // Another project's id in the record is refused.
    Json foreign = bible;
    // The other project is alice's as well, so the refusal is a 400 for the mismatch with the
    // projectId argument, not a 403 for ownership.
    foreign["projectId"] = createProject(alice, "Other");
    EXPECT_EQ(status(alice, "illustration", "saveStyleBible", {{"projectId", projectId}, {"bible", foreign}}), 400);
    il("deleteStyleBible", {{"projectId", projectId}, {"bibleId", kBibleId}});
    EXPECT_TRUE(il("listStyleBibles", {{"projectId", projectId}}).empty());
}

}  // namespace
}  // namespace tessarine_server::testing
