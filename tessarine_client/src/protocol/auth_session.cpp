#include "protocol/auth_session.h"

#include "protocol/client.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/endpoints/endpoint_auth_core_status.h"
#include "protocol/endpoints/endpoint_jwt_refresh.h"
#include "protocol/session_store.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <stdexcept>

namespace tessarine_client {

// One refresh under way, awaited by every caller that asks while it runs.
struct JwtAuthKeyProvider::Pending {
    bool done = false;
    RefreshResult result = RefreshResult::Skipped;
    std::vector<std::coroutine_handle<>> waiters;
};

class JwtAuthKeyProvider::PendingAwaiter {
public:
    explicit PendingAwaiter(std::shared_ptr<Pending> p) : p_(std::move(p)) {}
    bool await_ready() const noexcept { return p_->done; }
    void await_suspend(std::coroutine_handle<> h) { p_->waiters.push_back(h); }
    RefreshResult await_resume() const noexcept { return p_->result; }

private:
    std::shared_ptr<Pending> p_;
};

JwtAuthKeyProvider::JwtAuthKeyProvider(std::function<AuthSessionManager&()> manager, std::chrono::seconds margin,
                                       std::function<DateTime()> now)
    : manager_(std::move(manager)), margin_(margin), now_(std::move(now)) {}

std::function<AuthSessionManager&()> JwtAuthKeyProvider::managerIn(
    std::shared_ptr<std::weak_ptr<AuthSessionManager>> slot) {
    return [slot = std::move(slot)]() -> AuthSessionManager& {
        auto manager = slot->lock();
        if (!manager) throw std::logic_error("The session manager has gone.");
        return *manager;
    };
}

bool JwtAuthKeyProvider::expiresSoon(const SignInSuccess& session) const {
    if (!session.tokenExpiresAt) return false;
    const std::int64_t marginUs = std::chrono::duration_cast<std::chrono::microseconds>(margin_).count();
    return session.tokenExpiresAt->microsecondsSinceEpoch() - now_().microsecondsSinceEpoch() < marginUs;
}

QCoro::Task<std::optional<std::string>> JwtAuthKeyProvider::authHeaderValue() {
    const auto& session = manager_().currentSession();
    if (!session) co_return std::nullopt;
    if (expiresSoon(*session)) co_await refreshAuthKey(false);
    // A failed refresh leaves the session (and its token) as it was.
    const auto& current = manager_().currentSession();
    if (!current) co_return std::nullopt;
    co_return "Bearer " + current->token;
}

QCoro::Task<RefreshResult> JwtAuthKeyProvider::refreshAuthKey(bool force) {
    if (pending_) {
        std::shared_ptr<Pending> shared = pending_;
        co_return co_await PendingAwaiter(shared);
    }
    const auto& session = manager_().currentSession();
    if (!session || !session->refreshToken) co_return RefreshResult::Skipped;
    if (!force && !expiresSoon(*session)) co_return RefreshResult::Skipped;
    if (!force && lastRejected_ == session->refreshToken) co_return RefreshResult::FailedUnauthorized;
    co_return co_await runRefresh(*session->refreshToken);
}

QCoro::Task<RefreshResult> JwtAuthKeyProvider::runRefresh(std::string refreshToken) {
    auto pending = std::make_shared<Pending>();
    pending_ = pending;
    RefreshResult result = RefreshResult::FailedOther;
    try {
        Client& client = manager_().client();
        auto& endpoint = dynamic_cast<EndpointJwtRefresh&>(client.endpointOfType<TokenRefreshEndpoint>("tokenRefresh"));
        SignInSuccess renewed = co_await endpoint.refreshAccessToken(refreshToken);
        // The server may keep the refresh token; the session keeps the one it has then.
        if (!renewed.refreshToken) renewed.refreshToken = refreshToken;
        co_await manager_().updateSignedInUser(std::move(renewed));
        lastRejected_.reset();
        result = RefreshResult::Success;
    } catch (const RefreshTokenException&) {
        lastRejected_ = refreshToken;
        result = RefreshResult::FailedUnauthorized;
    } catch (const std::exception&) {
        result = RefreshResult::FailedOther;
    }
    pending_.reset();
    pending->done = true;
    pending->result = result;
    for (std::coroutine_handle<> h : std::exchange(pending->waiters, {})) h.resume();
    co_return result;
}

// ---- the session manager -----------------------------------------------------------------------

AuthSessionManager::AuthSessionManager(std::map<std::string, std::shared_ptr<AuthKeyProvider>> providers,
                                       std::shared_ptr<SessionStore> store)
    : providers_(std::move(providers)), store_(std::move(store)) {}

AuthSessionManager::~AuthSessionManager() = default;

void AuthSessionManager::bindTo(Client& client) {
    bool hasCore = false;
    for (auto& [name, caller] : client.moduleLookup()) hasCore |= name == kCoreModule;
    if (!hasCore) throw std::runtime_error("No authentication module found.");
    client_ = &client;
    client.setAuthKeySource(shared_from_this());
}

Client& AuthSessionManager::client() const {
    if (!client_) throw std::logic_error("The authentication session is not bound to a client.");
    return *client_;
}

AuthKeyProvider* AuthSessionManager::provider() const {
    if (!session_) return nullptr;
    auto it = providers_.find(session_->authStrategy);
    return it == providers_.end() ? nullptr : it->second.get();
}

QCoro::Task<void> AuthSessionManager::initialize() {
    std::optional<std::string> stored = co_await store_->read();
    if (!stored) co_return;
    try {
        session_ = SignInSuccess::fromJson(parseJson(*stored));
    } catch (const std::exception&) {
        session_.reset();
    }
    if (!session_) {
        // A stored session that cannot be read is no session; it is not kept for later.
        co_await store_->remove();
        co_return;
    }
    notify();

    if (co_await refreshAuthKey(true) == RefreshResult::FailedUnauthorized) co_return;
    if (!session_) co_return;
    try {
        const bool known = co_await client().modules().authCore.status.isSignedIn();
        if (!known) co_await clearSession(SessionEnd::expired);
    } catch (const std::exception&) {
        // The server cannot be asked now: the stored session stays.
    }
}

QCoro::Task<void> AuthSessionManager::updateSignedInUser(SignInSuccess session) {
    const std::string text = dumpJson(session.toJson());
    session_ = std::move(session);
    lastEnd_ = SessionEnd::none;
    notify();
    co_await store_->write(text);
}

QCoro::Task<void> AuthSessionManager::signOutDevice() { co_await endSession(SessionEnd::signedOut); }

QCoro::Task<void> AuthSessionManager::endSession(SessionEnd reason) {
    if (signingOut_) co_return;
    signingOut_ = true;
    if (client_ && session_) {
        try {
            co_await client_->modules().authCore.status.signOutDevice();
        } catch (const std::exception&) {
            // Signed out here whatever the server says.
        }
    }
    co_await clearSession(reason);
    signingOut_ = false;
}

QCoro::Task<void> AuthSessionManager::clearSession(SessionEnd reason) {
    co_await store_->remove();
    session_.reset();
    lastEnd_ = reason;
    notify();
}

std::uint64_t AuthSessionManager::addListener(std::function<void()> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void AuthSessionManager::removeListener(std::uint64_t id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void AuthSessionManager::notify() {
    // A listener may add or remove listeners.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener();
}

QCoro::Task<std::optional<std::string>> AuthSessionManager::authHeaderValue() {
    AuthKeyProvider* p = provider();
    if (!p) co_return std::nullopt;
    co_return co_await p->authHeaderValue();
}

QCoro::Task<bool> AuthSessionManager::refreshAuthKey(std::optional<std::string> refused) {
    if (!session_) co_return false;
    if (refused) {
        const std::optional<std::string> current = co_await authHeaderValue();
        if (!current) co_return false;
        if (*current != *refused) co_return true;
    }
    // A key about to expire, or one whose renewal was just refused, goes the usual way; a fresh
    // key that the server refused is renewed all the same.
    RefreshResult result = co_await refreshAuthKey(false);
    if (result == RefreshResult::Skipped && session_) result = co_await refreshAuthKey(true);
    // Nothing to renew the refused key with: the session is over all the same.
    if (result == RefreshResult::Skipped && session_) co_await endSession(SessionEnd::expired);
    co_return result == RefreshResult::Success;
}

QCoro::Task<RefreshResult> AuthSessionManager::refreshAuthKey(bool force) {
    AuthKeyProvider* p = provider();
    if (!p) co_return RefreshResult::Skipped;
    const RefreshResult result = co_await p->refreshAuthKey(force);
    if (result == RefreshResult::FailedUnauthorized && session_) co_await endSession(SessionEnd::expired);
    co_return result;
}

}  // namespace tessarine_client
