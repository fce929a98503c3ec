#include "server_fixture.h"

#include <gtest/gtest.h>

namespace tessarine_server::testing {
namespace {

QByteArray deep(int depth, char open, char close) {
    return QByteArray(depth, open) + QByteArray(depth, close);
}

TEST(RobustnessTest, MalformedBodiesGetA4xxAndTheServerGoesOn) {
    TestServer t;
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    const std::vector<QByteArray> bodies = {
        R"({"method":"hello")",
        R"({"method":"hel)",
        "\x7b\x22\xff\xfe\x22\x3a\x31\x7d",
        deep(200000, '[', ']'),
        "{\"a\":" + deep(200000, '[', ']') + ",\"method\":5}",
        R"({"method":")" + QByteArray(8 * 1024 * 1024, 'm') + R"("})",
        "null", "true", "12", R"("hello")", "[]",
        R"({"method":null})", R"({"method":["hello"]})", R"({"method":{"name":"hello"}})",
        QByteArray("\0\0\0\0", 4),
        R"({"method":"login","email":5,"password":null})",
        R"({"method":"verifyRegistrationCode","accountRequestId":{},"verificationCode":[]})",
        R"({"method":"refreshAccessToken","refreshToken":")" + QByteArray(100000, '.') + R"("})",
    };
    const std::vector<QString> paths = {QStringLiteral("/projects"), QStringLiteral("/emailIdp"),
                                        QStringLiteral("/jwtRefresh")};
    for (const QString& path : paths) {
        for (const QByteArray& body : bodies) {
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
    for (const std::string& text : frames) {
        client.sendText(text);
        const Json answer = client.next();
        EXPECT_EQ(answer["type"], "brm") << text.substr(0, 80);
        EXPECT_EQ(answer["data"]["req"], text) << text.substr(0, 80);
    }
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
    big.sendText(std::string(5 * 1024 * 1024, ' '));
    EXPECT_TRUE(waitUntil([&] { return big.closed; }));

    StreamClient fine(t.port());
    EXPECT_EQ(fine.open("presence", "a", Json::object(), token), "success");
}

}  // namespace
}  // namespace tessarine_server::testing
