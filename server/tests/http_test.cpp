/*
 * Runs HTTP requests against a server started by each test and checks the status and body of the
 * answers: routing refusals, the size limit, reported failures, session checks, passed arguments
 * and the round trip of a picture. Requests go out in two ways: send takes a verb, a path and raw
 * bytes, so it can carry a broken body, while call takes an endpoint, a method name and JSON
 * arguments. A session token comes from signUp or logIn and is passed last; leaving it out makes
 * the request anonymous.
 */
#include "server_fixture.h"

#include "dispatcher.h"

#include <gtest/gtest.h>

namespace tessarine_server::testing {
namespace {

// bodyHolds is a fragment that must occur somewhere in the answer, so the wording around it may
// change without breaking the row.
struct RouteCase {
    const char* name;
    QByteArray verb;
    const char* path;
    QByteArray body;
    int status;
    const char* bodyHolds;
};

// No row carries a token, so each refusal has to be reached before a session is asked for; a 401
// in its place would fail the row.
TEST(HttpTest, RequestsThatCannotBeRoutedGetClearStatuses) {
    TestServer t;
    const std::vector<RouteCase> cases = {
        {"GET", "GET", "/projects", "", 405, "POST"},
        {"PUT", "PUT", "/projects", R"({"method":"hello"})", 405, "POST"},
        {"DELETE", "DELETE", "/projects", "", 405, "POST"},
        {"not JSON", "POST", "/projects", "{method: hello}", 400, "not valid JSON"},
        {"empty body", "POST", "/projects", "", 400, "not valid JSON"},
        {"a list", "POST", "/projects", R"(["hello"])", 400, "JSON object"},
        {"no method", "POST", "/projects", R"({"projectId":"p"})", 400, "no method"},
        {"method not a text", "POST", "/projects", R"({"method":7})", 400, "no method"},
        {"unknown endpoint", "POST", "/nowhere", R"({"method":"hello"})", 404, "nowhere"},
        {"nested path", "POST", "/projects/hello", R"({"method":"hello"})", 404, "Unknown endpoint"},
        {"root", "POST", "/", R"({"method":"hello"})", 404, "Unknown endpoint"},
        {"unknown method", "POST", "/projects", R"({"method":"explode"})", 404, "explode"},
        {"account endpoint, unknown method", "POST", "/emailIdp", R"({"method":"hack"})", 404, "hack"},
    };
    for (const RouteCase& c : cases) {
        const Reply reply = t.send(c.verb, QString::fromUtf8(c.path), c.body);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_NE(reply.body.indexOf(c.bodyHolds), -1) << c.name << ": " << reply.body.toStdString();
    }
}

TEST(HttpTest, BodiesOverTheLimitAreRefused) {
    TestServer t;
    QByteArray big = R"({"method":"hello","pad":")";
    // The padding alone fills the limit, and the 27 bytes of JSON around it push the body over. No
    // token is sent, so the 413 also shows that size is judged before the sign-in.
    big.append(QByteArray(Dispatcher::kMaxBodyBytes, 'x'));
    big.append(R"("})");
    EXPECT_EQ(t.send("POST", QStringLiteral("/projects"), big).status, 413);
    // Just under the limit is read as usual.
    QByteArray fits = R"({"method":"hello","pad":")";
    fits.append(QByteArray(1024 * 1024, 'x'));
    fits.append(R"("})");
    // The same bytes go out with and without this token. A small hello needs no session, so the
    // 401 below comes from the size of the body.
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    EXPECT_EQ(t.send("POST", QStringLiteral("/projects"), fits, token).status, 200);
    // Without a sign-in, a large body is not read at all.
    EXPECT_EQ(t.send("POST", QStringLiteral("/projects"), fits).status, 401);
}

TEST(HttpTest, AnswersAndFailuresOfTheDataSide) {
    TestServer t;
    const Reply hello = t.call("projects", "hello");
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(hello.json(), "hello");

    // An exception record goes out as the body, with its own status.
    const Reply refused = t.call("projects", "refuse", {}, t.signUp("ana@example.org")["token"].get<std::string>());
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.json()["className"], "AiDisabledException");

    // Anything else is a generic 500 that gives nothing away.
    const std::string token = t.logIn("ana@example.org", "correct horse battery")["token"].get<std::string>();
    const Reply failed = t.call("projects", "fail", {}, token);
    EXPECT_EQ(failed.status, 500);
    // The raw body is searched instead of one field, so the word would be caught wherever it
    // appeared.
    EXPECT_EQ(failed.body.indexOf("disk"), -1);
    // And the server goes on.
    EXPECT_EQ(t.call("projects", "hello", {}, token).json(), "hello ana@example.org");
}

TEST(HttpTest, CallsThatNeedASessionWithoutOneGet401) {
    TestServer t;
    for (const char* method : {"get", "touch", "refuse", "fail"}) {
        const Reply reply = t.call("projects", method, {{"projectId", "p"}});
        EXPECT_EQ(reply.status, 401) << method;
    }
    // A token that is not valid does not stop a call that needs none.
    EXPECT_EQ(t.call("projects", "hello", {}, "forged.token").json(), "hello");
}

TEST(HttpTest, ArgumentsReachTheDataSideWithoutTheMethod) {
    TestServer t;
    const Json success = t.signUp("ana@example.org");
    const std::string authorId = t.authorOf(success);
    t.data().projectOwners["p7"] = authorId;
    const Reply reply = t.call("projects", "get", {{"projectId", "p7"}}, success["token"].get<std::string>());
    EXPECT_EQ(reply.status, 200);
    // The answer is compared whole, so an extra field would fail the test as well as a wrong id.
    EXPECT_EQ(reply.json(), (Json{{"id", "p7"}}));
}

// A picture sent up in many pieces is stored whole and served back byte for byte.
TEST(HttpTest, AnUploadedPictureComesBackByteForByte) {
    TestServer t{TestServer::RealData{}};
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    QByteArray picture(8 * 1024 * 1024, '\0');
    // The i / 4099 term shifts the 256-byte pattern by one now and then, so swapped or repeated
    // pieces show. Byte 1 is 131, byte 2 is 262 & 0xff = 6.
    for (qsizetype i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
    // The body as the studio writes it: the bytes as a JSON list of numbers.
    QByteArray body = R"({"method":"uploadResearchBoardImage","boardId":"b","imageId":"i","fileName":"board.png","fileBytes":[)";
    // Each number takes at most three digits and a comma, so four bytes per picture byte are
    // enough to append without reallocating.
    body.reserve(body.size() + 4 * picture.size() + 4);
    for (qsizetype i = 0; i < picture.size(); ++i) {
        if (i > 0) body += ',';
        // Where char is signed, 131 would be written as -125 without the cast.
        body += QByteArray::number(static_cast<unsigned char>(picture[i]));
    }
    body += "]}";
    const Reply stored = t.send("POST", QStringLiteral("/fileUpload"), body, token);
    ASSERT_EQ(stored.status, 200) << stored.body.left(300).toStdString();
    const QString path = QUrl(QString::fromStdString(stored.json().get<std::string>())).path();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/files/"))) << path.toStdString();
    const Reply served = t.send("GET", path, {});
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body.size(), picture.size());
    EXPECT_TRUE(served.body == picture);
    // The small answers around it are whole too.
    EXPECT_EQ(t.send("GET", QStringLiteral("/files/nothing-here"), {}).status, 404);
}

}  // namespace
}  // namespace tessarine_server::testing
