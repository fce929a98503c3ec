/*
 * Runs LocalLlmService against a LoopbackPeer on this computer and checks both what it sends and
 * how each outcome comes back. The tests that use the network start a coroutine with run and look
 * at the value or the failure it ends with; the peer answers from a prepared list or a handler and
 * records the requests it got. The other tests call the static helpers directly with tables of
 * input and expected output. Time limits and the host resolver are settings of the class, shared
 * by the tests in a process, so a test that replaces one puts it back.
 */
#include "features/tools/local_llm_service.h"

#include "tessarine_client/tests/loopback_peer.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace tessarine_studio {
namespace {

using tessarine_client::testing::failureOf;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerResponse;
using tessarine_client::testing::run;

// The peer's address ends in a slash: tests append "v1/" straight to it and still expect the path
// /v1/models.
QString base(const LoopbackPeer& peer) { return QString::fromStdString(peer.address()); }

// Short limits for the tests that wait for them; restored afterwards.
struct ShortTimeouts {
    // Both limits take the same value, so a test need not know which of them its call runs into.
    explicit ShortTimeouts(std::chrono::milliseconds limit) {
        LocalLlmService::setTimeoutsForTesting(LocalLlmService::Timeouts{limit, limit});
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test body
    // early. Without it, later tests would keep a limit of a few hundred milliseconds.
    ~ShortTimeouts() { LocalLlmService::setTimeoutsForTesting(std::nullopt); }
};

TEST(LocalLlmService, NormalizeBaseUrl) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"  http://localhost:11434///  ", "http://localhost:11434"},
        {"http://localhost:1234/v1/", "http://localhost:1234"},
        {"http://localhost:1234/v1/v1", "http://localhost:1234/v1"},
        {"http://localhost:1234/V1", "http://localhost:1234/V1"},
        {"http://localhost:1234/v1", "http://localhost:1234"},
        {"", ""},
        {"///", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(LocalLlmService::normalizeBaseUrl(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(LocalLlmService, AuthHeaders) {
    EXPECT_TRUE(LocalLlmService::authHeaders(std::nullopt).isEmpty());
    // A key of blanks counts as no key, so no header with an empty token is sent.
    EXPECT_TRUE(LocalLlmService::authHeaders(QStringLiteral("   ")).isEmpty());
    const auto headers = LocalLlmService::authHeaders(QStringLiteral("  sk-local  "));
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].first, QByteArray("Authorization"));
    EXPECT_EQ(headers[0].second, QByteArray("Bearer sk-local"));
}

TEST(LocalLlmService, ListsModelsFromThePlatformsPath) {
    LoopbackPeer peer;
    // One usable name among four entries: an empty, a missing and a null name are each skipped
    // without failing the list.
    peer.answerWith({{200, R"({"models":[{"name":"llama3:8b"},{"name":""},{"size":1},{"name":null}]})"}});
    auto ollama = run(LocalLlmService::listModels(
        AiPlatform::ollama, QStringLiteral("  ") + base(peer) + QStringLiteral("//  "), QStringLiteral(" key ")));
    ASSERT_TRUE(ollama.value) << tessarine_client::testing::failureOf<std::exception>(ollama).what();
    EXPECT_EQ(*ollama.value, QStringList{QStringLiteral("llama3:8b")});
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].method, "GET");
    EXPECT_EQ(peer.requests()[0].path, "/api/tags");
    EXPECT_EQ(peer.requests()[0].header("authorization"), "Bearer key");

    // The peer's record goes on across answerWith, so the second request is found at index 1
    // below.
    peer.answerWith({{200, R"({"data":[{"id":"qwen"},{"id":"mistral"}]})"}});
    auto studio =
        run(LocalLlmService::listModels(AiPlatform::lmStudio, base(peer) + QStringLiteral("v1/"), std::nullopt));
    ASSERT_TRUE(studio.value);
    // The models come in the order the server gave them; they are not sorted.
    EXPECT_EQ(*studio.value, (QStringList{QStringLiteral("qwen"), QStringLiteral("mistral")}));
    EXPECT_EQ(peer.requests()[1].path, "/v1/models");
    EXPECT_FALSE(peer.requests()[1].has("authorization"));
}

