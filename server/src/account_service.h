#pragma once

// Accounts and sign-in: e-mail registration, login and password reset with codes sent to the
// outbox, signed access and refresh tokens, the session checks of every call, and the forced
// password change.

#include "server_api.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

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
    // Failed sign-ins before each further one waits, doubling from a second up to 15 minutes:
    // per address, and per peer for addresses without an account (all local clients share one).
    int failuresPerAccount = 5;
    int failuresPerPeer = 20;
    // How long the answer to a password reset request takes, known address or not.
    int resetAnswerMillis = 300;
};

class AccountService {
public:
    static constexpr int kMinPasswordLength = 12;
    // Passwords of one peer checked at once; more sign-ins meanwhile are refused as too many.
    static constexpr int kMaxSignInsInFlightPerPeer = 8;

    AccountService(const QString& dataDir, DataService& data, AccountSettings settings = {});
    ~AccountService();

    // The endpoints that belong wholly to this side, and the methods it answers.
    static bool ownsEndpoint(const std::string& endpoint);
    static bool handles(const std::string& endpoint, const std::string& method);
    static bool requiresSession(const std::string& endpoint, const std::string& method);

    // Answers one of the methods above. Throws ApiError.
    Json call(const CallContext& context);

    // Sign-in with the password checked on a worker thread; `done` runs on this thread with the
    // result or the refusal. Throws ApiError for refusals known at once (bad arguments, back-off).
    void loginLater(const Json& args, const std::string& peer, std::function<void(Json, std::optional<ApiError>)> done);
    // The methods that hash a new password, and the same answering through `done` with the
    // hashing on a worker thread; `done` runs on this thread.
    static bool hashesPassword(const std::string& endpoint, const std::string& method);
    void callLater(const CallContext& context, std::function<void(Json, std::optional<ApiError>)> done);
    // Runs `done` with `answer` once the reset request, which took `spentMillis` so far, has
    // taken its fixed while.
    template <typename Answer>
    void answerResetLater(Answer answer, qint64 spentMillis, std::function<void(Answer)> done);

    // The session of an `authorization` value ("Bearer <access token>"), when it is valid now.
    std::optional<Session> sessionFor(const std::string& authorization);
    // The server's clock, in seconds since the epoch: the settings' own when they have one.
    std::int64_t now() const;

    // Called after sessions ended (sign-out, a new password, a reused refresh token), so that
    // streams opened with their tokens are checked again.
    std::function<void()> onSessionsEnded;

    // Creates an account with its profile (for development and tests); answers the user id. Only
    // here is an author made a moderator or an administrator.
    std::string addAccount(const std::string& email, const std::string& password, bool mustChangePassword,
                           bool moderator = false, bool admin = false);

private:
    Json login(const Json& args, const std::string& peer);
    // Whether the address (or, for an address without an account, the peer) must wait before
    // trying again.
    bool lockedOut(const std::string& email, const std::string& peer, bool knownAccount) const;
    // Counts an attempt as failed before its password is checked; a success clears the address.
    void countAttempt(const std::string& email, const std::string& peer, bool knownAccount);
    void clearFailures(const std::string& email);
    void delay(int millis, std::function<void()> then);
    Json startRequest(const Json& args, const std::string& kind);
    Json verifyCode(const Json& args, const std::string& kind, const char* idArg);
    // A call that sets a password: checked now, finished once the password is hashed.
    struct PasswordStep {
        std::string password;
        std::function<Json(const std::string& hash)> finish;
        // A password the caller must also know (the current one), and the hash it must match.
        std::string proof;
        std::string proofHash;
    };
    // What a hashing worker answers when the proof did not match.
    static constexpr const char* kProofRefused = "!";
    PasswordStep passwordStep(const CallContext& context);
    PasswordStep finishRegistration(const Json& args);
    PasswordStep finishPasswordReset(const Json& args);
    Json refresh(const Json& args);
    PasswordStep setMyPassword(const CallContext& context);

    std::string createAccount(const std::string& email, const std::string& passwordHash, bool mustChangePassword);
    Json issueSession(const std::string& accountId);
    Json signInSuccess(const std::string& accountId, const std::string& sessionId, const std::string& refreshToken);
    void sessionsEnded();

    DataService& data_;
    AccountSettings settings_;
    std::unique_ptr<AccountStore> store_;
    std::unique_ptr<TokenSigner> signer_;
    std::unique_ptr<MailOutbox> outbox_;
    std::string dummyHash_;
    struct Failures {
        int count = 0;
        std::int64_t lockedUntil = 0;
    };
    std::unordered_map<std::string, Failures> failures_;  // "a:" address or "p:" peer
    std::unordered_map<std::string, int> signInsInFlight_;  // passwords being checked, by peer
    QObject guard_;                                       // owns the waits for worker results; gone with the service
    QThreadPool hashing_;                                 // password checks, two at a time (each takes 64 MiB)
};

template <typename Answer>
void AccountService::answerResetLater(Answer answer, qint64 spentMillis, std::function<void(Answer)> done) {
    const int wait = static_cast<int>(std::max<qint64>(0, settings_.resetAnswerMillis - spentMillis));
    delay(wait, [answer = std::move(answer), done = std::move(done)] { done(answer); });
}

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
