/*
 * Tests the server as a separate program, through its command line, its standard output and HTTP
 * on the loopback address. A test gives it a temporary data folder, usually adds accounts with a
 * run that ends by itself, then starts the server and reads the port from its first line of
 * output. Signing in answers a token and an authUserId, which later calls send back. Command-line
 * runs and the running server share nothing but the data folder, so what one writes there the
 * other must find. Each server is asked to terminate and waited for before its folder goes.
 */
#include "server_fixture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <memory>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tessarine_server::testing {
namespace {

// Runs the server program to its end; answers its exit code.
int runToEnd(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    // QStringLiteral needs a literal, so TESSARINE_SERVER_EXE has to be defined by the build as a
    // quoted path.
    process.start(QStringLiteral(TESSARINE_SERVER_EXE), arguments);
    process.waitForFinished(60000);
    // Replaces what the caller's array held, so one array can serve several runs.
    if (output) *output = process.readAllStandardOutput();
    return process.exitCode();
}

// Starts the server program on the data folder; answers the port it reports, 0 when it reports none.
int serve(QProcess& server, const QString& dataDir) {
    server.start(QStringLiteral(TESSARINE_SERVER_EXE), {QStringLiteral("--data"), dataDir});
    // Waits for a whole line or for the end of the process; without the second condition a server
    // that fails to start would hold the test until the wait runs out.
    if (!waitUntil([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; })) return 0;
    // From "port 8123" this takes what follows the first five characters, 8123. A missing line or
    // text that is no number turns into 0. The process belongs to the caller and keeps running
    // after the return.
    return server.readLine().trimmed().mid(5).toInt();
}

// Follows one account from the command line to its profile: made once, refused the second time,
// signed in over HTTP, then looked up with the token.
TEST(ExecutableTest, PrintsItsPortFirstAndServesAccountsMadeFromTheCommandLine) {
    QTemporaryDir dir;
    QByteArray output;
    ASSERT_EQ(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("add-account"),
                        QStringLiteral("ana@example.org"), QStringLiteral("correct horse battery"),
                        QStringLiteral("--must-change-password")},
                       &output),
              0);
    EXPECT_TRUE(output.startsWith("account "));
    // The address is taken by now, so the same command must fail.
    EXPECT_NE(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("add-account"),
                        QStringLiteral("ana@example.org"), QStringLiteral("correct horse battery")}),
              0);
    // Without a data folder the program must exit with an error instead of serving.
    EXPECT_NE(runToEnd({QStringLiteral("--port"), QStringLiteral("0")}), 0);

    QProcess server;
    // Port 0 lets the system choose a free port, so test runs do not collide; the number then has
    // to come from the output.
    server.start(QStringLiteral(TESSARINE_SERVER_EXE),
                 {QStringLiteral("--data"), dir.path(), QStringLiteral("--port"), QStringLiteral("0"),
                  QStringLiteral("--access-token-seconds"), QStringLiteral("60")});
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }));
    const QByteArray first = server.readLine().trimmed();
    // Stops here if something else is printed first, since the port is cut out of this very line.
    ASSERT_TRUE(first.startsWith("port ")) << first.toStdString();
    const int port = first.mid(5).toInt();
    ASSERT_GT(port, 0);

    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/emailIdp").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply =
        http.post(request, R"({"email":"ana@example.org","password":"correct horse battery","method":"login"})");
    // The reply finishes only while Qt's event loop runs, so the test waits through waitUntil and
    // does not block.
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const Json success = tessarine_client::parseJson(reply->readAll().toStdString());
    reply->deleteLater();

    // The account's profile exists and asks for a new password.
    QNetworkRequest profileRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/author").arg(port)));
    profileRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The token from the login goes along as a bearer token, and the body names the same user by
    // authUserId.
    profileRequest.setRawHeader("authorization",
                                QByteArray::fromStdString("Bearer " + success["token"].get<std::string>()));
    QNetworkReply* profile =
        http.post(profileRequest, QByteArray::fromStdString(tessarine_client::dumpJson(
                                      Json{{"authUserId", success["authUserId"]}, {"method", "getAuthorProfile"}})));
    ASSERT_TRUE(waitUntil([&] { return profile->isFinished(); }));
    EXPECT_EQ(profile->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const Json body = tessarine_client::parseJson(profile->readAll().toStdString());
    EXPECT_EQ(body["mustChangePassword"], true);
    // The command gave no pen name; the one expected is the part of the address before the @.
    EXPECT_EQ(body["penName"], "ana");
    profile->deleteLater();

    // Asks the server to stop and waits up to ten seconds, so that it is normally gone before its
    // data folder is removed.
    server.terminate();
    server.waitForFinished(10000);
}

