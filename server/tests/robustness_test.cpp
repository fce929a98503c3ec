/*
 * Sends the server broken, oversized, unfinished and costly input, and checks that it is refused
 * in a definite way while other callers are still served. TestServer and StreamClient carry input
 * that is malformed only in its content; RawClient writes bytes straight to a socket, for requests
 * that break the protocol, stop halfway or must be in flight together. Its sockets belong to the
 * test thread, so what they received and whether they closed is updated while a wait runs the
 * event loop. The last group calls the functions that scan a body before parsing, then times a
 * cheap call while heavy bodies arrive.
 */
#include "server_fixture.h"

#include "dispatcher.h"

#include <QHostAddress>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>

namespace tessarine_server::testing {
namespace {

// Meant for refusals: data has to be an object, since value throws on other types. A missing
// reason gives an empty text, which matches none of the expected reasons.
std::string refusalReason(const Reply& reply) { return reply.json()["data"].value("reason", std::string()); }

// The brackets balance, so depth is the only unusual thing about the text: deep(3, '[', ']') is
// "[[[]]]".
QByteArray deep(int depth, char open, char close) { return QByteArray(depth, open) + QByteArray(depth, close); }

TEST(RobustnessTest, MalformedBodiesGetA4xxAndTheServerGoesOn) {
    TestServer t;
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    // The 18 bodies go to three endpoints each, 54 requests to one server. What is wrong with a
    // body depends on the endpoint, since a login body names a method that belongs to /emailIdp,
    // so the test asks for the 4xx range and not for one status.
    const std::vector<QByteArray> bodies = {
        R"({"method":"hello")",
        R"({"method":"hel)",
        "\x7b\x22\xff\xfe\x22\x3a\x31\x7d",
        deep(200000, '[', ']'),
        "{\"a\":" + deep(200000, '[', ']') + ",\"method\":5}",
        R"({"method":")" + QByteArray(8 * 1024 * 1024, 'm') + R"("})",
        "null",
        "true",
        "12",
        R"("hello")",
        "[]",
        R"({"method":null})",
        R"({"method":["hello"]})",
        R"({"method":{"name":"hello"}})",
        QByteArray("\0\0\0\0", 4),
        R"({"method":"login","email":5,"password":null})",
        R"({"method":"verifyRegistrationCode","accountRequestId":{},"verificationCode":[]})",
        R"({"method":"refreshAccessToken","refreshToken":")" + QByteArray(100000, '.') + R"("})",
    };
    const std::vector<QString> paths = {QStringLiteral("/projects"), QStringLiteral("/emailIdp"),
                                        QStringLiteral("/jwtRefresh")};
    for (const QString& path : paths) {
        for (const QByteArray& body : bodies) {
            // The token lets the 8 MiB body be read at all; without a sign-in a body of that size
            // can be refused on its length, and the over-long method name would go untested.
            const Reply reply = t.send("POST", path, body, token);
            EXPECT_GE(reply.status, 400) << path.toStdString() << " " << body.left(60).toStdString();
            EXPECT_LT(reply.status, 500) << path.toStdString() << " " << body.left(60).toStdString();
        }
    }
    EXPECT_EQ(t.call("projects", "hello", {}, token).json(), "hello ana@example.org");
}

TEST(RobustnessTest, UnreadableFramesGetBrmAndTheConnectionGoesOn) {
    TestServer t;
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    StreamClient client(t.port());
    // The list moves from text that is no JSON, through JSON of the wrong shape, to messages of a
    // known type with a missing or wrongly typed field. All of it goes over one connection.
    const std::vector<std::string> frames = {
        "{\"type\":\"ping\"",
        "not json at all",
        std::string(100000, '[') + std::string(100000, ']'),
        "[]",
        "42",
        R"({"type":5})",
        R"({"type":"launch"})",
        R"({"type":"omsc"})",
        R"({"type":"omsc","data":[]})",
        R"({"type":"omsc","data":{"en":"presence","m":"connect"}})",
        R"({"type":"omsc","data":{"en":"presence","m":"connect","cid":"x","args":{}}})",
        R"({"type":"omsc","data":{"en":"presence","m":"connect","cid":"x","args":"{}","is":"incoming"}})",
        R"({"type":"omsc","data":{"en":"presence","m":"connect","cid":"x","args":"{}","is":[1]}})",
        R"({"type":"omsc","data":{"en":"presence","m":"connect","cid":"x","args":"{}","auth":7}})",
        R"({"type":"msm","data":{"en":"presence","m":"connect","cid":"x"}})",
        R"({"type":"msm","data":{"en":"presence","m":"connect","cid":"x","o":"ping"}})",
        R"({"type":"msm","data":{"en":"presence","m":"connect","cid":"x","p":3,"o":{"className":"String","data":"x"}}})",
        R"({"type":"cmsc","data":{"en":"presence","m":"connect","cid":"x"}})",
        R"({"type":"cmsc","data":{"en":"presence","m":"connect","cid":"x","cr":"maybe"}})",
        R"({"type":"msse","data":{"en":"presence","m":"connect","cid":"x","ex":5}})",
        R"({"type":"omsc","data":{"en":)" + std::string(1024 * 1024, '"') + "}}",
    };
    // Each frame is answered before the next is sent, so an answer can be matched to its frame,
    // and a state left broken by one frame would show on the following one.
    for (const std::string& text : frames) {
        client.sendText(text);
        const Json answer = client.next();
        EXPECT_EQ(answer["type"], "brm") << text.substr(0, 80);
        // The refused text comes back whole, whatever its size. The last frame holds 1 MiB of
        // quotes, and as each is escaped on the way back, its answer is more than 2 MiB long.
        EXPECT_EQ(answer["data"]["req"], text) << text.substr(0, 80);
    }
    // A binary frame has no text to compare, so only the type of the answer is checked.
    client.sendBinary(QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(client.next()["type"], "brm");

    // Still serving.
    EXPECT_EQ(client.open("presence", "ok", Json::object(), token), "success");
    EXPECT_FALSE(client.closed);
}

TEST(RobustnessTest, OversizedFramesCloseOnlyThatConnection) {
    TestServer t;
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    StreamClient big(t.port());
    // Blank text of a permitted size would be one more unreadable frame, and those leave the
    // connection open. That this one closes is therefore due to its 5 MiB.
    big.sendText(std::string(5 * 1024 * 1024, ' '));
    EXPECT_TRUE(waitUntil([&] { return big.closed; }));

    StreamClient fine(t.port());
    EXPECT_EQ(fine.open("presence", "a", Json::object(), token), "success");
}

}  // namespace
}  // namespace tessarine_server::testing

