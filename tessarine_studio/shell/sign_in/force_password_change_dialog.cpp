/*
 * Asks for a new password and holds the author in a modal dialog until it is changed or the device
 * is signed out. Each edit runs onPasswordChanged(), which derives the checklist, messages and
 * enabled states from the fields and submitting_. The two buttons start coroutines that may
 * outlast the dialog, so after their server call they check a shared alive flag before touching
 * members. Both end in finishWith(), whose result the waiting showForcePasswordChangeDialog()
 * turns into a bool.
 */
#include "shell/sign_in/force_password_change_dialog.h"

#include "shell/sign_in/password_requirements.h"
#include "shell/sign_in/sign_in_style.h"
#include "shell/startup/startup_widgets.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/endpoints/endpoint_author.h"

#include <QCloseEvent>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {
const QColor kHeld(0x4C, 0xAF, 0x50);
}

// One requirement: a tick in a green circle when it holds, else a grey cross, and its text.
class ForcePasswordChangeDialog::RequirementRow : public QWidget {
public:
    RequirementRow(const PasswordRequirement& requirement, QWidget* parent)
        : QWidget(parent), requirement_(requirement) {
        auto* row = new QHBoxLayout(this);
        // The left margin of 26 keeps the label clear of the circle, which paintEvent() draws from
        // x 2 to 18.
        row->setContentsMargins(26, 2, 0, 2);
        label_ = styledLabel(requirement.text, Qt::gray, 13);
        row->addWidget(label_, 1);
    }
    void refresh(const QString& password) {
        holds_ = requirement_.holds(password);
        QPalette palette = label_->palette();
        // The text colour also asks for a non-empty password, while holds_, and with it the
        // circle, takes the requirement's bare answer.
        palette.setColor(QPalette::WindowText, holds_ && !password.isEmpty() ? QColor(kHeld) : QColor(Qt::gray));
        label_->setPalette(palette);
        // The new palette repaints the label alone; the mark is drawn by the row itself and needs
        // its own repaint.
        QWidget::update();
    }
    bool holds() const { return holds_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred on the row's height: at 24 pixels the circle spans y 4 to 20.
        const QRectF circle(2, height() / 2.0 - 8, 16, 16);
        const QColor color = holds_ ? QColor(kHeld) : QColor(Qt::gray);
        p.setPen(QPen(color, 1.5));
        p.drawEllipse(circle);
        const QPointF c = circle.center();
        if (holds_) {
            QPainterPath tick;
            tick.moveTo(c + QPointF(-4, 0));
            tick.lineTo(c + QPointF(-1, 3));
            tick.lineTo(c + QPointF(4, -3));
            p.drawPath(tick);
        } else {
            p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
            p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
        }
    }

private:
    // A reference, not a copy, so the requirement passed in must outlive the row.
    const PasswordRequirement& requirement_;
    QLabel* label_;
    bool holds_ = false;
};

// The widgets are created without a parent and become the dialog's children when the layout takes
// them. The closing onPasswordChanged() sets the starting state: empty fields, no messages, "Set
// password" disabled.
ForcePasswordChangeDialog::ForcePasswordChangeDialog(std::shared_ptr<tessarine_client::Client> client,
                                                     std::shared_ptr<tessarine_client::AuthSessionManager> session,
                                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      client_(std::move(client)),
      session_(std::move(session)),
      newPassword_(new QLineEdit),
      confirm_(new QLineEdit),
      mismatch_(styledLabel(QStringLiteral("Passwords do not match."), QColor::fromRgba(kSignInError), 13)),
      error_(styledLabel(QString(), QColor::fromRgba(kSignInError), 13)),
      submit_(new FilledButton(QStringLiteral("Set password"), QColor::fromRgba(kSignInPrimary))),
      signOut_(new TextButton(QStringLiteral("Sign out instead"), TessarineColors::mist)) {
    setModal(true);
    // Lets the corners outside the rounded card of paintEvent() stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Set a new password"));
    setMaximumWidth(kMaxWidth);
    setMinimumWidth(kMaxWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(12);

    QLabel* title = styledLabel(QStringLiteral("Set a new password"), Qt::white, 22, QFont::Bold);
    QFont titleFont = title->font();
    titleFont.setFamily(displayFontFamily());
    title->setFont(titleFont);
    column->addWidget(title);
    column->addWidget(styledLabel(QStringLiteral("For security, you must set a new password before continuing."),
                                  TessarineColors::mist, 14));

    const QColor fieldFill = TessarineColors::interfaceBlue.lighter(130);
    styleDarkField(newPassword_, QStringLiteral("New password"), fieldFill);
    addRevealButton(newPassword_);
    styleDarkField(confirm_, QStringLiteral("Confirm password"), fieldFill);
    addRevealButton(confirm_);
    column->addWidget(newPassword_);
    column->addWidget(confirm_);

    auto* checklist = new QVBoxLayout;
    checklist->setSpacing(2);
    for (const auto& requirement : defaultPasswordRequirements()) {
        auto* row = new RequirementRow(requirement, this);
        // Kept in list order, which requirementStates() passes on to its callers.
        rows_.push_back(row);
        checklist->addWidget(row);
    }
    column->addLayout(checklist);
    column->addWidget(mismatch_);
    column->addWidget(error_);
    column->addSpacing(4);
    column->addWidget(submit_);
    column->addWidget(signOut_, 0, Qt::AlignHCenter);

    connect(newPassword_, &QLineEdit::textChanged, this, [this] { onPasswordChanged(); });
    connect(confirm_, &QLineEdit::textChanged, this, [this] { onPasswordChanged(); });
    connect(submit_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("ForcePasswordChangeDialog"), submit()); });
    connect(signOut_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("ForcePasswordChangeDialog"), signOutInstead()); });
    onPasswordChanged();
}

