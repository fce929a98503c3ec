#pragma once
// Server client provider (core): the one protocol client of the run.

#include "core/state/provider.h"

#include <memory>

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

// The server client of the run. Start-up overrides it with the client it built (and builds a new
// container when "Retry" builds a new client); tests give a client pointed at their own peer.
// Reading it from a container that was not given one fails with "clientProvider must be overridden".
extern const Provider<std::shared_ptr<tessarine_client::Client>> clientProvider;

}  // namespace tessarine_studio