namespace tessarine_server::testing {
namespace {

// A raw connection that keeps every byte the server answers.
struct RawClient {
    // The handlers are attached before connecting, so no early byte or close is missed. They
    // capture this, so the object has to stay where it was built; lists of clients hold it through
    // unique_ptr. The constructor returns once the connection stands.
    explicit RawClient(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }));
    }
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
};

// Each extra header must bring its own line end, because the blank line that closes the head
// follows directly. A body of "{}" gets Content-Length: 2. No Connection header is sent, so under
// HTTP/1.1 the connection may be used again.
QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {}) {
    return "POST /projects HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

// Each case: the request that got no answer or was read whole, and the answer expected now.
TEST(ExhaustionTest, OversizedRequestsAreAnsweredFromTheirHead) {
    TestServer t;
    struct Case {
        const char* name;
        QByteArray sent;
        QByteArray status;
    };
    // Several rows declare far more than they send, such as 600,000 bytes followed by a single
    // brace. The rest never comes, so a server that waited for the body before deciding would
    // leave the wait below to run out. The padded header is 71,680 bytes against a limit of
    // 65,536.
    const std::vector<Case> cases = {
        {"declared 10^12 bytes", "POST /projects HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n{",
         "HTTP/1.1 413"},
        {"headers over 64 KiB", "POST /projects HTTP/1.1\r\nX-Pad: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n",
         "HTTP/1.1 431"},
        {"chunked body", "POST /projects HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "HTTP/1.1 411"},
        {"no request line", "\r\n\r\n", "HTTP/1.1 400"},
        {"a length that is no number", "POST /projects HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400"},
        {"a large body without a sign-in", "POST /projects HTTP/1.1\r\nContent-Length: 600000\r\n\r\n{",
         "HTTP/1.1 401"},
        {"a large body with a forged token",
         "POST /projects HTTP/1.1\r\nAuthorization: Bearer forged\r\nContent-Length: 600000\r\n\r\n{",
         "HTTP/1.1 401"},
        {"an upload over the largest file", "POST /fileUpload HTTP/1.1\r\nContent-Length: 200000000\r\n\r\n{",
         "HTTP/1.1 413"},
    };
    for (const Case& c : cases) {
        RawClient client(t.port());
        client.socket.write(c.sent);
        // The blank line ends the head of the answer, so the status and the Connection header
        // checked next have arrived even if the body has not.
        EXPECT_TRUE(waitUntil([&] { return client.received.contains("\r\n\r\n"); })) << c.name;
        EXPECT_TRUE(client.received.startsWith(c.status)) << c.name << ": " << client.received.left(40).toStdString();
        // Each of these closes the connection afterwards, and says so: a client that sent its
        // next request on it would lose that request.
        EXPECT_TRUE(client.received.contains("\r\nConnection: close\r\n")) << c.name;
    }
    // Still serving.
    EXPECT_EQ(t.call("projects", "hello").json(), "hello");
}

TEST(ExhaustionTest, AnUpgradeOnAKeepAliveConnectionGetsOneAnswer) {
    TestServer t;
    RawClient client(t.port());
    // An ordinary call comes first, so the connection has already been served as HTTP when the
    // same socket asks for the upgrade.
    client.socket.write(post(R"({"method":"hello"})"));
    ASSERT_TRUE(waitUntil([&] { return client.received.contains("\"hello\""); }));
    // The first answer is dropped here; its own "HTTP/1.1" would otherwise be counted below.
    client.received.clear();
    client.socket.write(
        "GET /v1/websocket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return client.received.contains("\r\n\r\n"); }));
    // A ping after the upgrade proves the connection is the stream side's; nothing else answered.
    tessarine_testing::runFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(client.received.startsWith("HTTP/1.1 101")) << client.received.toStdString();
    // A second answer, if one were sent, has had the extra 100 ms to arrive, and the count would
    // then be 2.
    EXPECT_EQ(client.received.count("HTTP/1.1"), 1);
}

// One client text frame, written by hand; masked with `key` when it has one.
QByteArray textFrame(const QByteArray& payload, const QByteArray& key) {
    QByteArray frame;
    frame += char(0x81);  // final fragment, text
    const char maskBit = key.isEmpty() ? 0 : char(0x80);
    // Lengths up to 125 fit in the second byte. From 126 on, that byte holds the marker 126 and
    // two more bytes carry the length, high byte first: 300 is written as 126, 1, 44.
    if (payload.size() < 126) {
        frame += char(maskBit | payload.size());
    } else {
        frame += char(maskBit | 126);
        frame += char((payload.size() >> 8) & 0xff);
        frame += char(payload.size() & 0xff);
    }
    frame += key;
    // The mask is applied by XOR, so the receiver gets the payload back by applying the same key
    // once more.
    for (qsizetype i = 0; i < payload.size(); ++i) frame += key.isEmpty() ? payload[i] : char(payload[i] ^ key[i % 4]);
    return frame;
}

// A client must mask what it sends; a frame that is not masked ends the connection unread.
TEST(ExhaustionTest, AnUnmaskedClientFrameClosesTheConnection) {
    TestServer t;
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    // Both rows send this same valid message with a real token, so masking is the only thing that
    // can make their outcomes differ.
    const Json data{
        {"en", "presence"},         {"m", "connect"}, {"cid", "raw"}, {"args", "{}"}, {"is", Json::array({"incoming"})},
        {"auth", "Bearer " + token}};
    const QByteArray open =
        QByteArray::fromStdString(tessarine_client::dumpJson(Json{{"type", "omsc"}, {"data", data}}));
    struct Case {
        const char* name;
        QByteArray key;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"masked", QByteArray("\x12\x34\x56\x78", 4), true},
        {"unmasked", QByteArray(), false},
    };
    std::vector<std::unique_ptr<RawClient>> clients;  // kept open, so that the count stays put
    for (const Case& c : cases) {
        // Taken anew for each row: the masked client stays connected with its stream open, so the
        // second row starts from a count that is already one higher.
        const std::size_t before = t.server().streams().openStreamCount();
        clients.push_back(std::make_unique<RawClient>(t.port()));
        RawClient& client = *clients.back();
        client.socket.write(
            "GET /v1/websocket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        ASSERT_TRUE(waitUntil([&] { return client.received.contains("\r\n\r\n"); })) << c.name;
        ASSERT_TRUE(client.received.startsWith("HTTP/1.1 101")) << c.name;
        // The handshake answer is cleared so that the searches below see only what came after the
        // frame.
        client.received.clear();
        client.socket.write(textFrame(open, c.key));
        if (c.accepted) {
            EXPECT_TRUE(waitUntil([&] { return client.received.contains("success"); })) << c.name;
            EXPECT_EQ(t.server().streams().openStreamCount(), before + 1) << c.name;
            EXPECT_FALSE(client.closed) << c.name;
        } else {
            // That the frame went unread shows in three ways: the connection ends, no omsr comes
            // back, and the number of open streams stays as it was.
            EXPECT_TRUE(waitUntil([&] { return client.closed; })) << c.name;
            EXPECT_FALSE(client.received.contains("omsr")) << c.name << ": " << client.received.toStdString();
            EXPECT_EQ(t.server().streams().openStreamCount(), before) << c.name;
        }
    }
    // Still serving.
    StreamClient fine(t.port());
    EXPECT_EQ(fine.open("presence", "a", Json::object(), token), "success");
}

TEST(ExhaustionTest, RepeatedFailedSignInsWaitPerAddress) {
    TestServer t;
    t.signUp("ana@example.org");
    // Five wrong guesses are each still checked and answered as wrong credentials; the try after
    // them is the first to be held back.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            refusalReason(t.call("emailIdp", "login", {{"email", "ana@example.org"}, {"password", "wrong guess!"}})),
            "invalidCredentials");
    // Locked now, even with the right password; another address is not.
    EXPECT_EQ(refusalReason(
                  t.call("emailIdp", "login", {{"email", "ana@example.org"}, {"password", "correct horse battery"}})),
              "tooManyAttempts");
    // This has to happen before the clock moves. Afterwards the first address would be free again
    // too, and a successful sign-in here would no longer show that the lock belongs to one
    // address.
    t.signUp("bo@example.org");
    t.logIn("bo@example.org", "correct horse battery");
    // The server's clock is moved by hand, so the lock runs out without real waiting. The try
    // refused during the lock must not have stretched it beyond this step.
    t.clock += 2;
    t.logIn("ana@example.org", "correct horse battery");
}

// Written out for RawClient, so that many sign-ins can be under way at once, each on its own
// connection. The length is taken from the encoded body, in bytes.
QByteArray signInRequest(const std::string& email, const std::string& password) {
    const QByteArray body = QByteArray::fromStdString(
        tessarine_client::dumpJson(Json{{"method", "login"}, {"email", email}, {"password", password}}));
    return "POST /emailIdp HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

TEST(ExhaustionTest, ABurstOfGuessesIsHeldToTheDocumentedAttempts) {
    TestServer t(900, {}, {}, false);  // real password hashing: the guesses overlap
    t.signUp("ana@example.org");
    std::vector<std::unique_ptr<RawClient>> guesses;
    // The right password is the 55th of 60 guesses, far beyond the five that may be checked, so it
    // has to be turned away like the others.
    for (int i = 0; i < 60; ++i) {
        guesses.push_back(std::make_unique<RawClient>(t.port()));
        guesses.back()->socket.write(
            signInRequest("ana@example.org", i == 54 ? "correct horse battery" : "wrong guess " + std::to_string(i)));
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            // A closing brace means that the JSON answer has arrived. A closed connection counts
            // as finished too, so one dropped guess does not hold up the wait.
            return std::all_of(guesses.begin(), guesses.end(),
                               [](const auto& g) { return g->received.contains("}") || g->closed; });
        },
        std::chrono::milliseconds(60000)));
    int checked = 0;
    for (const auto& g : guesses) {
        EXPECT_FALSE(g->received.startsWith("HTTP/1.1 200")) << "a guess signed in";
        checked += g->received.contains("invalidCredentials");
    }
    // The bound is an upper one because the guesses overlap: a guess that arrives while others are
    // still being checked may be held back before five have failed.
    EXPECT_LE(checked, 5);
    // The address waits; another account is not held back by it.
    t.signUp("bo@example.org");
    EXPECT_EQ(t.call("emailIdp", "login", {{"email", "bo@example.org"}, {"password", "correct horse battery"}}).status,
              200);
}

TEST(ExhaustionTest, GuessesAtMadeUpAddressesDoNotLockOutAKnownAccount) {
    TestServer t;
    t.signUp("ana@example.org");
    int held = 0;
    // Each address is tried once, so no address builds up failures of its own. A tooManyAttempts
    // here can only come from a count the addresses share.
    for (int i = 0; i < 30; ++i)
        held += refusalReason(t.call("emailIdp", "login",
                                     {{"email", "nobody" + std::to_string(i) + "@example.org"}, {"password", "guess!"}})) ==
                "tooManyAttempts";
    EXPECT_GT(held, 0);  // the peer's back-off holds guesses at addresses without an account
    // This sign-in comes from the same peer whose guesses were just held back, yet the known
    // account must still get through.
    EXPECT_EQ(t.call("emailIdp", "login", {{"email", "ana@example.org"}, {"password", "correct horse battery"}}).status,
              200);
}

// The bounded load: loopback only, a fixed number of connections, every wait with a deadline.
TEST(ExhaustionTest, HalfSentAndSilentConnectionsAreClosedWithinTheTimeOut) {
    // Both limits are cut to 300 ms, so the 10 seconds allowed below are ample and the test still
    // ends quickly.
    ServerLimits limits;
    limits.idleMillis = 300;
    limits.requestMillis = 300;
    TestServer t(900, {}, limits);
    std::vector<std::unique_ptr<RawClient>> clients;
    // Odd clients stop in the middle of a header name. Even ones send a full head that promises
    // 100 bytes and then only three of them. With the 40 silent clients added afterwards, 190
    // connections have to be closed.
    for (int i = 0; i < 150; ++i) {
        clients.push_back(std::make_unique<RawClient>(t.port()));
        clients.back()->socket.write(i % 2 ? QByteArray("POST /projects HTTP/1.1\r\nContent-Le")
                                           : QByteArray("POST /projects HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"m"));
    }
    for (int i = 0; i < 40; ++i) clients.push_back(std::make_unique<RawClient>(t.port()));
    EXPECT_TRUE(
        waitUntil([&] { return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->closed; }); },
                  std::chrono::milliseconds(10000)));
    // A new connection made after the clean-up is served under the same short limits.
    EXPECT_EQ(t.call("projects", "hello").json(), "hello");
}

TEST(ExhaustionTest, AnUnrelatedCallIsAnsweredWhileSignInsAreChecked) {
    TestServer t(900, {}, {}, false);  // real password hashing
    t.signUp("ana@example.org");
    QNetworkAccessManager http;
    std::vector<QNetworkReply*> logins;
    for (int i = 0; i < 30; ++i) {
        QNetworkRequest request{QUrl(t.url(QStringLiteral("/emailIdp")))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Different addresses, so that no back-off cuts the checks short.
        const std::string body = tessarine_client::dumpJson(Json{
            {"method", "login"}, {"email", "n" + std::to_string(i) + "@example.org"}, {"password", "wrong guess!"}});
        // post returns at once, so all 30 sign-ins are handed over before the event loop gets to
        // work on them during the next call.
        logins.push_back(http.post(request, QByteArray::fromStdString(body)));
    }
    EXPECT_EQ(t.call("projects", "hello").json(), "hello");
    // The call was answered while sign-ins were still being checked.
    EXPECT_FALSE(std::all_of(logins.begin(), logins.end(), [](QNetworkReply* r) { return r->isFinished(); }));
    EXPECT_TRUE(waitUntil(
        [&] { return std::all_of(logins.begin(), logins.end(), [](QNetworkReply* r) { return r->isFinished(); }); },
        std::chrono::milliseconds(60000)));
    for (QNetworkReply* r : logins) {
        EXPECT_EQ(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        r->deleteLater();
    }
}

// New passwords are hashed off the event loop too: registration, reset and a password change.
TEST(ExhaustionTest, AnUnrelatedCallIsAnsweredWhileNewPasswordsAreHashed) {
    TestServer t(900, {}, {}, false);  // real password hashing
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    std::vector<QByteArray> bodies;
    // The early steps are done beforehand, so that only the step that takes a password is left for
    // the burst. Each step feeds the next: the id from the start goes with the mailed code, and
    // the verified answer is the token for finishing.
    for (int i = 0; i < 4; ++i) {
        const std::string email = "r" + std::to_string(i) + "@example.org";
        const Reply started = t.call("emailIdp", "startRegistration", {{"email", email}});
        const Reply verified = t.call("emailIdp", "verifyRegistrationCode",
                                      {{"accountRequestId", started.json()}, {"verificationCode", t.codeFor(email)}});
        ASSERT_EQ(verified.status, 200) << verified.body.toStdString();
        bodies.push_back(
            QByteArray::fromStdString(tessarine_client::dumpJson(Json{{"method", "finishRegistration"},
                                                                      {"registrationToken", verified.json()},
                                                                      {"password", "another horse battery"}})));
    }
    // A reset needs an existing account, so each address is signed up first. The same two steps
    // then lead to a token, and only the finishing body is kept.
    for (const std::string email : {"bo@example.org", "cy@example.org"}) {
        t.signUp(email);
        const Reply started = t.call("emailIdp", "startPasswordReset", {{"email", email}});
        const Reply verified =
            t.call("emailIdp", "verifyPasswordResetCode",
                   {{"passwordResetRequestId", started.json()}, {"verificationCode", t.codeFor(email)}});
        ASSERT_EQ(verified.status, 200) << verified.body.toStdString();
        bodies.push_back(
            QByteArray::fromStdString(tessarine_client::dumpJson(Json{{"method", "finishPasswordReset"},
                                                                      {"finishPasswordResetToken", verified.json()},
                                                                      {"newPassword", "another horse battery"}})));
    }
    // This one body is sent four times below. All four name the same old and new password, so the
    // result is the same whichever finishes last.
    const QByteArray change = QByteArray::fromStdString(
        tessarine_client::dumpJson(Json{{"method", "setMyPassword"},
                                        {"newPassword", "another horse battery"},
                                        {"currentPassword", "correct horse battery"}}));

    // Each on its own connection, all sent before the unrelated call.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const QByteArray& body : bodies) {
        clients.push_back(std::make_unique<RawClient>(t.port()));
        clients.back()->socket.write("POST /emailIdp HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    // post writes the path /projects, which is then swapped for /author; the text does not occur
    // elsewhere in the request. These four bring the burst to ten connections: four registrations,
    // two resets and four changes.
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawClient>(t.port()));
        clients.back()->socket.write(post(change, "Authorization: Bearer " + QByteArray::fromStdString(token) + "\r\n")
                                         .replace("/projects", "/author"));
    }
    // Zero bytes left to write means that each request has been handed to the system. Without this
    // wait the unrelated call could overtake them, and being answered first would prove nothing.
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->socket.bytesToWrite() == 0; });
    }));
    auto answered = [](const auto& c) { return c->received.contains("\r\n\r\n"); };

    EXPECT_EQ(t.call("projects", "hello").json(), "hello");
    // The call was answered while new passwords were still being hashed.
    EXPECT_FALSE(std::all_of(clients.begin(), clients.end(), answered));
    EXPECT_TRUE(waitUntil([&] { return std::all_of(clients.begin(), clients.end(), answered); },
                          std::chrono::milliseconds(60000)));
    // A 200 only reports success. The sign-ins below prove what was stored, with addresses from
    // registration, reset and change.
    for (const auto& c : clients) EXPECT_TRUE(c->received.startsWith("HTTP/1.1 200")) << c->received.toStdString();
    // Every new password took.
    for (const std::string email : {"r0@example.org", "r3@example.org", "bo@example.org", "ana@example.org"})
        t.logIn(email, "another horse battery");
}

}  // namespace
}  // namespace tessarine_server::testing