// Running coroutines hold their own share of the flag, so they can still read it after the dialog
// is gone.
ForcePasswordChangeDialog::~ForcePasswordChangeDialog() { *alive_ = false; }

bool ForcePasswordChangeDialog::isValid() const {
    const QString password = newPassword_->text();
    // The empty test stands on its own because two empty fields equal each other.
    return !password.isEmpty() && meetsPasswordRequirements(password) && confirm_->text() == password;
}

std::vector<bool> ForcePasswordChangeDialog::requirementStates() const {
    std::vector<bool> states;
    for (const auto* row : rows_) states.push_back(row->holds());
    return states;
}

void ForcePasswordChangeDialog::onPasswordChanged() {
    const QString password = newPassword_->text();
    for (auto* row : rows_) row->refresh(password);
    // Stays quiet until the confirmation has text: "abc" against an empty field shows nothing,
    // against "ab" it shows the message.
    mismatch_->setVisible(!confirm_->text().isEmpty() && confirm_->text() != password);
    // Typing does not clear the error; its text stays until the next submit() empties it.
    error_->setVisible(!error_->text().isEmpty());
    submit_->setEnabled(isValid() && !submitting_);
    submit_->setLoading(submitting_);
    signOut_->setEnabled(!submitting_);
    newPassword_->setEnabled(!submitting_);
    confirm_->setEnabled(!submitting_);
}

QCoro::Task<void> ForcePasswordChangeDialog::submit() {
    if (!isValid() || submitting_) co_return;
    // Set before the server call, so the refresh below locks the fields and both buttons, and a
    // second submit() returns at once.
    submitting_ = true;
    error_->clear();
    onPasswordChanged();
    // Copied into the coroutine before it suspends, since members may no longer exist when it
    // resumes. The client copy also keeps that object alive through the call.
    const auto alive = alive_;
    const auto client = client_;
    const std::string password = newPassword_->text().toStdString();
    std::exception_ptr failure;
    try {
        co_await client->author.setMyPassword(password);
    } catch (...) {
        // Kept rather than handled in the catch block, so success and failure both pass the alive
        // check below before anything in the dialog is used.
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (!failure) {
        finishWith(1);
        co_return;
    }
    error_->setText(QStringLiteral("Could not update password: ") + errorText(failure));
    // Reset before the refresh, which reads it to unlock the form for another try. The typed
    // passwords are left in place.
    submitting_ = false;
    onPasswordChanged();
}

QCoro::Task<void> ForcePasswordChangeDialog::signOutInstead() {
    const auto alive = alive_;
    const auto session = session_;
    // An exception from here leaves the coroutine before finishWith(), so the dialog stays open.
    co_await session->signOutDevice();
    if (!*alive) co_return;
    finishWith(0);
}

void ForcePasswordChangeDialog::finishWith(int result) {
    // Must come before done(), because closeEvent() ignores a close event while this is false.
    closing_ = true;
    done(result);
}

void ForcePasswordChangeDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 420 its
    // centre runs from 0.5 to 419.5, so the stroke covers 0 to 420.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(card, TessarineColors::interfaceBlue);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawPath(card);
}

void ForcePasswordChangeDialog::closeEvent(QCloseEvent* event) {
    // A close event starts out accepted, so leaving it alone lets it through. The base class is
    // not called.
    if (!closing_) event->ignore();
}

QCoro::Task<bool> showForcePasswordChangeDialog(QWidget* parent, std::shared_ptr<tessarine_client::Client> client,
                                                std::shared_ptr<tessarine_client::AuthSessionManager> session) {
    auto* dialog = new ForcePasswordChangeDialog(std::move(client), std::move(session), parent);
    // The dialog must survive its own closing so that the result can be awaited; it is deleted
    // below instead.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Turns null if the dialog is destroyed elsewhere, for instance along with its parent, and the
    // deletion is then skipped.
    QPointer<ForcePasswordChangeDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // Deferred to the event loop because the dialog may still be emitting finished() further up
    // the stack.
    if (guard) guard->deleteLater();
    co_return result == 1;
}

}  // namespace tessarine_studio
