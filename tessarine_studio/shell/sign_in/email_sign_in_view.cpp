/*
 * Builds one page of widgets for each step of the e-mail flow and keeps the visible page in step
 * with the controller. Edits of the e-mail and log-in password are written to the controller,
 * while codes and new passwords stay in their fields until a button hands them over. Buttons start
 * a controller step or navigate; the controller then notifies the listener, and render() picks the
 * page and works out the enabled states afresh. Pages must exist before the first render(), which
 * looks them up by screen. The two code pages share one resend timer and counter.
 */
#include "shell/sign_in/email_sign_in_view.h"

#include "shell/sign_in/sign_in_style.h"
#include "shell/startup/startup_widgets.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

// Raw pointers into one page's widget tree, which Qt's parent ownership frees. A member stays null
// when the page has no such widget, so code that serves several screens tests it first. The log-in
// password is not here but in password_.
struct EmailSignInView::Page {
    QWidget* widget = nullptr;
    QVBoxLayout* column = nullptr;
    QLabel* title = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* code = nullptr;
    QLineEdit* newPassword = nullptr;
    FilledButton* primary = nullptr;
    TextButton* resend = nullptr;
    std::vector<QAbstractButton*> buttons;
};

namespace {

const QString kCodeSentText = QStringLiteral(
    "A verification email has been sent. Please check your email and enter the verification code below.");

QColor mutedInk() { return QColor(255, 255, 255, 170); }

}  // namespace

// The order matters: buildPages() fills the array that render() indexes, so the listener is
// registered after it. The closing render() brings the widgets to the controller's state without
// waiting for a first notification.
EmailSignInView::EmailSignInView(std::unique_ptr<EmailSignInController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), stack_(new QStackedLayout), resendTimer_(new QTimer(this)) {
    setMaximumWidth(kMaxWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 24, 32, 24);
    outer->addLayout(stack_);
    resendTimer_->setInterval(1000);
    connect(resendTimer_, &QTimer::timeout, this, [this] { tickResendCooldown(); });
    buildPages();
    listener_ = controller_->addListener([this] { render(); });
    render();
}

// The listener captures this, so it is taken out while the view and its pages are still whole.
EmailSignInView::~EmailSignInView() { controller_->removeListener(listener_); }

// The enum value is the array index, and makePage() stores under the same one. A new screen
// therefore needs a larger pages_ and a page of its own, or the dereference here and the loop at
// the end of buildPages() meet an empty slot.
EmailSignInView::Page& EmailSignInView::page(EmailFlowScreen screen) const {
    return *pages_[static_cast<std::size_t>(screen)];
}

EmailSignInView::Page& EmailSignInView::current() const { return page(controller_->screen()); }

// These read the page of the controller's current screen, so results change as the flow moves on
// and must not be cached. The e-mail, code, new password and resend getters give null on pages
// without that widget.
QLineEdit* EmailSignInView::emailField() const { return current().email; }
QLineEdit* EmailSignInView::codeField() const { return current().code; }
QLineEdit* EmailSignInView::newPasswordField() const { return current().newPassword; }
FilledButton* EmailSignInView::primaryButton() const { return current().primary; }
QLabel* EmailSignInView::titleLabel() const { return current().title; }
TextButton* EmailSignInView::resendButton() const { return current().resend; }

QAbstractButton* EmailSignInView::buttonNamed(const QString& text) const {
    // The prefix match finds the resend button whatever countdown its text carries. The first
    // match in creation order wins, so a short prefix such as "Sign" on the log-in page gives
    // "Sign in", which was added before "Sign up".
    for (QAbstractButton* b : current().buttons)
        if (b->text() == text || b->text().startsWith(text)) return b;
    return nullptr;
}

// Serves the steps that take no argument; those needing a code or a password call launch()
// themselves. The get() is needed because unique_ptr has no ->* operator.
void EmailSignInView::run(QCoro::Task<void> (EmailSignInController::*step)()) {
    launch(QStringLiteral("EmailSignInView"), (controller_.get()->*step)());
}

