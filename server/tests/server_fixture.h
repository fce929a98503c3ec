/*
 * A test's requests leave through TestServer::call and send, reach the server's port, and those
 * for the data endpoints end up in FakeData, whose maps the test can also fill or read directly.
 * Account helpers chain such requests, each taking its input from the reply before it, and pick
 * mailed codes out of the outbox folder. Time comes from a plain counter that the test moves by
 * hand. StreamClient needs only a port: its frames pile up in arrival order, and next, open and
 * sync advance one shared cursor over them, so a frame passed by one is not handed out by another.
 */
#pragma once

// A server on a temporary folder with a small in-memory data side, and blocking helpers that
// speak to it over real HTTP and WebSocket connections on 127.0.0.1.

#include "account_service.h"
#include "server_api.h"
#include "tessarine_server.h"

#include "protocol/uuid_value.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "test_wait.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_server::testing {

using tessarine_client::Json;

// Endpoints: author (getAuthorProfile, setMyPassword) and projects (get: needs a session and
// read access; touch: reports a project update; hello: no session needed; refuse: an ApiError
// with a body; fail: an unexpected exception).
class FakeData : public DataService {
public:
    std::map<std::string, Json> profiles;              // by author id
    std::map<std::string, std::string> projectOwners;  // project id → author id
    std::map<std::string, std::string> teamMembers;    // team id → author id
    // Includes the checks that call makes for get and touch, so compare differences instead of
    // totals when a test mixes both.
    int projectChecks = 0;                             // canReadProject calls so far

    bool knowsEndpoint(const std::string& e) const override { return e == "author" || e == "projects"; }
    bool knowsMethod(const std::string& e, const std::string& m) const override {
        if (e == "author") return m == "getAuthorProfile" || m == "setMyPassword";
        return e == "projects" && (m == "get" || m == "touch" || m == "hello" || m == "refuse" || m == "fail");
    }
    // Anything but hello answers true, even refuse and fail, and call depends on it when it reads
    // the session unchecked.
    bool requiresSession(const std::string& e, const std::string& m) const override {
        return !(e == "projects" && m == "hello");
    }

    Json call(const CallContext& c) override {
        if (c.endpoint == "author" && c.method == "getAuthorProfile") {
            for (const auto& [id, profile] : profiles) {
                // A request without authUserId compares against null, matches no string id and
                // gets null back. The profile is const here, so the lookup cannot add a key: a
                // profile put in by hand must carry authUserId.
                if (profile["authUserId"] == c.args.value("authUserId", Json())) return profile;
            }
            return nullptr;
        }
        const std::string projectId = c.args.value("projectId", std::string());
        // The hello, refuse and fail branches stand before the access check, so tests can use them
        // without setting up a project.
        if (c.method == "hello") return c.session ? "hello " + c.session->email : std::string("hello");
        if (c.method == "refuse")
            throw ApiError(500, "AI is off",
                           Json{{"className", "AiDisabledException"},
                                {"data", {{"__className__", "AiDisabledException"}, {"feature", "chat"}}}});
        if (c.method == "fail") throw std::runtime_error("disk on fire");
        // A missing projectId has become an empty string by now, which is refused like an unknown
        // project unless the test gave that key an owner.
        if (!canReadProject(*c.session, projectId)) throw ApiError(403, "Not your project.");
        if (c.method == "touch") {
            const Json update{
                {"__className__", "ProjectEntityUpdate"}, {"projectId", projectId}, {"entityType", "scene"}};
            // The callback may be unset. When set, it runs to its end before touch returns true.
            if (onProjectUpdate) onProjectUpdate(projectId, update);
            return true;
        }
        return Json{{"id", projectId}};
    }

    std::string createAuthorProfile(const std::string& userId, const std::string& email, bool mustChange) override {
        const std::string id = tessarine_client::UuidValue::random().toString();
        // The key and the profile's own id must stay equal. The pen name is the part of the
        // address before the @; without an @, find gives npos and substr takes the whole text.
        profiles[id] = Json{{"__className__", "AuthorProfile"},
                            {"id", id},
                            {"authUserId", userId},
                            {"penName", email.substr(0, email.find('@'))},
                            {"mustChangePassword", mustChange}};
        return id;
    }
    std::optional<Json> authorProfile(const std::string& authorId) override {
        auto it = profiles.find(authorId);
        if (it == profiles.end()) return std::nullopt;
        return it->second;
    }
    void setMustChangePassword(const std::string& authorId, bool value) override {
        // With at, an unknown author throws std::out_of_range, where plain indexing would quietly
        // create a broken profile.
        profiles.at(authorId)["mustChangePassword"] = value;
    }
    void setModerator(const std::string& authorId, bool value) override {
        profiles.at(authorId)["isModerator"] = value;
    }
    bool canReadProject(const Session& session, const std::string& projectId) override {
        // Counted before the lookup, so refused checks count too.
        ++projectChecks;
        auto it = projectOwners.find(projectId);
        return it != projectOwners.end() && it->second == session.authorId;
    }
    bool canJoinTeam(const Session& session, const std::string& teamId) override {
        // The map holds one author per team: a second assignment for the same team replaces the
        // first.
        auto it = teamMembers.find(teamId);
        return it != teamMembers.end() && it->second == session.authorId;
    }
};

