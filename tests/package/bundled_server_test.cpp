// The server an installed studio starts for itself: a real tessarine-server on a fresh data folder,
// and the ways its start can fail.

#include "shell/app/app_config.h"
#include "shell/app/bundled_server.h"

#include "test_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace tessarine_studio;
using namespace std::chrono_literals;

namespace {

// Tries a TCP connection for up to two seconds and sends nothing. A refusal and a timeout both
// give false.
bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(2000);
}

// Returns the script's path, or an empty string when the file cannot be opened. The file is closed
// before anyone runs it, since Linux refuses to execute a file still open for writing, and it
// needs the owner's execute bit to start at all.
QString writeScript(const QTemporaryDir& dir, const char* name, const QByteArray& body) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

}  // namespace

TEST(BundledServer, StartsOnAFreeLoopbackPortAndStopsWithTheStudio) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Only the temporary folder exists so far; start() has to make share, tessarine-studio and
    // server itself.
    const QString dataDir = home.filePath(QStringLiteral("share/tessarine-studio/server"));
    // Declared outside the block so that the port can still be tried after the server object is
    // gone.
    quint16 port = 0;
    {
        auto server = BundledServer::start(QStringLiteral(TESSARINE_SERVER_EXECUTABLE), dataDir);
        port = server->port();
        ASSERT_GT(port, 0);
        EXPECT_EQ(server->apiUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
        // The configuration it gives is one the studio accepts.
        EXPECT_NO_THROW(
            parseAppConfig(QStringLiteral("{\"apiUrl\": \"%1\"}").arg(server->apiUrl()).toUtf8(), QStringLiteral("t")));
        EXPECT_TRUE(accepts(port));

        // It answers HTTP: an unknown path is refused by the server itself, not by the network.
        QNetworkAccessManager http;
        QNetworkReply* reply = http.get(QNetworkRequest(QUrl(server->apiUrl() + QStringLiteral("no-such-endpoint"))));
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return reply->isFinished(); }));
        // Without an HTTP answer the attribute is unset and toInt() gives 0, so a mere network
        // error fails here.
        EXPECT_GE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        reply->deleteLater();

        EXPECT_TRUE(QFileInfo(dataDir).isDir());
        // The data folder must be unreadable to the group and to other users.
        EXPECT_EQ(QFileInfo(dataDir).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        EXPECT_EQ(server->logPath(), home.filePath(QStringLiteral("share/tessarine-studio/server.log")));
        EXPECT_TRUE(QFileInfo::exists(server->logPath()));
    }
    // Tried once, with no polling: destroying the object must not return while the server still
    // accepts connections.
    EXPECT_FALSE(accepts(port)) << "the server outlived the studio";
}

TEST(BundledServer, ReusesItsDataFolderOnTheNextStart) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString dataDir = home.filePath(QStringLiteral("server"));
    // reset() ends the first server straight away, so the second start meets a folder with data in
    // it but no running owner.
    BundledServer::start(QStringLiteral(TESSARINE_SERVER_EXECUTABLE), dataDir).reset();
    const QStringList files = QDir(dataDir).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    // Kept alive to the end of the test: the port comparison means something only while both
    // servers run.
    const auto again = BundledServer::start(QStringLiteral(TESSARINE_SERVER_EXECUTABLE), dataDir);
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(QDir(dataDir).filePath(file))) << file.toStdString();
    // A second studio beside it does not share its port.
    const auto other =
        BundledServer::start(QStringLiteral(TESSARINE_SERVER_EXECUTABLE), home.filePath(QStringLiteral("other")));
    EXPECT_NE(again->port(), other->port());
}

TEST(BundledServer, AServerThatDoesNotStartStopsStartUpWithTheLogNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QString program;
        const char* why;
    };
    // An empty `why` is contained in every message, so the missing program is checked only for
    // "did not start" and the log path. The scripts use exec so that sleep takes over the shell's
    // process, and stopping that one process leaves no sleeping child behind.
    const Case cases[] = {
        {"missing program", dir.filePath(QStringLiteral("no-such-server")), ""},
        {"ends at once", writeScript(dir, "ends", "echo broken >&2; exit 3"), "it ended"},
        {"says no port", writeScript(dir, "talks", "echo hello; exec sleep 30"), "it reported no port"},
        {"stays silent", writeScript(dir, "silent", "exec sleep 30"), "no port after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dataDir = dir.filePath(QStringLiteral("data-%1/server").arg(QString::fromLatin1(c.name)));
        try {
            // The limit of 1.5 seconds is far below the scripts' 30 seconds of sleep, so the
            // silent one is given up on while it still runs.
            BundledServer::start(c.program, dataDir, 1500ms);
            ADD_FAILURE() << "started";
        } catch (const ConfigError& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(QStringLiteral("did not start"))) << e.what();
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.why))) << e.what();
            // The log lies beside the data folder, not in it: data-X/server/../server.log is
            // cleaned to data-X/server.log, the form the message has to use.
            EXPECT_TRUE(message.contains(QDir::cleanPath(dataDir + QStringLiteral("/../server.log")))) << e.what();
        }
    }
    // What the program wrote to stderr before it ended must be kept in the log. The folder takes
    // its name from the case.
    QFile log(dir.filePath(QStringLiteral("data-ends at once/server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("broken"));
}

// A server that dies while the studio runs is started again on its data and its port, so the
// studio's client keeps its address; the restart is written to the log.
TEST(BundledServer, ADeadServerIsStartedAgainOnItsPort) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    auto server = BundledServer::start(QStringLiteral(TESSARINE_SERVER_EXECUTABLE), home.filePath(QStringLiteral("server")));
    const quint16 port = server->port();
    const qint64 first = server->processId();
    // Checked before the kill because kill() treats zero and negative numbers as process groups,
    // which could hit the test itself.
    ASSERT_GT(first, 0);
    // SIGKILL cannot be caught, so the server gets no chance to tidy up, as in a real crash.
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return server->restarts() == 1; }, 60s)) << "not restarted";
    EXPECT_EQ(server->port(), port);
    EXPECT_NE(server->processId(), first);
    EXPECT_TRUE(accepts(port));
    QFile log(server->logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("runs again on port " + QByteArray::number(port)));
}

// One that cannot come back is tried a bounded number of times, then left alone.
TEST(BundledServer, ARestartThatKeepsFailingStops) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Prints a port once, then dies at once on every later start.
    const QString marker = dir.filePath(QStringLiteral("started"));
    // The first run finds no marker, creates it, reports port 1 and ends after a second. Each
    // later run sees the marker and exits with 7 before it prints a port. Both uses of %1 are
    // filled by the one arg() call.
    const QString program =
        writeScript(dir, "flaky",
                    QStringLiteral("if [ -e '%1' ]; then exit 7; fi; touch '%1'; echo 'port 1'; exec sleep 1")
                        .arg(marker)
                        .toUtf8());
    auto server = BundledServer::start(program, dir.filePath(QStringLiteral("data/server")), 5s);
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] {
            // The log is opened afresh on each poll, so every look reads it from the start, with
            // whatever was added since.
            QFile log(server->logPath());
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("did not start again");
        },
        120s));
    // restarts() counts the starts that succeeded, not the attempts, so it is still 0 after the
    // studio has given up.
    EXPECT_EQ(server->restarts(), 0);
}