void EmailSignInView::buildPages() {
    const QColor primary = QColor::fromRgba(kSignInPrimary);
    // The helpers below capture locals by reference and are used up within buildPages(). The slots
    // they connect outlive it, so those capture this and plain values instead.
    auto makePage = [&](EmailFlowScreen screen, const QString& title, const QString& intro) -> Page& {
        auto p = std::make_unique<Page>();
        p->widget = new QWidget;
        p->column = new QVBoxLayout(p->widget);
        p->column->setContentsMargins(0, 0, 0, 0);
        p->column->setSpacing(14);
        p->column->addStretch(1);
        p->title = styledLabel(title, Qt::white, 26, QFont::Bold);
        QFont f = p->title->font();
        f.setFamily(displayFontFamily());
        p->title->setFont(f);
        p->column->addWidget(p->title);
        if (!intro.isEmpty()) p->column->addWidget(styledLabel(intro, mutedInk(), 14));
        // The Page lives on the heap, so this reference stays good after the unique_ptr moves into
        // pages_.
        Page& ref = *p;
        stack_->addWidget(p->widget);
        pages_[static_cast<std::size_t>(screen)] = std::move(p);
        return ref;
    };
    auto addEmail = [&](Page& p) {
        p.email = new QLineEdit;
        styleDarkField(p.email, QStringLiteral("Email"));
        p.email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        // Storing the text in the controller is what carries the address from one page's e-mail
        // field to the next, since render() copies it back into whichever field is shown.
        connect(p.email, &QLineEdit::textChanged, this, [this](const QString& text) {
            controller_->email = text;
            render();
        });
        p.column->addWidget(p.email);
    };
    auto addButton = [&](Page& p, QAbstractButton* b, Qt::Alignment align = {}) {
        p.buttons.push_back(b);
        p.column->addWidget(b, 0, align);
        return b;
    };
    auto addPrimary = [&](Page& p, const QString& label, std::function<void()> action) {
        p.primary = new FilledButton(label, primary);
        connect(p.primary, &QPushButton::clicked, this, std::move(action));
        addButton(p, p.primary);
    };
    auto addLink = [&](Page& p, const QString& label, std::function<void()> action,
                       Qt::Alignment align = Qt::AlignHCenter) {
        auto* link = new TextButton(label, primary);
        connect(link, &QPushButton::clicked, this, std::move(action));
        return addButton(p, link, align);
    };
    auto addPrompt = [&](Page& p, const QString& prompt, const QString& label, std::function<void()> action) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        QLabel* text = styledLabel(prompt, mutedInk(), 14);
        text->setWordWrap(false);
        row->addWidget(text);
        auto* link = new TextButton(label, primary);
        connect(link, &QPushButton::clicked, this, std::move(action));
        p.buttons.push_back(link);
        row->addWidget(link);
        row->addStretch(1);
        p.column->addLayout(row);
    };
    auto addCode = [&](Page& p) {
        p.code = new QLineEdit;
        styleDarkField(p.code, QStringLiteral("Verification code"));
        p.code->setMaxLength(EmailSignInController::kVerificationCodeLength);
        p.code->setInputMethodHints(Qt::ImhDigitsOnly);
        // The input hint merely advises on-screen keyboards, so the validator is what keeps
        // letters out. Its pattern accepts an empty field, and render() checks the full length.
        p.code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), p.code));
        connect(p.code, &QLineEdit::textChanged, this, [this] { render(); });
        p.column->addWidget(p.code);
    };
    auto addResend = [&](Page& p) {
        p.resend = new TextButton(QString(), mutedInk());
        // The countdown starts without waiting for the server's answer, so it also runs when the
        // request fails.
        connect(p.resend, &QPushButton::clicked, this, [this] {
            run(&EmailSignInController::resendCode);
            startResendCooldown();
        });
        addButton(p, p.resend, Qt::AlignHCenter);
    };
    auto addNewPassword = [&](Page& p, const QString& placeholder) {
        p.newPassword = new QLineEdit;
        styleDarkField(p.newPassword, placeholder);
        addRevealButton(p.newPassword);
        connect(p.newPassword, &QLineEdit::textChanged, this, [this] { render(); });
        p.column->addWidget(p.newPassword);
    };
    // Returns a slot holding the target screen by value, so it stays usable after go itself is
    // gone.
    auto go = [this](EmailFlowScreen s) { return [this, s] { controller_->navigateTo(s); }; };

    // Log-in.
    {
        Page& p = makePage(EmailFlowScreen::login, QStringLiteral("Sign In with email"), {});
        addEmail(p);
        password_ = new QLineEdit;
        styleDarkField(password_, QStringLiteral("Password"));
        addRevealButton(password_);
        connect(password_, &QLineEdit::textChanged, this, [this](const QString& text) {
            controller_->password = text;
            render();
        });
        p.column->addWidget(password_);
        addLink(p, QStringLiteral("Forgot password?"), go(EmailFlowScreen::passwordResetRequest), Qt::AlignRight);
        addPrimary(p, QStringLiteral("Sign in"), [this] { run(&EmailSignInController::login); });
        addPrompt(p, QStringLiteral("Don't have an account?"), QStringLiteral("Sign up"),
                  go(EmailFlowScreen::startRegistration));
    }
    // Registration: the e-mail, the code sent to it, then the password.
    {
        Page& p = makePage(EmailFlowScreen::startRegistration, QStringLiteral("Create an account"),
                           QStringLiteral("Enter your email address to receive a verification code."));
        addEmail(p);
        addPrimary(p, QStringLiteral("Sign up"), [this] { run(&EmailSignInController::startRegistration); });
        addPrompt(p, QStringLiteral("Already have an account?"), QStringLiteral("Sign in"), go(EmailFlowScreen::login));
    }
    {
        Page& p = makePage(EmailFlowScreen::registrationCode, QStringLiteral("Verify your email"), kCodeSentText);
        addCode(p);
        // The code is read at the click, when this page is the current one, so codeField() is the
        // field above.
        addPrimary(p, QStringLiteral("Verify"), [this] {
            launch(QStringLiteral("EmailSignInView"), controller_->verifyRegistrationCode(codeField()->text()));
        });
        addResend(p);
        addLink(p, QStringLiteral("Back to sign in"), go(EmailFlowScreen::login));
    }
    {
        Page& p = makePage(EmailFlowScreen::finishRegistration, QStringLiteral("Choose a password"), {});
        addNewPassword(p, QStringLiteral("Password"));
        addPrimary(p, QStringLiteral("Create account"), [this] {
            launch(QStringLiteral("EmailSignInView"), controller_->finishRegistration(newPasswordField()->text()));
        });
    }
    // Password reset.
    {
        Page& p = makePage(EmailFlowScreen::passwordResetRequest, QStringLiteral("Reset password"),
                           QStringLiteral("Enter the email address to reset password."));
        addEmail(p);
        addPrimary(p, QStringLiteral("Request password reset"),
                   [this] { run(&EmailSignInController::startPasswordReset); });
        addLink(p, QStringLiteral("Sign up"), go(EmailFlowScreen::startRegistration));
        addLink(p, QStringLiteral("Back to sign in"), go(EmailFlowScreen::login));
    }
    {
        Page& p = makePage(EmailFlowScreen::passwordResetCode, QStringLiteral("Verify reset code"), kCodeSentText);
        addCode(p);
        addPrimary(p, QStringLiteral("Verify"), [this] {
            launch(QStringLiteral("EmailSignInView"), controller_->verifyPasswordResetCode(codeField()->text()));
        });
        addResend(p);
    }
    {
        Page& p = makePage(EmailFlowScreen::passwordResetFinish, QStringLiteral("Set new password"), {});
        addNewPassword(p, QStringLiteral("New Password"));
        addPrimary(p, QStringLiteral("Reset password"), [this] {
            launch(QStringLiteral("EmailSignInView"), controller_->finishPasswordReset(newPasswordField()->text()));
        });
    }
    // Together with the stretch that makePage() put at the top, this centres the content
    // vertically.
    for (auto& p : pages_) p->column->addStretch(1);
}