namespace tessarine_server::testing {
namespace {

// The numbers of a list become raw bytes and the list in the text shrinks to [], so a large upload
// need not be parsed as JSON numbers. [0,1,255] gives the bytes 00 01 ff and leaves "fileBytes":[]
// behind.
TEST(BodyShapeTest, ByteListsAreTakenOutOfTheTopLevelObjectInOnePass) {
    struct Case {
        const char* name;
        std::string text;
        bool taken;
        std::string left;  // the text afterwards
        QByteArray bytes;
    };
    // Lists that are not plain numbers from 0 to 255, unclosed lists and lists below the top level
    // must leave the text exactly as it was. Spaces inside a taken list go with it, while those
    // around the colon stay.
    const std::vector<Case> cases = {
        {"plain", R"({"method":"upload","fileBytes":[0,1,255],"x":1})", true, R"({"method":"upload","fileBytes":[],"x":1})",
         QByteArray("\x00\x01\xff", 3)},
        {"spaces", "{\"fileBytes\" : [ 7 , 8 ]}", true, "{\"fileBytes\" : []}", QByteArray("\x07\x08", 2)},
        {"empty", R"({"fileBytes":[]})", true, R"({"fileBytes":[]})", QByteArray()},
        {"after a text that names it", R"({"a":"fileBytes","fileBytes":[9]})", true, R"({"a":"fileBytes","fileBytes":[]})",
         QByteArray("\x09", 1)},
        {"nested only", R"({"a":{"fileBytes":[1]}})", false, R"({"a":{"fileBytes":[1]}})", QByteArray()},
        {"over 255", R"({"fileBytes":[256]})", false, R"({"fileBytes":[256]})", QByteArray()},
        {"negative", R"({"fileBytes":[-1]})", false, R"({"fileBytes":[-1]})", QByteArray()},
        {"leading zero", R"({"fileBytes":[01]})", false, R"({"fileBytes":[01]})", QByteArray()},
        {"a fraction", R"({"fileBytes":[1.5]})", false, R"({"fileBytes":[1.5]})", QByteArray()},
        {"unclosed", R"({"fileBytes":[1,2)", false, R"({"fileBytes":[1,2)", QByteArray()},
        {"escaped quote in a key before", R"({"a\"":1,"fileBytes":[3]})", true, R"({"a\"":1,"fileBytes":[]})",
         QByteArray("\x03", 1)},
    };
    for (const Case& c : cases) {
        // The function edits its argument, so it works on a copy and the row keeps the original.
        std::string text = c.text;
        QByteArray bytes;
        EXPECT_EQ(takeByteList(text, "fileBytes", bytes), c.taken) << c.name;
        EXPECT_EQ(text, c.left) << c.name;
        // The bytes are compared only after success; what a refused call leaves in them is not
        // fixed by this test.
        if (c.taken) {
            EXPECT_EQ(bytes, c.bytes) << c.name;
        }
    }
}

