#include "core/session/app_session.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

namespace tessarine_studio {

namespace {
std::shared_ptr<tessarine_client::Client>& clientSlot() {
    static std::shared_ptr<tessarine_client::Client> client;
    return client;
}
std::shared_ptr<AppContext>& contextSlot() {
    static std::shared_ptr<AppContext> context;
    return context;
}
}  // namespace

const Provider<std::shared_ptr<tessarine_client::AuthSessionManager>> authSessionProvider{
    "authSessionProvider",
    Provider<std::shared_ptr<tessarine_client::AuthSessionManager>>::mustOverride("authSessionProvider")};

AppContext::AppContext() = default;
AppContext::~AppContext() = default;

tessarine_client::Client* appClient() { return clientSlot().get(); }
AppContext* appContext() { return contextSlot().get(); }

void setAppClient(std::shared_ptr<tessarine_client::Client> client) { clientSlot() = std::move(client); }
void setAppContext(std::shared_ptr<AppContext> context) { contextSlot() = std::move(context); }

}  // namespace tessarine_studio
