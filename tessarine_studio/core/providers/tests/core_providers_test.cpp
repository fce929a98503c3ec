// The author profile (server, placeholder, cached copy, impersonation, preferences), the
// activity log and the app version.
#include "core/providers/tests/studio_test_support.h"

#include "core/events/app_events.h"
#include "core/local/cache_keys.h"
#include "core/providers/core_providers.h"
#include "core/providers/impersonation_provider.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/notification_and_activity_records.h"

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::UuidValue;

namespace {

// Its authUserId is the fixture's user, which is also the id in the cache key. The pen name is
// checked in the tests that serve this record from the server and from the cache.
AuthorProfile serverProfile() {
    AuthorProfile p;
    p.id = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
    p.authUserId = kUserId;
    p.penName = std::string("Ada Quill");
    p.accentColor = 0xFF10B981;
    p.themePalette = std::string("midnight");
    p.autoSaveDelaySeconds = 7;
    return p;
}

class CoreProvidersTest : public StudioFixture {
protected:
    // A successful profile load starts two further requests, for colour schemes and book formats.
    // Empty lists answer them, so these side loads do not fail for lack of an answer.
    void answerSideLoads() {
        server.on("colorScheme.listMySchemes", "[]");
        server.on("bookFormat.listMyFormats", "[]");
    }
    Result<AuthorProfile> loadProfile() { return finish(container().read(authorProfileProvider.future())); }
    // Looks up by the signed-in user's id, not the profile's id, and parses the stored text back
    // into a record. Empty when nothing was stored.
    std::optional<AuthorProfile> cachedProfile() const {
        const auto text = cache->get(CK::profile(kUserId));
        if (!text) return std::nullopt;
        return AuthorProfile::fromJson(tessarine_client::parseJson(*text));
    }
};

TEST_F(CoreProvidersTest, ServerAnswerOrPlaceholderBecomesCurrentAuthorAndIsCachedUnderTheUserId) {
    struct Case {
        const char* name;
        std::optional<AuthorProfile> answer;
        std::string expectedId;
        std::string expectedPenName;
    };
    const Case cases[] = {
        {"profile", serverProfile(), "aa000000-0000-4000-8000-000000000001", "Ada Quill"},
        {"no profile", std::nullopt, kPlaceholderProfileId, kPlaceholderPenName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Removes any stored copy first, so the cached profile checked below must have been
        // written by this load.
        cache->remove(CK::profile(kUserId));
        // The text "null" stands for a server that knows no profile for this user. The load must
        // then succeed with the placeholder instead of failing.
        server.on("author.getAuthorProfile", c.answer ? tessarine_client::dumpJson(c.answer->toJson()) : "null");
        answerSideLoads();
        start();

        const auto result = loadProfile();
        ASSERT_TRUE(result.value) << result.message();
        EXPECT_EQ(result.value->id.toString(), c.expectedId);
        EXPECT_EQ(result.value->authUserId, kUserId);
        EXPECT_EQ(result.value->penName.value_or(""), c.expectedPenName);
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(currentAuthor(), nullptr);
        EXPECT_EQ(currentAuthor()->id.toString(), c.expectedId);
        const auto cached = cachedProfile();
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->id.toString(), c.expectedId);
        const auto asked = server.calls("author.getAuthorProfile");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(tessarine_client::parseJson(asked.back().body)["authUserId"], kUserId.toString());
    }
}

TEST_F(CoreProvidersTest, PlaceholderKeepsTheRecordDefaults) {
    const AuthorProfile p = placeholderProfile(kUserId);
    // Comparing with a default-constructed record instead of written-out numbers keeps the test
    // valid when the record's defaults change.
    const AuthorProfile defaults;
    EXPECT_EQ(p.id.toString(), kPlaceholderProfileId);
    EXPECT_EQ(p.authUserId, kUserId);
    EXPECT_EQ(p.autoSaveDelaySeconds, defaults.autoSaveDelaySeconds);
    EXPECT_EQ(p.setupStep, defaults.setupStep);
    EXPECT_FALSE(p.accentColor);
    EXPECT_FALSE(p.currentProjectId);
}

TEST_F(CoreProvidersTest, NobodySignedInFailsWithoutLookingAtTheCache) {
    // A usable profile is in the cache on purpose. If the load fell back to it, the result would
    // have a value, so the error shows that being signed in is checked before the cache.
    cache->put(CK::profile(kUserId), tessarine_client::dumpJson(serverProfile().toJson()));
    start(true, false);
    const auto result = loadProfile();
    EXPECT_FALSE(result.value);
    EXPECT_EQ(result.message(), "Cannot load author profile: not authenticated");
    EXPECT_EQ(currentAuthor(), nullptr);
    EXPECT_TRUE(server.peer.requests().empty());
}

TEST_F(CoreProvidersTest, FailingServerServesTheCachedProfileWithoutLoadingBookFormats) {
    cache->put(CK::profile(kUserId), tessarine_client::dumpJson(serverProfile().toJson()));
    server.on("author.getAuthorProfile", R"({"message":"down"})", 500);
    answerSideLoads();
    start();
    const auto result = loadProfile();
    ASSERT_TRUE(result.value) << result.message();
    EXPECT_EQ(result.value->penName.value_or(""), "Ada Quill");
    ASSERT_NE(currentAuthor(), nullptr);
    EXPECT_EQ(currentAuthor()->penName.value_or(""), "Ada Quill");
    // The profile result does not wait for the side loads. Waiting for the colour scheme request
    // and draining events gives a book format request the chance to appear before its absence is
    // checked.
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return !server.calls("colorScheme.listMySchemes").empty(); }));
    tessarine_testing::drainEvents();
    EXPECT_TRUE(server.calls("bookFormat.listMyFormats").empty());
}

