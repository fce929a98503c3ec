// Server calls against a loopback peer: the request, the answers and every kind of failure.

#include "loopback_peer.h"

#include "protocol/client.h"
#include "protocol/definitions/release_and_download_records.h"
#include "protocol/definitions/server_exceptions_and_greeting.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/ai_keys_preferences_and_usage_records.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/errors.h"
#include "protocol/sign_in_modules.h"
#include "protocol/call_body.h"
#include "protocol/wire_args.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace tessarine_client {
namespace {

using testing::failureOf;
using testing::LoopbackPeer;
using testing::PeerResponse;
using testing::run;

// Calls the client's endpoint methods over real HTTP on the loopback interface and checks both
// ends: the request that the peer recorded and the value or failure that reached the caller. Most
// tests script the answers first, build a Client on the peer's address, hand the call's task to
// run, and then read the outcome directly or take the typed exception out of it with failureOf.
// The tests of authorization also give the client a FakeKeySource, whose counters, read beside the
// peer's list of requests, show whether a refresh or a retry took place.
const UuidValue kScene = UuidValue::parse("0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77");

// A key source that the test drives: a fixed header and a scripted refresh.
class FakeKeySource : public AuthKeySource {
public:
    // The key that the next header will carry. A refresh overwrites it, so a recorded request
    // shows by its header whether it was sent before or after the refresh.
    std::string token = "token-1";
    std::string renewedToken = "token-2";
    // When false, a refresh leaves the token alone and reports that there is no new key.
    bool renews = true;
    int headerCalls = 0;
    int refreshCalls = 0;

    // Built from the current token at each call, not stored, so a retry after a refresh picks up
    // the new key without further work.
    QCoro::Task<std::optional<std::string>> authHeaderValue() override {
        ++headerCalls;
        co_return "Bearer " + token;
    }
    // The argument is ignored. The call is counted before the outcome is decided, so a refused
    // refresh counts too.
    QCoro::Task<bool> refreshAuthKey(std::optional<std::string>) override {
        ++refreshCalls;
        if (renews) token = renewedToken;
        co_return renews;
    }
};

TEST(ClientCall, SendsPostWithHeadersAndArgumentsInOrderMethodLastNullsKept) {
    LoopbackPeer peer;
    peer.answerWith({{200, "null"}});
    Client client(peer.address());

    auto outcome = run(client.projects.updateSceneSynopsis(kScene, std::nullopt, std::string("draft")));
    ASSERT_FALSE(outcome.error);
    // The method's own result is nullable, so there are two layers: the outcome holds a value, and
    // that value is null. A JSON null is thus a successful answer, not an absent one.
    EXPECT_EQ(*outcome.value, std::nullopt);

    ASSERT_EQ(peer.requests().size(), 1u);
    const auto& r = peer.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/projects");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
    // No key source was set on this client, so the header must be absent altogether, not present
    // and empty.
    EXPECT_FALSE(r.has("authorization"));
    // The body is compared as text because parsing it could hide the order of the keys: arguments
    // as declared, a null one still written, and the method name last.
    EXPECT_EQ(r.body,
              "{\"sceneId\":\"0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77\",\"summary\":null,"
              "\"status\":\"draft\",\"method\":\"updateSceneSynopsis\"}");
}

TEST(ClientCall, FileBytesTravelAsAListOfNumbersWrittenFromTheBytes) {
    LoopbackPeer peer;
    peer.answerWith({{200, "\"ok\""}});
    Client client(peer.address());
    // The length is given because the first byte is zero: read as a C string, the array would come
    // out empty. The last byte, 0xff, must arrive as 255 and not as -1.
    const QByteArray bytes("\x00\x09\x0a\x63\x64\xff", 6);
    // The quotes in the file name check that the text arguments beside the bytes are still
    // escaped.
    auto outcome = run(client.supportTicket.uploadAttachment(bytes, "a \"b\".bin", kScene));
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].body,
              "{\"fileBytes\":[0,9,10,99,100,255],\"fileName\":\"a \\\"b\\\".bin\","
              "\"ticketId\":\"0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77\",\"method\":\"uploadAttachment\"}");
}