// Gives no password argument and writes it to the program's input instead, then looks at the
// permissions of everything the two runs left in the folder.
TEST(ExecutableTest, AddAccountReadsThePasswordFromStandardInputAndKeepsTheDataPrivate) {
    QTemporaryDir dir;
    QProcess process;
    process.start(
        QStringLiteral(TESSARINE_SERVER_EXE),
        {QStringLiteral("--data"), dir.path(), QStringLiteral("add-account"), QStringLiteral("ana@example.org")});
    process.write("correct horse battery\n");
    // Closing the channel gives the program an end of input, so that it cannot wait for more after
    // the line.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    // The server signs the account in with that password, and everything it wrote is private.
    QProcess server;
    server.start(QStringLiteral(TESSARINE_SERVER_EXE), {QStringLiteral("--data"), dir.path()});
    // No port was asked for here; the server still reports the one it listens on.
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }));
    const int port = server.readLine().trimmed().mid(5).toInt();
    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/emailIdp").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Sent for what it leaves on disk: the message in the outbox is one of the entries counted
    // below. Its own status is not checked.
    QNetworkReply* reply = http.post(request, R"({"email":"ana@example.org","method":"startPasswordReset"})");
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    QNetworkReply* login =
        http.post(request, R"({"email":"ana@example.org","password":"correct horse battery","method":"login"})");
    ASSERT_TRUE(waitUntil([&] { return login->isFinished(); }));
    EXPECT_EQ(login->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The server is stopped before the walk, so files do not come and go while they are looked at.
    server.terminate();
    server.waitForFinished(10000);

    // In Qt's permission flags 0x70 is the group and 0x07 is everyone else, so the mask 0x0077
    // leaves the owner's bits out of the check.
    EXPECT_EQ(QFileInfo(dir.path()).permissions() & 0x0077, 0) << "the data folder";
    // Includes hidden entries and subfolders, so a dot file deep in the tree is checked too.
    QDirIterator it(dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Group and other bits: none.
        EXPECT_EQ(entry.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  0)
            << entry.filePath().toStdString();
        ++seen;
    }
    // Without a lower bound, a walk that found nothing would pass the loop above.
    EXPECT_GE(seen, 4);  // the databases, the key, the outbox and its message
}

