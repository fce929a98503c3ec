/*
 * Loads the author's profile and derives from it the activity log and the AI and quest switches.
 * The profile comes from an impersonation, else from the server, else from the offline copy; the
 * last two go through adoptProfile, which sets the current author, applies display preferences and
 * starts dependent loads. The derived providers watch the profile and follow its changes. An
 * impersonated profile only becomes the current author, with no cache write or preference change.
 */
#include "core/providers/core_providers.h"

#include "core/events/app_event.h"
#include "core/local/cache_keys.h"
#include "core/session/auth_invalidation.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/book_formats_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/impersonation_provider.h"
#include "core/state/guarded.h"
#include "core/preferences/display_preferences.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/json.h"

#include <QCoreApplication>

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::AuthorProfile;

namespace {

// Called after an await, when the provider may have been rebuilt and a newer run may own the
// shared state.
void throwIfStale(const Ref& ref) {
    if (!ref.mounted()) throw ProviderStateError("authorProfileProvider was rebuilt meanwhile");
}

// What a loaded profile does beyond being yielded: it becomes the current author and its
// display preferences take effect before any screen sees it.
void adoptProfile(const Ref& ref, const AuthorProfile& profile, bool loadBookFormats,
                  const DisplayPreferenceChanges& readFrom) {
    // Must come first: the book format load below asks currentAuthor() for its id and does nothing
    // without one.
    setCurrentAuthor(profile);
    ProviderContainer& container = ref.container();
    syncDisplayPreferencesFromProfile(container, profile, readFrom);
    // Launched, not awaited, so the profile is yielded without waiting for the color schemes or
    // formats.
    launch(QStringLiteral("CustomColorSchemesNotifier"), container.read(customColorSchemesProvider.notifier()).load());
    if (loadBookFormats)
        launch(QStringLiteral("BookFormatsNotifier"), container.read(bookFormatsProvider.notifier()).load());
}

QCoro::Task<AuthorProfile> buildAuthorProfile(Ref ref) {
    // An administrator viewing as another author sees that author, and nothing is stored.
    const auto impersonated = ref.watch(impersonatedProfileProvider);
    if (impersonated) {
        setCurrentAuthor(*impersonated);
        co_return *impersonated;
    }

    const auto store = ref.read(cacheStoreProvider);
    const auto client = ref.read(clientProvider);
    const auto userId = signedInUserId(*client);
    if (!userId) throw std::runtime_error("Cannot load author profile: not authenticated");
    // Keyed by the session's user id and not the profile's own id, because the key is needed
    // offline before any profile has been read.
    const std::string cacheKey = CK::profile(*userId);

    // A preference the author sets while the profile is read is newer than what the read brings.
    const DisplayPreferenceChanges readFrom = displayPreferenceChanges(ref.container());
    std::exception_ptr onlineError;
    try {
        auto fetched = co_await client->author.getAuthorProfile(*userId);
        // Comes before the cache write and adoptProfile, so an outdated answer cannot replace the
        // current author or the stored copy.
        throwIfStale(ref);
        // A user without a server profile gets the placeholder, which is then cached and adopted
        // like a fetched one.
        AuthorProfile profile = fetched ? std::move(*fetched) : placeholderProfile(*userId);
        store->put(cacheKey, tessarine_client::dumpJson(profile.toJson()));
        adoptProfile(ref, profile, true, readFrom);
        co_return profile;
    } catch (const ProviderStateError&) {
        // Needs its own handler: in the catch-all below, an outdated run would go on to adopt the
        // cached profile.
        throw;
    } catch (...) {
        onlineError = std::current_exception();
    }

    const auto cached = store->get(cacheKey);
    // With no stored copy the caller gets the original server error, not a message about the
    // cache.
    if (!cached) std::rethrow_exception(onlineError);
    const auto json = tessarine_client::parseJson(*cached);
    if (!json.is_object()) throw std::runtime_error("Cached author profile is not a JSON object");
    AuthorProfile profile = AuthorProfile::fromJson(json);
    // Passes false because this path follows a failed online load; the format list is left alone.
    adoptProfile(ref, profile, false, readFrom);
    co_return profile;
}

QCoro::Task<std::vector<tessarine_client::ActivityLog>> buildActivityLog(Ref ref) {
    // Watching the profile's future reruns this when the profile changes, and a failed profile
    // load becomes this provider's failure too.
    const AuthorProfile profile = co_await ref.watch(authorProfileProvider.future());
    const auto client = ref.read(clientProvider);
    auto logs = co_await client->activityLog.getActivitiesForAuthor(profile.id);
    co_return std::vector<tessarine_client::ActivityLog>(logs.begin(), logs.end());
}

}  // namespace

std::optional<tessarine_client::UuidValue> signedInUserId(const tessarine_client::Client& client) {
    // A key source of another type, or none, gives null from the cast and so counts as nobody
    // signed in.
    const auto* session = dynamic_cast<const tessarine_client::AuthSessionManager*>(client.authKeySource());
    if (!session || !session->isSignedIn()) return std::nullopt;
    return session->currentSession()->authUserId;
}

AuthorProfile placeholderProfile(const tessarine_client::UuidValue& authUserId) {
    AuthorProfile profile;
    // This id is the same for every placeholder; only authUserId tells two such users apart.
    profile.id = tessarine_client::UuidValue::parse(kPlaceholderProfileId);
    profile.authUserId = authUserId;
    profile.penName = std::string(kPlaceholderPenName);
    return profile;
}

const FutureProvider<AuthorProfile> authorProfileProvider{"authorProfileProvider", buildAuthorProfile, {kUserDataTag}};

const FutureProvider<std::vector<tessarine_client::ActivityLog>> authorActivityLogProvider{
    "authorActivityLogProvider", buildActivityLog, {kActivityLogTag, kUserDataTag}};

// Watches nothing, so the application version has to be set before the first read.
const FutureProvider<QString> appVersionProvider{
    "appVersionProvider", [](Ref) -> QCoro::Task<QString> { co_return QCoreApplication::applicationVersion(); }};

const Provider<bool> aiEnabledProvider{"aiEnabledProvider", [](Ref ref) {
                                           // Watched, so the switch moves from its fallback to the
                                           // author's setting once the profile arrives.
                                           const auto profile = ref.watch(authorProfileProvider);
                                           return profile.valueOrNull() ? profile.valueOrNull()->aiEnabled : false;
                                       }};

const Provider<bool> questsEnabledProvider{"questsEnabledProvider", [](Ref ref) {
                                               const auto profile = ref.watch(authorProfileProvider);
                                               return profile.valueOrNull() ? profile.valueOrNull()->questsEnabled
                                                                            : true;
                                           }};

}  // namespace tessarine_studio
