/*
 * Runs e-mail log-in, registration and password reset as coroutines. Each action checks its input,
 * copies it into a body lambda and gives that to step(), which lets one request run at a time,
 * turns a failure into text for the error callback and clears the busy flag. The id or token one
 * request returns is stored and unlocks the next, in the order start, verify, finish. The
 * controller may be destroyed while a request is awaited, so resumed code looks at the shared
 * Alive record before it touches a member.
 */
#include "shell/sign_in/email_sign_in_controller.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/endpoints/endpoint_email_idp.h"
#include "protocol/server_exception.h"
#include "protocol/sign_in_modules.h"

#include <QCoro/QCoroTimer>

namespace tessarine_studio {

using tessarine_client::EmailSignInException;
using tessarine_client::EndpointCallException;

namespace {

const QString kServerError = QStringLiteral(
    "An error occurred while processing your request. Please try again later. If the problem persists, please "
    "contact support.");
const QString kConnectionError =
    QStringLiteral("A connection error occurred. Please check your internet connection and try again.");

// The log-in branch comes first and also matches on the class name, so a log-in refusal raised in
// another step still gets log-in wording. A missing reason becomes an empty string and falls
// through to the general text of its flow. The same reason can read differently by step:
// "tooManyAttempts" has one text each for log-in, password reset and registration.
QString refusalText(const EmailSignInException& e, EmailFlowStep step) {
    const std::string reason = e.reason().value_or("");
    if (e.className() == "EmailAccountLoginException" || step == EmailFlowStep::login) {
        if (reason == "invalidCredentials")
            return QStringLiteral("Invalid email or password. Please check your credentials and try again.");
        if (reason == "tooManyAttempts")
            return QStringLiteral("Too many failed login attempts. Please try again later.");
        return QStringLiteral("An error occurred during login. Please try again.");
    }
    if (reason == "expired")
        return step == EmailFlowStep::passwordReset
                   ? QStringLiteral("The password reset code has expired. Please request a new one.")
                   : QStringLiteral("The verification code has expired. Please request a new one.");
    if (reason == "invalid") return QStringLiteral("Invalid verification code. Please check and try again.");
    if (reason == "policyViolation")
        return QStringLiteral("The password does not meet the requirements. Please choose a different password.");
    if (step == EmailFlowStep::passwordReset) {
        if (reason == "tooManyAttempts")
            return QStringLiteral("Too many failed password reset attempts. Please try again later.");
        return QStringLiteral(
            "An error occurred during password reset. Please try again later. If the problem persists, please "
            "contact support.");
    }
    if (reason == "tooManyAttempts") return QStringLiteral("Too many failed attempts. Please try again later.");
    return kServerError;
}

// Default for the Delay the constructor takes, used when the caller passes an empty one.
QCoro::Task<void> realDelay(std::chrono::milliseconds d) { co_await QCoro::sleepFor(d); }

}  // namespace

// Decides whether step() pauses before taking input again. A call exception counts only with a
// negative status: -1 gives true, 500 gives false. The pointer must not be null, as
// rethrow_exception requires.
bool isConnectionFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EndpointCallException& e) {
        return e.statusCode() < 0;
    } catch (const tessarine_client::CallTimeoutException&) {
        return true;
    } catch (const tessarine_client::TransportException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Handlers are tried from top to bottom, so a refusal with a reason reaches refusalText before the
// broader types are considered. Types not named here are reported as a connection error.
QString emailFlowErrorText(const std::exception_ptr& error, EmailFlowStep step) {
    try {
        std::rethrow_exception(error);
    } catch (const EmailSignInException& e) {
        return refusalText(e, step);
    } catch (const EndpointCallException& e) {
        return e.statusCode() < 0 ? kConnectionError : kServerError;
    } catch (const tessarine_client::ServerException&) {
        return kServerError;
    } catch (...) {
        return kConnectionError;
    }
}

// Lets a request that outlives its controller find out when it resumes.
struct EmailSignInController::Alive {
    // Null once the controller is gone. There is no lock, so the controller must be destroyed on
    // the thread where its requests resume.
    EmailSignInController* controller;
};

EmailSignInController::EmailSignInController(std::shared_ptr<tessarine_client::Client> client,
                                             std::shared_ptr<tessarine_client::AuthSessionManager> session,
                                             std::function<void(const QString&)> onError, Delay delay)
    : client_(std::move(client)),
      session_(std::move(session)),
      onError_(std::move(onError)),
      delay_(delay ? std::move(delay) : Delay(realDelay)),
      alive_(std::make_shared<Alive>(Alive{this})) {}

// Requests still waiting share this record and find the null pointer when they resume.
EmailSignInController::~EmailSignInController() { alive_->controller = nullptr; }

// Showing the current screen again notifies nobody; a successful resend ends this way, since the
// code screen is already open.
void EmailSignInController::navigateTo(EmailFlowScreen screen) {
    if (screen_ == screen) return;
    screen_ = screen;
    notify();
}

// The id returned is the one just stored, and ids are not reused, so removing an old one cannot
// hit a newer listener.
std::uint64_t EmailSignInController::addListener(std::function<void()> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void EmailSignInController::removeListener(std::uint64_t id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// Iterates over a copy, so a listener may add or remove listeners while it runs. One removed
// during a round is still called in that round.
void EmailSignInController::notify() {
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener();
}

void EmailSignInController::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    notify();
}

// The e-mail is trimmed, as login() does before sending it; the password is not, because spaces
// may belong to it.
bool EmailSignInController::canLogIn() const {
    return screen_ == EmailFlowScreen::login && !email.trimmed().isEmpty() && !password.isEmpty() && !busy_;
}

// The callers keep each body in a named local: GCC 12 destroys a lambda temporary twice when
// it is an argument inside a co_await expression.
// Runs one server step: busy while it runs; a failure goes to the error callback. After a
// failure to reach the server the flow waits a second before it takes input again.
template <typename Body>
QCoro::Task<void> EmailSignInController::step(EmailFlowStep kind, const Body& body) {
    // A second action during a running one ends silently. Nothing suspends between this check and
    // setBusy, so two calls on one thread cannot both get through.
    if (busy_) co_return;
    setBusy(true);
    // Local copies keep the client, the session and the delay valid across the awaits even if the
    // controller is destroyed meanwhile.
    const std::shared_ptr<Alive> alive = alive_;
    const auto client = client_;
    const auto session = session_;
    const Delay delay = delay_;
    std::exception_ptr error;
    try {
        // The body is held by reference; it lives in the frame of the calling coroutine, which
        // awaits this one to its end.
        co_await body(*client, *session);
    } catch (...) {
        // Stored for later because co_await is not allowed inside a catch handler, and the pause
        // below needs it.
        error = std::current_exception();
    }
    // With the controller gone, the outcome is dropped, including an error.
    if (!alive->controller) co_return;
    if (!error) {
        setBusy(false);
        co_return;
    }
    const QString text = emailFlowErrorText(error, kind);
    // Reported before the pause, so the text can be read while the busy flag still blocks input.
    if (onError_) onError_(text);
    if (isConnectionFailure(error)) {
        co_await delay(std::chrono::duration_cast<std::chrono::milliseconds>(kIdleAfterConnectionFailure));
        // The pause is another suspension, so the controller may have gone since the check above.
        if (!alive->controller) co_return;
    }
    setBusy(false);
}

// Works on copies of the fields, so typing during the request does not change what is sent. The
// body uses only its parameters and captures, hence no Alive check.
QCoro::Task<void> EmailSignInController::login() {
    if (!canLogIn()) co_return;
    const std::string e = email.trimmed().toStdString();
    const std::string p = password.toStdString();
    const auto body = [e, p](tessarine_client::Client& client,
                             tessarine_client::AuthSessionManager& session) -> QCoro::Task<void> {
        tessarine_client::SignInSuccess success = co_await client.emailIdp.login(e, p);
        // Awaited inside the body, so a failure here is reported like a failed log-in and the busy
        // flag stays set until the session is updated.
        co_await session.updateSignedInUser(std::move(success));
    };
    co_await step(EmailFlowStep::login, body);
}

QCoro::Task<void> EmailSignInController::startRegistration() {
    const std::string e = email.trimmed().toStdString();
    if (e.empty()) co_return;
    const std::shared_ptr<Alive> alive = alive_;
    const auto body = [e, alive](tessarine_client::Client& client,
                                 tessarine_client::AuthSessionManager&) -> QCoro::Task<void> {
        const tessarine_client::UuidValue id = co_await client.emailIdp.startRegistration(e);
        if (auto* self = alive->controller) {
            // Stored before navigating, because navigateTo calls the listeners at once and the new
            // screen depends on this id. The busy flag is still set then; step() clears it
            // afterwards with a second notification.
            self->accountRequestId_ = id;
            self->navigateTo(EmailFlowScreen::registrationCode);
        }
    };
    co_await step(EmailFlowStep::registration, body);
}

// Does nothing without the id from startRegistration or with a blank code. A refused code leaves
// the id in place, so another can be tried.
QCoro::Task<void> EmailSignInController::verifyRegistrationCode(QString code) {
    if (!accountRequestId_ || code.trimmed().isEmpty()) co_return;
    const tessarine_client::UuidValue id = *accountRequestId_;
    const std::string c = code.trimmed().toStdString();
    const std::shared_ptr<Alive> alive = alive_;
    const auto body = [id, c, alive](tessarine_client::Client& client,
                                     tessarine_client::AuthSessionManager&) -> QCoro::Task<void> {
        std::string token = co_await client.emailIdp.verifyRegistrationCode(id, c);
        if (auto* self = alive->controller) {
            self->registrationToken_ = std::move(token);
            self->navigateTo(EmailFlowScreen::finishRegistration);
        }
    };
    co_await step(EmailFlowStep::registration, body);
}

// An empty token means no code has been verified yet. The token survives a refusal, so a password
// that breaks the policy can be replaced without a new code. Success signs the user in directly.
QCoro::Task<void> EmailSignInController::finishRegistration(QString newPassword) {
    if (registrationToken_.empty() || newPassword.isEmpty()) co_return;
    const std::string token = registrationToken_;
    const std::string p = newPassword.toStdString();
    const auto body = [token, p](tessarine_client::Client& client,
                                 tessarine_client::AuthSessionManager& session) -> QCoro::Task<void> {
        tessarine_client::SignInSuccess success = co_await client.emailIdp.finishRegistration(token, p);
        co_await session.updateSignedInUser(std::move(success));
    };
    co_await step(EmailFlowStep::registration, body);
}

// Follows the same path as startRegistration but passes the passwordReset step, which selects the
// reset wording for errors.
QCoro::Task<void> EmailSignInController::startPasswordReset() {
    const std::string e = email.trimmed().toStdString();
    if (e.empty()) co_return;
    const std::shared_ptr<Alive> alive = alive_;
    const auto body = [e, alive](tessarine_client::Client& client,
                                 tessarine_client::AuthSessionManager&) -> QCoro::Task<void> {
        const tessarine_client::UuidValue id = co_await client.emailIdp.startPasswordReset(e);
        if (auto* self = alive->controller) {
            self->resetRequestId_ = id;
            self->navigateTo(EmailFlowScreen::passwordResetCode);
        }
    };
    co_await step(EmailFlowStep::passwordReset, body);
}

QCoro::Task<void> EmailSignInController::verifyPasswordResetCode(QString code) {
    if (!resetRequestId_ || code.trimmed().isEmpty()) co_return;
    const tessarine_client::UuidValue id = *resetRequestId_;
    const std::string c = code.trimmed().toStdString();
    const std::shared_ptr<Alive> alive = alive_;
    const auto body = [id, c, alive](tessarine_client::Client& client,
                                     tessarine_client::AuthSessionManager&) -> QCoro::Task<void> {
        std::string token = co_await client.emailIdp.verifyPasswordResetCode(id, c);
        if (auto* self = alive->controller) {
            // From here on the token alone authorises finishPasswordReset; the request id is not
            // sent again.
            self->resetToken_ = std::move(token);
            self->navigateTo(EmailFlowScreen::passwordResetFinish);
        }
    };
    co_await step(EmailFlowStep::passwordReset, body);
}

// Unlike finishRegistration, success does not sign the user in but leads back to the log-in
// screen.
QCoro::Task<void> EmailSignInController::finishPasswordReset(QString newPassword) {
    if (resetToken_.empty() || newPassword.isEmpty()) co_return;
    const std::string token = resetToken_;
    const std::string p = newPassword.toStdString();
    const std::shared_ptr<Alive> alive = alive_;
    const auto body = [token, p, alive](tessarine_client::Client& client,
                                        tessarine_client::AuthSessionManager&) -> QCoro::Task<void> {
        co_await client.emailIdp.finishPasswordReset(token, p);
        if (auto* self = alive->controller) {
            // Back to the log-in with the e-mail kept; the new password is typed there.
            self->resetToken_.clear();
            // With token and id cleared, a further verify or finish returns early until
            // startPasswordReset has succeeded again.
            self->resetRequestId_.reset();
            self->password.clear();
            self->navigateTo(EmailFlowScreen::login);
        }
    };
    co_await step(EmailFlowStep::passwordReset, body);
}

// Repeats the start request for the open code screen and does nothing on others. Success replaces
// the stored id, so the next code is checked against the new request. The address is read afresh
// from the e-mail field.
QCoro::Task<void> EmailSignInController::resendCode() {
    if (screen_ == EmailFlowScreen::passwordResetCode) co_await startPasswordReset();
    else if (screen_ == EmailFlowScreen::registrationCode) co_await startRegistration();
}

}  // namespace tessarine_studio