// A signed-in call on a running server; answers status and body.
std::pair<int, QByteArray> postCall(QNetworkAccessManager& http, int port, const QString& endpoint, const QByteArray& token,
                                    const Json& args) {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(endpoint)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A login has no token yet, so an empty one sends no header at all.
    if (!token.isEmpty()) request.setRawHeader("authorization", "Bearer " + token);
    QNetworkReply* reply = http.post(request, QByteArray::fromStdString(tessarine_client::dumpJson(args)));
    waitUntil([&] { return reply->isFinished(); });
    reply->deleteLater();
    // deleteLater above only schedules the deletion for the event loop, so the reply can still be
    // read here. A call that got no answer has no status attribute and gives 0.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// Mixes runs of the command line with calls to a server that is already up: what a command writes
// to the data folder must show in the next answer.
TEST(ExecutableTest, StaffRepliesAndConsentRequestsComeFromTheCommandLineAndFilesDownload) {
    QTemporaryDir dir;
    ASSERT_EQ(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("add-account"),
                        QStringLiteral("ana@example.org"), QStringLiteral("correct horse battery")}),
              0);
    QProcess server;
    server.start(QStringLiteral(TESSARINE_SERVER_EXE), {QStringLiteral("--data"), dir.path()});
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }));
    const int port = server.readLine().trimmed().mid(5).toInt();
    ASSERT_GT(port, 0);
    QNetworkAccessManager http;
    const auto [loginStatus, loginBody] = postCall(
        http, port, QStringLiteral("emailIdp"), {},
        Json{{"email", "ana@example.org"}, {"password", "correct horse battery"}, {"method", "login"}});
    ASSERT_EQ(loginStatus, 200);
    const QByteArray token = QByteArray::fromStdString(tessarine_client::parseJson(loginBody.toStdString())["token"]);

    // Opens the first ticket of a fresh data folder, which the command below addresses as
    // T-000001. The HTTP calls use the id from the answer instead.
    const auto [submitStatus, submitted] = postCall(
        http, port, QStringLiteral("supportTicket"), token,
        Json{{"method", "submit"}, {"subject", "Hi"}, {"description", "[]"}, {"platform", "Linux"}});
    ASSERT_EQ(submitStatus, 200) << submitted.toStdString();
    const Json ticket = tessarine_client::parseJson(submitted.toStdString());

    // Staff reply by number, while the server runs; an unknown number fails.
    QByteArray output;
    // Runs as a second process on the same data folder while the server has it open, so both must
    // be able to work on the store at once.
    EXPECT_EQ(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("staff-reply"), QStringLiteral("T-000001"),
                        QStringLiteral("Fixed in the next release.")}),
              0);
    EXPECT_NE(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("staff-reply"), QStringLiteral("T-000404"),
                        QStringLiteral("Nobody")}),
              0);
    const auto [listStatus, listed] = postCall(http, port, QStringLiteral("supportTicket"), token,
                                               Json{{"method", "listComments"}, {"ticketId", ticket["id"]}});
    ASSERT_EQ(listStatus, 200);
    const Json comments = tessarine_client::parseJson(listed.toStdString());
    // Exactly one comment: the reply to the unknown number left nothing on this ticket.
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]["isStaffReply"], true);

    // The scopes are parted once by a comma and once by a space. Both must separate, which gives
    // the three scopes counted below.
    ASSERT_EQ(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("add-consent-request"),
                        QStringLiteral("llm-client"), QStringLiteral("https://example.org/mcp"),
                        QStringLiteral("workspace:read,workspace:write workspace:delete")},
                       &output),
              0);
    const QString requestId = QString::fromUtf8(output.trimmed());
    // Text that is no UUID parses to the null one, so this also fails when the command prints
    // anything besides the id.
    EXPECT_FALSE(QUuid::fromString(requestId).isNull()) << output.toStdString();
    const auto [consentStatus, consent] = postCall(http, port, QStringLiteral("connectorOAuth"), token,
                                                   Json{{"method", "getPendingConsent"}, {"requestId", requestId.toStdString()}});
    ASSERT_EQ(consentStatus, 200) << consent.toStdString();
    EXPECT_EQ(tessarine_client::parseJson(consent.toStdString())["scopes"].size(), 3u);

    // An attachment that is no picture is served as a download, a picture as itself.
    for (const auto& [bytes, downloads] : {std::pair{QByteArray("<html><script>alert(1)</script>"), true},
                                           std::pair{QByteArray("\x89PNG\r\n\x1a\n....", 12), false}}) {
        Json list = Json::array();
        for (char b : bytes) list.push_back(static_cast<unsigned char>(b));
        const auto [uploadStatus, url] =
            postCall(http, port, QStringLiteral("supportTicket"), token,
                     Json{{"method", "uploadAttachment"}, {"fileBytes", list}, {"fileName", "a"}, {"ticketId", ticket["id"]}});
        ASSERT_EQ(uploadStatus, 200) << url.toStdString();
        // The upload answers the file's address as a JSON string, which is fetched as it stands,
        // without the token header.
        QNetworkReply* file =
            http.get(QNetworkRequest(QUrl(QString::fromStdString(tessarine_client::parseJson(url.toStdString()).get<std::string>()))));
        ASSERT_TRUE(waitUntil([&] { return file->isFinished(); }));
        EXPECT_EQ(file->readAll(), bytes);
        // Compares the test for the header with the flag, so the header must be there for the HTML
        // and must not be there for the picture.
        EXPECT_EQ(file->rawHeader("Content-Disposition") == "attachment", downloads);
        EXPECT_EQ(file->rawHeader("X-Content-Type-Options") == "nosniff", downloads);
        file->deleteLater();
    }
    server.terminate();
    server.waitForFinished(10000);
}

