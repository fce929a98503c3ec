#pragma once

// The local server that ships beside the studio (shell layer). An installed studio without a
// configuration starts it on a free loopback port, with its data under the XDG data folder, and
// stops it when the studio ends. A server that ends on its own is started again on the same data
// and the same port (the client keeps its address), after 1, 2, 4, 8 and 16 seconds at most;
// each restart is said on the console and in the server's log.

#include <QString>

#include <chrono>
#include <memory>

class QFile;
class QProcess;

namespace tessarine_studio {

class BundledServer {
public:
    // Starts `program` on 127.0.0.1 with a free port and its data in `dataDir` (created, owner
    // only), its output appended to `dataDir`/../server.log; waits for the port it reports. Raises
    // ConfigError, naming the log, when it does not start in time.
    static std::unique_ptr<BundledServer> start(const QString& program, const QString& dataDir,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~BundledServer();  // stops the server
    BundledServer(const BundledServer&) = delete;
    BundledServer& operator=(const BundledServer&) = delete;

    quint16 port() const { return port_; }
    // The running server's process id, 0 while none runs.
    qint64 processId() const;
    // Restarts that succeeded in this run.
    int restarts() const { return restarts_; }
    static constexpr int kMaxAttempts = 5;
    // "http://127.0.0.1:<port>/"
    QString apiUrl() const;
    QString logPath() const;

private:
    BundledServer();
    void watch(QProcess* process, bool reportPort);
    void onEnded(QProcess* process);
    void relaunch();
    void note(const QString& line);

    QString program_;
    QString dataDir_;
    std::unique_ptr<QObject> context_;  // the restart timers and process handlers die with it
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QFile> log_;
    quint16 port_ = 0;
    int failedAttempts_ = 0;
    int restarts_ = 0;
};

// "tessarine-server" beside the running executable when it is there, else empty.
QString bundledServerProgram();
// <XDG data home>/tessarine-studio/server
QString bundledServerDataDir();

}  // namespace tessarine_studio
