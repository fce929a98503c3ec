#include "shell/sign_in/sign_in_screen.h"

#include "core/providers/impersonation_provider.h"
#include "ui/utils/responsive.h"

#include "core/session/auth_invalidation.h"
#include "shell/sign_in/branding_panel.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/force_password_change_dialog.h"
#include "shell/sign_in/sign_in_style.h"
#include "shell/connectors/oauth_consent_gate.h"
#include "shell/startup/startup_widgets.h"
#include "core/providers/open_editors.h"
#include "core/providers/presence_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/endpoints/endpoint_author.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

const QString kOwner = QStringLiteral("SignInScreen");
const QString kSessionExpired = QStringLiteral("Your session has expired. Please sign in again.");

// One of the three window dots at the top left: close, minimise, maximise or restore.
class WindowDot : public QWidget {
public:
    WindowDot(QColor color, const QString& tooltip, std::function<void()> action, QWidget* parent)
        : QWidget(parent), color_(std::move(color)), action_(std::move(action)) {
        setFixedSize(12, 12);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    QColor color_;
    std::function<void()> action_;
};

}  // namespace

// ---- message bar ----

MessageBar::MessageBar(QWidget* parent) : QWidget(parent), label_(new QLabel(this)), timer_(new QTimer(this)) {
    label_->setWordWrap(true);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    timer_->setSingleShot(true);
    timer_->setInterval(static_cast<int>(kDuration.count()));
    connect(timer_, &QTimer::timeout, this, [this] { expire(); });
    hide();
}

void MessageBar::showMessage(const QString& text) {
    label_->setText(text);
    reposition();
    show();
    raise();
    timer_->start();
}

QString MessageBar::text() const { return isVisible() ? label_->text() : QString(); }

void MessageBar::expire() {
    timer_->stop();
    hide();
}

int MessageBar::timerInterval() const { return timer_->interval(); }

void MessageBar::reposition() {
    QWidget* host = parentWidget();
    if (!host) return;
    const int width = std::min(560, host->width() - 32);
    label_->setFixedWidth(std::max(100, width - 32));
    adjustSize();
    resize(width, sizeHint().height());
    move((host->width() - width) / 2, host->height() - height() - 24);
}

void MessageBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, QColor(0x8E, 0x3B, 0x46));
}

// ---- the screen ----

SignInScreen::SignInScreen(ProviderContainer& container, std::shared_ptr<tessarine_client::Client> client,
                           std::shared_ptr<tessarine_client::AuthSessionManager> session, ContentFactory content,
                           QWidget* parent)
    : SignInScreen(container, std::move(client), std::move(session), std::move(content), Options{}, parent) {}

SignInScreen::SignInScreen(ProviderContainer& container, std::shared_ptr<tessarine_client::Client> client,
                           std::shared_ptr<tessarine_client::AuthSessionManager> session, ContentFactory content,
                           Options options, QWidget* parent)
    : QWidget(parent),
      container_(container),
      client_(std::move(client)),
      session_(std::move(session)),
      contentFactory_(std::move(content)),
      options_(std::move(options)),
      stack_(new QStackedLayout(this)) {
    if (!options_.askNewPassword) {
        options_.askNewPassword = [client = client_, session = session_](QWidget* parent) {
            return showForcePasswordChangeDialog(parent, client, session);
        };
    }
    stack_->setContentsMargins(0, 0, 0, 0);
    page_ = buildPage();
    stack_->addWidget(page_);
    progressPage_ = new QWidget;
    auto* progressLayout = new QVBoxLayout(progressPage_);
    progressLayout->addWidget(new ProgressRing(36, 3, QColor::fromRgba(kSignInPrimary)), 0, Qt::AlignCenter);
    stack_->addWidget(progressPage_);
    messageBar_ = new MessageBar(page_);

    listener_ = session_->addListener([this] { onAuthChanged(); });
    // A session restored at start shows the content at once, without the password check.
    setState(session_->isSignedIn(), false);
}

SignInScreen::~SignInScreen() {
    *alive_ = false;
    session_->removeListener(listener_);
}

SignInScreen::State SignInScreen::state() const {
    if (signedIn_) return State::signedIn;
    if (checking_) return State::checking;
    return State::signedOut;
}

QWidget* SignInScreen::buildPage() {
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    branding_ = makeBrandingPanel();
    // The branding takes what width is left and never holds the window wide.
    branding_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(branding_, 1);

    auto controller = std::make_unique<EmailSignInController>(
        client_, session_,
        [this](const QString& error) { showSnack(QStringLiteral("Authentication failed: ") + error); }, options_.delay);
    form_ = new EmailSignInView(std::move(controller));
    auto* scroll = new QScrollArea;
    scroll->setWidget(form_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumWidth(EmailSignInView::kMaxWidth);
    scroll->setMinimumWidth(std::min(EmailSignInView::kMaxWidth, 360));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    form_->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    row->addWidget(scroll, 0);

    // The window dots float over the page's top left corner.
    auto* dots = buildWindowDots();
    dots->setParent(page);
    dots->move(16, 16);
    dots->raise();
    return page;
}

QWidget* SignInScreen::buildWindowDots() {
    auto* dots = new QWidget;
    auto* row = new QHBoxLayout(dots);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new WindowDot(
        QColor(0xFF, 0x5F, 0x57), QStringLiteral("Close"), [this] { window()->close(); }, dots));
    row->addWidget(new WindowDot(
        QColor(0xFE, 0xBC, 0x2E), QStringLiteral("Minimize"), [this] { window()->showMinimized(); }, dots));
    row->addWidget(new WindowDot(
        QColor(0x28, 0xC8, 0x40), QStringLiteral("Maximize / Restore"),
        [this] {
            QWidget* w = window();
            if (w->isMaximized()) w->showNormal();
            else w->showMaximized();
        },
        dots));
    dots->adjustSize();
    return dots;
}