// The server process's resident memory in bytes, from /proc; 0 when it cannot be read.
qint64 residentBytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel writes the figure in kB: "VmRSS:   1234 kB" is cut to 1234 and gives 1263616
        // bytes.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// One call to a running server program; answers its status and body.
Reply postTo(QNetworkAccessManager& http, int port, const std::string& endpoint, Json args,
             const std::string& token = {}) {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QString::fromStdString(endpoint))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The token is optional, as a login is sent before there is one.
    if (!token.empty()) request.setRawHeader("authorization", QByteArray::fromStdString("Bearer " + token));
    QNetworkReply* reply = http.post(request, QByteArray::fromStdString(tessarine_client::dumpJson(args)));
    // Allows a full minute, because some calls, such as drawing a PDF, take long. A timeout is
    // recorded as a failure but does not stop the test; the status is then 0.
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, std::chrono::milliseconds(60000)));
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return out;
}

// The server program draws a script's PDF off its loop, on exactly the pages it counts: a script
// of many short speeches, where a blank line inside each speech would add pages.
TEST(ExecutableTest, AScriptPdfHasThePagesTheScriptCounts) {
    QTemporaryDir dir;
    ASSERT_EQ(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("add-account"),
                        QStringLiteral("ana@example.org"), QStringLiteral("correct horse battery")}),
              0);
    QProcess server;
    const int port = serve(server, dir.path());
    ASSERT_GT(port, 0);

    QNetworkAccessManager http;
    const Reply login = postTo(http, port, "emailIdp",
                               {{"method", "login"}, {"email", "ana@example.org"}, {"password", "correct horse battery"}});
    ASSERT_EQ(login.status, 200) << login.body.toStdString();
    const Json success = login.json();
    const std::string token = success["token"].get<std::string>();
    // The profile is needed whole, since createProject below takes the record itself as
    // authorProfile.
    const Reply profile =
        postTo(http, port, "author", {{"method", "getAuthorProfile"}, {"authUserId", success["authUserId"]}}, token);
    ASSERT_EQ(profile.status, 200);
    const Reply project = postTo(
        http, port, "projects",
        {{"method", "createProject"}, {"req", {{"authorProfile", profile.json()}, {"name", "Gull Rock"}, {"type", "fiction"}}}},
        token);
    ASSERT_EQ(project.status, 200) << project.body.toStdString();
    const char* now = "2026-03-01T10:00:00.000Z";
    const Reply document = postTo(
        http, port, "screenplay",
        {{"method", "createDocument"}, {"projectId", project.json()["id"]}, {"title", "Pilot"}, {"now", now}}, token);
    ASSERT_EQ(document.status, 200) << document.body.toStdString();
    const Json documentId = document.json()["id"];

    Json blocks = Json::array();
    auto add = [&](const char* type, const std::string& text) {
        blocks.push_back({{"__className__", "ScreenplayBlock"},
                          {"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                          {"documentId", documentId},
                          {"sortOrder", static_cast<int>(blocks.size())},
                          {"elementType", type},
                          {"text", text},
                          {"createdAt", now}});
    };
    add("sceneHeading", "EXT. GULL ROCK LIGHTHOUSE - NIGHT");
    for (int i = 0; i < 150; ++i) {
        // The two names take turns, so no speaker follows on from himself.
        add("character", i % 2 ? "MARA" : "TOBIAS");
        add("dialogue", "Keep the lamp lit.");
    }
    const Reply saved = postTo(http, port, "screenplay",
                               {{"method", "saveBlocks"},
                                {"documentId", documentId},
                                {"blocks", blocks},
                                {"now", now},
                                {"expectedRevisionToken", nullptr}},
                               token);
    ASSERT_EQ(saved.status, 200) << saved.body.left(300).toStdString();
    const std::int64_t pages = saved.json()["pageCount"].get<std::int64_t>();
    // 150 speeches of three lines each (blank, cue, one line of dialogue) after a heading: 451
    // lines, 55 a page, with a speech never parted from its cue.
    EXPECT_GE(pages, 9);
    EXPECT_LE(pages, 10);

    const Reply pdf =
        postTo(http, port, "screenplay", {{"method", "exportScript"}, {"documentId", documentId}, {"format", "pdf"}}, token);
    ASSERT_EQ(pdf.status, 200) << pdf.body.left(300).toStdString();
    // JSON cannot hold raw bytes, so the PDF comes as a base64 string.
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(pdf.json().get<std::string>()));
    ASSERT_TRUE(bytes.startsWith("%PDF")) << bytes.left(20).toStdString();
    // Page objects, however the writer spaces their names ("/Pages" is the tree, not a page).
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search. The count must equal the number saveBlocks answered, not merely lie in the range
    // above.
    EXPECT_EQ(QString::fromLatin1(bytes).count(page), pages);
    // The progress of the script counts the same pages.
    const Reply progress = postTo(
        http, port, "creativeProgress",
        {{"method", "getCreativeProgress"}, {"documentType", "screenplay"}, {"documentId", documentId}}, token);
    ASSERT_EQ(progress.status, 200) << progress.body.toStdString();
    // A third place that counts pages, and it must agree with the other two.
    EXPECT_EQ(progress.json()["unitCount"], pages);

    server.terminate();
    server.waitForFinished(10000);
}

