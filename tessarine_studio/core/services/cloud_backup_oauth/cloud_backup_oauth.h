#pragma once

// Connects a cloud storage account for the server's backups: an authorization-code sign-in with
// PKCE (S256) in the system browser, whose redirect lands on a one-shot listener on 127.0.0.1.
// The server builds the authorization address and redeems the code, so no token, secret or
// client credential ever reaches the studio.

#include "protocol/record_enums.h"
#include "protocol/records_fwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tessarine_studio {

class LiveUpdateClock;

// The two server calls of a sign-in.
struct CloudOAuthCalls {
    std::function<QCoro::Task<std::string>(tessarine_client::CloudStorageProvider, std::string redirectUri,
                                           std::string state, std::string codeChallenge)>
        startOAuth;
    std::function<QCoro::Task<tessarine_client::CloudStorageConnectionStatus>(
        tessarine_client::CloudStorageProvider, std::string code, std::string codeVerifier, std::string redirectUri)>
        completeOAuth;
};

struct CloudOAuthOptions {
    quint16 port = 53682;  // other values only for tests that run side by side
    std::chrono::milliseconds timeout{300'000};
    std::shared_ptr<LiveUpdateClock> clock;  // none: Qt timers
};

class CloudBackupOAuth {
public:
    static QCoro::Task<tessarine_client::CloudStorageConnectionStatus> connect(
        tessarine_client::CloudStorageProvider provider, CloudOAuthCalls calls, CloudOAuthOptions options = {});

    // `bytes` random bytes as unpadded base64url.
    static QString randomUrlToken(int bytes);
    // The S256 challenge of a verifier: unpadded base64url of SHA-256 over its ASCII bytes.
    static QString codeChallenge(const QString& verifier);
};

// "http:" only to a loopback host (a provider that runs on this computer), otherwise "https:".
bool isSecureSignInAddress(const QString& address);

}  // namespace tessarine_studio