// Safe to call at any time after the pages are built, and reached again from within itself:
// clearing or setting a field emits textChanged, whose slot calls render().
void EmailSignInView::render() {
    const EmailFlowScreen screen = controller_->screen();
    Page& p = current();
    const bool busy = controller_->isBusy();
    // The second test covers a stack that shows another page although shown_ already matches. On
    // the first run with the log-in screen both tests are false, because a stacked layout makes
    // its first widget current.
    if (shown_ != screen || stack_->currentWidget() != p.widget) {
        // Recorded before the fields are cleared: clear() re-enters render(), and with shown_ and
        // the stack already updated the nested call skips this block instead of starting it over.
        shown_ = screen;
        stack_->setCurrentWidget(p.widget);
        if (p.code) p.code->clear();
        if (p.newPassword) p.newPassword->clear();
        // Entering a code page starts a full wait; on other pages the timer has nothing to update.
        if (p.resend) startResendCooldown();
        else resendTimer_->stop();
    }
    // The comparison ends the setText(), textChanged, render() round after one pass. It also
    // spares the cursor, which setText() would move to the end while the author types in the
    // middle.
    if (p.email && p.email->text() != controller_->email) p.email->setText(controller_->email);
    if (screen == EmailFlowScreen::login && password_->text() != controller_->password)
        password_->setText(controller_->password);

    bool ready = !busy;
    // The code and new password pointers are used untested because buildPages() gives those
    // screens the matching field. Seven digits leave the button off, eight turn it on; an address
    // of blanks counts as empty.
    switch (screen) {
        case EmailFlowScreen::login:
            ready = controller_->canLogIn();
            break;
        case EmailFlowScreen::startRegistration:
        case EmailFlowScreen::passwordResetRequest:
            ready = ready && !controller_->email.trimmed().isEmpty();
            break;
        case EmailFlowScreen::registrationCode:
        case EmailFlowScreen::passwordResetCode:
            ready = ready && p.code->text().size() == EmailSignInController::kVerificationCodeLength;
            break;
        case EmailFlowScreen::finishRegistration:
        case EmailFlowScreen::passwordResetFinish:
            ready = ready && !p.newPassword->text().isEmpty();
            break;
    }
    p.primary->setEnabled(ready);
    p.primary->setLoading(busy);
    // The primary button was set just above by its own rule, and the resend button depends on the
    // countdown too, so both are left out here.
    for (QAbstractButton* b : p.buttons)
        if (b != p.primary && b != p.resend) b->setEnabled(!busy);
    updateResendLabel();
}