TEST(ClientCall, EveryByteValueReadsBackFromTheCallBody) {
    // Each value once and a long run, as a large file has: the body parses to the same numbers.
    QByteArray bytes;
    // The values 0 to 255 once each, then 5000 equal bytes, make 5256 numbers to read back.
    for (int i = 0; i < 256; ++i) bytes.append(static_cast<char>(i));
    bytes.append(QByteArray(5000, '\x07'));
    Json::object_t args;
    args.emplace_back("fileBytes", wire::arg(bytes));
    // An empty array must become an empty list, not null and not a left-out argument.
    args.emplace_back("empty", wire::arg(QByteArray()));
    const QByteArray body = callBody(args, "upload");
    const Json parsed = parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    ASSERT_EQ(parsed.at("fileBytes").size(), static_cast<std::size_t>(bytes.size()));
    // Where char is signed, the byte 200 is stored as -56. The cast to unsigned char gives back
    // 200, the number the body has to hold.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(parsed.at("fileBytes")[static_cast<std::size_t>(i)], static_cast<unsigned char>(bytes[i])) << i;
    EXPECT_EQ(parsed.at("empty"), Json::array());
    EXPECT_EQ(parsed.at("method"), "upload");
}

TEST(ClientCall, MethodWithoutParametersSendsOnlyTheMethodAndDecodesTheRecord) {
    LoopbackPeer peer;
    peer.answerWith({{200, R"({"version":"2.1.0","windowsUrl":null,"linuxDebUrl":"https://dl.example/a.deb"})"}});
    Client client(peer.address());

    auto outcome = run(client.downloadAccess.getDownloadLinks());
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.value->version, "2.1.0");
    EXPECT_EQ(outcome.value->linuxDebUrl, "https://dl.example/a.deb");
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].path, "/downloadAccess");
    // With no arguments the method name is the only key, with no comma or empty entry before it.
    EXPECT_EQ(peer.requests()[0].body, R"({"method":"getDownloadLinks"})");
}

TEST(ClientCall, ResultKindsDecode) {
    LoopbackPeer peer;
    Client client(peer.address());

    // A pair travels as an object with its two members in a list under "p". The peer is scripted
    // anew before each call, so one client can go through several result types.
    peer.answerWith({{200, R"({"p":[1200,90000]})"}});
    auto pair = run(client.projects.getProjectWordCount(kScene));
    ASSERT_FALSE(pair.error);
    EXPECT_EQ(*pair.value, std::make_pair(std::int64_t{1200}, std::int64_t{90000}));

    peer.answerWith({{200, "\"2024-05-01T09:30:00.000Z\""}});
    auto text = run(client.projects.getSceneLastUpdated(kScene));
    ASSERT_FALSE(text.error);
    // The first star opens the outcome, the second the method's nullable result. The time stays
    // text, with its milliseconds and its Z unchanged.
    EXPECT_EQ(**text.value, "2024-05-01T09:30:00.000Z");

    peer.answerWith({{200, "true"}});
    auto flag = run(client.modules().authCore.status.isSignedIn());
    ASSERT_FALSE(flag.error);
    EXPECT_TRUE(*flag.value);
    // The requests of all three calls are kept, so the last one belongs to this call. The dotted
    // name of a module's endpoint is used whole as the path.
    EXPECT_EQ(peer.requests().back().path, "/authCore.status");
}

TEST(ClientCall, MethodWithoutResultIgnoresTheBody) {
    for (const std::string body : {"", "not json at all"}) {
        LoopbackPeer peer;
        // Status 200 alone decides success here. Text that is not JSON would fail any method that
        // had to decode a result.
        peer.answerWith({{200, body}});
        Client client(peer.address());
        auto outcome = run(client.projects.deleteProject(kScene));
        EXPECT_FALSE(outcome.error) << "body: " << body;
        EXPECT_TRUE(outcome.value);
    }
}

