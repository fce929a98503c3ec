// The e-mail flow against a loopback peer: each step's calls and screens, and the texts of its
// failures.

#include "tessarine_client/tests/loopback_peer.h"

#include "shell/sign_in/email_sign_in_controller.h"
#include "core/state/tests/test_async.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/session_store.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace tessarine_studio {
namespace {

using tessarine_client::AuthSessionManager;
using tessarine_client::Client;
using tessarine_client::InMemorySessionStore;
using tessarine_client::SignInSuccess;
using tessarine_client::UuidValue;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;
using tessarine_client::testing::run;
using namespace std::chrono_literals;

const UuidValue kUser = UuidValue::parse("1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d");
const char* kRequestId = "7d1e0c52-3a4b-4c5d-8e6f-708192a3b4c5";

std::string signInAnswer(const std::string& token) {
    return tessarine_client::dumpJson(
        SignInSuccess{.authUserId = kUser, .token = token, .refreshToken = "refresh-1"}.toJson());
}

std::string refusal(const std::string& className, const std::string& reason) {
    return R"({"className":"authIdp.)" + className + R"(","data":{"reason":")" + reason + R"("}})";
}

std::string methodOf(const PeerRequest& r) {
    return tessarine_client::parseJson(r.body).value("method", std::string());
}

struct Fixture {
    LoopbackPeer peer;
    std::shared_ptr<Client> client;
    std::shared_ptr<AuthSessionManager> session;
    QStringList errors;
    std::vector<std::chrono::milliseconds> pauses;
    std::shared_ptr<testing::Completer<bool>> pause = std::make_shared<testing::Completer<bool>>();
    std::unique_ptr<EmailSignInController> controller;

    explicit Fixture(std::string address = {}) {
        client = std::make_shared<Client>(address.empty() ? peer.address() : address);
        auto slot = std::make_shared<std::weak_ptr<AuthSessionManager>>();
        auto jwt = std::make_shared<tessarine_client::JwtAuthKeyProvider>(
            tessarine_client::JwtAuthKeyProvider::managerIn(slot));
        session = std::make_shared<AuthSessionManager>(
            std::map<std::string, std::shared_ptr<tessarine_client::AuthKeyProvider>>{{"jwt", jwt}},
            std::make_shared<InMemorySessionStore>());
        *slot = session;
        session->bindTo(*client);
        controller = std::make_unique<EmailSignInController>(
            client, session, [this](const QString& e) { errors << e; },
            [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
                pauses.push_back(d);
                auto gate = pause;
                co_await gate->task();
            });
    }
};

TEST(EmailSignIn, LogInStoresTheSessionOnlyWhenBothFieldsAreFilled) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest&) -> std::optional<PeerResponse> {
        return PeerResponse{200, signInAnswer("access-1")};
    });
    f.controller->email = QStringLiteral("ada@example.org");
    EXPECT_FALSE(f.controller->canLogIn());
    run(f.controller->login());
    EXPECT_TRUE(f.peer.requests().empty());

    f.controller->password = QStringLiteral("correct horse");
    EXPECT_TRUE(f.controller->canLogIn());
    ASSERT_FALSE(run(f.controller->login()).error);
    ASSERT_EQ(f.peer.requests().size(), 1u);
    EXPECT_EQ(f.peer.requests()[0].path, "/emailIdp");
    EXPECT_EQ(f.peer.requests()[0].body, R"({"email":"ada@example.org","password":"correct horse","method":"login"})");
    ASSERT_TRUE(f.session->isSignedIn());
    EXPECT_EQ(f.session->currentSession()->token, "access-1");
    EXPECT_FALSE(f.controller->isBusy());
    EXPECT_TRUE(f.errors.isEmpty());
}

