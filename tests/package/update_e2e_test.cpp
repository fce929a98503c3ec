// The update path end to end: the local server announces a newer release whose package a loopback
// file server serves; "Update Now" downloads it, checks its SHA-256 and hands it to the installer
// step, which the test records instead of letting it run. A package with a wrong digest is refused
// and deleted.

#include "local_server.h"
#include "test_wait.h"

#include "core/providers/client_provider.h"
#include "core/services/update_service.h"
#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/main_screen/update_banner.h"

#include "protocol/json.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_testing::LocalServer;
using tessarine_testing::waitUntil;

// Serves one body for every GET on 127.0.0.1 and remembers the paths asked for.
class FileServer {
public:
    // Sets up the handlers before listening, so no connection can arrive unheard. The sockets work
    // through signals, so requests are answered only while the test runs the event loop.
    explicit FileServer(QByteArray body) : body_(std::move(body)) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may come in several pieces. They are collected until the blank
                    // line that ends the headers; a GET has no body to wait for.
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    // The request line splits at its spaces: "GET /a.deb HTTP/1.1" has "/a.deb" at
                    // index 1.
                    paths_ << QString::fromLatin1(request_.split(' ').value(1));
                    request_.clear();
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.debian.binary-package\r\n"
                        "Content-Length: " +
                        QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
                    socket->write(body_);
                    // Closes only after the queued bytes have been written, so the body still
                    // arrives whole.
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free one; url() reads the chosen port back.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    // `path` must start with a slash, because it follows the port number directly.
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    const QStringList& paths() const { return paths_; }

private:
    QTcpServer server_;
    QByteArray body_;
    QByteArray request_;
    QStringList paths_;
};

// Gives 64 lowercase hex digits, the form in which the release file carries the digest.
QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A package to offer: the one scripts/package built when the run names it, else a stand-in of the
// same kind (the updater never looks inside).
QByteArray packageBytes() {
    QFile deb(qEnvironmentVariable("TESSARINE_TEST_PACKAGE"));
    if (!deb.fileName().isEmpty() && deb.open(QIODevice::ReadOnly)) return deb.readAll();
    QByteArray bytes("!<arch>\ndebian-binary   0           0     0     100644  4         `\n2.0\n");
    // Adds 307200 bytes of filler after the opening of an ar archive, whose first member holds
    // "2.0" and a newline.
    bytes.append(QByteArray(300 * 1024, 'x'));
    return bytes;
}

// Filled by the installer hooks in place of a real installation. Quits are counted rather than
// flagged, so that a second one would show.
struct Recorded {
    QString program;
    QStringList arguments;
    int quits = 0;
};

// A signed-in author's studio with its update banner, against a server that reads `releaseFile`.
struct UpdateFixture {
    // Declared first because the two paths below are built from it. Members are destroyed in
    // reverse order, so the folder is removed only after the container, the client and the server
    // are gone.
    QTemporaryDir dir;
    QString releaseFile = dir.filePath(QStringLiteral("release.json"));
    QString tempDir = dir.filePath(QStringLiteral("tmp"));
    // Read before the constructor body changes the variable. A null array means it was unset,
    // which the destructor tells apart from set but empty.
    QByteArray oldTmp = qgetenv("TMPDIR");
    QString oldVersion = QCoreApplication::applicationVersion();
    std::unique_ptr<LocalServer> server;
    std::shared_ptr<tessarine_testing::SignedInClient> author;
    tessarine_studio::testing::ShellTestEnv shell;
    Recorded recorded;
    std::unique_ptr<ProviderContainer> container;

    // The order matters: the release variable must be in the environment before the server process
    // is created, and the account must exist before the author signs in.
    UpdateFixture() {
        // The server inherits the variable; the downloads land in our own temporary folder.
        qputenv("TESSARINE_RELEASE_FILE", releaseFile.toUtf8());
        QDir().mkpath(tempDir);
        qputenv("TMPDIR", tempDir.toUtf8());
        // Older than the 0.2.0 that publish() announces, so the release counts as an update.
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
        server = std::make_unique<LocalServer>();
        author = std::make_shared<tessarine_testing::SignedInClient>(server->address());
        tessarine_testing::await(server->registerAccount(author->client, "reader@example.com", "a long password"));
        author->signIn("reader@example.com", "a long password");

        UpdateInstaller installer;
        installer.command = {QStringLiteral("/opt/recorder/install"), QStringLiteral("--package")};
        // Returning true reports a successful launch, so the updater goes on to quit. The hooks
        // hold `this`, so the fixture must stay where it was built.
        installer.startDetached = [this](const QString& program, const QStringList& arguments) {
            recorded.program = program;
            recorded.arguments = arguments;
            return true;
        };
        installer.quit = [this] { ++recorded.quits; };
        auto overrides = shell.overrides();
        // This shared_ptr points at the client inside the signed-in author but shares ownership of
        // the whole author, so the client cannot outlive the object that holds it.
        overrides.push_back(
            clientProvider.overrideWithValue(std::shared_ptr<tessarine_client::Client>(author, &author->client)));
        // The lambda keeps its own copy of `installer`, since the local one ends with this
        // constructor.
        overrides.push_back(updateEnvironmentProvider.overrideWith(
            [installer](Ref ref) { return makeSystemUpdateEnvironment(ref.container(), installer); }));
        container = std::make_unique<ProviderContainer>(overrides);
    }
    // The environment and the application version belong to the whole process, so they are put
    // back for the tests that follow.
    ~UpdateFixture() {
        qunsetenv("TESSARINE_RELEASE_FILE");
        if (oldTmp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", oldTmp);
        QCoreApplication::setApplicationVersion(oldVersion);
    }

    // Call it before building the banner, so that the release is there when the banner looks for
    // one. It returns void because ASSERT_TRUE needs that. The file is flushed and closed when
    // `out` goes out of scope.
    void publish(const QString& url, const QString& digest) {
        tessarine_client::Json release = {{"version", "0.2.0"},
                                          {"buildNumber", 2},
                                          {"releaseNotes", "* Installs like a Linux program"},
                                          {"isRequired", false},
                                          {"downloadUrl", url.toStdString()},
                                          {"packageFormat", "deb"},
                                          {"sha256", digest.toStdString()}};
        tessarine_client::Json file = {{"release", release},
                                       {"downloadLinks", {{"version", "0.2.0"}, {"linuxDebUrl", url.toStdString()}}}};
        QFile out(releaseFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump()));
    }

