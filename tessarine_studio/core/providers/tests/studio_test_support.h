#pragma once

// What the provider tests share: a canned server on a loopback port (or none, for offline), a
// signed-in session, a cache and a preference store on a temporary folder, and a container wired
// to all of them.

#include "tessarine_client/tests/loopback_peer.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/session/app_session.h"
#include "core/providers/current_author.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/state/provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/json.h"
#include "protocol/session_store.h"
#include "protocol/sign_in_modules.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessarine_studio::testing {

using tessarine_client::Json;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;

inline const tessarine_client::UuidValue kUserId =
    tessarine_client::UuidValue::parse("3f0b8c1e-5a2d-4e6f-8b9a-0c1d2e3f4a5b");

// Answers "<endpoint>.<method>" with canned JSON; anything else gets a server error.
class CannedServer {
public:
    CannedServer() {
        peer.setHandler([this](const PeerRequest& r) -> std::optional<PeerResponse> {
            if (held_.count(routeOf(r))) return std::nullopt;
            const auto found = routes_.find(routeOf(r));
            if (found == routes_.end()) return PeerResponse{500, R"({"message":"no route"})"};
            return found->second;
        });
    }
    void on(const std::string& route, std::string body, int status = 200) {
        routes_[route] = PeerResponse{status, std::move(body)};
    }
    void onJson(const std::string& route, const Json& body) { on(route, tessarine_client::dumpJson(body)); }
    // Requests of the route wait unanswered until release() answers them with its canned answer.
    void hold(const std::string& route) { held_.insert(route); }
    void release(const std::string& route) {
        held_.erase(route);
        peer.answerHeld([&](const PeerRequest& r) -> std::optional<PeerResponse> {
            if (routeOf(r) != route) return std::nullopt;
            const auto found = routes_.find(route);
            return found == routes_.end() ? PeerResponse{500, R"({"message":"no route"})"} : found->second;
        });
    }
    std::vector<PeerRequest> calls(const std::string& route) const {
        std::vector<PeerRequest> out;
        for (const auto& r : peer.requests())
            if (routeOf(r) == route) out.push_back(r);
        return out;
    }
    static std::string routeOf(const PeerRequest& r) {
        const auto body = tessarine_client::parseJson(r.body);
        const std::string method = body.is_object() && body.contains("method") ? body["method"].get<std::string>() : "";
        return r.path.substr(1) + "." + method;
    }
    std::string address() const { return peer.address(); }

    LoopbackPeer peer;

private:
    std::map<std::string, PeerResponse> routes_;
    std::set<std::string> held_;
};

// A list of records as the server sends it.
template <typename R>
Json jsonList(const std::vector<R>& records) {
    auto array = Json::array();
    for (const auto& r : records) array.push_back(r.toJson());
    return array;
}

// Runs a task to its end; a failure comes back as the exception (waiting on a failing task
// directly would never return).
template <typename T>
struct Result {
    std::optional<T> value;
    std::exception_ptr error;
    std::string message() const {
        if (!error) return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "unknown";
        }
    }
};

template <typename T>
Result<T> finish(QCoro::Task<T> task) {
    return tessarine_testing::waitForTask([](QCoro::Task<T> t) -> QCoro::Task<Result<T>> {
        Result<T> out;
        try {
            out.value.emplace(co_await std::move(t));
        } catch (...) {
            out.error = std::current_exception();
        }
        co_return out;
    }(std::move(task)));
}

inline Result<bool> finishVoid(QCoro::Task<void> task) {
    return tessarine_testing::waitForTask([](QCoro::Task<void> t) -> QCoro::Task<Result<bool>> {
        Result<bool> out;
        try {
            co_await std::move(t);
            out.value = true;
        } catch (...) {
            out.error = std::current_exception();
        }
        co_return out;
    }(std::move(task)));
}

