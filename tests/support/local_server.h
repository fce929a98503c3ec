#pragma once

// A local tessarine-server for end-to-end tests: started on a fresh temporary data folder with a
// free port, stopped when the object goes. It reads the codes of the server's mail outbox and
// registers accounts through the client's e-mail sign-in flow, as an author would.
//
//   LocalServer server;                                  // or LocalServer({.accessTokenSeconds = 2})
//   tessarine_client::Client client(server.address());
//   SignInSuccess session = await(server.registerAccount(client, "ada@example.com", "correct horse"));

#include "protocol/client.h"
#include "protocol/sign_in_modules.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "test_task.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

class QProcess;
class QTemporaryDir;

namespace tessarine_client {
class AuthSessionManager;
class Client;
}  // namespace tessarine_client

namespace tessarine_testing {

class LocalServer {
public:
    struct Options {
        // 0 keeps the server's own lifetime of access tokens.
        int accessTokenSeconds = 0;
        // Empty: the tessarine-server of this build.
        QString executable;
        // Link previews may fetch pages the test serves on 127.0.0.1.
        bool allowLoopbackLinkPreviews = false;
        // Accounts made with `add-account --moderator` before the server starts: they review
        // discussion posts and comments. Each signs in with its e-mail and password.
        struct Account {
            std::string email;
            std::string password;
        };
        std::vector<Account> moderators;
        // Accounts made with `add-account --admin`: they may view the studio as other authors.
        std::vector<Account> admins;
        // A JSON file of the quests the server keeps. Empty: none, so that no quest completes and
        // no celebration covers what a test clicks.
        QString questCatalog;
        // The first-run setup step of every new account (signed up or added): past the setup, so
        // that the wizard covers nothing a test clicks. Wizard tests pass 0.
        int newAccountSetupStep = 4;
        // A --cloud-config file naming the cloud storage providers (a FakeCloudProvider's).
        QString cloudConfig;
        // Keeps what the server prints on both channels for printedOutput(); its standard error
        // still reaches ours as it comes.
        bool keepOutput = false;
    };

    // Starts the server and waits for its port; throws with the server's output when it fails.
    explicit LocalServer(Options options);
    LocalServer() : LocalServer(Options{}) {}
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>/", the client's server address.
    std::string address() const;
    QString dataDir() const;

    // Ends the server at once (SIGKILL), as a crash or a pulled cable would.
    void kill();
    // Starts it again on the same port with the same data; throws when it does not come back.
    void restart();

    // Everything the server printed so far (with keepOutput), over restarts, the first line
    // "port <n>" included. Read after kill() to have it all.
    QByteArray printedOutput() const { return printed_; }

    // The code of the newest mail to `email` in the outbox, if any.
    std::optional<std::string> latestCode(const std::string& email) const;

    // Registers `email` through emailIdp (start, code from the outbox, verify, finish) and answers
    // the new session. The client is not signed in by this; bind a session for that.
    QCoro::Task<tessarine_client::SignInSuccess> registerAccount(tessarine_client::Client& client, std::string email,
                                                                 std::string password);

private:
    void launch(quint16 port);
    void addModerator(const Options::Account& account, const QString& flag = QStringLiteral("--moderator"));

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    QString program_;
    QStringList extraArgs_;
    bool keepOutput_ = false;
    QByteArray printed_;
    quint16 port_ = 0;
};

}  // namespace tessarine_testing

namespace tessarine_testing {

// Waits on a real server: it hashes passwords and writes to disk, and a loaded machine slows both
// down. Only a broken test waits this long.
inline constexpr std::chrono::milliseconds kServerDeadline{60000};

// Runs a task to its end on the event loop and answers its value, or throws its failure; a task
// that has not ended by the deadline (a server that stopped answering) fails the test.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds deadline = kServerDeadline) {
    return waitForTask(std::move(task), deadline);
}

// waitUntil for a condition that waits on the server.
template <typename F>
bool waitForServer(F&& done, std::chrono::milliseconds deadline = kServerDeadline) {
    return waitUntil(std::forward<F>(done), deadline);
}

// A client with a session of its own (kept in memory): a second author, or another device.
class SignedInClient {
public:
    explicit SignedInClient(const std::string& address);
    SignedInClient(const SignedInClient&) = delete;
    SignedInClient& operator=(const SignedInClient&) = delete;

    // Signs in through the e-mail flow; throws what the server answers.
    void signIn(const std::string& email, const std::string& password);

    tessarine_client::Client client;
    std::shared_ptr<tessarine_client::AuthSessionManager> session;

private:
};

}  // namespace tessarine_testing