void EmailSignInView::startResendCooldown() {
    resendLeft_ = kResendCooldownSeconds;
    // Starting a running timer restarts its interval, so the first second is a full one.
    resendTimer_->start();
    updateResendLabel();
}

// Going from 1 to 0 stops the timer, drops the suffix and frees the button. A further call at 0
// changes nothing.
void EmailSignInView::tickResendCooldown() {
    if (resendLeft_ > 0) --resendLeft_;
    if (resendLeft_ == 0) resendTimer_->stop();
    updateResendLabel();
}

void EmailSignInView::updateResendLabel() {
    TextButton* resend = current().resend;
    if (!resend) return;
    QString label = QStringLiteral("Didn't receive? Send a new code");
    // The full count of 60 reads " (1:00)", later ones are plain seconds, so 59 reads " (59)", and
    // 0 adds nothing.
    if (resendLeft_ == kResendCooldownSeconds) label += QStringLiteral(" (1:00)");
    else if (resendLeft_ > 0) label += QStringLiteral(" (%1)").arg(resendLeft_);
    resend->setText(label);
    // Needs both an ended countdown and an idle controller, which is why render() calls this on
    // each busy change.
    resend->setEnabled(resendLeft_ == 0 && !controller_->isBusy());
}

// Return in any field of a page does what its primary button does, when that button may be used.
void EmailSignInView::keyPressEvent(QKeyEvent* event) {
    // A line edit passes Return on to its parent, so the key arrives here. The click takes the
    // same path as the mouse, and isEnabled() carries the readiness that render() last worked out.
    FilledButton* primary = current().primary;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && primary && primary->isEnabled() &&
        !controller_->isBusy()) {
        primary->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tessarine_studio
