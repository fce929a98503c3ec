#pragma once

// Writes that only the server can make (no offline queue entry): refused while offline, with a
// message the author can act on.

#include <QString>

#include <stdexcept>

namespace tessarine_studio {

class ProviderContainer;

// The text of a server-only write refused while offline.
QString serverOnlyOfflineMessage();

// A server-only write tried without a connection.
class OfflineWriteError : public std::runtime_error {
public:
    OfflineWriteError();
};

// Fails with OfflineWriteError while the connectivity value is false (unknown counts as online).
void requireOnlineForServerWrite(ProviderContainer& container);

}  // namespace tessarine_studio