struct Reply {
    // Stays 0 when the exchange ended without an HTTP status, for example on a refused connection.
    int status = 0;
    QByteArray body;
    Json json() const { return tessarine_client::parseJson(body.toStdString()); }
};

using tessarine_testing::waitUntil;

class TestServer {
public:
    // An empty dir means the fixture's own temporary folder; a test that passes a folder keeps
    // charge of it.
    explicit TestServer(std::int64_t accessSeconds = 900, QString dir = {}, ServerLimits limits = {},
                        bool lightHashing = true) {
        auto data = std::make_unique<FakeData>();
        // The pointer is taken before the move, because ownership then passes to the server.
        data_ = data.get();
        start(std::move(data), accessSeconds, std::move(dir), limits, lightHashing);
    }
    // Over the real data service (its records in the server's folder).
    struct RealData {};
    // Leaves data_ null, so data and authorOf must not be used on a server built this way.
    explicit TestServer(RealData) { start(makeDataService(temp_.path()), 900, {}, {}, true); }

    // The server reads this through options.now, so assigning to it moves time at once. With the
    // default lifetime of 900 seconds, adding 901 goes past the end of a token issued just before.
    std::int64_t clock = 1'700'000'000;

    Server& server() { return *server_; }
    FakeData& data() { return *data_; }
    quint16 port() const { return port_; }
    const QString& dir() const { return dir_; }
    // The path is filled in last, so a percent escape in it, such as %20, is not mistaken for a
    // placeholder. It must start with a slash.
    QString url(const QString& path = {}) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

private:
    void start(std::unique_ptr<DataService> data, std::int64_t accessSeconds, QString dir, ServerLimits limits,
               bool lightHashing) {
        if (dir.isEmpty()) dir = temp_.path();
        dir_ = dir;
        ServerOptions options;
        options.dataDir = dir;
        options.accessTokenSeconds = accessSeconds;
        options.now = [this] { return clock; };
        options.lightPasswordHashing = lightHashing;
        options.limits = limits;
        options.resetAnswerMillis = 20;
        options.streamRecheckMillis = 50;  // so that expired tokens are noticed quickly
        server_ = std::make_unique<Server>(options, std::move(data));
        // Port 0 lets the system choose a free one, so several servers can run side by side.
        port_ = server_->listen(0);
    }

public:

    Reply send(const QByteArray& verb, const QString& path, const QByteArray& body, const std::string& token = {}) {
        QNetworkRequest request{QUrl(url(path))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
        // An empty token sends no authorization header at all, which is how a test calls without a
        // session.
        if (!token.empty()) request.setRawHeader("authorization", QByteArray::fromStdString("Bearer " + token));
        QNetworkReply* reply = http_.sendCustomRequest(request, verb, body);
        waitUntil([reply] { return reply->isFinished(); });
        Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return out;
    }

    // Takes args by value because the method name is added to them: get with projectId p1 posts
    // both keys to /projects. A "method" key already in args is overwritten.
    Reply call(const std::string& endpoint, const std::string& method, Json args = Json::object(),
               const std::string& token = {}) {
        args["method"] = method;
        return send("POST", QString::fromStdString("/" + endpoint),
                    QByteArray::fromStdString(tessarine_client::dumpJson(args)), token);
    }

    // The code of the newest message to `email` in the outbox (empty when none carries one).
    std::string codeFor(std::string email) const {
        // Addresses are kept trimmed and in lower case.
        email = QString::fromStdString(email).trimmed().toLower().toStdString();
        QDir outbox(QDir(dir_).filePath(QStringLiteral("outbox")));
        const QStringList names = outbox.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        // Newest means last by file name, so this relies on names that sort in the order of
        // writing.
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            QFile file(outbox.filePath(*it));
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QList<QByteArray> lines = file.readAll().split('\n');
            if (lines.isEmpty() || lines[0] != QByteArray::fromStdString("to: " + email)) continue;
            for (const QByteArray& line : lines) {
                if (line.startsWith("code: ")) return line.mid(6).toStdString();
            }
            // The newest message to this address ends the search even when it has no code, so an
            // older code is never returned in its place.
            return {};
        }
        return {};
    }