TEST(ClientCall, ResultFromEmptyOrTruncatedBodyIsAParseFailure) {
    // No body, a list cut off after its first number, and a page of markup. Each comes with status
    // 200, so the failure can only arise while the result is decoded.
    for (const std::string body : {"", "{\"p\":[1200,", "<html>"}) {
        LoopbackPeer peer;
        peer.answerWith({{200, body}});
        Client client(peer.address());
        auto outcome = run(client.projects.getProjectWordCount(kScene));
        EXPECT_NO_THROW(failureOf<FormatError>(outcome)) << "body: " << body;
    }
}

TEST(ClientCall, StatusTableGivesKindMessageAndStatus) {
    struct Case {
        int status;
        std::string body;
        EndpointCallException::Kind kind;
        std::string message;
    };
    // The body counts only in some rows: 400 appends it after a colon, 403 drops it, and 413 shows
    // it without its final newline if it is plain text but replaces markup with a fixed sentence.
    const std::vector<Case> cases = {
        {400, "", EndpointCallException::Kind::BadRequest, "Bad request"},
        {400, "scene is locked", EndpointCallException::Kind::BadRequest, "Bad request: scene is locked"},
        {401, "", EndpointCallException::Kind::Unauthorized, "Unauthorized"},
        {403, "x", EndpointCallException::Kind::Forbidden, "Forbidden"},
        {404, "", EndpointCallException::Kind::NotFound, "Not found"},
        {500, "{\"unexpected\":true}", EndpointCallException::Kind::InternalServerError, "Internal server error"},
        {418, "teapot", EndpointCallException::Kind::General, "Unknown error, data: teapot"},
        // Too large and busy are told in words an author can act on.
        {413, "The file is larger than 20 MiB. Choose a smaller file.\n", EndpointCallException::Kind::General,
         "The file is larger than 20 MiB. Choose a smaller file."},
        {413, "<html>413</html>", EndpointCallException::Kind::General, "The request is too large for the server."},
        {503, "", EndpointCallException::Kind::General, "The server is busy. Try again in a moment."},
        // An error body naming a class that nobody knows is just a body.
        {500, R"({"className":"NoSuchException","data":{}})", EndpointCallException::Kind::InternalServerError,
         "Internal server error"},
    };
    for (const Case& c : cases) {
        // A new peer for each row keeps the request count below to that row alone.
        LoopbackPeer peer;
        peer.answerWith({{c.status, c.body}});
        Client client(peer.address());
        auto e = failureOf<EndpointCallException>(run(client.projects.deleteProject(kScene)));
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(e.kind(), c.kind) << c.status;
        EXPECT_EQ(e.message(), c.message);
        // General is the one kind without a name, so the 413, 418 and 503 rows expect false and
        // the others true.
        EXPECT_EQ(e.isNamedKind(), c.kind != EndpointCallException::Kind::General);
        // One request even for the 401 row: without a key source there is nothing to refresh, so
        // nothing is sent again.
        EXPECT_EQ(peer.requests().size(), 1u);
    }
}

TEST(ClientCall, HtmlErrorPageIsTheGeneralKind) {
    const std::string page = "<html><body><h1>502 Bad Gateway</h1></body></html>\n";
    LoopbackPeer peer;
    peer.answerWith({{502, page, "text/html"}});
    Client client(peer.address());
    auto e = failureOf<EndpointCallException>(run(client.downloadAccess.getDownloadLinks()));
    EXPECT_EQ(e.statusCode(), 502);
    EXPECT_FALSE(e.isNamedKind());
    EXPECT_TRUE(e.message().starts_with("Unknown error, data: "));
    EXPECT_NE(e.message().find("502 Bad Gateway"), std::string::npos);
    // The text form trims the message.
    EXPECT_EQ(e.toString(),
              "EndpointCallException: Unknown error, data: " + page.substr(0, page.size() - 1) + ", statusCode = 502");
}

TEST(ClientCall, ServerExceptionBodyIsRaisedAsThatRecordWhateverTheStatus) {
    LoopbackPeer peer;
    // The class name selects the exception type and "data" fills its fields. Without a known class
    // name, the same 500 would end as an internal server error.
    peer.answerWith({{500, R"({"className":"AiDisabledException","data":{"feature":"aiChat"}})"}});
    Client client(peer.address());
    auto e = failureOf<AiDisabledException>(
        run(client.aiChat.chat(RecordList<AiChatMessage>{}, kScene, std::nullopt, std::nullopt)));
    EXPECT_EQ(e.feature, "aiChat");
    EXPECT_STREQ(e.what(), "AiDisabledException(feature: aiChat)");
}

