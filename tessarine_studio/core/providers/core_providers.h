#pragma once
// Shared data providers (core): the author's profile, settings and projects that every screen reads.

#include "core/state/provider.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

// The signed-in author's profile (or the impersonated author's). Loading it also makes it the
// app context's profile, keeps an offline copy under the session's user id and applies the
// author's stored display preferences. Fails with "Cannot load author profile: not
// authenticated" while nobody is signed in.
extern const FutureProvider<tessarine_client::AuthorProfile> authorProfileProvider;

// The author's switches as screens read them: AI counts as off and quests as on while the
// profile is unknown.
extern const Provider<bool> aiEnabledProvider;
extern const Provider<bool> questsEnabledProvider;

// The author's activity log, in the server's order. Tagged with kActivityLogTag.
extern const FutureProvider<std::vector<tessarine_client::ActivityLog>> authorActivityLogProvider;

// The version text of the running application.
extern const FutureProvider<QString> appVersionProvider;

// The authentication user id of the client's signed-in session; none when nobody is signed in.
std::optional<tessarine_client::UuidValue> signedInUserId(const tessarine_client::Client& client);

// Stands in when the server has no profile for the signed-in user.
tessarine_client::AuthorProfile placeholderProfile(const tessarine_client::UuidValue& authUserId);
inline constexpr const char* kPlaceholderProfileId = "7e3c1a52-0d4b-4c8e-9f21-5b6a8d0e2c14";
inline constexpr const char* kPlaceholderPenName = "New Author";

}  // namespace tessarine_studio