    // Registers through the whole e-mail flow; answers the sign-in success JSON.
    Json signUp(const std::string& email, const std::string& password = "correct horse battery") {
        // EXPECT only records a failure and the flow goes on, so after a refused step the later
        // ones run with whatever body came back.
        const Reply started = call("emailIdp", "startRegistration", {{"email", email}});
        EXPECT_EQ(started.status, 200) << started.body.toStdString();
        const Reply verified = call("emailIdp", "verifyRegistrationCode",
                                    {{"accountRequestId", started.json()}, {"verificationCode", codeFor(email)}});
        EXPECT_EQ(verified.status, 200) << verified.body.toStdString();
        const Reply finished =
            call("emailIdp", "finishRegistration", {{"registrationToken", verified.json()}, {"password", password}});
        EXPECT_EQ(finished.status, 200) << finished.body.toStdString();
        return finished.json();
    }

    // Expects success; a test of a refused login should use call and look at the status.
    Json logIn(const std::string& email, const std::string& password) {
        const Reply reply = call("emailIdp", "login", {{"email", email}, {"password", password}});
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.json();
    }

    // The author id of the account signed in with `success`.
    std::string authorOf(const Json& success) {
        for (const auto& [id, profile] : data_->profiles) {
            if (profile["authUserId"] == success["authUserId"]) return id;
        }
        return {};
    }

private:
    // Members are destroyed in reverse order: the HTTP client first, then the server, and the
    // folder only after the server has let go of it.
    QTemporaryDir temp_;
    QString dir_;
    FakeData* data_ = nullptr;
    std::unique_ptr<Server> server_;
    quint16 port_ = 0;
    QNetworkAccessManager http_;
};

// A stream client: one WebSocket, every frame it receives kept in order.
class StreamClient {
public:
    // Returns once connected or disconnected, so a test of a refused connection can check closed
    // right afterwards.
    explicit StreamClient(quint16 port, const QString& path = QStringLiteral("/v1/websocket")) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            frames.push_back(tessarine_client::parseJson(text.toStdString()));
        });
        QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed = true; });
        socket_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
        waitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState || closed; });
    }

    // Frames stay here after next has returned them. The cursor is an index into this vector, so
    // erasing entries would make next skip frames.
    std::vector<Json> frames;
    bool closed = false;

    void sendText(const std::string& text) { socket_.sendTextMessage(QString::fromStdString(text)); }
    void sendFrame(const Json& frame) { sendText(tessarine_client::dumpJson(frame)); }
    void sendBinary(const QByteArray& bytes) { socket_.sendBinaryMessage(bytes); }

    // Waits for the next frame after those already seen.
    Json next() {
        const std::size_t want = seen_ + 1;
        // A close ends the wait early, but a frame that arrived before it is still returned.
        // Throwing when there is none also ends the loops in open and sync.
        if (!waitUntil([&] { return frames.size() >= want || closed; }) || frames.size() < want)
            throw std::runtime_error("no frame arrived");
        return frames[seen_++];
    }

    // Opens a stream; answers the "res" of the server's "omsr" for it. Frames of the connection's
    // other streams may come first (a close, a record): they stay in `frames`.
    std::string open(const std::string& endpoint, const std::string& cid, const Json& args,
                     const std::optional<std::string>& auth) {
        Json data{{"en", endpoint},
                  {"m", "connect"},
                  {"cid", cid},
                  {"args", tessarine_client::dumpJson(args)},
                  {"is", Json::array({"incoming"})}};
        if (auth) data["auth"] = "Bearer " + *auth;
        sendFrame({{"type", "omsc"}, {"data", data}});
        for (;;) {
            const Json frame = next();
            const Json data = frame.value("data", Json::object());
            const bool answer = frame.value("type", "") == "omsr";
            // Frames skipped on the way here are behind the cursor, so next will not return them;
            // look them up in frames.
            if (answer && data.value("cid", "") == cid) return data.value("res", "");
            // The server answers openings in order: no other one is pending.
            EXPECT_FALSE(answer) << tessarine_client::dumpJson(frame);
            EXPECT_NE(data.value("cid", ""), cid) << tessarine_client::dumpJson(frame);
        }
    }

    // Pings and waits for the pong; answers the frames that came before it (the server answers
    // in order, so everything it sent earlier has then arrived).
    std::vector<Json> sync() {
        sendFrame({{"type", "ping"}});
        std::vector<Json> before;
        // Starts at the cursor, not at the first frame: with A and B unread before the pong, it
        // returns A and B and leaves the cursor after the pong. An empty result shows that nothing
        // new had come.
        for (Json frame = next(); frame["type"] != "pong"; frame = next()) before.push_back(frame);
        return before;
    }

private:
    // Declared after frames and closed, so it is destroyed before them and its handlers cannot
    // touch dead members.
    QWebSocket socket_;
    std::size_t seen_ = 0;
};

}  // namespace tessarine_server::testing
