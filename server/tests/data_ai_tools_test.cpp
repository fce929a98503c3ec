// The AI tools' answers on the local server: the editor's edits, the book read, and who may ask.

#include "data_test_support.h"

#include "protocol/json.h"

#include <QImage>

#include <set>

namespace tessarine_server::testing {
namespace {

Json aiEditorArgs(const std::string& text) {
    return {{"text", text},
            {"focusAreas", Json::array({"Clarity", "Pacing", "Style"})},
            {"genreContext", ""},
            {"platform", nullptr},
            {"sceneId", nullptr}};
}

Json expectedEdit(const char* type, const char* original, const char* suggested) {
    return {{"type", type}, {"original", original}, {"suggested", suggested}};
}

TEST_F(DataServiceTest, TheEditorAnswersTheIntensifierAndTheDoubledWordInTextOrder) {
    struct Case {
        const char* name;
        const char* text;
        const char* summary;
        std::vector<Json> edits;  // type, original and suggested of each, in order
    };
    const std::vector<Case> cases = {
        {"both", "The lamp was very cold. It was the the end.", "Found 2 edits.",
         {expectedEdit("style", "very cold", "cold"), expectedEdit("grammar", "the the", "the")}},
        {"the doubled word first", "It is is really late.", "Found 2 edits.",
         {expectedEdit("grammar", "is is", "is"), expectedEdit("style", "really late", "late")}},
        {"only the first of each", "very tall, very wide, and and so so", "Found 2 edits.",
         {expectedEdit("style", "very tall", "tall"), expectedEdit("grammar", "and and", "and")}},
        {"a capital stays at the front", "Really dark. The The end.", "Found 2 edits.",
         {expectedEdit("style", "Really dark", "Dark"), expectedEdit("grammar", "The The", "The")}},
        {"inside other words nothing", "Every cold thing, therefore the theme.", "Found 0 edits.", {}},
        {"an intensifier before no word", "It was very 42.", "Found 0 edits.", {}},
        {"one edit", "A line break\nbetween\nbetween words.", "Found 1 edit.",
         {expectedEdit("grammar", "between\nbetween", "between")}},
        {"nothing", "", "Found 0 edits.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = call(alice, "aiEditor", "analyzeText", aiEditorArgs(c.text));
        ASSERT_TRUE(answer.is_string());
        const Json analysis = tessarine_client::parseJson(answer.get<std::string>());
        EXPECT_EQ(analysis.at("summary"), c.summary);
        const Json& suggestions = analysis.at("suggestions");
        ASSERT_EQ(suggestions.size(), c.edits.size());
        for (std::size_t i = 0; i < c.edits.size(); ++i) {
            for (const char* key : {"type", "original", "suggested"})
                EXPECT_EQ(suggestions[i].at(key), c.edits[i].at(key)) << i << " " << key;
            EXPECT_EQ(suggestions[i].at("severity"), suggestions[i].at("type") == "style" ? "minor" : "moderate");
            EXPECT_TRUE(suggestions[i].at("explanation").is_string());
        }
    }
    const Json intensifier =
        tessarine_client::parseJson(call(alice, "aiEditor", "analyzeText", aiEditorArgs("very cold")).get<std::string>());
    EXPECT_EQ(intensifier.at("suggestions")[0].at("explanation"), "Cut the intensifier.");
}

TEST_F(DataServiceTest, TheBookReadNamesItsTitleAndCountsTheActiveDraft) {
    const auto projectId = createProject(alice, "Saga");
    const auto bookId = createBook(alice, projectId, "Ember").at("id").get<std::string>();
    const auto draftId =
        call(alice, "projects", "getDraftsForBook", {{"bookId", bookId}}).at(0).at("id").get<std::string>();
    const auto chapterId =
        call(alice, "projects", "createChapter",
             {{"req", {{"draftId", draftId}, {"title", "Two"}, {"skipInitialScene", false}, {"partId", nullptr}}}})
            .at("id")
            .get<std::string>();
    call(alice, "projects", "createScene", {{"req", {{"chapterId", chapterId}, {"name", "Dusk"}, {"notes", nullptr}}}});
    // A second draft that is not the active one counts for nothing.
    call(alice, "projects", "createDraft",
         {{"req", {{"name", "Other"}, {"bookId", bookId}, {"sourceDraftId", nullptr}, {"skipInitialContent", false}}}});

    const Json answer = call(alice, "manuscriptAnalysis", "analyzeBook", {{"bookId", bookId}, {"platform", nullptr}});
    ASSERT_TRUE(answer.is_string());
    const std::string text = answer.get<std::string>();
    ASSERT_TRUE(text.starts_with("Here is my read.\n{\"summary\":\"\\\"Ember\\\" has a clear premise.\n"));
    ASSERT_TRUE(text.ends_with("}\nGood luck!"));
    // Strict JSON refuses the raw line break in the summary; escaped, the object reads whole.
    std::string object = text.substr(text.find('{'), text.rfind('}') - text.find('{') + 1);
    EXPECT_THROW(tessarine_client::parseJson(object), std::exception);
    object.replace(object.find('\n'), 1, "\\n");
    const Json report = tessarine_client::parseJson(object);
    EXPECT_EQ(report.at("summary"), "\"Ember\" has a clear premise.\nIts opening sets the tone.");
    EXPECT_FALSE(report.at("strengths").empty());
    EXPECT_FALSE(report.at("concerns").empty());
    EXPECT_FALSE(report.at("nextSteps").empty());
    ASSERT_EQ(report.at("sections").size(), 1u);
    EXPECT_EQ(report.at("sections")[0].at("title"), "Structure");
    EXPECT_EQ(report.at("sections")[0].at("assessment"), "2 chapters, 3 scenes");
}

Json coverArgs(const char* palette, const char* size, Json back, const char* subject = "lighthouse") {
    return {{"genre", "Mystery"},        {"mood", "Dark"},       {"artStyle", "Watercolor"},
            {"colorPalette", palette},   {"mainSubject", subject}, {"imageSize", size},
            {"bookTitle", "Ember"},      {"penName", nullptr},   {"isBackCover", back},
            {"platform", nullptr}};
}

Json nameArgs(const char* type, const char* gender, int count) {
    return {{"nameType", type}, {"genre", "Fantasy"}, {"setting", ""}, {"gender", gender}, {"count", count},
            {"platform", nullptr}};
}

TEST_F(DataServiceTest, CoverArtIsARealPictureKeptInTheAuthorsHistory) {
    struct Case {
        const char* palette;
        const char* size;
        Json back;
        const char* subject;
        QSize pixels;
        QRgb colour;
        const char* prompt;
    };
    const Case cases[] = {
        {"Dark & Moody", "Portrait", nullptr, "lighthouse", {256, 384}, 0xFF2B2D42,
         "Dark Watercolor Mystery cover, Dark & Moody, lighthouse"},
        {"Cool & Blue", "Square", false, "", {320, 320}, 0xFF3A6EA5, "Dark Watercolor Mystery cover, Cool & Blue"},
        {"Cool & Blue", "Landscape", true, "lighthouse", {384, 256}, QColor::fromRgba(0xFF3A6EA5).darker(160).rgba(),
         "Back cover: Dark Watercolor Mystery cover, Cool & Blue, lighthouse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const Json answer = tessarine_client::parseJson(
            call(alice, "coverArtGenerator", "generateCoverArt", coverArgs(c.palette, c.size, c.back, c.subject))
                .get<std::string>());
        EXPECT_EQ(answer.at("prompt"), c.prompt);
        const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(answer.at("imageBase64").get<std::string>()));
        ASSERT_TRUE(png.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(png, "PNG");
        EXPECT_EQ(image.size(), c.pixels);
        EXPECT_EQ(image.pixel(1, 1), c.colour);
    }
    const Json history = call(alice, "coverArtGenerator", "getHistory", Json::object());
    expectDecodes(history, "List<CoverArtGeneratorHistory>");
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].at("isBackCover"), true);  // newest first
    EXPECT_EQ(history[0].at("imageSize"), "Landscape");
    EXPECT_EQ(history[2].at("prompt"), cases[0].prompt);
    EXPECT_EQ(history[2].at("bookTitle"), "Ember");
    EXPECT_FALSE(history[2].contains("penName"));
    EXPECT_EQ(call(bob, "coverArtGenerator", "getHistory", Json::object()), Json::array());

