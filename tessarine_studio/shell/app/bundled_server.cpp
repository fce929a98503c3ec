#include "shell/app/bundled_server.h"

#include "shell/app/app_config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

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
    std::unique_ptr<BundledServer> server(new BundledServer);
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
    while (!process->canReadLine()) {
        if (!process->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))) &&
            (process->state() == QProcess::NotRunning || deadline.hasExpired())) {
            const QString why = process->state() == QProcess::NotRunning
                                    ? (process->error() == QProcess::FailedToStart ? process->errorString()
                                                                                   : QStringLiteral("it ended"))
                                    : QStringLiteral("no port after %1 s").arg(timeout.count() / 1000.0);
            server->log_->write(process->readAllStandardOutput());
            failToStart(program, why, logPath);
        }
    }
    const QByteArray line = process->readLine().trimmed();
    bool ok = false;
    const uint port = line.startsWith("port ") ? line.mid(5).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535) {
        server->log_->write(line + '\n');
        failToStart(program, QStringLiteral("it reported no port"), logPath);
    }
    server->port_ = static_cast<quint16>(port);
    // Whatever it prints later goes to the log, so that it never blocks on a full pipe.
    QFile* log = server->log_.get();
    QProcess* raw = process.get();
    QObject::connect(raw, &QProcess::readyReadStandardOutput, raw, [raw, log] {
        log->write(raw->readAllStandardOutput());
        log->flush();
    });
    if (process->bytesAvailable() > 0) log->write(process->readAllStandardOutput());
    return server;
}

BundledServer::~BundledServer() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->disconnect();
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QString BundledServer::apiUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

QString BundledServer::logPath() const { return log_ ? log_->fileName() : QString(); }

QString bundledServerProgram() {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessarine-server"));
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? path : QString();
}

QString bundledServerDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tessarine-studio/server");
}

}  // namespace tessarine_studio
