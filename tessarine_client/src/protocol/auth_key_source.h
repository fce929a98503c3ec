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
    // Asked after a call sent with `refused` (the `authorization` value it carried) was refused
    // as unauthorised; true when the call is worth sending once more: a new key was obtained, or
    // the refused key is no longer the current one (a late answer for an earlier key).
    virtual QCoro::Task<bool> refreshAuthKey(std::optional<std::string> refused) = 0;
};

}  // namespace tessarine_client