TEST(LocalLlmService, ModelListTable) {
    struct Case {
        AiPlatform platform;
        const char* body;
        QStringList models;
        bool fails;
    };
    // A missing or null list means no models, but a list of the wrong type, or an entry that is
    // not an object, is an error. This is stricter than for a bad name inside an object, which is
    // just skipped.
    const std::vector<Case> cases{
        {AiPlatform::ollama, R"({})", {}, false},
        {AiPlatform::ollama, R"({"models":null})", {}, false},
        {AiPlatform::lmStudio, R"({"data":[]})", {}, false},
        {AiPlatform::lmStudio, R"({"data":[{"id":"a"},{"id":""}]})", {QStringLiteral("a")}, false},
        {AiPlatform::ollama, R"([1,2])", {}, true},
        {AiPlatform::ollama, R"(not json)", {}, true},
        {AiPlatform::ollama, R"({"models":[1]})", {}, true},
        {AiPlatform::ollama, R"({"models":{"name":"x"}})", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        if (c.fails) {
            EXPECT_THROW(LocalLlmService::parseModels(c.platform, QString::fromUtf8(c.body)), LocalLlmError);
        } else {
            EXPECT_EQ(LocalLlmService::parseModels(c.platform, QString::fromUtf8(c.body)), c.models);
        }
    }
}

// connect reports trouble in its result instead of throwing, so each case below first asserts that
// a value came back and then reads ok and error from it.
TEST(LocalLlmService, ConnectTurnsEveryFailureIntoItsRecord) {
    LoopbackPeer peer;
    peer.answerWith({{200, R"({"data":[]})"}});
    auto empty = run(LocalLlmService::connect(AiPlatform::lmStudio, base(peer), std::nullopt));
    ASSERT_TRUE(empty.value);
    // A server without models still counts as connected: ok depends on the answer being readable,
    // not on the list having entries.
    EXPECT_TRUE(empty.value->ok);
    EXPECT_TRUE(empty.value->models.isEmpty());
    EXPECT_FALSE(empty.value->error.has_value());

    peer.answerWith({{401, "missing key", "text/plain"}});
    auto refused = run(LocalLlmService::connect(AiPlatform::lmStudio, base(peer), std::nullopt));
    ASSERT_TRUE(refused.value);
    EXPECT_FALSE(refused.value->ok);
    EXPECT_EQ(refused.value->error, QStringLiteral("Exception: HTTP 401: missing key"));

    // Status 200 alone is not success; a web page served at the same address has to fail at the
    // parsing step.
    peer.answerWith({{200, "<html>", "text/html"}});
    auto notJson = run(LocalLlmService::connect(AiPlatform::ollama, base(peer), std::nullopt));
    ASSERT_TRUE(notJson.value);
    EXPECT_FALSE(notJson.value->ok);
    EXPECT_EQ(notJson.value->error, QStringLiteral("Exception: The model list is not JSON."));

    // Nobody listens on a port that a closed server held.
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The number must be read before the block ends,
        // because the server's destructor closes the socket; after that a connection to the port
        // is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        closedPort = closed.serverPort();
    }
    auto unreachable = run(LocalLlmService::connect(
        AiPlatform::ollama, QStringLiteral("http://127.0.0.1:%1").arg(closedPort), std::nullopt));
    ASSERT_TRUE(unreachable.value);
    EXPECT_FALSE(unreachable.value->ok);
    EXPECT_TRUE(
        unreachable.value->error->startsWith(QStringLiteral("Exception: Could not reach the local model server")))
        << unreachable.value->error->toStdString();

    // No peer is needed here: the text fails as an address, with a message of its own that differs
    // from the one for an unreachable server.
    auto invalid = run(LocalLlmService::connect(AiPlatform::ollama, QStringLiteral("not an address"), std::nullopt));
    ASSERT_TRUE(invalid.value);
    EXPECT_FALSE(invalid.value->ok);
    EXPECT_TRUE(invalid.value->error->startsWith(QStringLiteral("Exception: Not a usable local model address")));
}

