/*
 * Runs the local server as a child process and keeps it on one port. Start-up blocks until the
 * child prints its port; from then on watch() handles its output and its end through signals,
 * which need a running event loop. An end leads through onEnded() and a delayed timer to
 * relaunch(), which calls watch() on the new process, and a matching port line resets the count of
 * failures. Handlers and timers hang on context_, so destroying that object first lets the
 * destructor stop the child without a restart.
 */
#include "shell/app/bundled_server.h"

#include "shell/app/app_config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/prctl.h>

namespace tessarine_studio {

namespace {

[[noreturn]] void failToStart(const QString& program, const QString& why, const QString& log) {
    throw ConfigError(
        QStringLiteral("the bundled server %1 did not start (%2); see %3").arg(program, why, log).toStdString());
}

}  // namespace

std::unique_ptr<BundledServer> BundledServer::start(const QString& program, const QString& dataDir,
                                                    std::chrono::milliseconds timeout) {
    // Owned from the first line on: a throw further down destroys the half-built object, and its
    // destructor ends a child that is already running.
    std::unique_ptr<BundledServer> server(new BundledServer);
    // The log lies beside the data folder, not in it: ".../tessarine-studio/server/../server.log"
    // is cleaned to ".../tessarine-studio/server.log".
    const QString logPath = QDir::cleanPath(dataDir + QStringLiteral("/../server.log"));
    // The server keeps the author's accounts and books: nobody else on the machine reads them.
    if (!QDir().mkpath(dataDir) ||
        !QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw ConfigError(QStringLiteral("cannot create the server's data folder %1").arg(dataDir).toStdString());
    server->log_ = std::make_unique<QFile>(logPath);
    if (!server->log_->open(QIODevice::WriteOnly | QIODevice::Append))
        throw ConfigError(QStringLiteral("cannot write the server's log %1").arg(logPath).toStdString());
    server->log_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    auto& process = server->process_;
    process = std::make_unique<QProcess>();
    process->setStandardErrorFile(logPath, QIODevice::Append);
    // A studio that crashes takes its server along instead of leaving it holding the data.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, {QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0")});

    // Its first line is "port <n>".
    const QDeadlineTimer deadline(timeout);
    // A wake-up with only part of a line goes round again. The wait is at least 1 ms, as a
    // negative value would mean waiting without limit.
    while (!process->canReadLine()) {
        if (!process->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))) &&
            (process->state() == QProcess::NotRunning || deadline.hasExpired())) {
            const QString why = process->state() == QProcess::NotRunning
                                    ? (process->error() == QProcess::FailedToStart ? process->errorString()
                                                                                   : QStringLiteral("it ended"))
                                    : QStringLiteral("no port after %1 s").arg(timeout.count() / 1000.0);
            // Whatever the child printed without completing a line is saved before the throw,
            // since the message sends the reader to this log.
            server->log_->write(process->readAllStandardOutput());
            failToStart(program, why, logPath);
        }
    }
    const QByteArray line = process->readLine().trimmed();
    bool ok = false;
    // "port 41873" gives 41873; "port x" leaves ok false, and "port 70000" parses but fails the
    // range check below, which also protects the cast to quint16.
    const uint port = line.startsWith("port ") ? line.mid(5).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535) {
        server->log_->write(line + '\n');
        failToStart(program, QStringLiteral("it reported no port"), logPath);
    }
    server->port_ = static_cast<quint16>(port);
    server->program_ = program;
    server->dataDir_ = dataDir;
    // Output that arrived together with the port line is already buffered and raises no new signal
    // by itself, so it is written before the handlers are connected.
    if (process->bytesAvailable() > 0) server->log_->write(process->readAllStandardOutput());
    server->watch(process.get(), false);
    return server;
}

BundledServer::BundledServer() : context_(std::make_unique<QObject>()) {}

void BundledServer::note(const QString& line) {
    std::fprintf(stderr, "tessarine-studio: %s\n", qPrintable(line));
    if (log_) {
        log_->write(QByteArray("tessarine-studio: ") + line.toUtf8() + '\n');
        log_->flush();
    }
}

// reportPort is true only for a relaunched process, as start() has already consumed the first
// line. The flag is shared because the handler's own captures are const.
void BundledServer::watch(QProcess* process, bool reportPort) {
    // Whatever it prints goes to the log, so that it never blocks on a full pipe. A restarted
    // server's first line tells whether it came back.
    auto awaitingPort = std::make_shared<bool>(reportPort);
    QObject::connect(process, &QProcess::readyReadStandardOutput, context_.get(), [this, process, awaitingPort] {
        if (*awaitingPort) {
            if (!process->canReadLine()) return;
            const QByteArray line = process->readLine().trimmed();
            *awaitingPort = false;
            // Only the same port counts as a comeback. With port_ 41873, "port 41873" clears the
            // failures, so a later stop waits 1 second again; another line leaves the count as it
            // is.
            if (line == "port " + QByteArray::number(port_)) {
                failedAttempts_ = 0;
                ++restarts_;
                note(QStringLiteral("the local server had stopped; it runs again on port %1").arg(port_));
            } else {
                log_->write(line + '\n');
            }
        }
        log_->write(process->readAllStandardOutput());
        log_->flush();
    });
    QObject::connect(process, &QProcess::finished, context_.get(), [this, process] { onEnded(process); });
}

void BundledServer::onEnded(QProcess* process) {
    // A process that relaunch() has replaced may still report its end; that must not use up an
    // attempt or start a second server.
    if (process != process_.get()) return;
    if (failedAttempts_ >= kMaxAttempts) {
        note(QStringLiteral("the local server stopped and did not start again; see %1").arg(logPath()));
        return;
    }
    // Taken before the increment: counts 0 to 4 give 1000, 2000, 4000, 8000 and 16000 ms, and a
    // count of 5 has already returned above.
    const int delayMs = 1000 << failedAttempts_;
    ++failedAttempts_;
    note(QStringLiteral("the local server stopped; starting it again in %1 s").arg(delayMs / 1000));
    QTimer::singleShot(delayMs, context_.get(), [this] { relaunch(); });
}

void BundledServer::relaunch() {
    // The old process object may still be delivering its last signals.
    if (process_) process_.release()->deleteLater();
    process_ = std::make_unique<QProcess>();
    process_->setStandardErrorFile(logPath(), QIODevice::Append);
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    watch(process_.get(), true);
    // QProcess emits no finished() when the program cannot be started, so this failure is passed
    // on here. Other errors are left to finished(), which keeps one end from being counted twice.
    // Connected before start() so that an immediate failure is seen.
    QObject::connect(process_.get(), &QProcess::errorOccurred, context_.get(),
                     [this, process = process_.get()](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) onEnded(process);
                     });
    // The same port: the studio's client keeps talking to the address it was given.
    process_->start(program_, {QStringLiteral("--data"), dataDir_, QStringLiteral("--port"), QString::number(port_)});
}

BundledServer::~BundledServer() {
    // Stopping it here is no crash: nothing restarts it.
    context_.reset();
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->disconnect();
    process_->terminate();
    // Blocks for up to 5 seconds after the polite request and up to 5 more after the kill, so
    // closing can take about 10 seconds.
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QString BundledServer::apiUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

qint64 BundledServer::processId() const { return process_ ? process_->processId() : 0; }

QString BundledServer::logPath() const { return log_ ? log_->fileName() : QString(); }

QString bundledServerProgram() {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessarine-server"));
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? path : QString();
}

// The generic location carries no application name, so the folder does not depend on how the
// application is named.
QString bundledServerDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tessarine-studio/server");
}

}  // namespace tessarine_studio
