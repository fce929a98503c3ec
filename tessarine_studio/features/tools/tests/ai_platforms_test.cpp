#include "features/tools/ai_platforms.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::UserApiKeyStatus;

UserApiKeyStatus status(AiPlatform platform, bool configured = true, bool enabled = true,
                        std::optional<bool> valid = true, bool reachable = false) {
    UserApiKeyStatus s;
    s.platform = platform;
    s.isConfigured = configured;
    s.isEnabled = enabled;
    s.isValid = valid;
    s.serverReachable = reachable;
    return s;
}

struct RuleCase {
    const char* name;
    ApiKeyStatuses statuses;
    ToolPlatformPrefs prefs;
    const char* tool;
    bool images;
    std::vector<AiPlatform> active;
    std::optional<AiPlatform> effective;
    bool clientExecuted;
};

TEST(AiPlatformRules, PickThePlatformAndWhereItRuns) {
    using P = AiPlatform;
    const std::vector<RuleCase> cases{
        {"no statuses", {}, {}, "ai_generate", false, {}, std::nullopt, false},
        {"first active without a preference", {status(P::anthropic), status(P::openAi)}, {}, "ai_generate", false,
         {P::anthropic, P::openAi}, P::anthropic, false},
        {"images only", {status(P::anthropic), status(P::openAi)}, {}, "cover_art", true, {P::openAi}, P::openAi, false},
        {"saved preference wins", {status(P::anthropic), status(P::googleGemini)}, {{"ai_generate", P::googleGemini}},
         "ai_generate", false, {P::anthropic, P::googleGemini}, P::googleGemini, false},
        {"preference of another tool is not used", {status(P::anthropic), status(P::googleGemini)}, {{"ai_chat", P::googleGemini}},
         "ai_generate", false, {P::anthropic, P::googleGemini}, P::anthropic, false},
        {"disabled preference ignored", {status(P::openAi, true, false), status(P::anthropic)}, {{"ai_chat", P::openAi}},
         "ai_chat", false, {P::anthropic}, P::anthropic, false},
        {"failed verification ignored", {status(P::openAi, true, true, false), status(P::anthropic)}, {{"ai_chat", P::openAi}},
         "ai_chat", false, {P::anthropic}, P::anthropic, false},
        {"never verified ignored", {status(P::openAi, true, true, std::nullopt), status(P::anthropic)}, {{"ai_chat", P::openAi}},
         "ai_chat", false, {P::anthropic}, P::anthropic, false},
        {"not configured", {status(P::openAi, false)}, {}, "ai_chat", false, {}, std::nullopt, false},
        {"a later entry for the key wins", {status(P::anthropic), status(P::openAi)},
         {{"ai_editor", P::anthropic}, {"ai_editor", P::openAi}}, "ai_editor", false, {P::anthropic, P::openAi}, P::openAi, false},
        {"unreachable Ollama runs here", {status(P::ollama, true, true, true, false)}, {}, "ai_generate", false, {P::ollama},
         P::ollama, true},
        {"reachable Ollama runs on the server", {status(P::ollama, true, true, true, true)}, {}, "ai_generate", false,
         {P::ollama}, P::ollama, false},
        {"unreachable LM Studio runs here", {status(P::lmStudio)}, {}, "ai_chat", false, {P::lmStudio}, P::lmStudio, true},
        {"local servers are not image platforms", {status(P::ollama), status(P::googleGemini)}, {}, "cover_art", true,
         {P::googleGemini}, P::googleGemini, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(activePlatformsFor(c.statuses, c.images), c.active);
        const auto effective = effectivePlatformForTool(c.statuses, c.prefs, QString::fromLatin1(c.tool), c.images);
        EXPECT_EQ(effective, c.effective);
        EXPECT_EQ(isClientExecutedPlatform(c.statuses, effective), c.clientExecuted);
    }
}

TEST(AiPlatformRules, HostedPlatformsNeverRunHereWhateverTheStatusSays) {
    const ApiKeyStatuses statuses{status(AiPlatform::anthropic, true, true, true, false),
                                  status(AiPlatform::openAi, true, true, true, false),
                                  status(AiPlatform::googleGemini, true, true, true, false)};
    for (auto p : {AiPlatform::anthropic, AiPlatform::openAi, AiPlatform::googleGemini})
        EXPECT_FALSE(isClientExecutedPlatform(statuses, p));
    EXPECT_FALSE(isClientExecutedPlatform(statuses, std::nullopt));
    // A local platform without any status is not run here either.
    EXPECT_FALSE(isClientExecutedPlatform(statuses, AiPlatform::ollama));
}

TEST(AiPlatformRules, StatusForPlatformIsTheFirstInListOrder) {
    auto first = status(AiPlatform::ollama);
    first.model = "llama3";
    auto second = status(AiPlatform::ollama);
    second.model = "other";
    const ApiKeyStatuses statuses{status(AiPlatform::anthropic), first, second};
    ASSERT_NE(statusForPlatform(statuses, AiPlatform::ollama), nullptr);
    EXPECT_EQ(statusForPlatform(statuses, AiPlatform::ollama)->model, std::optional<std::string>("llama3"));
    EXPECT_EQ(statusForPlatform(statuses, AiPlatform::lmStudio), nullptr);
    EXPECT_EQ(statusForPlatform(statuses, std::nullopt), nullptr);
}

TEST(AiPlatformRules, ChoiceCarriesTheLocalAddressOnlyWhenRunHere) {
    auto local = status(AiPlatform::ollama);
    local.baseUrl = "http://127.0.0.1:11434";
    local.model = "llama3";
    auto choice = chooseAiPlatform({local}, {}, QStringLiteral("ai_generate"), false);
    EXPECT_TRUE(choice.clientExecuted);
    EXPECT_EQ(choice.baseUrl, QStringLiteral("http://127.0.0.1:11434"));
    EXPECT_EQ(choice.model, QStringLiteral("llama3"));

    local.serverReachable = true;
    choice = chooseAiPlatform({local}, {}, QStringLiteral("ai_generate"), false);
    EXPECT_FALSE(choice.clientExecuted);
    EXPECT_EQ(choice.platform, AiPlatform::ollama);
    EXPECT_TRUE(choice.baseUrl.isEmpty());

    // Without an address or model the empty texts are used.
    auto bare = status(AiPlatform::lmStudio);
    choice = chooseAiPlatform({bare}, {}, QStringLiteral("ai_chat"), false);
    EXPECT_TRUE(choice.clientExecuted);
    EXPECT_TRUE(choice.baseUrl.isEmpty());
    EXPECT_TRUE(choice.model.isEmpty());
}

TEST(AiPlatformRules, PlatformNames) {
    EXPECT_EQ(aiPlatformName(AiPlatform::anthropic), QStringLiteral("Anthropic"));
    EXPECT_EQ(aiPlatformName(AiPlatform::openAi), QStringLiteral("OpenAI"));
    EXPECT_EQ(aiPlatformName(AiPlatform::googleGemini), QStringLiteral("Google Gemini"));
    EXPECT_EQ(aiPlatformName(AiPlatform::lmStudio), QStringLiteral("LM Studio"));
    EXPECT_EQ(aiPlatformName(AiPlatform::ollama), QStringLiteral("Ollama"));
}

}  // namespace
}  // namespace tessarine_studio
