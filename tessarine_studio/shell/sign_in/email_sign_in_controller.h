#pragma once

// The e-mail sign-in flow without its widgets: which step the author is on, the fields it keeps,
// whether a request runs, and the server calls of log-in, registration with a verification code
// and password reset. A failed step reports its text to the error callback.

#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessarine_client {
class AuthSessionManager;
class Client;
}  // namespace tessarine_client

namespace tessarine_studio {

enum class EmailFlowScreen {
    login,
    startRegistration,
    registrationCode,
    finishRegistration,
    passwordResetRequest,
    passwordResetCode,
    passwordResetFinish,
};

// The step that failed, for the text that tells the author.
enum class EmailFlowStep { login, registration, passwordReset };

// The text shown for a failure of a step (the server's refusal reasons, server errors, and
// connection failures).
QString emailFlowErrorText(const std::exception_ptr& error, EmailFlowStep step);
// Whether the failure is one of reaching the server at all.
bool isConnectionFailure(const std::exception_ptr& error);

class EmailSignInController {
public:
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // `client` and `session` must outlive the controller's requests; the controller itself may
    // go away while one runs.
    EmailSignInController(std::shared_ptr<tessarine_client::Client> client,
                          std::shared_ptr<tessarine_client::AuthSessionManager> session,
                          std::function<void(const QString&)> onError, Delay delay = {});
    ~EmailSignInController();

    static constexpr int kVerificationCodeLength = 8;
    static constexpr std::chrono::seconds kIdleAfterConnectionFailure{1};

    EmailFlowScreen screen() const { return screen_; }
    void navigateTo(EmailFlowScreen screen);
    bool isBusy() const { return busy_; }

    QString email;
    QString password;

    // Called after every change of the screen or of the busy state.
    std::uint64_t addListener(std::function<void()> listener);
    void removeListener(std::uint64_t id);

    // Each runs one server step; the screen moves on when it succeeds. A successful log-in or
    // registration stores the session in the session manager.
    QCoro::Task<void> login();
    QCoro::Task<void> startRegistration();
    QCoro::Task<void> verifyRegistrationCode(QString code);
    QCoro::Task<void> finishRegistration(QString newPassword);
    QCoro::Task<void> startPasswordReset();
    QCoro::Task<void> verifyPasswordResetCode(QString code);
    QCoro::Task<void> finishPasswordReset(QString newPassword);
    // Sends the code of the current registration or reset again.
    QCoro::Task<void> resendCode();

    // Log-in may start: on the log-in screen, both fields filled, nothing running.
    bool canLogIn() const;

private:
    struct Alive;
    template <typename Body>
    QCoro::Task<void> step(EmailFlowStep kind, const Body& body);
    void setBusy(bool busy);
    void notify();

    std::shared_ptr<tessarine_client::Client> client_;
    std::shared_ptr<tessarine_client::AuthSessionManager> session_;
    std::function<void(const QString&)> onError_;
    Delay delay_;
    std::shared_ptr<Alive> alive_;
    EmailFlowScreen screen_ = EmailFlowScreen::login;
    bool busy_ = false;
    std::optional<tessarine_client::UuidValue> accountRequestId_;
    std::optional<tessarine_client::UuidValue> resetRequestId_;
    std::string registrationToken_;
    std::string resetToken_;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> listeners_;
    std::uint64_t nextListener_ = 1;
};

}  // namespace tessarine_studio
