/*
 * Drives whole sign-ins over real loopback sockets, with a fake browser launcher, fake server
 * calls and a clock that moves only on request. SignIn starts the coroutine and records what the
 * server was asked and how it ended, while RawPeer plays the browser or a stray program by sending
 * raw bytes to the port. A typical test starts the sign-in, waits for the launch, because the
 * state is known by then, sends a request, and checks both the result and the page. Many also
 * check that the port is free again.
 */
#include "core/services/cloud_backup_oauth/cloud_backup_oauth.h"
#include "core/services/cloud_backup_oauth/oauth_redirect_listener.h"

#include "core/providers/live_stream_connection.h"

#include "protocol/definitions/backup_cloud_storage_and_connector_records.h"

#include "fake_url_launcher.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {
namespace {

using tessarine_client::CloudStorageConnectionStatus;
using tessarine_client::CloudStorageProvider;
using tessarine_testing::waitUntil;

// Timers that fire only when the test says so.
class ManualClock final : public LiveUpdateClock {
public:
    // Shared by the clock's list and the handle the listener or sign-in keeps, so the entry
    // outlives whichever goes first. The cancelled flag also marks a timer that has already fired.
    struct Pending {
        std::chrono::milliseconds delay;
        std::function<void()> onTimeout;
        bool cancelled = false;
    };
    // The repeat argument is ignored: each entry fires at most once.
    std::unique_ptr<LiveTimer> start(std::chrono::milliseconds delay, bool, std::function<void()> onTimeout) override {
        auto pending = std::make_shared<Pending>(Pending{delay, std::move(onTimeout)});
        timers.push_back(pending);
        struct Handle : LiveTimer {
            std::shared_ptr<Pending> pending;
            // Destroying the handle cancels the timer, which is how a dropped peer's silence timer
            // goes quiet.
            ~Handle() override { pending->cancelled = true; }
        };
        auto handle = std::make_unique<Handle>();
        handle->pending = pending;
        return handle;
    }
    // Time stands still; only fire() makes anything expire.
    std::int64_t nowMicros() const override { return 0; }
    // Fires every live timer of this delay; answers how many fired.
    int fire(std::chrono::milliseconds delay) {
        int fired = 0;
        // Iterates over a copy because a callback may start or release timers. The copied pointers
        // also keep an entry alive while its own callback runs, even when that callback destroys
        // the handle.
        for (const auto& t : std::vector(timers))
            if (!t->cancelled && t->delay == delay) {
                // Marked before the call, so a callback that came back into fire() would not run
                // it twice.
                t->cancelled = true;
                t->onTimeout();
                ++fired;
            }
        return fired;
    }
    std::vector<std::shared_ptr<Pending>> timers;
};

// Port 0 lets the system choose. The probe closes on return, so the number is free but not
// reserved.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Binding is the proof: it succeeds only when the listener has let the port go. The probe releases
// it again on return.
bool portIsFree(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// A browser or another program talking to the listener: sends the bytes, collects the answer.
struct RawPeer {
    // The signal handlers capture this, so a peer must stay where it was built. The request is
    // copied into its handler because it is sent only once the connection is up.
    explicit RawPeer(quint16 port, QByteArray request) {
        QObject::connect(&socket, &QTcpSocket::connected, [this, request] { socket.write(request); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { answer += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        // An error counts as closed too, so a refused connection ends waitClosed() instead of
        // running out its wait.
        QObject::connect(&socket, &QTcpSocket::errorOccurred, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool waitClosed() { return waitUntil([this] { return closed; }); }
    QTcpSocket socket;
    QByteArray answer;
    bool closed = false;
};

QByteArray get(const QString& target) { return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// One sign-in with its own port, clock and browser. The running coroutine and the fake calls point
// back at this object, so it must not be moved and has to outlive them.
struct SignIn {
    quint16 port = freePort();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    tessarine_test::FakeUrlLauncher browser;
    std::string authorizeAddress = "https://accounts.example/authorize";
    // What the server was asked.
    std::optional<std::string> redirectUri, state, challenge, code, verifier;
    bool completeFails = false;

    // Set on success and on failure alike; result and error tell the two apart.
    bool done = false;
    std::optional<QCoro::Task<void>> running;
    std::optional<CloudStorageConnectionStatus> result;
    QString error;

    // The fakes record their arguments in the optional fields. A field that is still empty shows
    // that its call was never made.
    CloudOAuthCalls calls() {
        CloudOAuthCalls c;
        c.startOAuth = [this](CloudStorageProvider, std::string uri, std::string s,
                              std::string ch) -> QCoro::Task<std::string> {
            redirectUri = uri;
            state = s;
            challenge = ch;
            co_return std::string(authorizeAddress);  // a copy: the promise moves from what it is given
        };
        c.completeOAuth = [this](CloudStorageProvider provider, std::string cd, std::string v,
                                 std::string uri) -> QCoro::Task<CloudStorageConnectionStatus> {
            code = cd;
            verifier = v;
            // OAuth expects the redirect address at redemption to equal the one used to start. If
            // startOAuth had not run, value_or("") would make this comparison fail.
            EXPECT_EQ(uri, redirectUri.value_or(""));
            // Thrown after the code is recorded, so the call still shows up in the fields.
            if (completeFails) throw std::runtime_error("Exception: The provider refused the code.");
            CloudStorageConnectionStatus status;
            status.id = tessarine_client::UuidValue::random();
            status.provider = provider;
            status.accountLabel = "ana@fake";
            status.isValid = true;
            co_return status;
        };
        return c;
    }

    // The lambda captures nothing and takes the object as a parameter: parameters are copied into
    // the coroutine frame, while captures would die with the lambda at the end of this statement.
    void start() {
        running = [](SignIn* self) -> QCoro::Task<void> {
            try {
                // Named first: GCC 12 destroys a temporary made inside a co_await twice.
                CloudOAuthCalls calls = self->calls();
                CloudOAuthOptions options{self->port, std::chrono::milliseconds(300'000), self->clock};
                self->result =
                    co_await CloudBackupOAuth::connect(CloudStorageProvider::googleDrive, std::move(calls), std::move(options));
            } catch (const std::exception& e) {
                self->error = QString::fromUtf8(e.what());
            }
            self->done = true;
        }(this);
    }
    // Also ends when the sign-in fails before launching, so a test does not sit out the wait; the
    // launch itself still needs checking.
    bool waitLaunched() { return waitUntil([this] { return !browser.launched.isEmpty() || done; }); }
    bool waitDone() { return waitUntil([this] { return done; }); }
    QString target(const QString& query) const { return QStringLiteral("/?") + query; }
    // "/?<params>state=<the sign-in's state>"
    QString withState(const char* params) const { return target(QString::fromUtf8(params) + QStringLiteral("state=") + goodState()); }
    // Empty until startOAuth has run, so call it only after waitLaunched().
    QString goodState() const { return QString::fromStdString(state.value_or("")); }
};

// The verifier and challenge are the worked example of RFC 7636, so this pins the hash, the
// alphabet and the missing padding together.
TEST(CloudBackupOAuthTest, ChallengeMatchesTheStandardsExample) {
    EXPECT_EQ(CloudBackupOAuth::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(CloudBackupOAuthTest, TokensHaveTheirLengthsInTheUrlSafeAlphabet) {
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Unpadded base64 turns 3 bytes into 4 characters: 64 bytes are 21 groups and one byte, 84 + 2
    // = 86, and 24 bytes are 8 groups, 32.
    const std::pair<int, int> cases[] = {{64, 86}, {24, 32}};
    for (const auto& [bytes, length] : cases) {
        const QString token = CloudBackupOAuth::randomUrlToken(bytes);
        EXPECT_EQ(token.size(), length) << bytes;
        EXPECT_TRUE(urlSafe.match(token).hasMatch()) << token.toStdString();
    }
    const QString challenge = CloudBackupOAuth::codeChallenge(CloudBackupOAuth::randomUrlToken(64));
    // SHA-256 gives 32 bytes: 10 groups make 40 characters and the last 2 bytes make 3.
    EXPECT_EQ(challenge.size(), 43);
    EXPECT_FALSE(challenge.contains(QLatin1Char('=')));
    EXPECT_NE(CloudBackupOAuth::randomUrlToken(24), CloudBackupOAuth::randomUrlToken(24));
}

TEST(CloudBackupOAuthTest, SignInAddressesMustBeSecure) {
    const std::pair<const char*, bool> cases[] = {
        {"https://accounts.example/o/oauth2/auth?x=1", true},
        {"http://127.0.0.1:4000/authorize", true},
        {"http://localhost:4000/authorize", true},
        {"http://accounts.example/authorize", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"not an address", false},
    };
    for (const auto& [address, secure] : cases)
        EXPECT_EQ(isSecureSignInAddress(QString::fromUtf8(address)), secure) << address;
}

TEST(CloudBackupOAuthTest, ConnectsAndTellsTheBrowserOnlyAfterTheServerAnswered) {
    SignIn s;
    s.start();
    ASSERT_TRUE(s.waitLaunched());
    // waitLaunched() also returns on an early failure, so this separates the two and prints the
    // error.
    ASSERT_FALSE(s.done) << s.error.toStdString();
    EXPECT_EQ(s.redirectUri, "http://127.0.0.1:" + std::to_string(s.port));
    EXPECT_EQ(s.browser.launched.front().toString().toStdString(), s.authorizeAddress);
    // 24 random bytes make 32 characters of state, and the SHA-256 challenge makes 43.
    EXPECT_EQ(s.state->size(), 32u);
    EXPECT_EQ(s.challenge->size(), 43u);

    // Sends "/?code=4%2F0Ab&state=" followed by the real state. The encoded slash shows that the
    // server receives the decoded code.
    RawPeer browser(s.port, get(s.withState("code=4%2F0Ab&")));
    ASSERT_TRUE(s.waitDone());
    ASSERT_TRUE(s.result) << s.error.toStdString();
    EXPECT_EQ(s.result->accountLabel, "ana@fake");
    EXPECT_EQ(s.code, "4/0Ab");  // decoded
    ASSERT_EQ(s.verifier->size(), 86u);
    // Hashing the verifier sent at the end must give the challenge sent at the start, which is the
    // check a PKCE provider makes.
    EXPECT_EQ(CloudBackupOAuth::codeChallenge(QString::fromStdString(*s.verifier)).toStdString(), *s.challenge);
    ASSERT_TRUE(browser.waitClosed());
    EXPECT_TRUE(browser.answer.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(browser.answer.contains("text/html; charset=utf-8"));
    EXPECT_TRUE(browser.answer.contains("<title>Tessarine</title>"));
    EXPECT_TRUE(browser.answer.contains("You're connected \xF0\x9F\x8E\x89"));
    EXPECT_TRUE(portIsFree(s.port));
}

TEST(CloudBackupOAuthTest, RedirectChecksFailInTheirOrderAndTheBrowserHearsSo) {
    // The first case carries an error, a code and a wrong state at once, so its message shows that
    // the error is looked at first. The two wrong or missing states come with a code, which must
    // not be redeemed.
    struct Case {
        const char* name;
        QString query;  // "STATE" stands for the sign-in's own state
        const char* error;
    } cases[] = {
        {"error before state", QStringLiteral("error=access_denied&code=abc&state=wrong"),
         "Exception: Authorization was denied (access_denied)."},
        {"wrong state", QStringLiteral("code=abc&state=wrong"), "Exception: Security check failed (state mismatch)."},
        {"missing state", QStringLiteral("code=abc"), "Exception: Security check failed (state mismatch)."},
        {"empty code", QStringLiteral("code=&state=STATE"), "Exception: No authorization code was returned."},
        {"no code", QStringLiteral("state=STATE"), "Exception: No authorization code was returned."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn s;
        s.start();
        ASSERT_TRUE(s.waitLaunched());
        QString query = c.query;
        // The replacement is case-sensitive, so only the capital placeholder changes and the
        // "state=" key stays.
        query.replace(QStringLiteral("STATE"), s.goodState());
        RawPeer browser(s.port, get(s.target(query)));
        ASSERT_TRUE(s.waitDone());
        EXPECT_EQ(s.error, QString::fromUtf8(c.error));
        // The field is filled only by completeOAuth, so an empty one proves that the check stopped
        // the sign-in before redemption.
        EXPECT_FALSE(s.code) << "the server was asked to redeem";
        ASSERT_TRUE(browser.waitClosed());
        EXPECT_TRUE(browser.answer.contains("Sign-in did not complete."));
        EXPECT_FALSE(browser.answer.contains("You're connected"));
        EXPECT_TRUE(portIsFree(s.port));
    }
}

TEST(CloudBackupOAuthTest, OtherRequestsGetNotFoundAndTheWaitGoesOn) {
    // Each request misses one condition: another path, no parameter, another path with good
    // parameters, another method, and a line that is no HTTP request. The last gets a 400, the
    // others a 404.
    const QByteArray others[] = {
        get(QStringLiteral("/favicon.ico")),
        get(QStringLiteral("/")),
        get(QStringLiteral("/callback?code=abc&state=x")),
        "POST /?code=abc&state=x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n",
        "nonsense\r\n\r\n",
    };
    SignIn s;
    s.start();
    ASSERT_TRUE(s.waitLaunched());
    for (const QByteArray& request : others) {
        RawPeer other(s.port, request);
        ASSERT_TRUE(other.waitClosed()) << request.toStdString();
        EXPECT_TRUE(other.answer.startsWith("HTTP/1.1 404") || other.answer.startsWith("HTTP/1.1 400"))
            << request.toStdString() << other.answer.toStdString();
        // The two that carry a code and a state must not end the wait either.
        EXPECT_FALSE(s.done) << request.toStdString();
    }
    // The listener still has to catch a proper redirect after all the refused ones.
    RawPeer browser(s.port, get(s.withState("code=abc&")));
    ASSERT_TRUE(s.waitDone());
    EXPECT_TRUE(s.result) << s.error.toStdString();
}

TEST(CloudBackupOAuthTest, OversizedHeadsAndSilentPeersAreDropped) {
    SignIn s;
    s.start();
    ASSERT_TRUE(s.waitLaunched());
    // 6 + 8202 = 8208 bytes without a blank line, which is over the 8192 limit, so the refusal
    // comes before the head is complete.
    RawPeer flood(s.port, "GET /?" + QByteArray(OAuthRedirectListener::kMaxHead + 10, 'a'));
    ASSERT_TRUE(flood.waitClosed());
    EXPECT_TRUE(flood.answer.startsWith("HTTP/1.1 431"));

    // An unfinished head well under the limit: only the silence timer can end this connection.
    RawPeer silent(s.port, "GET /?code=abc");
    // Cancelled timers stay in the list, so the count only grows. Reaching 3 means the listener
    // has accepted the silent peer and its timer can be fired.
    ASSERT_TRUE(waitUntil([&] { return s.clock->timers.size() >= 3; }));  // the deadline and two peers
    // Exactly one fires: the flood's timer was cancelled when its peer was dropped, and the
    // deadline has a different delay.
    EXPECT_EQ(s.clock->fire(std::chrono::milliseconds(OAuthRedirectListener::kPeerTimeoutMs)), 1);
    ASSERT_TRUE(silent.waitClosed());
    EXPECT_FALSE(s.done);

    RawPeer browser(s.port, get(s.withState("code=abc&")));
    ASSERT_TRUE(s.waitDone());
    EXPECT_TRUE(s.result) << s.error.toStdString();
}

TEST(CloudBackupOAuthTest, TimesOutOnTheClockAndFreesThePort) {
    SignIn s;
    s.start();
    ASSERT_TRUE(s.waitLaunched());
    // This delay belongs to the sign-in's deadline alone. Firing it only queues the coroutine's
    // resume, so the result has to be waited for.
    EXPECT_EQ(s.clock->fire(std::chrono::milliseconds(300'000)), 1);
    ASSERT_TRUE(s.waitDone());
    EXPECT_EQ(s.error, QStringLiteral("Exception: Timed out waiting for authorization."));
    EXPECT_TRUE(portIsFree(s.port));
}

TEST(CloudBackupOAuthTest, FailuresBeforeTheWait) {
    {
        SCOPED_TRACE("taken port");
        SignIn s;
        QTcpServer taken;
        // Held for the whole block, so the listener cannot bind the port.
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, s.port));
        s.start();
        ASSERT_TRUE(s.waitDone());
        EXPECT_EQ(s.error, QStringLiteral("Exception: Port %1 is in use by another program.").arg(s.port));
        // Binding comes before startOAuth, so the server must not have heard of this sign-in.
        EXPECT_FALSE(s.redirectUri) << "the server was asked";
    }
    {
        SCOPED_TRACE("insecure address");
        SignIn s;
        s.authorizeAddress = "http://accounts.example/authorize";
        s.start();
        ASSERT_TRUE(s.waitDone());
        EXPECT_EQ(s.error, QStringLiteral("Exception: The sign-in address is not secure."));
        // The address is checked before the launch, so the browser must never see it.
        EXPECT_TRUE(s.browser.launched.isEmpty());
        // The listener was already bound when the check failed, so this shows that leaving the
        // coroutine frees the port.
        EXPECT_TRUE(portIsFree(s.port));
    }
    {
        SCOPED_TRACE("no browser");
        SignIn s;
        // Makes the fake launcher refuse, as when no browser can be opened.
        s.browser.accept = false;
        s.start();
        ASSERT_TRUE(s.waitDone());
        EXPECT_EQ(s.error, QStringLiteral("Exception: Could not open the browser to sign in."));
        EXPECT_TRUE(portIsFree(s.port));
    }
}

TEST(CloudBackupOAuthTest, AServerFailureReachesTheCallerAndTheBrowser) {
    SignIn s;
    s.completeFails = true;
    s.start();
    ASSERT_TRUE(s.waitLaunched());
    RawPeer browser(s.port, get(s.withState("code=abc&")));
    ASSERT_TRUE(s.waitDone());
    // The server's message arrives unchanged, because connect() rethrows the same exception.
    EXPECT_EQ(s.error, QStringLiteral("Exception: The provider refused the code."));
    ASSERT_TRUE(browser.waitClosed());
    // The page was sent before the rethrow and has to arrive although the listener is destroyed
    // right after.
    EXPECT_TRUE(browser.answer.contains("Sign-in did not complete."));
    EXPECT_TRUE(portIsFree(s.port));
}

}  // namespace
}  // namespace tessarine_studio