// Accounts made from the command line start the first-run setup where the option says: at its
// start unless told otherwise; a step outside 0..4 is refused before anything is made.
TEST(ExecutableTest, NewAccountsStartTheSetupAtTheStepGiven) {
    QTemporaryDir dir;
    const QString password = QStringLiteral("correct horse battery");
    // An account to make: the options added to its command, and the step its profile must then
    // show. An empty list stands for the default, step 0.
    struct Case {
        const char* email;
        QStringList extra;
        std::int64_t step;
    } cases[] = {
        {"ana@example.org", {}, 0},
        {"ben@example.org", {QStringLiteral("--new-account-setup-step"), QStringLiteral("4")}, 4},
        {"cy@example.org", {QStringLiteral("--new-account-setup-step"), QStringLiteral("2")}, 2},
    };
    for (const auto& c : cases)
        ASSERT_EQ(runToEnd(QStringList{QStringLiteral("--data"), dir.path(), QStringLiteral("add-account"),
                                       QString::fromLatin1(c.email), password} +
                           c.extra),
                  0)
            << c.email;
    // One above the range, one below it and one that is no number. The exit code must be exactly
    // 2, so a run that fails with another code does not pass.
    for (const char* refused : {"5", "-1", "two"})
        EXPECT_EQ(runToEnd({QStringLiteral("--data"), dir.path(), QStringLiteral("add-account"),
                            QStringLiteral("dee@example.org"), password, QStringLiteral("--new-account-setup-step"),
                            QString::fromLatin1(refused)}),
                  2)
            << refused;

    QProcess server;
    // Started after the accounts were made, so the steps are read back from the data folder.
    const int port = serve(server, dir.path());
    ASSERT_GT(port, 0);
    QNetworkAccessManager http;
    for (const auto& c : cases) {
        const Reply login =
            postTo(http, port, "emailIdp", {{"method", "login"}, {"email", c.email}, {"password", password.toStdString()}});
        ASSERT_EQ(login.status, 200) << c.email;
        const Json success = login.json();
        const Reply profile = postTo(http, port, "author",
                                     {{"method", "getAuthorProfile"}, {"authUserId", success["authUserId"]}},
                                     success["token"].get<std::string>());
        ASSERT_EQ(profile.status, 200) << c.email;
        // The step is read from the profile over HTTP, the way a client gets it.
        EXPECT_EQ(profile.json()["setupStep"], c.step) << c.email;
    }
    // Nothing was made by the refused calls.
    EXPECT_NE(postTo(http, port, "emailIdp",
                     {{"method", "login"}, {"email", "dee@example.org"}, {"password", password.toStdString()}})
                  .status,
              200);
    server.terminate();
    server.waitForFinished(10000);
}

