#pragma once

// The server's search over the author's work (core): what the top bar's search field calls.
// A provider, so that screen tests answer it without a server.

#include "core/state/provider.h"

#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace tessarine_client {
struct SearchResult;
}

namespace tessarine_studio {

using ServerSearch = std::function<QCoro::Task<std::vector<tessarine_client::SearchResult>>(
    tessarine_client::UuidValue authorId, QString query)>;

// By default: `search.search` through the client of clientProvider, the query as typed.
extern const Provider<ServerSearch> serverSearchProvider;

}  // namespace tessarine_studio
