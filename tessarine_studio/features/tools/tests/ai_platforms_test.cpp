/*
 * Checks how a platform is chosen for a writing tool and whether the call runs here or on the
 * server. The table tests hand plain lists of statuses and preferences to the rules, so they need
 * neither a container nor a network. The provider tests go through a fixture that joins a
 * container, a client and a loopback server, and they wait for a provider to settle before they
 * look at its value. What a write sends is judged by the request bodies the loopback server has
 * recorded.
 */
#include "features/tools/ai_platforms.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

#include "tessarine_client/tests/loopback_peer.h"
#include "test_wait.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::UserApiKeyStatus;

// The defaults describe a platform that may be used: configured, enabled and verified. `valid` has
// three states: true, false for a failed verification, and nullopt for a key that was never
// verified. Because `reachable` defaults to false, a bare `status(P::lmStudio)` already stands for
// a local server that only this machine can reach.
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

// One row of the rule table: the first fields are the input, `active`, `effective` and
// `clientExecuted` are the expected results. `prefs` is a vector of pairs and not a map so that a
// row can hold the same tool key twice.
struct RuleCase {
    const char* name;
    ApiKeyStatuses statuses;
    std::vector<std::pair<const char*, AiPlatform>> prefs;
    const char* tool;
    bool images;
    std::vector<AiPlatform> active;
    std::optional<AiPlatform> effective;
    bool clientExecuted;
};

// Each row goes through three rules in turn: the active platforms, the one picked for the tool,
// and whether that one runs here. For "disabled preference ignored", openAi is configured but not
// enabled, so the active list is {anthropic}; the saved ai_chat choice of openAi is not in it, and
// the first active platform, anthropic, is picked instead.
TEST(AiPlatformRules, PickThePlatformAndWhereItRuns) {
    using P = AiPlatform;
    const std::vector<RuleCase> cases{
        {"no statuses", {}, {}, "ai_generate", false, {}, std::nullopt, false},
        {"first active without a preference",
         {status(P::anthropic), status(P::openAi)},
         {},
         "ai_generate",
         false,
         {P::anthropic, P::openAi},
         P::anthropic,
         false},
        {"images only",
         {status(P::anthropic), status(P::openAi)},
         {},
         "cover_art",
         true,
         {P::openAi},
         P::openAi,
         false},
        {"saved preference wins",
         {status(P::anthropic), status(P::googleGemini)},
         {{"ai_generate", P::googleGemini}},
         "ai_generate",
         false,
         {P::anthropic, P::googleGemini},
         P::googleGemini,
         false},
        {"preference of another tool is not used",
         {status(P::anthropic), status(P::googleGemini)},
         {{"ai_chat", P::googleGemini}},
         "ai_generate",
         false,
         {P::anthropic, P::googleGemini},
         P::anthropic,
         false},
        {"disabled preference ignored",
         {status(P::openAi, true, false), status(P::anthropic)},
         {{"ai_chat", P::openAi}},
         "ai_chat",
         false,
         {P::anthropic},
         P::anthropic,
         false},
        {"failed verification ignored",
         {status(P::openAi, true, true, false), status(P::anthropic)},
         {{"ai_chat", P::openAi}},
         "ai_chat",
         false,
         {P::anthropic},
         P::anthropic,
         false},
        {"never verified ignored",
         {status(P::openAi, true, true, std::nullopt), status(P::anthropic)},
         {{"ai_chat", P::openAi}},
         "ai_chat",
         false,
         {P::anthropic},
         P::anthropic,
         false},
        {"not configured", {status(P::openAi, false)}, {}, "ai_chat", false, {}, std::nullopt, false},
        {"a later entry for the key wins",
         {status(P::anthropic), status(P::openAi)},
         {{"ai_editor", P::anthropic}, {"ai_editor", P::openAi}},
         "ai_editor",
         false,
         {P::anthropic, P::openAi},
         P::openAi,
         false},
        {"unreachable Ollama runs here",
         {status(P::ollama, true, true, true, false)},
         {},
         "ai_generate",
         false,
         {P::ollama},
         P::ollama,
         true},
        {"reachable Ollama runs on the server",
         {status(P::ollama, true, true, true, true)},
         {},
         "ai_generate",
         false,
         {P::ollama},
         P::ollama,
         false},
        {"unreachable LM Studio runs here",
         {status(P::lmStudio)},
         {},
         "ai_chat",
         false,
         {P::lmStudio},
         P::lmStudio,
         true},
        {"local servers are not image platforms",
         {status(P::ollama), status(P::googleGemini)},
         {},
         "cover_art",
         true,
         {P::googleGemini},
         P::googleGemini,
         false},
    };
    // A failed expectation inside the loop would not tell which row it came from; the trace adds
    // the row's name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vectors are compared element by element, so the active platforms must keep the order
        // of the statuses. That order decides the pick when no preference applies.
        EXPECT_EQ(activePlatformsFor(c.statuses, c.images), c.active);
        ToolPlatformPrefs prefs;
        // Order and repeated keys are kept here, so it is `effectivePlatformForTool` that has to
        // settle duplicates. With ai_editor set to anthropic and then to openAi, the result must
        // be openAi.
        for (const auto& [key, platform] : c.prefs) prefs.emplace_back(QString::fromLatin1(key), platform);
        const auto effective = effectivePlatformForTool(c.statuses, prefs, QString::fromLatin1(c.tool), c.images);
        EXPECT_EQ(effective, c.effective);
        // The computed platform is passed on as it is, nullopt included: with no statuses there is
        // no platform, and the answer must be false.
        EXPECT_EQ(isClientExecutedPlatform(c.statuses, effective), c.clientExecuted);
    }
}

