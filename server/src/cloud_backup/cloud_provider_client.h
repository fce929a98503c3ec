#pragma once

// The server's side of cloud storage: which providers this server may talk to (from
// --cloud-config), and the blocking calls it makes to them. Every call runs its own event loop,
// so it belongs on a worker or in a call that may wait.
//
// The configuration file:
//   {"providers": {"googleDrive": {"authorizeUrl": "…", "tokenUrl": "…", "folderUrl": "…",
//                                  "uploadUrl": "…", "clientId": "…", "clientSecret": "…"}}}
// clientSecret is optional (a public client proves itself by PKCE alone). Addresses are https,
// or http to this computer.
//
// What a provider is asked:
//   token:    POST form grant_type=authorization_code (code, code_verifier, redirect_uri,
//             client_id) or grant_type=refresh_token → {access_token, refresh_token?,
//             expires_in?, account?}
//   folders:  GET folderUrl?parent=ID → {"folders": [{id, name, hasChildren}]};
//             POST folderUrl {"parent", "name"} → {id, name}
//   files:    POST uploadUrl?parent=ID&name=NAME with the bytes → {id}; DELETE uploadUrl/ID

#include "protocol/json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_server::cloud {

using tessarine_client::Json;

struct ProviderConfig {
    QString authorizeUrl;
    QString tokenUrl;
    QString folderUrl;
    QString uploadUrl;
    std::string clientId;
    std::string clientSecret;  // empty: none
};

// By provider name ("googleDrive", "dropbox", "oneDrive").
using CloudConfig = std::map<std::string, ProviderConfig>;

// Throws std::invalid_argument with a message for the operator.
CloudConfig parseCloudConfig(const Json& json);

// https, or http to a loopback host.
bool isAllowedProviderAddress(const QString& address);
bool isAllowedProviderUrl(const QUrl& url);

// A failure talking to a provider; its text never holds a token or a body the provider wrote.
class ProviderError : public std::runtime_error {
public:
    ProviderError(const std::string& message, int httpStatus = 0)
        : std::runtime_error(message), httpStatus_(httpStatus) {}
    int httpStatus() const { return httpStatus_; }

private:
    int httpStatus_;
};

struct Tokens {
    std::string accessToken;
    std::string refreshToken;
    std::optional<qint64> expiresAtSecs;  // epoch seconds
    Json toJson() const;
    static std::optional<Tokens> fromJson(const Json& json);
};

struct TokenGrant {
    Tokens tokens;
    std::optional<std::string> account;
};

struct RemoteFolder {
    std::string id;
    std::string name;
    bool hasChildren = false;
};

class CloudProviderClient {
public:
    explicit CloudProviderClient(ProviderConfig config) : config_(std::move(config)) {}

    TokenGrant redeem(const std::string& code, const std::string& verifier, const std::string& redirectUri) const;
    Tokens refresh(const Tokens& tokens) const;

    std::vector<RemoteFolder> listFolders(const Tokens& tokens, const std::string& parentId) const;
    RemoteFolder createFolder(const Tokens& tokens, const std::string& parentId, const std::string& name) const;
    std::string upload(const Tokens& tokens, const std::string& parentId, const std::string& name,
                       const QByteArray& bytes) const;
    void remove(const Tokens& tokens, const std::string& fileId) const;

private:
    ProviderConfig config_;
};

}  // namespace tessarine_server::cloud
