/*
 * Defines the client provider with no usable default: the client must come from an override.
 */
#include "core/providers/client_provider.h"

#include "protocol/client.h"

namespace tessarine_studio {

const Provider<std::shared_ptr<tessarine_client::Client>> clientProvider{
    "clientProvider", Provider<std::shared_ptr<tessarine_client::Client>>::mustOverride("clientProvider")};

}  // namespace tessarine_studio