// A print cover's two pictures come out of one body byte for byte, whichever comes first; the
// rest of the request is left to parse, and a body without lists is parsed as it stands.
TEST(BodyShapeTest, EveryUploadListArrivesByteForByte) {
    // The two pictures differ in length and pattern, so mixing them up would show. The front has
    // 70,000 bytes, more than a 16-bit length could hold.
    QByteArray front, back;
    for (int i = 0; i < 70000; ++i) front.append(static_cast<char>((i * 131 + i / 251) & 0xff));
    for (int i = 0; i < 3000; ++i) back.append(static_cast<char>((i * 7) & 0xff));
    const auto list = [](const QByteArray& bytes) {
        std::string out = "[";
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out += (i ? "," : "") + std::to_string(static_cast<unsigned char>(bytes[i]));
        return out + "]";
    };
    // The note has the text frontPng as its value, which must not be mistaken for the key of that
    // name. The back picture comes first, and the front has spaces around its colon.
    const std::string backFirst = R"({"method":"saveCover","note":"frontPng","backPng":)" + list(back) +
                                  R"(,"frontPng" : )" + list(front) + R"(,"n":1})";
    std::map<std::string, QByteArray> lists;
    const std::optional<std::string> rest = takeByteLists(backFirst, lists);
    ASSERT_TRUE(rest);
    // Only the lists are emptied; the order of the keys, the note and the spaces stay as they were
    // sent.
    EXPECT_EQ(*rest, R"({"method":"saveCover","note":"frontPng","backPng":[],"frontPng" : [],"n":1})");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists["frontPng"] == front);
    EXPECT_TRUE(lists["backPng"] == back);

    std::map<std::string, QByteArray> none;
    // The first number fits in a byte and the second does not. The whole list is then left alone,
    // and the map must not keep the part already read.
    EXPECT_FALSE(takeByteLists(R"({"method":"x","fileBytes":[1,256]})", none));
    EXPECT_TRUE(none.empty());
}

