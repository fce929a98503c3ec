/*
 * Stops a server-only write by throwing while isOnline is false; call the guard before the write
 * begins, and show the exception's what(), which holds the offline message.
 */
#include "features/workspace/context/server_only_write.h"

#include "core/providers/connectivity_provider.h"

namespace tessarine_studio {

QString serverOnlyOfflineMessage() {
    return QStringLiteral("You are offline. This change needs the server; try again when you are back online.");
}

OfflineWriteError::OfflineWriteError() : std::runtime_error(serverOnlyOfflineMessage().toStdString()) {}

void requireOnlineForServerWrite(ProviderContainer& container) {
    if (!isOnline(container)) throw OfflineWriteError();
}

}  // namespace tessarine_studio
