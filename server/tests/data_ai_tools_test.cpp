// The AI tools' answers on the local server: the editor's edits, the book read, and who may ask.

#include "data_test_support.h"

#include "protocol/json.h"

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
