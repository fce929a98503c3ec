#pragma once

// Where the server keeps a storage account's tokens: the system keychain (key = the connection's
// id) with a copy in memory, or memory alone. Never SQLite, a file or a log. Without a keychain
// the tokens go with the process, and the account then reads "Needs reconnect".
// Safe to use from the worker thread; keychain jobs run on the application's thread.

#include "cloud_backup/cloud_provider_client.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_server::cloud {

class TokenVault {
public:
    virtual ~TokenVault() = default;
    virtual void put(const std::string& connectionId, const Tokens& tokens) = 0;
    virtual std::optional<Tokens> get(const std::string& connectionId) const = 0;
    virtual void remove(const std::string& connectionId) = 0;
    // Reads what the keychain holds for these connections (after a restart).
    virtual void preload(const std::vector<std::string>& connectionIds) { (void)connectionIds; }
};

std::shared_ptr<TokenVault> makeMemoryTokenVault();
std::shared_ptr<TokenVault> makeKeychainTokenVault();

}  // namespace tessarine_server::cloud