    // Every package file left under the temporary folder.
    QStringList packagesLeft() const {
        QStringList found;
        QDirIterator it(tempDir, {QStringLiteral("*.deb")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) found << it.next();
        return found;
    }
};

TEST(UpdatePath, UpdateNowDownloadsTheVerifiedPackageAndHandsItToTheInstaller) {
    UpdateFixture f;
    const QByteArray package = packageBytes();
    FileServer files(package);
    f.publish(files.url(QStringLiteral("/releases/tessarine-studio_0.2.0_amd64.deb")), sha256Hex(package));

    UpdateBanner banner(*f.container);
    ASSERT_TRUE(waitUntil([&] { return banner.text() == QStringLiteral("Tessarine Studio 0.2.0 is available"); }))
        << banner.text().toStdString();
    ASSERT_TRUE(banner.pressButton(QStringLiteral("Update Now")));
    // Waits for either outcome, so a failed update ends the wait at once and the banner's text is
    // printed as the reason.
    ASSERT_TRUE(waitUntil([&] {
        return f.recorded.quits > 0 || banner.text().startsWith(QStringLiteral("Update failed"));
    })) << banner.text().toStdString();

    EXPECT_EQ(files.paths(), QStringList{QStringLiteral("/releases/tessarine-studio_0.2.0_amd64.deb")});
    EXPECT_EQ(f.recorded.quits, 1);
    // The updater runs bash with one argument, the path of a script it wrote. The test reads that
    // script and never runs it.
    ASSERT_EQ(f.recorded.program, QStringLiteral("bash"));
    ASSERT_EQ(f.recorded.arguments.size(), 1);
    QFile script(f.recorded.arguments.first());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());

    // The package the script installs is the one downloaded, whole and verified.
    const QStringList left = f.packagesLeft();
    // Exactly one package must be left, so the PKG line below can only be compared with the file
    // that was downloaded.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("PKG='%1'").arg(left.first()))) << text.toStdString();
    // Each word of the installer command is quoted by itself, and a failed installation ends the
    // script there.
    EXPECT_TRUE(text.contains(QStringLiteral("'/opt/recorder/install' '--package' \"$PKG\" || exit 1")))
        << text.toStdString();
    // The newline is part of the match: without it, process 123 would also match a script that
    // names 1234.
    EXPECT_TRUE(text.contains(QStringLiteral("APP_PID=%1\n").arg(QCoreApplication::applicationPid())));
    QFile downloaded(left.first());
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(sha256Hex(downloaded.readAll()), sha256Hex(package));
}

TEST(UpdatePath, APackageWithAWrongDigestIsRefusedAndDeleted) {
    UpdateFixture f;
    FileServer files(packageBytes());
    // A well-formed digest of other bytes, so the refusal has to come from comparing digests and
    // not from a malformed value.
    f.publish(files.url(QStringLiteral("/releases/tessarine-studio_0.2.0_amd64.deb")),
              sha256Hex("a different package"));

    UpdateBanner banner(*f.container);
    ASSERT_TRUE(waitUntil([&] { return banner.text() == QStringLiteral("Tessarine Studio 0.2.0 is available"); }));
    ASSERT_TRUE(banner.pressButton(QStringLiteral("Update Now")));
    ASSERT_TRUE(waitUntil([&] { return banner.text().startsWith(QStringLiteral("Update failed")); }))
        << banner.text().toStdString();

    EXPECT_EQ(banner.text(),
              QStringLiteral("Update failed: The downloaded package does not match its published SHA-256 digest."));
    // The file was fetched once: the refusal came after the download, and the updater did not try
    // again.
    EXPECT_EQ(files.paths().size(), 1);
    EXPECT_TRUE(f.packagesLeft().isEmpty()) << f.packagesLeft().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(f.recorded.program.isEmpty()) << "the installer was started";
    EXPECT_EQ(f.recorded.quits, 0);
}

}  // namespace