TEST_F(CoreProvidersTest, OfflineWithoutCachedProfileFails) {
    // With neither a connection nor a stored copy there is no source left, so the load fails with
    // a message and sets no current author.
    start(false);
    const auto result = loadProfile();
    EXPECT_FALSE(result.value);
    EXPECT_FALSE(result.message().empty());
    EXPECT_EQ(currentAuthor(), nullptr);
}

TEST_F(CoreProvidersTest, OnlineLoadAlsoLoadsBookFormatsAndColourSchemes) {
    server.onJson("author.getAuthorProfile", serverProfile().toJson());
    answerSideLoads();
    start();
    ASSERT_TRUE(loadProfile().value);
    // Both requests may still be on their way when the profile is ready, so the test waits for
    // them instead of checking at once.
    EXPECT_TRUE(tessarine_testing::waitUntil([&] {
        return !server.calls("bookFormat.listMyFormats").empty() && !server.calls("colorScheme.listMySchemes").empty();
    }));
}

TEST_F(CoreProvidersTest, ImpersonatedProfileIsYieldedAtOnceAndNothingIsCached) {
    AuthorProfile other = serverProfile();
    other.id = UuidValue::parse("bb000000-0000-4000-8000-000000000002");
    other.penName = std::string("Impersonated");
    // Offline and without a cached copy, an ordinary load would fail. The profile returned below
    // can therefore come from the impersonation alone.
    start(false);
    container().read(impersonatedProfileProvider.notifier()).enter(other);
    const auto result = loadProfile();
    ASSERT_TRUE(result.value) << result.message();
    EXPECT_EQ(result.value->id, other.id);
    ASSERT_NE(currentAuthor(), nullptr);
    EXPECT_EQ(currentAuthor()->id, other.id);
    // The impersonated record must not be stored under the signed-in user's key, or a later
    // offline start would load the wrong author.
    EXPECT_FALSE(cache->get(CK::profile(kUserId)));

    // Ending the impersonation goes back to the signed-in author (offline, uncached: a failure).
    container().read(impersonatedProfileProvider.notifier()).stop();
    // The same provider is read again and now fails, which shows that it was rebuilt when the
    // impersonation stopped and did not keep the earlier result.
    EXPECT_FALSE(loadProfile().value);
}

TEST_F(CoreProvidersTest, ProfilePreferencesReachTheNotifiers) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> accent;
        std::optional<std::string> palette;
        std::int64_t delay;
        QRgb expectedAccent;
    };
    const Case cases[] = {
        {"with accent", 0xFF10B981, std::string("midnight"), 7, 0xFF10B981},
        {"without accent", std::nullopt, std::nullopt, 12, kDefaultAccentColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // An accent saved in the preferences could hide a missing one in the profile, so it is
        // removed before each case.
        prefs.remove(QString::fromLatin1(preference_keys::kAccentColor));
        AuthorProfile p = serverProfile();
        p.accentColor = c.accent;
        p.themePalette = c.palette;
        p.autoSaveDelaySeconds = c.delay;
        server.onJson("author.getAuthorProfile", p.toJson());
        answerSideLoads();
        start();
        // The load has to finish before the two providers are read, since it is what hands them
        // the profile's values.
        ASSERT_TRUE(loadProfile().value);
        EXPECT_EQ(container().read(accentColorProvider).rgba(), c.expectedAccent);
        EXPECT_EQ(container().read(autoSaveDelayProvider), c.delay);
    }
}

TEST_F(CoreProvidersTest, ActivityLogComesFromTheServerAndReloadsOnEveryEvent) {
    tessarine_client::ActivityLog line;
    line.authorId = serverProfile().id;
    line.description = "Created project \"Dune\"";
    server.onJson("author.getAuthorProfile", serverProfile().toJson());
    server.onJson("activityLog.getActivitiesForAuthor", jsonList(std::vector{line, line}));
    answerSideLoads();
    start();

    // Reading the log also brings in the author's profile: the request checked below carries the
    // id that the server gave for it.
    const auto logs = finish(container().read(authorActivityLogProvider.future()));
    ASSERT_TRUE(logs.value) << logs.message();
    ASSERT_EQ(logs.value->size(), 2u);
    EXPECT_EQ(logs.value->front().description, "Created project \"Dune\"");
    const auto asked = server.calls("activityLog.getActivitiesForAuthor");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(tessarine_client::parseJson(asked[0].body)["authorProfileId"], serverProfile().id.toString());

    // Firing the event makes the loaded log out of date. The next read of the future then sends a
    // second request, which takes the count from 1 to 2.
    AppEvent::fire(container(), std::make_shared<ProjectCreatedEvent>(Json{{"name", "Dune"}}));
    ASSERT_TRUE(finish(container().read(authorActivityLogProvider.future())).value);
    EXPECT_EQ(server.calls("activityLog.getActivitiesForAuthor").size(), 2u);
}

TEST_F(CoreProvidersTest, AppVersionIsTheApplicationsVersion) {
    // The version belongs to the whole process. It is saved here and put back before the fatal
    // check below, so a failure cannot leave 3.4.5 behind for other tests.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.4.5"));
    start(false);
    const auto version = finish(container().read(appVersionProvider.future()));
    QCoreApplication::setApplicationVersion(before);
    ASSERT_TRUE(version.value);
    EXPECT_EQ(*version.value, QStringLiteral("3.4.5"));
}

}  // namespace
