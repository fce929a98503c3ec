#pragma once

// A connector's consent request, read from the application's address: exactly one query value
// `connector_oauth_request` holding a UUID.

#include "protocol/uuid_value.h"

#include <optional>

class QUrl;

namespace tessarine_studio {

struct OAuthConsentRequest {
    tessarine_client::UuidValue id;  // lower case

    static std::optional<OAuthConsentRequest> fromUri(const QUrl& address);
};

}  // namespace tessarine_studio