    const Json first = history[2].at("id");
    EXPECT_EQ(status(bob, "coverArtGenerator", "deleteHistory", {{"historyId", first}}), 403);
    call(alice, "coverArtGenerator", "deleteHistory", {{"historyId", first}});
    EXPECT_EQ(call(alice, "coverArtGenerator", "getHistory", Json::object()).size(), 2u);
}

TEST_F(DataServiceTest, NamesComeFromAFixedListAndEveryRunIsKept) {
    const Json five = call(alice, "nameGenerator", "generateNames", nameArgs("Character", "Female", 5));
    ASSERT_EQ(five.size(), 5u);
    for (const Json& name : five) {
        const std::string text = name.get<std::string>();
        EXPECT_TRUE(text.find(" (") != std::string::npos && text.ends_with(")")) << text;
    }
    EXPECT_EQ(five[0], "Brielle Thorne (quiet lighthouse keeper)");
    const Json fifty = call(alice, "nameGenerator", "generateNames", nameArgs("Place", "Any", 50));
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_EQ(std::set<Json>(fifty.begin(), fifty.end()).size(), 50u);
    for (int count : {0, 51, -3})
        EXPECT_EQ(status(alice, "nameGenerator", "generateNames", nameArgs("Place", "Any", count)), 400) << count;

    // A run made on the device, kept as it came.
    Json local = {{"nameType", "Title"}, {"genre", "Horror"}, {"setting", "moor"}, {"gender", "Any"}, {"count", 7},
                  {"results", Json::array({"The Fen (a drowned village)", "Stillwater"})}};
    EXPECT_EQ(call(alice, "nameGenerator", "recordHistory", local), Json());
    const Json history = call(alice, "nameGenerator", "getHistory", Json::object());
    expectDecodes(history, "List<NameGeneratorHistory>");
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].at("nameType"), "Title");
    EXPECT_EQ(history[0].at("numRequested"), 7);
    EXPECT_EQ(tessarine_client::parseJson(history[0].at("results").get<std::string>()), local.at("results"));
    EXPECT_EQ(history[2].at("gender"), "Female");
    EXPECT_EQ(history[2].at("numRequested"), 5);
    EXPECT_EQ(tessarine_client::parseJson(history[2].at("results").get<std::string>()), five);
    EXPECT_EQ(call(bob, "nameGenerator", "getHistory", Json::object()), Json::array());

    Json many = local;
    many["results"] = Json::array();
    for (int i = 0; i < 51; ++i) many["results"].push_back("N" + std::to_string(i));
    Json longName = local;
    longName["results"] = Json::array({std::string(201, 'x')});
    Json longest = local;
    longest["results"] = Json::array({std::string(200, 'x')});
    EXPECT_EQ(status(alice, "nameGenerator", "recordHistory", many), 400);
    EXPECT_EQ(status(alice, "nameGenerator", "recordHistory", longName), 400);
    EXPECT_EQ(status(alice, "nameGenerator", "recordHistory", longest), 200);

    const Json newest = call(alice, "nameGenerator", "getHistory", Json::object())[0].at("id");
    EXPECT_EQ(status(bob, "nameGenerator", "deleteHistory", {{"historyId", newest}}), 403);
    call(alice, "nameGenerator", "deleteHistory", {{"historyId", newest}});
    EXPECT_EQ(call(alice, "nameGenerator", "getHistory", Json::object()).size(), 3u);
}