TEST(LocalLlmService, ListingGivesUpAfterItsTimeLimit) {
    ShortTimeouts limits(std::chrono::milliseconds(300));
    // A handler that returns nothing leaves the request unanswered, so the time limit is what ends
    // the call. The message gives the limit in seconds: 300 ms reads as 0.3.
    LoopbackPeer peer([](const auto&) -> std::optional<PeerResponse> { return std::nullopt; });
    auto result = run(LocalLlmService::connect(AiPlatform::ollama, base(peer), std::nullopt));
    ASSERT_TRUE(result.value);
    EXPECT_FALSE(result.value->ok);
    EXPECT_EQ(result.value->error,
              QStringLiteral("Exception: The local model server did not answer within 0.3 seconds."));
    // One recorded request shows that the connection was made and that the wait ended in giving
    // up, not in a second try.
    EXPECT_EQ(peer.requests().size(), 1u);
}

// The comparison is byte for byte. QJsonObject keeps its keys sorted, which would put max_tokens
// first and messages before model, so a body written from one would not match. The real newline in
// the prompt must leave as the two characters \n and the quotes escaped, while the dash and ü stay
// plain UTF-8.
TEST(LocalLlmService, CompletionBodyKeepsItsMemberOrder) {
    EXPECT_EQ(
        LocalLlmService::completionBody(QStringLiteral("llama3"), 2048, QStringLiteral("Say \"hi\"\nnow — ü")),
        QByteArray(
            R"({"model":"llama3","max_tokens":2048,"stream":false,"messages":[{"role":"user","content":"Say \"hi\"\nnow — ü"}]})"));
}

TEST(LocalLlmService, GenerateTextPostsTheBodyWithoutAuthorization) {
    LoopbackPeer peer;
    peer.answerWith({{200, R"({"choices":[{"message":{"role":"assistant","content":"\n\nThe fog lifted."}}]})"}});
    auto reply = run(LocalLlmService::generateText(base(peer) + QStringLiteral("v1"), 1024, QStringLiteral("m"),
                                                   QStringLiteral("prompt")));
    ASSERT_TRUE(reply.value) << failureOf<std::exception>(reply).what();
    // The leading newlines stay: the reply is handed on untrimmed, and any tidying is up to the
    // caller.
    EXPECT_EQ(*reply.value, QStringLiteral("\n\nThe fog lifted."));
    ASSERT_EQ(peer.requests().size(), 1u);
    // The reference points into the peer's record and is read before any further request is made.
    const auto& r = peer.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/chat/completions");
    EXPECT_FALSE(r.has("authorization"));
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.body,
              LocalLlmService::completionBody(QStringLiteral("m"), 1024, QStringLiteral("prompt")).toStdString());
}

