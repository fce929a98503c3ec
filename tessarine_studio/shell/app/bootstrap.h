#pragma once

// Turns the configuration into a running session: the session manager with its "jwt" key
// provider, the one server client, the restored session and the author's context. One run is one
// attempt; "Retry" makes another with a new client and a new session manager.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tessarine_client {
class AuthSessionManager;
class Client;
class SessionStore;
}  // namespace tessarine_client

namespace tessarine_studio {

struct AppContext;

// <app data folder>/session: where the session is kept when no keychain answers.
QString sessionFallbackPath();
// The system keychain, with that owner-only file in its place where no keychain answers (said
// once on the console, when the file is first written).
std::shared_ptr<tessarine_client::SessionStore> keychainSessionStoreWithFileFallback();

struct BootstrapOptions {
    // Where the session is kept between runs; keychainSessionStoreWithFileFallback() when not given.
    std::function<std::shared_ptr<tessarine_client::SessionStore>()> sessionStore;
    // The client's connectivity monitor; the system's network information when not given.
    std::function<std::shared_ptr<QObject>()> connectivityMonitor;
    // Completes after the given time; a real timer when not given. Tests drive it by hand.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay;
    std::chrono::milliseconds restoreTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds validationTimeout{std::chrono::seconds(2)};
};

struct BootstrapResult {
    std::shared_ptr<tessarine_client::Client> client;
    std::shared_ptr<tessarine_client::AuthSessionManager> session;
    std::shared_ptr<AppContext> context;
};

// The session could not be restored in time.
class BootstrapTimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Bootstrapper {
public:
    explicit Bootstrapper(QString apiUrl, BootstrapOptions options = {});
    ~Bootstrapper();

    // One attempt. On success the client and the context become the run's (appClient,
    // appContext) and the start hooks run, once per run; an attempt that a later one overtook
    // publishes nothing.
    QCoro::Task<BootstrapResult> run();

    // Application-wide listeners that start once per run, after the first successful attempt.
    void addStartHook(std::function<void()> hook);

    int attempts() const { return attempts_; }

private:
    QString apiUrl_;
    BootstrapOptions options_;
    std::vector<std::function<void()>> startHooks_;
    bool started_ = false;
    int attempts_ = 0;
};

}  // namespace tessarine_studio
