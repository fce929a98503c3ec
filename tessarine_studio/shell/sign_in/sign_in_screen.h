#pragma once

// Guards the studio's content: it shows the content only while an author is signed in, otherwise
// the sign-in page (branding and the sign-in form). After a sign-in it asks the server whether a
// new password is due, invalidates every user-data provider and then shows the content; a
// session that ends while the content shows brings the page back, with a message when it expired
// (not after a log out).

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;
class QTimer;

namespace tessarine_client {
class AuthSessionManager;
class Client;
}  // namespace tessarine_client

namespace tessarine_studio {

class EmailSignInView;
class ProviderContainer;
class ProgressRing;

using ContentFactory = std::function<QWidget*(QWidget* parent)>;

// A message bar at the bottom of a page, on a muted red, for five seconds.
class MessageBar : public QWidget {
public:
    explicit MessageBar(QWidget* parent);
    static constexpr std::chrono::milliseconds kDuration{5000};
    void showMessage(const QString& text);
    QString text() const;
    // Hides the bar now (what the timer does after kDuration).
    void expire();
    int timerInterval() const;
    // Keeps the bar at the bottom centre of its page.
    void reposition();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    QTimer* timer_;
};

class SignInScreen : public QWidget {
public:
    struct Options {
        // Asks for the forced password change; the real dialog when not given. Answers whether
        // the password was changed.
        std::function<QCoro::Task<bool>(QWidget* parent)> askNewPassword;
        // Passed to the e-mail flow (its one-second pause after a connection failure).
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay;
    };

    SignInScreen(ProviderContainer& container, std::shared_ptr<tessarine_client::Client> client,
                 std::shared_ptr<tessarine_client::AuthSessionManager> session, ContentFactory content,
                 QWidget* parent = nullptr);
    SignInScreen(ProviderContainer& container, std::shared_ptr<tessarine_client::Client> client,
                 std::shared_ptr<tessarine_client::AuthSessionManager> session, ContentFactory content, Options options,
                 QWidget* parent = nullptr);
    ~SignInScreen() override;

    enum class State { signedOut, checking, signedIn };
    State state() const;

    // The content while signed in; null otherwise.
    QWidget* content() const { return content_; }
    EmailSignInView* form() const { return form_; }
    QWidget* brandingPanel() const { return branding_; }
    MessageBar* messageBar() const { return messageBar_; }
    // Shows a message bar over the sign-in page.
    void showSnack(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onAuthChanged();
    QCoro::Task<void> afterSignIn();
    QCoro::Task<bool> checkMustChangePassword();
    void setState(bool signedIn, bool checking);
    QWidget* buildPage();
    QWidget* buildWindowDots();

    ProviderContainer& container_;
    std::shared_ptr<tessarine_client::Client> client_;
    std::shared_ptr<tessarine_client::AuthSessionManager> session_;
    ContentFactory contentFactory_;
    Options options_;
    std::uint64_t listener_ = 0;
    bool signedIn_ = false;
    bool checking_ = false;
    QStackedLayout* stack_;
    QWidget* page_ = nullptr;
    QWidget* branding_ = nullptr;
    EmailSignInView* form_ = nullptr;
    QWidget* progressPage_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<QWidget> gate_;  // around the content
    MessageBar* messageBar_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tessarine_studio