// The flags are the same as those that make Ollama run here in the table above: usable, but not
// reachable from the server. For hosted platforms the reachability must have no effect.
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

// Two statuses for one platform differ only in their model, which shows which of them was
// returned. The anthropic status in front makes sure the lookup goes by platform and not by
// position.
TEST(AiPlatformRules, StatusForPlatformIsTheFirstInListOrder) {
    auto first = status(AiPlatform::ollama);
    first.model = "llama3";
    auto second = status(AiPlatform::ollama);
    second.model = "other";
    const ApiKeyStatuses statuses{status(AiPlatform::anthropic), first, second};
    // This has to be a fatal check, since the next line dereferences the returned pointer.
    ASSERT_NE(statusForPlatform(statuses, AiPlatform::ollama), nullptr);
    EXPECT_EQ(statusForPlatform(statuses, AiPlatform::ollama)->model, std::optional<std::string>("llama3"));
    // A platform missing from the list and a missing platform both give a null pointer, so callers
    // must test the result before using it.
    EXPECT_EQ(statusForPlatform(statuses, AiPlatform::lmStudio), nullptr);
    EXPECT_EQ(statusForPlatform(statuses, std::nullopt), nullptr);
}

// The same status is used for two choices and only its reachability changes in between, so any
// difference in the result comes from that flag.
TEST(AiPlatformRules, ChoiceCarriesTheLocalAddressOnlyWhenRunHere) {
    auto local = status(AiPlatform::ollama);
    local.baseUrl = "http://127.0.0.1:11434";
    local.model = "llama3";
    auto choice = chooseAiPlatform({local}, {}, QStringLiteral("ai_generate"), false);
    EXPECT_TRUE(choice.clientExecuted);
    EXPECT_EQ(choice.baseUrl, QStringLiteral("http://127.0.0.1:11434"));
    EXPECT_EQ(choice.model, QStringLiteral("llama3"));

    // Ollama is still the platform picked, but the server can now reach it. The call moves to the
    // server, and the address, which is filled in only for calls made from here, must come back
    // empty although the status still has one.
    local.serverReachable = true;
    choice = chooseAiPlatform({local}, {}, QStringLiteral("ai_generate"), false);
    EXPECT_FALSE(choice.clientExecuted);
    EXPECT_EQ(choice.platform, AiPlatform::ollama);
    EXPECT_TRUE(choice.baseUrl.isEmpty());

    // Without an address or model the empty texts are used.
    auto bare = status(AiPlatform::lmStudio);
    // `baseUrl` and `model` were never set on this status. The platform still counts as run here,
    // so an empty address does not by itself mean that the server makes the call.
    choice = chooseAiPlatform({bare}, {}, QStringLiteral("ai_chat"), false);
    EXPECT_TRUE(choice.clientExecuted);
    EXPECT_TRUE(choice.baseUrl.isEmpty());
    EXPECT_TRUE(choice.model.isEmpty());
}

