/*
 * Runs a server program as a child process over a temporary data folder and gives tests a handle
 * on it. Construction builds one argument list, adds accounts with short-lived runs of the same
 * program, then starts the server and blocks until its standard output names the port. That port
 * is kept, so a restart comes back at the same address with the same folder. Mailed codes are read
 * straight from files in the folder, which lets registration run without a mail server. The
 * signed-in client at the end is independent of this process handling and needs only an address.
 */
#include "local_server.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/session_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <sys/prctl.h>

namespace tessarine_testing {

namespace {

// Generous: a loaded CI machine may take a while to start a program.
constexpr int kStartMilliseconds = 30000;

}  // namespace

// The order matters: extraArgs_ must be complete before the first account is added, since
// addModerator and launch both pass it on, and accounts are added while no server has the data
// folder open. Any failure throws, so a constructed object has a started server and a non-null
// process_.
LocalServer::LocalServer(Options options) : dir_(std::make_unique<QTemporaryDir>()) {
    if (!dir_->isValid()) throw std::runtime_error("LocalServer: no temporary folder");
    program_ = options.executable.isEmpty() ? QStringLiteral(TESSARINE_SERVER_EXECUTABLE) : options.executable;
    keepOutput_ = options.keepOutput;
    if (options.accessTokenSeconds > 0)
        extraArgs_ << QStringLiteral("--access-token-seconds") << QString::number(options.accessTokenSeconds);
    if (options.allowLoopbackLinkPreviews) extraArgs_ << QStringLiteral("--allow-loopback-link-previews");
    QString catalog = options.questCatalog;
    // The file object goes out of scope with this block, which closes and flushes it before a
    // child process reads the catalogue.
    if (catalog.isEmpty()) {
        catalog = QDir(dir_->path()).filePath(QStringLiteral("no_quests.json"));
        QFile none(catalog);
        if (!none.open(QIODevice::WriteOnly) || none.write("[]") != 2)
            throw std::runtime_error("LocalServer: cannot write the empty quest catalogue");
    }
    extraArgs_ << QStringLiteral("--quest-catalog") << catalog;
    extraArgs_ << QStringLiteral("--new-account-setup-step") << QString::number(options.newAccountSetupStep);
    // Tokens stay in the server's memory: a test never writes to the machine's keychain.
    if (!options.cloudConfig.isEmpty())
        extraArgs_ << QStringLiteral("--cloud-config") << options.cloudConfig << QStringLiteral("--cloud-tokens-in-memory");
    for (const auto& account : options.moderators) addModerator(account);
    for (const auto& account : options.admins) addModerator(account, QStringLiteral("--admin"));
    launch(0);
}

void LocalServer::addModerator(const Options::Account& account, const QString& flag) {
    QProcess add;
    add.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    add.start(program_, QStringList{QStringLiteral("--data"), dir_->path(), QStringLiteral("add-account"),
                                    QString::fromStdString(account.email), flag} +
                            extraArgs_);
    // The password goes on standard input, as the server reads it.
    add.write(QByteArray::fromStdString(account.password) + '\n');
    // Closing ends the child's input once the pending password line is written, so a program
    // reading to the end of input does not wait forever.
    add.closeWriteChannel();
    // A false wait covers both a program that never started and one that ran out of time. The exit
    // status is tested before the exit code because the code means nothing after a crash.
    if (!add.waitForFinished(kStartMilliseconds) || add.exitStatus() != QProcess::NormalExit || add.exitCode() != 0)
        throw std::runtime_error("LocalServer: cannot add the account " + account.email);
}

// Port 0 asks for a free port, and the number the server prints replaces it in port_; restart
// passes the earlier number instead.
void LocalServer::launch(quint16 port) {
    process_ = std::make_unique<QProcess>();
    QStringList args{QStringLiteral("--data"), dir_->path(), QStringLiteral("--port"), QString::number(port)};
    args << extraArgs_;
    // The server's mail log goes to our stderr, where a failing test shows it.
    process_->setProcessChannelMode(keepOutput_ ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    if (keepOutput_) {
        // Connected before the start so that early output is caught. The process is also the
        // context object, so the connection ends when a later launch replaces it.
        QObject::connect(process_.get(), &QProcess::readyReadStandardError, process_.get(), [this, p = process_.get()] {
            const QByteArray said = p->readAllStandardError();
            printed_ += said;
            std::fwrite(said.constData(), 1, static_cast<std::size_t>(said.size()), stderr);
        });
    }
    // A test program that crashes takes its server along: an orphan would keep the test runner's
    // output pipe open until its time-out.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_->start(program_, args);
    if (!process_->waitForStarted(kStartMilliseconds))
        throw std::runtime_error("LocalServer: cannot start " + program_.toStdString() + ": " +
                                 process_->errorString().toStdString());

    // The first line of output is "port <n>".
    QElapsedTimer clock;
    clock.start();
    // Waits in slices of 100 ms, so an early exit or the time limit is noticed even when no output
    // arrives. A complete line ends the loop even if the process has already exited.
    while (!process_->canReadLine()) {
        if (process_->state() != QProcess::Running || clock.elapsed() > kStartMilliseconds) {
            const std::string output = process_->readAll().toStdString();
            process_->kill();
            process_->waitForFinished(5000);
            throw std::runtime_error("LocalServer: the server did not report its port: " + output);
        }
        process_->waitForReadyRead(100);
    }
    const QByteArray line = process_->readLine().trimmed();
    if (keepOutput_) {
        printed_ += line + '\n';
        // Connected only now: an earlier handler would have swallowed the port line that the loop
        // above waits for. The direct call afterwards picks up bytes that arrived together with
        // that line, for which no new signal need come.
        const auto keep = [this, p = process_.get()] { printed_ += p->readAllStandardOutput(); };
        QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, process_.get(), keep);
        keep();
    }
    bool ok = false;
    // For "port 41873", mid(5) leaves "41873" and port_ becomes 41873. Without the prefix ok stays
    // false, and text that is no number clears it, so both end in the throw below.
    if (line.startsWith("port ")) port_ = static_cast<quint16>(line.mid(5).toUInt(&ok));
    if (!ok || port_ == 0) throw std::runtime_error("LocalServer: unexpected first line: " + line.toStdString());
}

// Waits for the process to end, up to five seconds, so that a following launch can take over its
// port and data folder. Calling it on a stopped server does nothing.
void LocalServer::kill() {
    if (process_->state() == QProcess::NotRunning) return;
    process_->kill();  // SIGKILL: the server gets no chance to say goodbye
    process_->waitForFinished(5000);
}

void LocalServer::restart() {
    kill();
    launch(port_);
}

// Stops the child before the members go, so it is no longer writing when the temporary folder is
// removed.
LocalServer::~LocalServer() {
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

std::string LocalServer::address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

QString LocalServer::dataDir() const { return dir_->path(); }

// Looks at the files once and does not wait for a mail to arrive.
std::optional<std::string> LocalServer::latestCode(const std::string& email) const {
    const QDir outbox(QDir(dir_->path()).filePath(QStringLiteral("outbox")));
    // Names sort in the order of sending; the newest mail to the address wins.
    const QStringList names = outbox.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : names) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        std::optional<std::string> code;
        bool addressed = false;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty()) break;  // the headers end at the first empty line
            if (line == "to: " + QByteArray::fromStdString(email)) addressed = true;
            if (line.startsWith("code: ")) code = line.mid(6).toStdString();
        }
        // Both headers must be present in the same file. A newer mail to the address without a
        // code is passed over, and an older one can still answer.
        if (addressed && code) return code;
    }
    return std::nullopt;
}

