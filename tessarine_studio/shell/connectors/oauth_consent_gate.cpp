/*
 * Switches between the application's content and a page for the consent request in the launch
 * address. The binding calls render, which reads the address and the impersonation state and then
 * shows the content, keeps the running flow or starts a new one. startFlow puts a page up at once,
 * loads the request in a coroutine and then swaps in the consent screen or a message. flow_ is the
 * page now in place and also the mark by which a coroutine tells whether its load still counts,
 * while requestId_ remembers which request was last taken up.
 */
#include "shell/connectors/oauth_consent_gate.h"

#include "shell/connectors/launch_address.h"
#include "shell/connectors/oauth_consent_redirect.h"
#include "shell/connectors/oauth_consent_request.h"
#include "shell/connectors/oauth_consent_screen.h"

#include "core/providers/client_provider.h"
#include "core/providers/impersonation_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/progress_circle.h"

#include "protocol/client.h"
#include "protocol/definitions/backup_cloud_storage_and_connector_records.h"
#include "protocol/endpoints/endpoint_connector_oauth.h"

#include <QLabel>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace tessarine_studio {

using tessarine_client::UuidValue;

namespace {

QWidget* centred(QWidget* inner) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* messagePage(const QString& text) {
    auto* label = new QLabel(text);
    // messageText looks the label up by this name, so the two must change together.
    label->setObjectName(QStringLiteral("consentMessage"));
    QFont f = label->font();
    f.setPixelSize(16);
    label->setFont(f);
    return centred(label);
}

}  // namespace

// An empty redirect is replaced by redirectToConsentCallback, so the gate works without one.
OAuthConsentGate::OAuthConsentGate(ProviderContainer& container, QWidget* content, Redirect redirect, QWidget* parent)
    : QWidget(parent), container_(container), content_(content), redirect_(redirect ? std::move(redirect) : Redirect(redirectToConsentCallback)) {
    setObjectName(QStringLiteral("oauthConsentGate"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    content_->setParent(this);
    stack_->addWidget(content_);
    // Made last, because render works on stack_ and content_.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

OAuthConsentGate::~OAuthConsentGate() = default;

bool OAuthConsentGate::showsContent() const { return stack_->currentWidget() == content_; }

// The spinner and message pages are plain widgets, so the cast gives null for them.
OAuthConsentScreen* OAuthConsentGate::consentScreen() const {
    return flow_ && stack_->currentWidget() == flow_ ? qobject_cast<OAuthConsentScreen*>(flow_) : nullptr;
}

QString OAuthConsentGate::messageText() const {
    if (!flow_ || stack_->currentWidget() != flow_) return {};
    auto* label = flow_->findChild<QLabel*>(QStringLiteral("consentMessage"));
    return label ? label->text() : QString();
}

void OAuthConsentGate::render(ConsumerRef& ref) {
    const QString address = ref.watch(launchAddressProvider);
    const bool impersonating = ref.watch(impersonatedProfileProvider).has_value();
    const std::optional<OAuthConsentRequest> request = OAuthConsentRequest::fromUri(QUrl(address));
    if (!request) {
        // Forgetting the id lets the same request start a fresh flow if its address comes back
        // later.
        requestId_.reset();
        showContent();
        return;
    }
    // The same request again (a rebuild, the same address handed over) keeps its flow.
    if (requestId_ && *requestId_ == request->id && !(waitingForImpersonation_ && !impersonating)) return;
    // Stays set after "Continue", so a rebuild with the same address does not bring a decided
    // request back.
    requestId_ = request->id;
    startFlow(request->id, impersonating);
}

void OAuthConsentGate::startFlow(UuidValue id, bool impersonating) {
    // While this is true, render starts the same id over once the impersonation has ended; that
    // second run sets it to false.
    waitingForImpersonation_ = impersonating;
    if (impersonating) {
        // The administrator's session would decide for the author: nothing is sent.
        showPage(messagePage(QStringLiteral("End the impersonation to answer this request.")));
        return;
    }
    showPage(centred(new ProgressCircle(32)));
    const auto client = container_.read(clientProvider);
    QWidget* loading = flow_;
    // The lambda captures nothing and takes its values as parameters, which a coroutine copies
    // into its own frame; captures would be gone with the temporary lambda after the first
    // suspension.
    launch(QStringLiteral("OAuthConsentGate"),
           [](OAuthConsentGate* self, std::weak_ptr<bool> alive, QWidget* loading,
              std::shared_ptr<tessarine_client::Client> client, UuidValue id) -> QCoro::Task<void> {
               // Stays empty when the load throws, so that case ends on the invalid-or-expired
               // message too.
               std::optional<tessarine_client::ConnectorOAuthConsent> consent;
               try {
                   consent = co_await client->connectorOAuth.getPendingConsent(id);
               } catch (const std::exception& e) {
                   std::fprintf(stderr, "OAuthConsentGate: the request did not load: %s\n", e.what());
               }
               // A newer request (or none) has taken this one's place meanwhile.
               if (alive.expired() || self->flow_ != loading) co_return;
               if (!consent) {
                   self->showPage(messagePage(QStringLiteral("This consent request is invalid or has expired.")));
                   co_return;
               }
               QStringList scopes;
               for (const std::string& s : consent->scopes) scopes.append(QString::fromStdString(s));
               auto decide = [self, alive, client, id](bool approve) -> OAuthConsentScreen::Action {
                   return [self, alive, client, id, approve]() -> QCoro::Task<void> {
                       // Errors are not caught here: they reach OAuthConsentScreen::submit, which
                       // turns them into "Retry".
                       std::string answer;
                       if (approve) {
                           answer = co_await client->connectorOAuth.approveConsent(id);
                       } else {
                           answer = co_await client->connectorOAuth.denyConsent(id);
                       }
                       // The decision has been sent by now; only passing the answer on depends on
                       // the gate still existing.
                       if (!alive.expired() && self->redirect_) self->redirect_(answer);
                   };
               };
               auto* screen = new OAuthConsentScreen(
                   QString::fromStdString(consent->clientId), QString::fromStdString(consent->resource), scopes,
                   decide(true), decide(false), [self, alive] {
                       if (!alive.expired()) self->showContent();
                   });
               self->showPage(screen);
           }(this, alive_, loading, client, id));
}

void OAuthConsentGate::showContent() {
    if (flow_) {
        stack_->removeWidget(flow_);
        // "Continue" arrives here from a click inside this very page, so it may only be deleted
        // once control is back in the event loop.
        flow_->deleteLater();
        flow_ = nullptr;
    }
    stack_->setCurrentWidget(content_);
}

void OAuthConsentGate::showPage(QWidget* page) {
    if (flow_) {
        stack_->removeWidget(flow_);
        flow_->deleteLater();
    }
    // From here on a coroutine that still holds the earlier page finds a mismatch and stops.
    flow_ = page;
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

}  // namespace tessarine_studio
