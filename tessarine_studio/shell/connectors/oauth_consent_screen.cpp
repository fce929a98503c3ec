/*
 * Builds the consent card once and then only shows or hides its parts. The three flags busy_,
 * failed_ and done_ hold the whole state: submit changes them around one run of an action, and
 * render derives the visibility of each button and text from them. The actions come from the
 * caller, so the card knows nothing of the client or the network; an exception from an action
 * means failure, a normal return means the decision is made.
 */
#include "shell/connectors/oauth_consent_screen.h"

#include "core/state/guarded.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/theme/tessarine_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace tessarine_studio {

// The match is exact, case included; a scope outside these three comes back unchanged, so the
// author still sees that it was asked for.
QString scopeDescription(const QString& scope) {
    if (scope == QLatin1String("workspace:read")) return QStringLiteral("Read your Tessarine workspace");
    if (scope == QLatin1String("workspace:write")) return QStringLiteral("Create and edit Tessarine content");
    if (scope == QLatin1String("workspace:delete")) return QStringLiteral("Permanently delete Tessarine content");
    return scope;
}

namespace {

QLabel* text(const QString& value, int pixelSize, int weight = QFont::Normal) {
    auto* l = new QLabel(value);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    // setWeight takes the enum, while callers pass a plain int so that the default can stand in
    // the signature.
    f.setWeight(static_cast<QFont::Weight>(weight));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(TessarineColors::ink.name()));
    return l;
}

QPushButton* button(const QString& label, bool filled) {
    auto* b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton{background:#3F51B5;color:white;border:none;border-radius:8px;"
                                             "padding:10px 20px;font-weight:600;}")
                            : QStringLiteral("QPushButton{background:transparent;color:#3F51B5;border:none;"
                                             "padding:10px 16px;font-weight:600;}"));
    return b;
}

}  // namespace

// The resource and the scopes are needed only while the card is built; the client id is kept as a
// member.
OAuthConsentScreen::OAuthConsentScreen(QString clientId, QString resource, QStringList scopes, Action approve,
                                       Action deny, std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent),
      clientId_(std::move(clientId)),
      approveAction_(std::move(approve)),
      denyAction_(std::move(deny)),
      onContinue_(std::move(onContinue)) {
    setObjectName(QStringLiteral("oauthConsentScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("consentCard"));
    card->setMaximumWidth(560);
    card->setStyleSheet(QStringLiteral("#consentCard{background:white;border:1px solid #e3e3ec;border-radius:16px;}"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(10);
    column->addWidget(text(QStringLiteral("Tessarine Connector"), 24, QFont::DemiBold));
    column->addWidget(text(QStringLiteral("An LLM is requesting permission to access your workspace."), 14));
    column->addWidget(text(QStringLiteral("Client:"), 13, QFont::DemiBold));
    // Reads the member, since the parameter of nearly the same name has been moved from.
    column->addWidget(text(clientId_, 14));
    column->addWidget(text(QStringLiteral("Resource:"), 13, QFont::DemiBold));
    column->addWidget(text(resource, 14));
    column->addWidget(text(QStringLiteral("Requested permissions:"), 13, QFont::DemiBold));
    for (const QString& scope : scopes) {
        auto* line = text(QStringLiteral("• ") + scopeDescription(scope), 14);
        // Shared by all scope lines, so they can be found together by name.
        line->setObjectName(QStringLiteral("consentScope"));
        column->addWidget(line);
    }
    failure_ = text(QStringLiteral("We could not complete this consent request. Try again."), 13);
    // Replaces the ink colour that text() has set.
    failure_->setStyleSheet(QStringLiteral("color:#C62828;"));
    column->addWidget(failure_);
    doneText_ = text(QStringLiteral("Done. You can return to %1.").arg(clientId_), 14, QFont::DemiBold);
    doneText_->setObjectName(QStringLiteral("consentDone"));
    column->addWidget(doneText_);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    spinner_ = new ProgressCircle(22);
    deny_ = button(QStringLiteral("Deny"), false);
    allow_ = button(QStringLiteral("Allow"), true);
    retry_ = button(QStringLiteral("Retry"), true);
    continue_ = button(QStringLiteral("Continue"), true);
    row->addWidget(spinner_);
    row->addWidget(deny_);
    row->addWidget(allow_);
    row->addWidget(retry_);
    row->addWidget(continue_);
    column->addLayout(row);
    connect(allow_, &QPushButton::clicked, this, [this] { submit(approveAction_); });
    connect(deny_, &QPushButton::clicked, this, [this] { submit(denyAction_); });
    // lastFailed_ is read at the click, so it is whichever decision failed last: a failed denial
    // is retried as a denial.
    connect(retry_, &QPushButton::clicked, this, [this] { submit(lastFailed_); });
    connect(continue_, &QPushButton::clicked, this, [this] {
        if (onContinue_) onContinue_();
    });

    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // A stretch of 100 against 1 on each side gives the card nearly all the width until it reaches
    // its maximum of 560; beyond that the sides share the rest.
    centre->addWidget(card, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    // Needs all the widgets above to exist; it hides what does not belong to the first state,
    // leaving "Deny" and "Allow".
    render();
}

// An empty action is ignored, so a card built without actions stays as it is when pressed.
void OAuthConsentScreen::submit(const Action& action) {
    // One decision at a time: a second press while it runs does nothing.
    if (busy_ || done_ || !action) return;
    // The flags change before the launch, so an action that ends at once has its result drawn last
    // and not overwritten.
    busy_ = true;
    failed_ = false;
    render();
    // The action is copied into the coroutine's frame. It may be a lambda whose own coroutine
    // reads its captures after a suspension, so the copy has to live until the await ends, even if
    // the card and its members are gone by then.
    launch(QStringLiteral("OAuthConsentScreen"),
           [](OAuthConsentScreen* self, std::weak_ptr<bool> alive, Action action) -> QCoro::Task<void> {
               try {
                   co_await action();
               } catch (const std::exception& e) {
                   std::fprintf(stderr, "OAuthConsentScreen: the decision failed: %s\n", e.what());
                   // The card may have been destroyed during the await; self must not be touched
                   // before this check.
                   if (alive.expired()) co_return;
                   self->busy_ = false;
                   self->failed_ = true;
                   // Kept for "Retry", which passes it through submit again and so clears failed_.
                   self->lastFailed_ = action;
                   self->render();
                   co_return;
               }
               if (alive.expired()) co_return;
               // The decision is made: nothing more to decide here.
               self->done_ = true;
               self->busy_ = false;
               self->render();
           }(this, alive_, action));
}

// Example: a failed decision has failed_ true and busy_ false, which shows the failure text and
// "Retry". Pressing it makes busy_ true and failed_ false, which leaves only the spinner; success
// then shows the done text and "Continue".
void OAuthConsentScreen::render() {
    failure_->setVisible(failed_);
    doneText_->setVisible(done_);
    spinner_->setVisible(busy_);
    const bool choosing = !busy_ && !failed_ && !done_;
    deny_->setVisible(choosing);
    allow_->setVisible(choosing);
    retry_->setVisible(!busy_ && failed_ && !done_);
    continue_->setVisible(done_);
}

}  // namespace tessarine_studio