// The strings are taken by value because the coroutine outlives the call expression; the client is
// a reference and must live until the task ends. The outbox is read right after the first reply,
// so the mail has to be on disk by then.
QCoro::Task<tessarine_client::SignInSuccess> LocalServer::registerAccount(tessarine_client::Client& client,
                                                                          std::string email, std::string password) {
    const tessarine_client::UuidValue request = co_await client.emailIdp.startRegistration(email);
    const std::optional<std::string> code = latestCode(email);
    if (!code) throw std::runtime_error("LocalServer: no verification code was mailed to " + email);
    const std::string token = co_await client.emailIdp.verifyRegistrationCode(request, *code);
    co_return co_await client.emailIdp.finishRegistration(token, password);
}

SignedInClient::SignedInClient(const std::string& address) : client(address) {
    using namespace tessarine_client;
    // The key provider is made before the manager it has to find, so it gets a shared slot that is
    // filled once the manager exists. The slot holds a weak pointer so that it does not keep the
    // manager alive.
    auto slot = std::make_shared<std::weak_ptr<AuthSessionManager>>();
    auto jwt = std::make_shared<JwtAuthKeyProvider>(JwtAuthKeyProvider::managerIn(slot));
    session =
        std::make_shared<AuthSessionManager>(std::map<std::string, std::shared_ptr<AuthKeyProvider>>{{"jwt", jwt}},
                                             std::make_shared<InMemorySessionStore>());
    *slot = session;
    session->bindTo(client);
}

// The inner wait yields the login result and the outer one stores it in the session; each has its
// own deadline, and a failed login throws before the session is touched.
void SignedInClient::signIn(const std::string& email, const std::string& password) {
    await(session->updateSignedInUser(await(client.emailIdp.login(email, password))));
}

}  // namespace tessarine_testing