TEST(EmailSignIn, RegistrationGoesThroughTheCodeToASignedInSession) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) -> std::optional<PeerResponse> {
        const std::string m = methodOf(r);
        if (m == "startRegistration") return PeerResponse{200, std::string("\"") + kRequestId + "\""};
        if (m == "verifyRegistrationCode") {
            if (r.body.find("\"12345678\"") == std::string::npos)
                return PeerResponse{400, refusal("EmailAccountRequestException", "invalid")};
            return PeerResponse{200, "\"registration-token\""};
        }
        if (m == "finishRegistration") return PeerResponse{200, signInAnswer("access-new")};
        return PeerResponse{404, ""};
    });
    f.controller->navigateTo(EmailFlowScreen::startRegistration);
    f.controller->email = QStringLiteral(" new@example.org ");
    run(f.controller->startRegistration());
    EXPECT_EQ(f.controller->screen(), EmailFlowScreen::registrationCode);
    EXPECT_EQ(f.peer.requests().back().body, R"({"email":"new@example.org","method":"startRegistration"})");

    run(f.controller->verifyRegistrationCode(QStringLiteral("00000000")));
    EXPECT_EQ(f.controller->screen(), EmailFlowScreen::registrationCode);
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("Invalid verification code. Please check and try again.")});

    run(f.controller->verifyRegistrationCode(QStringLiteral("12345678")));
    EXPECT_EQ(f.controller->screen(), EmailFlowScreen::finishRegistration);
    EXPECT_EQ(f.peer.requests().back().body,
              std::string(R"({"accountRequestId":")") + kRequestId +
                  R"(","verificationCode":"12345678","method":"verifyRegistrationCode"})");

    run(f.controller->finishRegistration(QStringLiteral("Abcdefgh1!xy")));
    EXPECT_EQ(f.peer.requests().back().body,
              R"({"registrationToken":"registration-token","password":"Abcdefgh1!xy","method":"finishRegistration"})");
    ASSERT_TRUE(f.session->isSignedIn());
    EXPECT_EQ(f.session->currentSession()->token, "access-new");
}

TEST(EmailSignIn, PasswordResetEndsOnTheLogInWithTheAddressKept) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) -> std::optional<PeerResponse> {
        const std::string m = methodOf(r);
        if (m == "startPasswordReset") return PeerResponse{200, std::string("\"") + kRequestId + "\""};
        if (m == "verifyPasswordResetCode") return PeerResponse{200, "\"reset-token\""};
        if (m == "finishPasswordReset") return PeerResponse{200, "null"};
        return PeerResponse{404, ""};
    });
    f.controller->navigateTo(EmailFlowScreen::passwordResetRequest);
    f.controller->email = QStringLiteral("ada@example.org");
    f.controller->password = QStringLiteral("forgotten");
    run(f.controller->startPasswordReset());
    EXPECT_EQ(f.controller->screen(), EmailFlowScreen::passwordResetCode);
    // "Send a new code" asks again for the same address.
    run(f.controller->resendCode());
    EXPECT_EQ(f.peer.requests().size(), 2u);
    EXPECT_EQ(f.peer.requests()[1].body, f.peer.requests()[0].body);

    run(f.controller->verifyPasswordResetCode(QStringLiteral("87654321")));
    EXPECT_EQ(f.controller->screen(), EmailFlowScreen::passwordResetFinish);
    run(f.controller->finishPasswordReset(QStringLiteral("Abcdefgh1!xy")));
    EXPECT_EQ(
        f.peer.requests().back().body,
        R"({"finishPasswordResetToken":"reset-token","newPassword":"Abcdefgh1!xy","method":"finishPasswordReset"})");
    EXPECT_EQ(f.controller->screen(), EmailFlowScreen::login);
    EXPECT_EQ(f.controller->email, QStringLiteral("ada@example.org"));
    EXPECT_TRUE(f.controller->password.isEmpty());
    EXPECT_FALSE(f.session->isSignedIn());
    EXPECT_TRUE(f.errors.isEmpty());
}