// The names are compared exactly, including capitals and the spaces in "Google Gemini" and "LM
// Studio".
TEST(AiPlatformRules, PlatformNames) {
    EXPECT_EQ(aiPlatformName(AiPlatform::anthropic), QStringLiteral("Anthropic"));
    EXPECT_EQ(aiPlatformName(AiPlatform::openAi), QStringLiteral("OpenAI"));
    EXPECT_EQ(aiPlatformName(AiPlatform::googleGemini), QStringLiteral("Google Gemini"));
    EXPECT_EQ(aiPlatformName(AiPlatform::lmStudio), QStringLiteral("LM Studio"));
    EXPECT_EQ(aiPlatformName(AiPlatform::ollama), QStringLiteral("Ollama"));
}

// The author's statuses and choices: from the server for a signed-in author, empty otherwise.
struct ProvidersFixture {
    // The order of the members matters. The client's initializer asks the server for its address,
    // so the server must be declared first. Destruction runs the other way: the container goes
    // first, while the client and the server it works with still exist.
    tessarine_client::testing::LoopbackPeer server;
    std::shared_ptr<tessarine_client::Client> client = std::make_shared<tessarine_client::Client>(server.address());
    std::shared_ptr<bool> signedIn = std::make_shared<bool>(true);
    std::unique_ptr<ProviderContainer> container;
    ProvidersFixture() {
        // The local copy lets the override capture the shared flag itself and not `this`. Since
        // the flag is read when the override's body runs, a test can still change it after the
        // fixture is built, as long as it does so before the profile is first needed.
        auto s = signedIn;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            authorProfileProvider.overrideWith([s](Ref) -> QCoro::Task<tessarine_client::AuthorProfile> {
                // The `co_return` below makes this body a coroutine, so the exception reaches
                // whoever awaits the task and is not thrown at the place where the override is
                // called.
                if (!*s) throw std::runtime_error("Cannot load author profile: not authenticated");
                co_return tessarine_client::AuthorProfile{};
            }),
        });
    }
    // Reads a provider, waits until it holds a value or an error, and returns a fresh read. If the
    // wait runs out, the expectation records a failure but the unsettled value is still returned,
    // which is why callers assert `hasValue()` before using it.
    template <typename P>
    auto settled(const P& provider) {
        container->read(provider);
        EXPECT_TRUE(tessarine_testing::waitUntil([&] {
            // A provider can hold its old value while it reloads, so `hasValue()` alone would
            // accept a stale result. Both conditions are needed.
            const auto v = container->read(provider);
            return !v.isLoading() && (v.hasValue() || v.hasError());
        }));
        return container->read(provider);
    }
};