TEST_F(DataServiceTest, AiToolsAnswerOnlyTheirAuthorWithAiOn) {
    const auto projectId = createProject(alice, "Saga");
    const auto bookId = createBook(alice, projectId, "Ember").at("id").get<std::string>();
    struct Case {
        const char* name;
        const Session* caller;
        std::string endpoint, method;
        Json args;
        int status;
    };
    const std::vector<Case> cases = {
        {"another author's book", &bob, "manuscriptAnalysis", "analyzeBook", {{"bookId", bookId}, {"platform", nullptr}}, 403},
        {"an unknown book", &alice, "manuscriptAnalysis", "analyzeBook",
         {{"bookId", "33333333-3333-4333-8333-333333333333"}, {"platform", nullptr}}, 404},
        {"the book's author", &alice, "manuscriptAnalysis", "analyzeBook", {{"bookId", bookId}, {"platform", "ollama"}}, 200},
        {"any author's excerpt", &bob, "aiEditor", "analyzeText", aiEditorArgs("the the"), 200},
        {"a cover", &alice, "coverArtGenerator", "generateCoverArt", coverArgs("Pastel", "Square", nullptr), 200},
        {"names", &alice, "nameGenerator", "generateNames", nameArgs("Title", "Any", 3), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(status(*c.caller, c.endpoint, c.method, c.args), c.status);
    }
    call(alice, "author", "setAiEnabled", {{"authorId", alice.authorId}, {"enabled", false}});
    for (const auto& c : cases) {
        if (c.caller != &alice || c.status != 200) continue;
        SCOPED_TRACE(c.name);
        try {
            call(alice, c.endpoint, c.method, c.args);
            ADD_FAILURE() << "answered with AI off";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 403);
            ASSERT_TRUE(e.body().has_value());
            EXPECT_NE(tessarine_client::dumpJson(*e.body()).find("AiDisabledException"), std::string::npos);
        }
    }
    EXPECT_EQ(status(alice, "aiEditor", "analyzeText", aiEditorArgs("the the")), 403);
}

}  // namespace
}  // namespace tessarine_server::testing