inline RetryDelay instantRetry() {
    return [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
}

// The studio as the providers see it: a client (on the canned server, or on a closed port when
// offline) signed in as kUserId unless told otherwise, a temporary cache and preference store.
class StudioFixture : public ::testing::Test {
protected:
    void SetUp() override { setAppContext(std::make_shared<AppContext>()); }
    void TearDown() override {
        container_.reset();
        setAppContext(nullptr);
    }

    // Builds the client and the container; call once per test.
    void start(bool online = true, bool signedIn = true, std::vector<Override> extra = {}) {
        client_ =
            std::make_shared<tessarine_client::Client>(online ? server.address() : std::string("http://127.0.0.1:1/"));
        auto sessionStore = std::make_shared<tessarine_client::InMemorySessionStore>();
        // A slot, not the fixture: a request of this test can still be answered in the next one.
        auto slot = std::make_shared<std::weak_ptr<tessarine_client::AuthSessionManager>>();
        auto jwt = std::make_shared<tessarine_client::JwtAuthKeyProvider>(
            tessarine_client::JwtAuthKeyProvider::managerIn(slot));
        session_ = std::make_shared<tessarine_client::AuthSessionManager>(
            std::map<std::string, std::shared_ptr<tessarine_client::AuthKeyProvider>>{{"jwt", jwt}}, sessionStore);
        *slot = session_;
        session_->bindTo(*client_);
        if (signedIn) {
            tessarine_client::SignInSuccess s;
            s.authUserId = kUserId;
            s.token = "token-1";
            auto done = finishVoid(session_->updateSignedInUser(s));
            ASSERT_FALSE(done.error) << done.message();
        }
        std::vector<Override> overrides{
            cacheStoreProvider.overrideWithValue(cache),
            clientProvider.overrideWithValue(client_),
            preferenceStoreProvider.overrideWithValue(&prefs),
            fetchRetryDelayProvider.overrideWithValue(instantRetry()),
        };
        for (auto& o : extra) overrides.push_back(std::move(o));
        container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    ProviderContainer& container() { return *container_; }
    // The studio closes: its container goes while requests may still be on their way. Its
    // memory is overwritten and kept until the test ends, so that work still reading the closed
    // container fails at once instead of reading freed memory by luck.
    void closeContainer() {
        ProviderContainer* gone = container_.release();
        gone->~ProviderContainer();
        std::memset(static_cast<void*>(gone), 0xA5, sizeof(ProviderContainer));
        closed_.reset(gone);
    }
    // Starts `write`; once the server has its call on `route`, the studio closes, and then the
    // server answers. Waits for the write to end and gives its failure's text, if it failed.
    std::optional<std::string> closeWhileAnswering(const std::string& route,
                                                   const std::function<QCoro::Task<void>(ProviderContainer&)>& write) {
        server.hold(route);
        const std::size_t earlier = server.calls(route).size();
        std::optional<std::string> failure;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await write(container());
            } catch (const std::exception& e) {
                failure = e.what();
            } catch (...) {
                failure = "unknown error";
            }
            done = true;
        };
        auto running = run();
        EXPECT_TRUE(tessarine_testing::waitUntil([&] { return done || server.calls(route).size() > earlier; })) << route;
        closeContainer();
        server.release(route);
        EXPECT_TRUE(tessarine_testing::waitUntil([&] { return done; })) << route;
        return failure;
    }

    QTemporaryDir dir;
    std::shared_ptr<CacheStore> cache = std::make_shared<CacheStore>(dir.path());
    PreferenceStore prefs{dir.path() + QStringLiteral("/prefs.ini")};
    CannedServer server;

private:
    std::shared_ptr<tessarine_client::Client> client_;
    std::shared_ptr<tessarine_client::AuthSessionManager> session_;
    std::unique_ptr<ProviderContainer> container_;
    struct ReleaseStorage {
        void operator()(void* storage) const { ::operator delete(storage); }
    };
    std::unique_ptr<void, ReleaseStorage> closed_;
};

}  // namespace tessarine_studio::testing
