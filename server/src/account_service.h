#pragma once

// Accounts and sign-in: e-mail registration, login and password reset with codes sent to the
// outbox, signed access and refresh tokens, the session checks of every call, and the forced
// password change.

#include "server_api.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessarine_server {

class AccountStore;
class MailOutbox;
class TokenSigner;

struct AccountSettings {
    std::int64_t accessTokenSeconds = 15 * 60;
    std::int64_t refreshTokenSeconds = 30 * 24 * 60 * 60;
    std::int64_t requestSeconds = 15 * 60;  // how long a code, then its finishing token, stays valid
    int maxCodeAttempts = 5;
    // The cheapest password hashing, so that tests run fast.
    bool lightPasswordHashing = false;
    // Seconds since the epoch; tests move it on.
    std::function<std::int64_t()> now;
};

class AccountService {
public:
    static constexpr int kMinPasswordLength = 12;

    AccountService(const QString& dataDir, DataService& data, AccountSettings settings = {});
    ~AccountService();

    // The endpoints that belong wholly to this side, and the methods it answers.
    static bool ownsEndpoint(const std::string& endpoint);
    static bool handles(const std::string& endpoint, const std::string& method);
    static bool requiresSession(const std::string& endpoint, const std::string& method);

    // Answers one of the methods above. Throws ApiError.
    Json call(const CallContext& context);

    // The session of an `authorization` value ("Bearer <access token>"), when it is valid now.
    std::optional<Session> sessionFor(const std::string& authorization);

    // Called after sessions ended (sign-out, a new password, a reused refresh token), so that
    // streams opened with their tokens are checked again.
    std::function<void()> onSessionsEnded;

    // Creates an account with its profile (for development and tests); answers the user id.
    std::string addAccount(const std::string& email, const std::string& password, bool mustChangePassword);

private:
    Json login(const Json& args);
    Json startRequest(const Json& args, const std::string& kind);
    Json verifyCode(const Json& args, const std::string& kind, const char* idArg);
    Json finishRegistration(const Json& args);
    Json finishPasswordReset(const Json& args);
    Json refresh(const Json& args);
    Json setMyPassword(const CallContext& context);

    std::string createAccount(const std::string& email, const std::string& password, bool mustChangePassword);
    Json issueSession(const std::string& accountId);
    Json signInSuccess(const std::string& accountId, const std::string& sessionId, const std::string& refreshToken);
    std::int64_t now() const;
    void sessionsEnded();

    DataService& data_;
    AccountSettings settings_;
    std::unique_ptr<AccountStore> store_;
    std::unique_ptr<TokenSigner> signer_;
    std::unique_ptr<MailOutbox> outbox_;
    std::string dummyHash_;
};

// Writes each message the server would e-mail as one file in `dir`, and prints it on stderr.
// A file reads:
//   to: <address>
//   subject: <subject>
//   code: <code>          (only for messages that carry a code)
//   <blank line>
//   <text>
class MailOutbox {
public:
    explicit MailOutbox(QString dir);
    void send(const std::string& to, const std::string& subject, const std::string& code, const std::string& text);

private:
    QString dir_;
};

}  // namespace tessarine_server
