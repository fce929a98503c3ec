#pragma once
// Impersonation (core): an administrator viewing the studio as another author, and the check that
// tells administrators apart.

#include "core/state/provider.h"

#include "protocol/definitions/author_profile.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tessarine_studio {

// The profile an administrator currently views the studio as; none while no impersonation runs.
class ImpersonationController : public Notifier<std::optional<tessarine_client::AuthorProfile>> {
public:
    std::optional<tessarine_client::AuthorProfile> build() override { return std::nullopt; }
    // Records the start on the server, then views as the profile; a failed record (offline
    // too) fails the start and changes nothing, as the server would refuse the writes anyway.
    // Another author while one is viewed replaces that one.
    QCoro::Task<void> start(tessarine_client::AuthorProfile profile);
    // Back to the administrator's own profile and current project.
    void stop();
    // Views as the profile without asking the server (the state alone, for tests of readers).
    void enter(tessarine_client::AuthorProfile profile);
    // Refreshes the viewed profile after its fields were changed; ignored when another one is viewed.
    void updateViewed(const tessarine_client::AuthorProfile& profile);

private:
    void reloadAuthor();
};
extern const NotifierProvider<ImpersonationController> impersonatedProfileProvider;

// Whether the signed-in author is an administrator: `admin.ping`, asked once per session; any
// failure counts as no. Lies outside the user-data tag: the session's end resets it (endImpersonation).
extern const FutureProvider<bool> isAdminProvider;

// What every end of a session does before the next author signs in: ends any impersonation and
// forgets the administrator check, neither of which a user-data reset reaches.
void endImpersonation(ProviderContainer& container);

}  // namespace tessarine_studio