TEST(EmailSignIn, FailuresAreToldInTheAuthorsWords) {
    struct Case {
        const char* name;
        EmailFlowScreen screen;
        int status;
        std::string body;
        QString text;
    };
    const std::vector<Case> cases = {
        {"wrong password", EmailFlowScreen::login, 400, refusal("EmailAccountLoginException", "invalidCredentials"),
         QStringLiteral("Invalid email or password. Please check your credentials and try again.")},
        {"locked out", EmailFlowScreen::login, 400, refusal("EmailAccountLoginException", "tooManyAttempts"),
         QStringLiteral("Too many failed login attempts. Please try again later.")},
        {"other login refusal", EmailFlowScreen::login, 400, refusal("EmailAccountLoginException", "blocked"),
         QStringLiteral("An error occurred during login. Please try again.")},
        {"server error", EmailFlowScreen::login, 500, "Internal Server Error",
         QStringLiteral("An error occurred while processing your request. Please try again later. If the problem "
                        "persists, please contact support.")},
        {"expired reset code", EmailFlowScreen::passwordResetCode, 400,
         refusal("EmailAccountPasswordResetException", "expired"),
         QStringLiteral("The password reset code has expired. Please request a new one.")},
        {"wrong reset code", EmailFlowScreen::passwordResetCode, 400,
         refusal("EmailAccountPasswordResetException", "invalid"),
         QStringLiteral("Invalid verification code. Please check and try again.")},
        {"too many reset attempts", EmailFlowScreen::passwordResetCode, 400,
         refusal("EmailAccountPasswordResetException", "tooManyAttempts"),
         QStringLiteral("Too many failed password reset attempts. Please try again later.")},
        {"weak new password", EmailFlowScreen::passwordResetFinish, 400,
         refusal("EmailAccountPasswordResetException", "policyViolation"),
         QStringLiteral("The password does not meet the requirements. Please choose a different password.")},
        {"other reset refusal", EmailFlowScreen::passwordResetCode, 400,
         refusal("EmailAccountPasswordResetException", "unknown"),
         QStringLiteral("An error occurred during password reset. Please try again later. If the problem persists, "
                        "please contact support.")},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.peer.setHandler([&c](const PeerRequest& r) -> std::optional<PeerResponse> {
            const std::string m = methodOf(r);
            if (m == "startPasswordReset") return PeerResponse{200, std::string("\"") + kRequestId + "\""};
            if (m == "verifyPasswordResetCode" && c.screen == EmailFlowScreen::passwordResetFinish)
                return PeerResponse{200, "\"reset-token\""};
            return PeerResponse{c.status, c.body};
        });
        f.controller->email = QStringLiteral("ada@example.org");
        f.controller->password = QStringLiteral("secret");
        if (c.screen == EmailFlowScreen::login) {
            run(f.controller->login());
        } else {
            run(f.controller->startPasswordReset());
            run(f.controller->verifyPasswordResetCode(QStringLiteral("12345678")));
            if (c.screen == EmailFlowScreen::passwordResetFinish)
                run(f.controller->finishPasswordReset(QStringLiteral("weak")));
        }
        EXPECT_EQ(f.errors, QStringList{c.text}) << c.name;
        EXPECT_EQ(f.controller->screen(), c.screen) << c.name;
        EXPECT_FALSE(f.controller->isBusy()) << c.name;
        EXPECT_TRUE(f.pauses.empty()) << c.name;
    }
}

TEST(EmailSignIn, AnUnreachableServerPausesTheFormForASecond) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const std::string address = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/";
    probe.close();
    Fixture f(address);
    f.controller->email = QStringLiteral("ada@example.org");
    f.controller->password = QStringLiteral("secret");

    auto attempt = f.controller->login();
    // The refused connection arrives through the event loop.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !f.pauses.empty(); }));
    EXPECT_EQ(f.errors, QStringList{QStringLiteral(
                            "A connection error occurred. Please check your internet connection and try again.")});
    EXPECT_EQ(f.pauses, std::vector<std::chrono::milliseconds>{1000ms});
    EXPECT_TRUE(f.controller->isBusy());
    EXPECT_FALSE(f.controller->canLogIn());
    f.pause->complete(true);
    run(std::move(attempt));
    EXPECT_FALSE(f.controller->isBusy());
    EXPECT_TRUE(f.controller->canLogIn());
}

}  // namespace
}  // namespace tessarine_studio
