#pragma once

// The authentication session: the signed-in user's session, kept in a session store, with a key
// provider per authentication method ("jwt") that gives each call its `authorization` value and
// refreshes the access token shortly before it expires. Bound to the client as its key source.

#include "protocol/auth_key_source.h"
#include "protocol/date_time.h"
#include "protocol/sign_in_modules.h"

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_client {

class Client;
class SessionStore;
class AuthSessionManager;

enum class RefreshResult { Success, Skipped, FailedUnauthorized, FailedOther };

// How the last session ended: signed out on purpose (`signOutDevice`), or expired (the server
// refused its refresh token, refused a call that could not be renewed, or no longer knew it).
enum class SessionEnd { none, signedOut, expired };

// The key provider of one authentication method.
class AuthKeyProvider {
public:
    virtual ~AuthKeyProvider() = default;
    virtual QCoro::Task<std::optional<std::string>> authHeaderValue() = 0;
    // Refreshes the key: always when forced, else only when it is about to expire.
    virtual QCoro::Task<RefreshResult> refreshAuthKey(bool force = false) = 0;
};

// Access tokens that expire: refreshed through the client's token-refresh endpoint when they
// expire within the margin. Overlapping refreshes share one request to the server.
class JwtAuthKeyProvider : public AuthKeyProvider {
public:
    static constexpr std::chrono::seconds kRefreshMargin{30};

    // `manager` is read only when a key is needed, so the provider can be made before it.
    explicit JwtAuthKeyProvider(std::function<AuthSessionManager&()> manager,
                                std::chrono::seconds margin = kRefreshMargin,
                                std::function<DateTime()> now = &DateTime::now);

    QCoro::Task<std::optional<std::string>> authHeaderValue() override;
    QCoro::Task<RefreshResult> refreshAuthKey(bool force = false) override;

    // The manager the slot will hold, for the constructor. A call still in flight after the
    // manager's owner has dropped it fails with a logic_error instead of reading freed memory.
    static std::function<AuthSessionManager&()> managerIn(std::shared_ptr<std::weak_ptr<AuthSessionManager>> slot);

private:
    struct Pending;
    class PendingAwaiter;
    bool expiresSoon(const SignInSuccess& session) const;
    QCoro::Task<RefreshResult> runRefresh(std::string refreshToken);

    std::function<AuthSessionManager&()> manager_;
    std::chrono::seconds margin_;
    std::function<DateTime()> now_;
    std::shared_ptr<Pending> pending_;
    // The refresh token that the server last refused; not offered again unless forced.
    std::optional<std::string> lastRejected_;
};

class AuthSessionManager : public AuthKeySource, public std::enable_shared_from_this<AuthSessionManager> {
public:
    AuthSessionManager(std::map<std::string, std::shared_ptr<AuthKeyProvider>> providers,
                       std::shared_ptr<SessionStore> store);
    ~AuthSessionManager() override;

    // Makes this session the client's key source; its own calls go through the client.
    void bindTo(Client& client);
    Client& client() const;

    // Reads the stored session and checks it with the server: a forced refresh (a refused refresh
    // token signs out), then whether the server still knows the session. A server that cannot be
    // reached leaves the stored session in place.
    QCoro::Task<void> initialize();

    const std::optional<SignInSuccess>& currentSession() const { return session_; }
    bool isSignedIn() const { return session_.has_value(); }
    // Why the session last ended; none until one has (and again once someone is signed in).
    SessionEnd lastEnd() const { return lastEnd_; }

    // Stores a sign-in success as the signed-in session and tells the listeners.
    QCoro::Task<void> updateSignedInUser(SignInSuccess session);
    // Tells the server to sign this device out (a failure there does not stop it), deletes the
    // stored session, clears it and tells the listeners.
    QCoro::Task<void> signOutDevice();

    // Change notifications: called after every change of the session.
    std::uint64_t addListener(std::function<void()> listener);
    void removeListener(std::uint64_t id);

    // The key source of the client. After a refused call the key is renewed at once, expiring or
    // not: the server may have ended the session (signed out elsewhere, a new password). A
    // refused renewal, or a session with nothing to renew it, ends the session as expired. A
    // refusal of a key that is no longer current (renewed meanwhile, or of an earlier sign-in)
    // renews and ends nothing: the call is sent again with the current key.
    QCoro::Task<std::optional<std::string>> authHeaderValue() override;
    QCoro::Task<bool> refreshAuthKey(std::optional<std::string> refused) override;
    // A refresh through the session's key provider; a refused refresh token signs out.
    QCoro::Task<RefreshResult> refreshAuthKey(bool force);

private:
    AuthKeyProvider* provider() const;
    // Tells the server (best effort), then clears the session for this reason.
    QCoro::Task<void> endSession(SessionEnd reason);
    QCoro::Task<void> clearSession(SessionEnd reason);
    void notify();

    std::map<std::string, std::shared_ptr<AuthKeyProvider>> providers_;
    std::shared_ptr<SessionStore> store_;
    Client* client_ = nullptr;
    std::optional<SignInSuccess> session_;
    SessionEnd lastEnd_ = SessionEnd::none;
    // Set while a sign-out runs, so that callers refused at the same time sign out once.
    bool signingOut_ = false;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> listeners_;
    std::uint64_t nextListener_ = 1;
};

}  // namespace tessarine_client
