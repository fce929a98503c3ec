#pragma once

// What the client needs of the signed-in session: the `authorization` value of a call, and a
// new key after the server refused one as unauthorised.

#include <qcoro/qcorofwd.h>

#include <optional>
#include <string>

namespace tessarine_client {

class AuthKeySource {
public:
    virtual ~AuthKeySource() = default;
    // The value of the `authorization` header, or none when no one is signed in.
    virtual QCoro::Task<std::optional<std::string>> authHeaderValue() = 0;
    // Asked after a call was refused as unauthorised; true when a new key was obtained, so that
    // the call is worth sending once more.
    virtual QCoro::Task<bool> refreshAuthKey() = 0;
};

}  // namespace tessarine_client