TEST(AiPlatformProviders, ReadTheServerForASignedInAuthor) {
    ProvidersFixture f;
    // The handler tells the calls apart by the method name found in the request body. It is set
    // before the first read, since that read is what leads to the requests.
    f.server.setHandler([](const tessarine_client::testing::PeerRequest& r)
                            -> std::optional<tessarine_client::testing::PeerResponse> {
        if (r.body.find("listKeys") != std::string::npos)
            return tessarine_client::testing::PeerResponse{
                200,
                R"([{"platform":"ollama","isConfigured":true,"isEnabled":true,"isValid":true,"baseUrl":"http://127.0.0.1:11434","model":"llama3","serverReachable":false}])"};
        // The reply holds ai_chat twice, first with openAi and last with ollama, with ai_generate
        // between them, to show how the provider folds repeated keys.
        if (r.body.find("getToolPreferences") != std::string::npos)
            return tessarine_client::testing::PeerResponse{
                200,
                R"([{"id":"11111111-1111-4111-8111-111111111111","authorId":"22222222-2222-4222-8222-222222222222","toolKey":"ai_chat","platform":"openAi"},{"id":"33333333-3333-4333-8333-333333333333","authorId":"22222222-2222-4222-8222-222222222222","toolKey":"ai_generate","platform":"anthropic"},{"id":"44444444-4444-4444-8444-444444444444","authorId":"22222222-2222-4222-8222-222222222222","toolKey":"ai_chat","platform":"ollama"}])"};
        return tessarine_client::testing::PeerResponse{200, "null"};
    });
    const auto keys = f.settled(apiKeysProvider);
    ASSERT_TRUE(keys.hasValue()) << keys.errorMessage().toStdString();
    ASSERT_EQ(keys.valueOrNull()->size(), 1u);
    EXPECT_EQ(keys.valueOrNull()->front().platform, AiPlatform::ollama);
    const auto prefs = f.settled(toolPlatformPrefsProvider);
    ASSERT_TRUE(prefs.hasValue()) << prefs.errorMessage().toStdString();
    // One entry is left for each tool key. ai_chat keeps the place of its first entry but takes
    // the platform of its last one, so three rows become ai_chat with ollama, then ai_generate
    // with anthropic.
    const ToolPlatformPrefs expected{{QStringLiteral("ai_chat"), AiPlatform::ollama},
                                     {QStringLiteral("ai_generate"), AiPlatform::anthropic}};
    EXPECT_EQ(*prefs.valueOrNull(), expected);

    // A choice is saved on the server, then read again; a failure leaves the choices as they were.
    auto saved = tessarine_client::testing::run(
        setToolPlatformPreference(*f.container, QStringLiteral("ai_editor"), AiPlatform::openAi));
    EXPECT_TRUE(saved.value);
    EXPECT_NE(f.server.requests().back().body.find("\"toolKey\":\"ai_editor\""), std::string::npos);
    // The call that follows has the same arguments as the one that succeeded, so the error can
    // only come from the server's reply.
    f.server.answerWith({{500, R"({"message":"down"})"}});
    auto failed = tessarine_client::testing::run(
        setToolPlatformPreference(*f.container, QStringLiteral("ai_editor"), AiPlatform::openAi));
    EXPECT_TRUE(failed.error);
}

TEST(AiPlatformProviders, EmptyWithoutASignedInAuthor) {
    ProvidersFixture f;
    *f.signedIn = false;
    // The profile fails with an exception, yet the keys must settle as an empty value and not as
    // an error.
    const auto keys = f.settled(apiKeysProvider);
    ASSERT_TRUE(keys.hasValue());
    EXPECT_TRUE(keys.valueOrNull()->empty());
    const auto prefs = f.settled(toolPlatformPrefsProvider);
    ASSERT_TRUE(prefs.hasValue());
    EXPECT_TRUE(prefs.valueOrNull()->empty());
    // Empty lists alone could also come from a server reply; an empty request log shows that the
    // server was not asked at all.
    EXPECT_TRUE(f.server.requests().empty());
    // No platform then: the tool goes to the server and the server chooses.
    const auto choice = chooseAiPlatform(*f.container, QStringLiteral("ai_generate"), false);
    EXPECT_FALSE(choice.platform.has_value());
    EXPECT_FALSE(choice.clientExecuted);
}

// The six writes of the keys: one server call each, then a reload of the list that keeps the
// shown value meanwhile; a failure reloads nothing.
TEST(ApiKeysNotifierWrites, EachCallsTheServerOnceThenReloadsTheList) {
    using tessarine_client::testing::PeerRequest;
    using tessarine_client::testing::PeerResponse;
    ProvidersFixture f;
    // Counts the list requests only. It is the measure for "reloaded once" after a write and "not
    // reloaded" after a failure.
    int lists = 0;
    bool failing = false;
    // This local string hides the `status()` helper for the rest of the test. It is one key's
    // status as the server sends it; the list reply is the same object in brackets.
    const std::string status =
        R"({"platform":"anthropic","isConfigured":true,"isEnabled":true,"keyHint":"abcd","serverReachable":false})";
    f.server.setHandler([&](const PeerRequest& r) -> std::optional<PeerResponse> {
        // Lists are answered before `failing` is looked at. A reload wrongly started after a
        // failed write would therefore succeed and be counted, and not be lost among the failures.
        if (r.body.find("listKeys") != std::string::npos) {
            ++lists;
            return PeerResponse{200, "[" + status + "]"};
        }
        if (failing) return PeerResponse{500, R"({"message":"down"})"};
        // deleteKey is the one write answered with null; the other five get the status of a single
        // key back.
        const bool noResult = r.body.find("deleteKey") != std::string::npos;
        return PeerResponse{200, noResult ? "null" : status};
    });
    // The list must have been loaded before the first write, or there would be no rows to keep on
    // show during a reload.
    ASSERT_TRUE(f.settled(apiKeysProvider).hasValue());

    using Write = std::function<QCoro::Task<void>(ProviderContainer&)>;
    // `method` and the `sent` fragments are searched for in the request body one by one, so the
    // order of the fields in the JSON does not matter.
    struct Case {
        const char* method;
        Write write;
        std::vector<const char*> sent;
    };
    // The lambdas are coroutines without captures that get the container as a parameter, so no
    // coroutine frame depends on a lambda object staying alive.
    const std::vector<Case> cases{
        {"saveKey",
         [](ProviderContainer& c) -> QCoro::Task<void> {
             co_await ApiKeysNotifier::save(c, AiPlatform::anthropic, QStringLiteral("sk-pasted-abcd"));
         },
         {R"("platform":"anthropic")", R"("key":"sk-pasted-abcd")"}},
        {"verifyKey",
         [](ProviderContainer& c) -> QCoro::Task<void> { co_await ApiKeysNotifier::verify(c, AiPlatform::openAi); },
         {R"("platform":"openAi")"}},
        {"setEnabled",
         [](ProviderContainer& c) -> QCoro::Task<void> {
             co_await ApiKeysNotifier::setEnabled(c, AiPlatform::googleGemini, false);
         },
         {R"("enabled":false)"}},
        {"deleteKey",
         [](ProviderContainer& c) -> QCoro::Task<void> { co_await ApiKeysNotifier::remove(c, AiPlatform::ollama); },
         {R"("platform":"ollama")"}},
        {"saveLocalConnection",
         [](ProviderContainer& c) -> QCoro::Task<void> {
             // The API key and the `clientVerified` flag are left at their defaults on purpose:
             // the fragments below expect them in the request all the same, as null and false.
             ApiKeysNotifier::LocalConnection connection;
             connection.baseUrl = QStringLiteral("http://127.0.0.1:11434");
             connection.model = QStringLiteral("llama3");
             connection.clientError = QStringLiteral("refused");
             connection.serverReachable = true;
             co_await ApiKeysNotifier::saveLocalConnection(c, AiPlatform::ollama, connection);
         },
         {R"("baseUrl":"http://127.0.0.1:11434")", R"("model":"llama3")", R"("apiKey":null)",
          R"("clientError":"refused")", R"("clientVerified":false)", R"("serverReachable":true)"}},
        {"setLocalVerified",
         [](ProviderContainer& c) -> QCoro::Task<void> {
             co_await ApiKeysNotifier::setLocalVerified(c, AiPlatform::lmStudio, false, QStringLiteral("timed out"));
         },
         {R"("ok":false)", R"("error":"timed out")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Taken before the write, so that a reload that begins during the write is counted too.
        const int listsBefore = lists;
        const auto done = tessarine_client::testing::run(c.write(*f.container));
        ASSERT_FALSE(done.error);
        // The latest request must be the write itself, since a list request would contain neither
        // the method name nor the fragments.
        const std::string body = f.server.requests()[f.server.requests().size() - 1].body;
        EXPECT_NE(body.find(c.method), std::string::npos) << body;
        for (const char* part : c.sent) EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
        // The rows stay while the list reloads.
        EXPECT_TRUE(f.container->read(apiKeysProvider).hasValue());
        // The reload goes on after the write has returned, so it has to be waited for. The wait
        // also makes sure its request is counted before the next row takes its own starting count.
        EXPECT_TRUE(tessarine_testing::waitUntil([&] { return lists == listsBefore + 1; }));
    }

    failing = true;
    const int listsBefore = lists;
    // The first row, saveKey, is run again with the server now answering writes with 500.
    const auto failed = tessarine_client::testing::run(cases[0].write(*f.container));
    EXPECT_TRUE(failed.error);
    // This read gives a reload that was put off until the next read a chance to start before the
    // requests are counted.
    f.container->read(apiKeysProvider);
    EXPECT_EQ(lists, listsBefore);
    EXPECT_TRUE(f.container->read(apiKeysProvider).hasValue());
}

}  // namespace
}  // namespace tessarine_studio
