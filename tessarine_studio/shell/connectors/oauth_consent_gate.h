#pragma once

// Puts a connector's consent request in place of the application's content while one is in the
// launch address: a spinner while the request loads, the consent screen, or word that it is
// invalid or expired. Each new request id gets a flow of its own; "Continue" after a decision,
// or an address without a request, shows the content again.

#include "protocol/uuid_value.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QStackedLayout;

namespace tessarine_studio {

class OAuthConsentScreen;
class ProviderContainer;
class WidgetBinding;
class ConsumerRef;

class OAuthConsentGate : public QWidget {
    Q_OBJECT
public:
    using Redirect = std::function<void(const std::string& answer)>;

    // Takes the content as its own child.
    OAuthConsentGate(ProviderContainer& container, QWidget* content, Redirect redirect = {}, QWidget* parent = nullptr);
    ~OAuthConsentGate() override;

    QWidget* content() const { return content_; }
    bool showsContent() const;
    // The consent screen while it shows; null otherwise.
    OAuthConsentScreen* consentScreen() const;
    // The text of the full-screen message shown (invalid request, impersonation), empty when none.
    QString messageText() const;

private:
    void render(ConsumerRef& ref);
    void startFlow(tessarine_client::UuidValue id, bool impersonating);
    void showContent();
    void showPage(QWidget* page);

    ProviderContainer& container_;
    QWidget* content_;
    Redirect redirect_;
    QStackedLayout* stack_;
    QWidget* flow_ = nullptr;
    std::optional<tessarine_client::UuidValue> requestId_;
    bool waitingForImpersonation_ = false;
    WidgetBinding* binding_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tessarine_studio