TEST(ClientCall, SignInModuleExceptionIsRaisedByItsPrefixedClassName) {
    LoopbackPeer peer;
    peer.answerWith(
        {{401, R"({"className":"authIdp.EmailAccountLoginException","data":{"reason":"invalidCredentials"}})"}});
    Client client(peer.address());
    auto e = failureOf<EmailSignInException>(run(client.emailIdp.login("a@example.org", "secret")));
    // The prefix "authIdp." leads to the module's exception type and is then dropped, so the class
    // name reads without it. The record also takes precedence over the plain Unauthorized that a
    // 401 would give.
    EXPECT_EQ(e.className(), "EmailAccountLoginException");
    EXPECT_EQ(e.reason(), "invalidCredentials");
}

TEST(ClientCall, UnreachablePortIsStatusMinusOne) {
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Closing the listener at once leaves a port number
    // on which nothing answers.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const auto port = probe.serverPort();
    probe.close();
    Client client("http://127.0.0.1:" + std::to_string(port));
    auto e = failureOf<EndpointCallException>(run(client.projects.deleteProject(kScene)));
    EXPECT_EQ(e.statusCode(), -1);
    EXPECT_FALSE(e.isNamedKind());
    // The wording comes from the network layer and can differ between systems, so only its
    // presence is checked.
    EXPECT_FALSE(e.message().empty());
}

