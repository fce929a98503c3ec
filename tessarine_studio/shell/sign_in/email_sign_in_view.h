#pragma once

// The sign-in form: the screens of the e-mail flow (log-in, registration with a verification
// code, password reset) over an EmailSignInController, in the dark form theme.

#include "shell/sign_in/email_sign_in_controller.h"

#include <QWidget>

#include <array>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QTimer;

namespace tessarine_studio {

class FilledButton;
class TextButton;

class EmailSignInView : public QWidget {
public:
    EmailSignInView(std::unique_ptr<EmailSignInController> controller, QWidget* parent = nullptr);
    ~EmailSignInView() override;

    static constexpr int kMaxWidth = 460;
    static constexpr int kResendCooldownSeconds = 60;

    EmailSignInController& controller() const { return *controller_; }

    // The widgets of the current screen, for tests and focus handling.
    QLineEdit* emailField() const;
    QLineEdit* passwordField() const { return password_; }
    QLineEdit* codeField() const;
    QLineEdit* newPasswordField() const;
    FilledButton* primaryButton() const;
    QLabel* titleLabel() const;
    // A button or link of the current screen by its text; null when it has none.
    QAbstractButton* buttonNamed(const QString& text) const;

    // The resend button of the code screens ("Didn't receive? Send a new code (0:59)") and its
    // countdown, one step per second.
    TextButton* resendButton() const;
    int resendSecondsLeft() const { return resendLeft_; }
    void tickResendCooldown();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Page;
    Page& page(EmailFlowScreen screen) const;
    Page& current() const;
    void buildPages();
    void render();
    void startResendCooldown();
    void updateResendLabel();
    void run(QCoro::Task<void> (EmailSignInController::*step)());

    std::unique_ptr<EmailSignInController> controller_;
    std::uint64_t listener_ = 0;
    QStackedLayout* stack_;
    std::array<std::unique_ptr<Page>, 7> pages_;
    // The e-mail and password stay with the flow across its screens.
    QLineEdit* password_ = nullptr;
    QTimer* resendTimer_;
    int resendLeft_ = 0;
    EmailFlowScreen shown_ = EmailFlowScreen::login;
};

}  // namespace tessarine_studio