void SignInScreen::setState(bool signedIn, bool checking) {
    signedIn_ = signedIn;
    checking_ = checking;
    if (signedIn_) {
        if (!content_) {
            content_ = contentFactory_ ? contentFactory_(this) : new QWidget(this);
            // A connector's consent request is shown only to a signed-in author, in place of the
            // content.
            gate_ = new OAuthConsentGate(container_, content_, {}, this);
            stack_->addWidget(gate_);
        }
        stack_->setCurrentWidget(gate_);
        return;
    }
    // The content goes with the session: nothing of the author stays behind the page. Its open
    // editors first save what they hold, or put it in the offline queue, hidden meanwhile.
    if (content_) {
        QPointer<QWidget> leaving = gate_.data();
        content_ = nullptr;
        gate_ = nullptr;
        stack_->removeWidget(leaving);
        leaving->hide();
        const std::shared_ptr<OpenEditors> editors = container_.read(openEditorsProvider);
        if (editors && editors->size() > 0) {
            launch(kOwner, [](std::shared_ptr<OpenEditors> editors, QPointer<QWidget> leaving) -> QCoro::Task<void> {
                co_await editors->flushAll();
                if (leaving) leaving->deleteLater();
            }(editors, leaving));
        } else {
            leaving->deleteLater();
        }
    }
    stack_->setCurrentWidget(checking_ ? progressPage_ : page_);
}

void SignInScreen::onAuthChanged() {
    const bool hasSession = session_->isSignedIn();
    if (hasSession && !signedIn_) {
        // A notification that arrives while the check runs (a refreshed token) starts no second one.
        if (checking_) return;
        launch(kOwner, afterSignIn());
        return;
    }
    if (!hasSession) {
        const bool wasSignedIn = signedIn_;
        // Every end of a session (log out, expiry, a refused refresh, signed out elsewhere): the
        // next author must not find the studio viewing as someone, nor inherit the admin check.
        runGuarded(kOwner, [this] { endImpersonation(container_); });
        setState(false, false);
        if (wasSignedIn) {
            // The next author must not see this one's contacts, nor be announced as them.
            runGuarded(kOwner, [this] { container_.read(presenceProvider.notifier()).endSession(); });
            // An author who logged out knows why the page is back.
            if (session_->lastEnd() == tessarine_client::SessionEnd::expired)
                QTimer::singleShot(0, this, [this] { showSnack(kSessionExpired); });
        }
    }
}

QCoro::Task<void> SignInScreen::afterSignIn() {
    const auto alive = alive_;
    setState(false, true);
    const bool proceed = co_await checkMustChangePassword();
    if (!*alive || !proceed) co_return;
    // The author may have signed out meanwhile.
    if (!session_->isSignedIn()) co_return;
    // Asked again for this session, even if something read it while nobody was signed in.
    container_.invalidate(isAdminProvider);
    invalidateAllProviders(container_);
    setState(true, false);
}

QCoro::Task<bool> SignInScreen::checkMustChangePassword() {
    const auto alive = alive_;
    const auto& current = session_->currentSession();
    if (!current) co_return true;
    const tessarine_client::UuidValue userId = current->authUserId;
    const auto client = client_;
    std::optional<tessarine_client::AuthorProfile> profile;
    try {
        profile = co_await client->author.getAuthorProfile(userId);
    } catch (const std::exception& e) {
        // Without the profile the sign-in goes on unchecked.
        qWarning().noquote() << kOwner + QStringLiteral(": profile check failed: ") + QString::fromUtf8(e.what());
        co_return true;
    }
    if (!profile || !profile->mustChangePassword) co_return true;
    if (!*alive) co_return false;
    checking_ = false;
    stack_->setCurrentWidget(page_);
    const bool changed = co_await options_.askNewPassword(this);
    if (!*alive) co_return false;
    co_return changed;
}

void SignInScreen::showSnack(const QString& text) { messageBar_->showMessage(text); }

void SignInScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    branding_->setVisible(!isMobileScreen(width()));
    if (messageBar_->isVisible()) messageBar_->reposition();
}

void SignInScreen::paintEvent(QPaintEvent*) {
    if (!signedIn_) QPainter(this).fillRect(rect(), QColor::fromRgba(kSignInSurface));
}

}  // namespace tessarine_studio