TEST(ClientCall, NoAnswerWithinTheTimeOutIsATimeOutFailure) {
    // A handler that returns no response keeps the request unanswered, so the call can end only
    // through its time-out.
    LoopbackPeer peer([](const testing::PeerRequest&) { return std::optional<PeerResponse>(); });
    Client client(peer.address());
    client.setCallTimeout(std::chrono::milliseconds(300));
    auto outcome = run(client.projects.deleteProject(kScene));
    EXPECT_NO_THROW(failureOf<CallTimeoutException>(outcome));
    // The request did arrive, so the failure comes from waiting and not from connecting, and the
    // call was not sent a second time.
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST(ClientCall, InsecureOrMalformedAddressFailsBeforeSending) {
    for (const std::string address : {"http://example.com/api", "ftp://example.com/", "not an address"}) {
        // The constructor accepts any text. A bad address shows up only as the failure of the
        // first call, so callers must look for it there.
        Client client(address);
        auto outcome = run(client.projects.deleteProject(kScene));
        EXPECT_NO_THROW(failureOf<ServerAddressException>(outcome)) << address;
    }
}

TEST(ClientCall, ServerAddressRules) {
    struct Case {
        std::string address;
        bool accepted;
    };
    for (const Case& c : std::vector<Case>{{"https://api.example.com/", true},
                                           {"wss://api.example.com/", true},
                                           {"http://127.0.0.1:8080/", true},
                                           {"http://localhost:8080/", true},
                                           {"ws://[::1]:8080/", true},
                                           {"http://api.example.com/", false},
                                           {"ws://10.0.0.2/", false},
                                           {"file:///etc/passwd", false},
                                           {"", false}}) {
        // The check returns an empty result for an accepted address, so empty means yes.
        EXPECT_EQ(checkServerAddress(c.address).empty(), c.accepted) << c.address;
    }
}

TEST(ClientCall, AuthorizationHeaderComesFromTheKeySourceButNeverOnTheRefreshCall) {
    LoopbackPeer peer;
    peer.answerWith({{200, ""}});
    Client client(peer.address());
    auto keys = std::make_shared<FakeKeySource>();
    client.setAuthKeySource(keys);

    ASSERT_FALSE(run(client.projects.deleteProject(kScene)).error);
    EXPECT_EQ(peer.requests().back().header("authorization"), "Bearer token-1");

    // The status does not matter here, as only the headers of the recorded request are read.
    peer.answerWith({{500, ""}});
    run(client.jwtRefresh.refreshAccessToken("refresh-1"));
    EXPECT_EQ(peer.requests().back().path, "/jwtRefresh");
    EXPECT_FALSE(peer.requests().back().has("authorization"));
    // Still one, from the first call: for the refresh call the key source is not even asked.
    EXPECT_EQ(keys->headerCalls, 1);
}

TEST(ClientCall, UnauthorizedOnceThenOneRefreshAndOneRetryWithTheNewKey) {
    LoopbackPeer peer;
    // The answers are used in order: the first request gets 401, the retry gets 200.
    peer.answerWith({{401, ""}, {200, "true"}});
    Client client(peer.address());
    auto keys = std::make_shared<FakeKeySource>();
    client.setAuthKeySource(keys);

    auto outcome = run(client.modules().authCore.status.isSignedIn());
    ASSERT_FALSE(outcome.error);
    EXPECT_TRUE(*outcome.value);
    EXPECT_EQ(keys->refreshCalls, 1);
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(peer.requests()[0].header("authorization"), "Bearer token-1");
    EXPECT_EQ(peer.requests()[1].header("authorization"), "Bearer token-2");
    // The retry repeats the same arguments. Only the authorization header differs between the two
    // requests.
    EXPECT_EQ(peer.requests()[0].body, peer.requests()[1].body);
}

TEST(ClientCall, UnauthorizedTwiceIsRaisedWithoutAThirdAttempt) {
    LoopbackPeer peer;
    // One scripted answer serves both requests, so the retry with the new key is refused as well.
    peer.answerWith({{401, ""}});
    Client client(peer.address());
    auto keys = std::make_shared<FakeKeySource>();
    client.setAuthKeySource(keys);

    auto e = failureOf<EndpointCallException>(run(client.projects.deleteProject(kScene)));
    EXPECT_EQ(e.kind(), EndpointCallException::Kind::Unauthorized);
    EXPECT_EQ(keys->refreshCalls, 1);
    EXPECT_EQ(peer.requests().size(), 2u);
}

TEST(ClientCall, NoNewKeyMeansNoRetry) {
    LoopbackPeer peer;
    peer.answerWith({{401, ""}});
    Client client(peer.address());
    auto keys = std::make_shared<FakeKeySource>();
    keys->renews = false;
    client.setAuthKeySource(keys);

    auto e = failureOf<EndpointCallException>(run(client.projects.deleteProject(kScene)));
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(keys->refreshCalls, 1);
    // The refresh was tried and gave no key, so the request is not repeated with a key already
    // refused.
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST(ClientCall, ServerExceptionOn401AndUnauthenticatedCallsAreNotRetried) {
    LoopbackPeer peer;
    peer.answerWith({{401, R"({"className":"authCore.RefreshTokenExpiredException","data":{}})"}});
    Client client(peer.address());
    auto keys = std::make_shared<FakeKeySource>();
    client.setAuthKeySource(keys);

    auto e = failureOf<RefreshTokenException>(run(client.jwtRefresh.refreshAccessToken("refresh-1")));
    EXPECT_EQ(e.className(), "RefreshTokenExpiredException");
    // This 401 has no record in its body. That the refresh call goes out without a key is now
    // enough by itself to rule out a retry.
    peer.answerWith({{401, ""}});
    failureOf<EndpointCallException>(run(client.jwtRefresh.refreshAccessToken("refresh-1")));
    EXPECT_EQ(keys->refreshCalls, 0);
    EXPECT_EQ(peer.requests().size(), 2u);
}

TEST(ClientCall, FailureTextsNeverHoldTheToken) {
    LoopbackPeer peer;
    // The 401 brings in token-2 and the retry then fails with 400, so both keys have been in use
    // when the exception is made. The search for "token-" would find either.
    peer.answerWith({{401, ""}, {400, ""}});
    Client client(peer.address());
    auto keys = std::make_shared<FakeKeySource>();
    client.setAuthKeySource(keys);
    auto e = failureOf<EndpointCallException>(run(client.projects.deleteProject(kScene)));
    EXPECT_EQ(std::string(e.what()).find("token-"), std::string::npos);
    EXPECT_EQ(e.toString().find("Bearer"), std::string::npos);
}

}  // namespace
}  // namespace tessarine_client
