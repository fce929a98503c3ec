/*
 * Switches the studio between the administrator's own profile and a viewed one. The controller's
 * state holds the viewed profile; start and stop change it and then drop the author and project
 * providers, so both are read again under the new state. The administrator check is cached apart
 * from this and is dropped when the session ends.
 */
#include "core/providers/impersonation_provider.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"

#include "protocol/client.h"
#include "protocol/endpoints/endpoint_admin.h"

namespace tessarine_studio {

using tessarine_client::AuthorProfile;

const NotifierProvider<ImpersonationController> impersonatedProfileProvider{"impersonatedProfileProvider"};

QCoro::Task<void> ImpersonationController::start(AuthorProfile profile) {
    const auto client = ref().read(clientProvider);
    co_await client->admin.logImpersonationStart(profile.id);
    enter(std::move(profile));
}

void ImpersonationController::enter(AuthorProfile profile) {
    setState(std::move(profile));
    reloadAuthor();
}

void ImpersonationController::stop() {
    setState(std::nullopt);
    reloadAuthor();
}

// The same author is still viewed, so only the profile is dropped; the loaded project stays.
void ImpersonationController::updateViewed(const AuthorProfile& profile) {
    if (!state() || state()->id != profile.id) return;
    setState(profile);
    ref().invalidate(authorProfileProvider);
}

void ImpersonationController::reloadAuthor() {
    ref().invalidate(authorProfileProvider);
    ref().invalidate(initialLoadProvider);
}

// The client is read, not watched, so a cached answer lasts until endImpersonation invalidates it.
const FutureProvider<bool> isAdminProvider{"isAdminProvider", [](Ref ref) -> QCoro::Task<bool> {
                                               const auto client = ref.read(clientProvider);
                                               if (!signedInUserId(*client)) co_return false;
                                               try {
                                                   co_return co_await client->admin.ping();
                                               } catch (...) {
                                                   co_return false;
                                               }
                                           }};

void endImpersonation(ProviderContainer& container) {
    // stop runs only while a profile is viewed, which spares a needless reload of author and
    // project.
    if (container.read(impersonatedProfileProvider)) container.read(impersonatedProfileProvider.notifier()).stop();
    container.invalidate(isAdminProvider);
}

}  // namespace tessarine_studio