TEST(LocalLlmService, GenerateTextFailures) {
    struct Case {
        PeerResponse response;
        QString error;
        // Two constructors let most rows give a plain literal, while the row for the long body
        // builds its expected text from QString parts.
        Case(PeerResponse r, const char* e) : response(std::move(r)), error(QString::fromUtf8(e)) {}
        Case(PeerResponse r, QString e) : response(std::move(r)), error(std::move(e)) {}
    };
    const std::string longBody(2500, 'x');
    // The rows follow the order in which an answer is taken apart: status, JSON, object, list of
    // choices, first choice, message, text. Each step has its own message, so an empty list ("no
    // choice") differs from a missing or mistyped one ("no list of choices"). The 2500-character
    // body is cut to 2000 plus an ellipsis, and a 302 is reported as an error instead of being
    // followed.
    const std::vector<Case> cases{
        {{500, "overloaded", "text/plain"}, "Exception: Local model error 500: overloaded"},
        {{401, R"({"error":"key"})"}, R"(Exception: Local model error 401: {"error":"key"})"},
        {{503, longBody, "text/plain"},
         QStringLiteral("Exception: Local model error 503: ") + QString(2000, QLatin1Char('x')) + QStringLiteral("…")},
        {{302, "", "text/plain"}, "Exception: Local model error 302: "},
        {{200, "not json"}, "Exception: The local model's answer is not JSON."},
        {{200, "[]"}, "Exception: The local model's answer is not a JSON object."},
        {{200, R"({"choices":[]})"}, "Exception: The local model's answer has no choice."},
        {{200, R"({"choices":{}})"}, "Exception: The local model's answer has no list of choices."},
        {{200, R"({})"}, "Exception: The local model's answer has no list of choices."},
        {{200, R"({"choices":[{"text":"x"}]})"}, "Exception: The local model's answer has no message."},
        {{200, R"({"choices":[{"message":{"content":7}}]})"}, "Exception: The local model's answer has no text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response.body.substr(0, 40));
        // A new peer for each row starts with an empty record, so the count of one below belongs
        // to this row alone.
        LoopbackPeer peer;
        peer.answerWith({c.response});
        auto reply = run(LocalLlmService::generateText(base(peer), 64, QStringLiteral("m"), QStringLiteral("p")));
        ASSERT_FALSE(reply.value);
        // what() gives bytes, so they are decoded as UTF-8; otherwise the ellipsis in the cut
        // message would not compare equal.
        EXPECT_EQ(QString::fromUtf8(failureOf<LocalLlmError>(reply).what()), c.error);
        EXPECT_EQ(peer.requests().size(), 1u);  // never retried
    }
}

TEST(LocalLlmService, ARepliesOverSixteenMebibytesFailsClearly) {
    LoopbackPeer peer;
    // The body is ten bytes over the limit and all blanks. Were the size not checked, it would
    // fail as "not JSON" instead, so the exact message tells the two apart.
    peer.answerWith({{200, std::string(LocalLlmService::kMaxReplyBytes + 10, ' ')}});
    auto reply = run(LocalLlmService::generateText(base(peer), 64, QStringLiteral("m"), QStringLiteral("p")));
    ASSERT_FALSE(reply.value);
    EXPECT_EQ(QString::fromUtf8(failureOf<LocalLlmError>(reply).what()),
              QStringLiteral("Exception: The local model's answer is larger than 16 MiB."));
}

TEST(LocalLlmService, GenerationGivesUpAfterItsTimeLimit) {
    // Generation uses the same silent peer as listing, but here the time limit surfaces as a
    // thrown LocalLlmError, since generateText has no result record to put it in.
    ShortTimeouts limits(std::chrono::milliseconds(400));
    LoopbackPeer peer([](const auto&) -> std::optional<PeerResponse> { return std::nullopt; });
    auto reply = run(LocalLlmService::generateText(base(peer), 64, QStringLiteral("m"), QStringLiteral("p")));
    ASSERT_FALSE(reply.value);
    EXPECT_EQ(QString::fromUtf8(failureOf<LocalLlmError>(reply).what()),
              QStringLiteral("Exception: The local model server did not answer within 0.4 seconds."));
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST(LocalLlmService, BodiesAreDecodedByTheirCharset) {
    const QString text = QStringLiteral("Café ü");
    const QByteArray utf8 = text.toUtf8();
    const QByteArray latin1 = text.toLatin1();
    QStringEncoder utf16(QStringEncoder::Utf16BE);
    // encode returns a proxy tied to the encoder, so the type is spelled out to turn it into bytes
    // here. No byte order mark is written by default, which leaves the charset name as the only
    // sign of the byte order.
    const QByteArray utf16be = utf16.encode(text);
    struct Case {
        QByteArray body;
        QByteArray contentType;
    };
    // A known charset decides, quoted or not and in either case. Without one, or with an unknown
    // one, the JSON types, "+json" included, are read as UTF-8, and text/plain or an empty type as
    // Latin-1. The é shows a mix-up: it is one byte in Latin-1 and two in UTF-8.
    const std::vector<Case> cases{
        {utf8, "application/json"},
        {utf8, "application/json; charset=utf-8"},
        {utf8, "text/plain; charset=\"UTF-8\""},
        {latin1, "text/plain"},
        {latin1, "text/plain; charset=ISO-8859-1"},
        {latin1, ""},
        {utf16be, "application/json; charset=utf-16be"},
        {utf8, "application/json; charset=no-such-charset"},
        {utf8, "application/problem+json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalLlmService::decodeBody(c.body, c.contentType), text) << c.contentType.toStdString();
    // A charset-less answer of another kind is read as Latin-1, byte for byte.
    EXPECT_EQ(LocalLlmService::decodeBody(utf8, "text/plain"), QString::fromLatin1(utf8));
}

TEST(LocalLlmService, ErrorBodiesAreCutWithoutSplittingACharacter) {
    EXPECT_EQ(LocalLlmService::cutErrorBody(QStringLiteral("short")), QStringLiteral("short"));
    // Exactly 2000 units is still within the limit, so nothing is cut and no ellipsis is added.
    const QString exact(2000, QLatin1Char('a'));
    EXPECT_EQ(LocalLlmService::cutErrorBody(exact), exact);
    // The emoji takes two UTF-16 units, at indexes 1999 and 2000. A plain cut at 2000 would keep
    // its first half alone, so the cut moves back to 1999 and the whole character goes.
    QString pair = QString(1999, QLatin1Char('a')) + QString::fromUcs4(U"😀") + QStringLiteral("tail");
    EXPECT_EQ(LocalLlmService::cutErrorBody(pair), QString(1999, QLatin1Char('a')) + QStringLiteral("…"));
}

TEST(LocalLlmService, OnlyLocalAddressesCount) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"10.0.0.5", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"172.32.0.1", false},
        {"172.15.0.1", false},
        {"192.168.1.20", true},
        {"192.169.1.1", false},
        {"169.254.10.1", true},
        {"8.8.8.8", false},
        {"100.64.0.1", false},
        {"0.0.0.0", false},
        {"::1", true},
        {"fe80::1", true},
        {"fd12:3456::1", true},
        {"fc00::1", true},
        {"2001:db8::1", false},
        {"::ffff:192.168.0.2", true},
        {"::ffff:1.1.1.1", false},
        {"::", false},
        {"224.0.0.1", false},
    };
    for (const auto& [address, local] : cases)
        EXPECT_EQ(LocalLlmService::isLocalNetworkAddress(QHostAddress(QString::fromLatin1(address))), local) << address;
}

TEST(LocalLlmService, ManuscriptTextGoesOnlyToLocalAddresses) {
    const QString refused =
        QStringLiteral("Exception: Local model address must be on this computer or your local network.");
    // Names resolve through the test's own table; only loopback is ever contacted.
    LocalLlmService::setHostResolverForTesting([](QString host) -> QCoro::Task<QList<QHostAddress>> {
        // host is taken by value, so the coroutine's frame holds its own copy, and the lambda has
        // no captures that would have to outlive a suspension.
        if (host == QLatin1String("models.example.com"))
            co_return QList<QHostAddress>{QHostAddress(QStringLiteral("93.184.216.34"))};
        // One private and one public address: the name is refused, because a single address
        // outside the local network is enough to rule it out.
        if (host == QLatin1String("mixed.example"))
            co_return QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.0.4")),
                                          QHostAddress(QStringLiteral("1.2.3.4"))};
        if (host == QLatin1String("nas.lan"))
            co_return QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.0.4"))};
        // Other names resolve to nothing, and an empty list must be refused too; a check that only
        // looked for a public address would let it through.
        co_return QList<QHostAddress>{};
    });
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://models.example.com", false},
        {"http://mixed.example:11434", false},
        {"http://unknown.invalid", false},
        {"ftp://127.0.0.1", false},
        {"file:///etc", false},
        {"http://8.8.8.8:11434", false},
        {"http://nas.lan:11434", true},
        {"http://[::1]:1234", true},
        {"https://10.1.2.3", true},
    };
    for (const auto& [address, allowed] : cases) {
        SCOPED_TRACE(address);
        // Only the check runs here, so the allowed addresses need no server behind them.
        auto checked = run(LocalLlmService::checkLocalModelAddress(QUrl(QString::fromLatin1(address))));
        if (allowed) {
            EXPECT_TRUE(checked.value);
        } else {
            ASSERT_FALSE(checked.value);
            EXPECT_EQ(QString::fromUtf8(failureOf<LocalLlmError>(checked).what()), refused);
        }
    }
    // generateText refuses before anything is sent.
    auto reply = run(LocalLlmService::generateText(QStringLiteral("https://models.example.com"), 64,
                                                   QStringLiteral("m"), QStringLiteral("p")));
    ASSERT_FALSE(reply.value);
    // The same text as from the direct check shows that the refusal reaches generateText's caller
    // unchanged, not reworded as a connection error.
    EXPECT_EQ(QString::fromUtf8(failureOf<LocalLlmError>(reply).what()), refused);
    auto scheme = run(
        LocalLlmService::generateText(QStringLiteral("ftp://127.0.0.1"), 64, QStringLiteral("m"), QStringLiteral("p")));
    ASSERT_FALSE(scheme.value);
    EXPECT_EQ(QString::fromUtf8(failureOf<LocalLlmError>(scheme).what()), refused);
    // The resolver is set on the class, not on an object, so the table is taken out again before
    // other tests resolve names.
    LocalLlmService::setHostResolverForTesting({});
}

}  // namespace
}  // namespace tessarine_studio