// Bodies declared at a terabyte and sent, 200 MiB in all over a bounded number of loopback
// connections: each is refused from its head, and the server's memory stays small.
TEST(ExecutableTest, MemoryStaysBoundedWhileHugeBodiesAreStreamed) {
    QTemporaryDir dir;
    QProcess server;
    const int port = serve(server, dir.path());
    ASSERT_GT(port, 0);
    // The process id leads to the server's own entry in /proc, from which its memory is read.
    const qint64 pid = server.processId();

    // 200 MiB are 209715200 bytes, more than the 200000000 allowed for the peak at the end. A
    // server that kept what it was sent would go over the bound.
    constexpr qint64 kTotal = 200LL * 1024 * 1024;
    // Ends the test when the server closes connections so early that the total is not reached.
    constexpr int kMaxConnections = 40;
    const QByteArray chunk(256 * 1024, 'x');
    // The handlers below hold this and the other counters by reference, so the counters are
    // declared before the sockets and outlive them.
    qint64 sent = 0;
    qint64 peak = residentBytes(pid);
    int refused = 0;
    int opened = 0;
    // True from the opening of a connection until it is closed; connections run one after another,
    // not side by side.
    bool current = false;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;

    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes(pid)); });
    // Samples every 20 ms, to catch a peak that is gone again by the end. The timer fires while
    // waitUntil runs the event loop.
    sampler.start(20);

    auto openNext = [&] {
        if (opened >= kMaxConnections) return;
        ++opened;
        current = true;
        auto socket = std::make_unique<QTcpSocket>();
        // The owning pointer moves into the vector below; the handlers keep this plain one.
        QTcpSocket* s = socket.get();
        // Shared by the handlers of one socket, which go on running after openNext has returned.
        auto answer = std::make_shared<QByteArray>();
        // Keeps no more than a few chunks in flight, so that the server sets the pace.
        auto topUp = [s, &sent, &chunk, answer] {
            // Fills up while less than 1 MiB, four chunks of 256 KiB, is still waiting in the
            // socket. Without this limit the whole total would be queued in the test's own memory
            // at once. What counts as sent is what the socket has accepted.
            while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 4 * chunk.size() &&
                   sent < kTotal)
                sent += s->write(chunk);
            // All sent and answered: the server would otherwise wait for the rest of the body.
            if (sent >= kTotal && s->bytesToWrite() == 0 && !answer->isEmpty() &&
                s->state() == QAbstractSocket::ConnectedState)
                s->disconnectFromHost();
        };
        QObject::connect(s, &QTcpSocket::connected, [s, topUp] {
            // Declares a body of 10^12 bytes and sends the head by itself; the first part of the
            // body follows from topUp.
            s->write("POST /projects HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n");
            topUp();
        });
        // Each write that leaves the buffer makes room, and topUp refills it.
        QObject::connect(s, &QTcpSocket::bytesWritten, topUp);
        QObject::connect(s, &QTcpSocket::readyRead, [s, answer, topUp] {
            *answer += s->readAll();
            // The answer may come after the last byte was sent, so the check for closing has to
            // run here as well.
            topUp();
        });
        // The end of a connection, whichever side closed it. It counts as refused only if the
        // answer began with a 413, and clearing the flag lets the next one open.
        QObject::connect(s, &QAbstractSocket::stateChanged, [&, answer](QAbstractSocket::SocketState state) {
            if (state != QAbstractSocket::UnconnectedState) return;
            if (answer->startsWith("HTTP/1.1 413")) ++refused;
            current = false;
        });
        // Connects only after the handlers are in place, so no signal is missed.
        s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        // The sockets stay until the end, so none is destroyed inside its own handler. When the
        // vector grows only the pointers move, and the plain pointer stays good.
        sockets.push_back(std::move(socket));
    };

    EXPECT_TRUE(waitUntil(
        [&] {
            // The condition also does the work: whenever no connection is open and bytes are left,
            // it opens the next one. The wait ends once the last connection is closed and either
            // the total is sent or the 40 are used up.
            if (!current && sent < kTotal) openNext();
            return (sent >= kTotal && !current) || (!current && opened >= kMaxConnections);
        },
        std::chrono::milliseconds(120000)));
    sampler.stop();
    // One last reading, for growth since the timer's last tick.
    peak = std::max(peak, residentBytes(pid));

    EXPECT_GE(sent, kTotal);
    // Every connection opened must have been answered with a 413; one dropped without an answer
    // makes the numbers differ.
    EXPECT_EQ(refused, opened);
    // Memory that could not be read counts as 0 and would pass the upper bound below, so this
    // check has to go with it.
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 200LL * 1000 * 1000) << "peak resident memory " << peak;
    // Destroys the sockets while the variables their handlers write to still exist.
    sockets.clear();

    server.terminate();
    server.waitForFinished(10000);
}

}  // namespace
}  // namespace tessarine_server::testing