TEST(BodyShapeTest, ObjectsWithTooManyKeysAreRefusedBeforeParsing) {
    std::string many = "{";
    for (int i = 0; i < 40000; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    many += "}";
    // The same text fails here and passes on the next line with a limit of 40,000, its exact
    // number of keys. So the count causes the refusal, and the limit itself is still allowed.
    EXPECT_FALSE(shapeWithin(many, 256, Dispatcher::kMaxKeysPerObject));
    EXPECT_TRUE(shapeWithin(many, 256, 40000));
    // Keys in lists of objects count per object; colons inside texts do not count.
    EXPECT_TRUE(shapeWithin(R"([{"a":1},{"a":2},{"b":"x:y:z"}])", 256, 1));
    EXPECT_FALSE(shapeWithin(R"({"a":1,"b":2})", 256, 1));
    // Three nested lists exceed a depth of two, although the text has no keys at all.
    EXPECT_FALSE(shapeWithin("[[[1]]]", 2, 10));
}

// A cheap call's time alone and while hostile bodies arrive, in the same run.
TEST(BodyShapeTest, HostileBodiesDoNotHoldACheapCall) {
    TestServer t;
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    auto timed = [&] {
        QElapsedTimer clock;
        clock.start();
        // The 403 is expected: the project is not hers. The call still goes through the token and
        // the access check, which makes it a cheap but real request.
        EXPECT_EQ(t.call("projects", "get", {{"projectId", "6f1c2d3e-4b5a-4c6d-8e7f-8091a2b3c4d5"}}, token).status, 403);
        return clock.elapsed();
    };
    std::vector<qint64> alone;
    for (int i = 0; i < 5; ++i) alone.push_back(timed());
    std::sort(alone.begin(), alone.end());
    // With five sorted times this is the third, so one unusually slow call does not raise the bar
    // for the comparison.
    const qint64 typical = alone[alone.size() / 2];

    // With method and z the object has 40,002 keys, above the permitted number. The last key also
    // ends the list without a trailing comma, so the text stays valid JSON.
    std::string keys = R"({"method":"get",)";
    for (int i = 0; i < 40000; ++i) keys += "\"k" + std::to_string(i) + "\":1,";
    keys += "\"z\":1}";
    const QByteArray manyKeys = QByteArray::fromStdString(keys);
    const QByteArray huge(32 * 1024 * 1024 - 1024, ' ');
    // Hostile senders: a 32 MB body and a body of 40,000 keys without a token, and the keys again
    // with a token (read on a worker).
    std::vector<std::unique_ptr<RawClient>> hostile;
    // write only queues the bytes; they leave whenever the event loop runs, which includes the
    // wait inside the timed call. The bodies and the cheap call therefore reach the server
    // together. The clients stay in the list so that their answers can be checked at the end.
    auto sendHostile = [&] {
        hostile.push_back(std::make_unique<RawClient>(t.port()));
        hostile.back()->socket.write(post(huge));
        hostile.push_back(std::make_unique<RawClient>(t.port()));
        hostile.back()->socket.write(post(manyKeys));
        hostile.push_back(std::make_unique<RawClient>(t.port()));
        hostile.back()->socket.write(post(manyKeys, QByteArray::fromStdString("Authorization: Bearer " + token + "\r\n")));
    };
    int prompt = 0;
    const int tries = 10;
    for (int i = 0; i < tries; ++i) {
        sendHostile();
        // Held behind the body, the call waited seconds; a second of slack leaves room for a
        // machine busy with other work.
        if (timed() < typical + 1000) ++prompt;
    }
    // Seven of the ten rounds must be prompt, which tolerates a few slow ones.
    EXPECT_GE(prompt, tries * 7 / 10) << "alone: " << typical << " ms";
    // The hostile requests were answered, not left hanging.
    for (const auto& client : hostile)
        EXPECT_TRUE(waitUntil([&] { return client->received.contains("HTTP/1.1 4"); }))
            << client->received.left(60).toStdString();
}

}  // namespace
}  // namespace tessarine_server::testing
