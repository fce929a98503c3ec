#pragma once

// The signed-in session of the run and the current author's context, as the bootstrap sets
// them up. Screens read the session manager through authSessionProvider.

#include "core/state/provider.h"

#include <memory>
#include <optional>

namespace tessarine_client {
class AuthSessionManager;
class Client;
struct AuthorProfile;
}  // namespace tessarine_client

namespace tessarine_studio {

// The session manager that the bootstrap built. Reading it from a container that was not given
// one fails with "authSessionProvider must be overridden".
extern const Provider<std::shared_ptr<tessarine_client::AuthSessionManager>> authSessionProvider;

// The current author. The profile is filled in once it has been loaded.
struct AppContext {
    AppContext();
    ~AppContext();
    std::shared_ptr<const tessarine_client::AuthorProfile> currentAuthor;
};

// Process-wide values of the run, set by the bootstrap that got past the session restore; null
// before.
tessarine_client::Client* appClient();
AppContext* appContext();

// Used by the bootstrap only.
void setAppClient(std::shared_ptr<tessarine_client::Client> client);
void setAppContext(std::shared_ptr<AppContext> context);

}  // namespace tessarine_studio
