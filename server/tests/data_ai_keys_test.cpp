// The author's AI platform statuses and tool choices on the local server.

#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

TEST_F(DataServiceTest, LocalConnectionsAreStoredPerAuthorWithAHintNeverTheKey) {
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()), Json::array());
    Json saved = call(alice, "userApiKeys", "saveLocalConnection",
                      {{"platform", "ollama"},
                       {"baseUrl", "http://127.0.0.1:11434"},
                       {"model", "llama3"},
                       {"apiKey", "  secret-key-1234  "},
                       {"serverReachable", false},
                       {"clientVerified", true},
                       {"clientError", nullptr}});
    EXPECT_EQ(saved["platform"], "ollama");
    EXPECT_EQ(saved["isConfigured"], true);
    EXPECT_EQ(saved["isEnabled"], true);
    EXPECT_EQ(saved["isValid"], true);
    EXPECT_EQ(saved["serverReachable"], false);
    EXPECT_EQ(saved["baseUrl"], "http://127.0.0.1:11434");
    EXPECT_EQ(saved["model"], "llama3");
    EXPECT_EQ(saved["keyHint"], "…1234");
    EXPECT_EQ(saved.dump().find("secret"), std::string::npos);

    // A key of another platform listed first in platform order; the other author sees nothing.
    call(alice, "userApiKeys", "saveLocalConnection",
         {{"platform", "lmStudio"},
          {"baseUrl", "http://localhost:1234"},
          {"model", "qwen"},
          {"apiKey", nullptr},
          {"serverReachable", true},
          {"clientVerified", false},
          {"clientError", nullptr}});
    Json list = call(alice, "userApiKeys", "listKeys", Json::object());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["platform"], "lmStudio");
    EXPECT_EQ(list[0]["isValid"], true);
    EXPECT_FALSE(list[0].contains("keyHint"));
    EXPECT_EQ(list[1]["platform"], "ollama");
    EXPECT_EQ(call(bob, "userApiKeys", "listKeys", Json::object()), Json::array());
    expectDecodes(list, "List<UserApiKeyStatus>");
    EXPECT_EQ(list.dump().find("secret"), std::string::npos);

    // Saving again changes the one status of the platform.
    Json again = call(alice, "userApiKeys", "saveLocalConnection",
                      {{"platform", "ollama"},
                       {"baseUrl", "http://127.0.0.1:11434"},
                       {"model", "llama3"},
                       {"apiKey", nullptr},
                       {"serverReachable", true},
                       {"clientVerified", false},
                       {"clientError", nullptr}});
    EXPECT_EQ(again["serverReachable"], true);
    EXPECT_EQ(again["isValid"], true);
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()).size(), 2u);

    Json failed = call(alice, "userApiKeys", "saveLocalConnection",
                       {{"platform", "ollama"},
                        {"baseUrl", "http://127.0.0.1:9"},
                        {"model", "llama3"},
                        {"apiKey", nullptr},
                        {"serverReachable", false},
                        {"clientVerified", false},
                        {"clientError", "connection refused"}});
    EXPECT_EQ(failed["isValid"], false);
    EXPECT_EQ(failed["lastError"], "connection refused");
}

TEST_F(DataServiceTest, EnablingAndVerifyingChangeTheStoredStatus) {
    call(alice, "userApiKeys", "saveLocalConnection",
         {{"platform", "ollama"},
          {"baseUrl", "http://127.0.0.1:11434"},
          {"model", "llama3"},
          {"apiKey", nullptr},
          {"serverReachable", false},
          {"clientVerified", true},
          {"clientError", nullptr}});
    Json off = call(alice, "userApiKeys", "setEnabled", {{"platform", "ollama"}, {"enabled", false}});
    EXPECT_EQ(off["isEnabled"], false);
    Json bad =
        call(alice, "userApiKeys", "setLocalVerified", {{"platform", "ollama"}, {"ok", false}, {"error", "timed out"}});
    EXPECT_EQ(bad["isValid"], false);
    EXPECT_EQ(bad["lastError"], "timed out");
    EXPECT_EQ(bad["isEnabled"], false);
    Json good =
        call(alice, "userApiKeys", "setLocalVerified", {{"platform", "ollama"}, {"ok", true}, {"error", nullptr}});
    EXPECT_EQ(good["isValid"], true);
    EXPECT_FALSE(good.contains("lastError"));
    Json listed = call(alice, "userApiKeys", "listKeys", Json::object());
    EXPECT_EQ(listed[0]["isEnabled"], false);
    EXPECT_EQ(listed[0]["isValid"], true);

    EXPECT_EQ(status(bob, "userApiKeys", "setEnabled", {{"platform", "ollama"}, {"enabled", true}}), 404);
    EXPECT_EQ(
        status(alice, "userApiKeys", "setLocalVerified", {{"platform", "lmStudio"}, {"ok", true}, {"error", nullptr}}),
        404);

    call(alice, "userApiKeys", "deleteKey", {{"platform", "ollama"}});
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()), Json::array());
}

TEST_F(DataServiceTest, ToolPreferencesKeepOneEntryPerToolKey) {
    EXPECT_EQ(call(alice, "userApiKeys", "getToolPreferences", Json::object()), Json::array());
    call(alice, "userApiKeys", "setToolPreference", {{"toolKey", "ai_generate"}, {"platform", "anthropic"}});
    call(alice, "userApiKeys", "setToolPreference", {{"toolKey", "ai_chat"}, {"platform", "ollama"}});
    call(alice, "userApiKeys", "setToolPreference", {{"toolKey", "ai_generate"}, {"platform", "openAi"}});
    Json prefs = call(alice, "userApiKeys", "getToolPreferences", Json::object());
    ASSERT_EQ(prefs.size(), 2u);
    EXPECT_EQ(prefs[0]["toolKey"], "ai_generate");
    EXPECT_EQ(prefs[0]["platform"], "openAi");
    EXPECT_EQ(prefs[1]["toolKey"], "ai_chat");
    EXPECT_EQ(prefs[1]["platform"], "ollama");
    EXPECT_EQ(call(bob, "userApiKeys", "getToolPreferences", Json::object()), Json::array());
    EXPECT_EQ(status(alice, "userApiKeys", "setToolPreference", {{"toolKey", ""}, {"platform", "openAi"}}), 400);
}

}  // namespace
TEST_F(DataServiceTest, AssistAnswersAPassageForEveryModeNeverNothing) {
    struct Case {
        const char* mode;
        const char* request;
        const char* tone;
        const char* startsWith;
    };
    const Case cases[] = {
        {"continue", "", "Neutral", "The moment held"},
        {"continue", "", "Ominous", "Far off, something waited"},
        {"expand", "The lamp was cold.", "Tense", "The lamp was cold. Every sound"},
        {"describe", "the harbour wall", "Neutral", "the harbour wall stood out"},
        {"brainstorm", "the keeper", "Wistful", "- A secret hidden in the keeper\n"},
    };
    for (const Case& c : cases) {
        const Json answer = call(alice, "aiGenerate", "generate",
                                 {{"mode", c.mode},
                                  {"selectedText", c.request},
                                  {"sceneText", "The lamp was cold."},
                                  {"sceneId", "0b6f6a44-3c1f-4e54-9d0c-7c4f1e6a2b11"},
                                  {"tone", c.tone},
                                  {"platform", nullptr}});
        ASSERT_TRUE(answer.is_string()) << c.mode;
        EXPECT_EQ(answer.get<std::string>().rfind(c.startsWith, 0), 0u) << c.mode << ": " << answer.get<std::string>();
    }
}

}  // namespace tessarine_server::testing
