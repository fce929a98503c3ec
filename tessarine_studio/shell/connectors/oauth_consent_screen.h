#pragma once

// The consent card: who asks, for what, and the author's "Allow" or "Deny". A decision keeps the
// card busy; a failure offers "Retry" of the same decision only; once the server has it, the
// card says so and "Continue" leads back to the application.

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tessarine_studio {

class ProgressCircle;

// "Read your Tessarine workspace" and the like; any other scope as its own text.
QString scopeDescription(const QString& scope);

class OAuthConsentScreen : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;

    OAuthConsentScreen(QString clientId, QString resource, QStringList scopes, Action approve, Action deny,
                       std::function<void()> onContinue, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    bool hasFailed() const { return failed_; }
    bool isDone() const { return done_; }
    QPushButton* allowButton() const { return allow_; }
    QPushButton* denyButton() const { return deny_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* continueButton() const { return continue_; }

    // What the buttons run.
    void submit(const Action& action);

private:
    void render();

    QString clientId_;
    Action approveAction_;
    Action denyAction_;
    std::function<void()> onContinue_;
    Action lastFailed_;
    bool busy_ = false;
    bool failed_ = false;
    bool done_ = false;
    QLabel* failure_ = nullptr;
    QLabel* doneText_ = nullptr;
    ProgressCircle* spinner_ = nullptr;
    QPushButton* allow_ = nullptr;
    QPushButton* deny_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* continue_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tessarine_studio
