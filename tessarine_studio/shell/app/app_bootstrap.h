#pragma once

// The first view of the window: the splash screen while the bootstrap runs, the start-up error
// screen with "Retry" when it failed, and the application root once it succeeded. The provider
// container of the run is made here, with the cache store, the client and the session.

#include "shell/app/bootstrap.h"
#include "shell/sign_in/sign_in_screen.h"
#include "core/state/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QStackedLayout;

namespace tessarine_studio {

class AppRoot;
class CacheStore;
class DisplayPreferenceMirror;

class AppBootstrap : public QWidget {
public:
    struct Setup {
        std::unique_ptr<Bootstrapper> bootstrapper;
        std::shared_ptr<CacheStore> cacheStore;
        ContentFactory content;
        // More overrides for the container of the run (tests: preferences, connectivity).
        std::vector<Override> overrides;
        SignInScreen::Options signInOptions;
    };

    explicit AppBootstrap(Setup setup, QWidget* parent = nullptr);
    ~AppBootstrap() override;

    enum class State { running, failed, done };
    State state() const { return state_; }
    QWidget* currentView() const;
    AppRoot* root() const { return root_; }
    ProviderContainer* container() const { return container_.get(); }
    const QString& errorMessage() const { return error_; }

    // Starts the whole bootstrap again, with a new client.
    void retry();

protected:
    // Ctrl+Q quits from every screen: it closes the window, which first saves the open editors.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> attempt(int generation);
    void showView(QWidget* view);

    Setup setup_;
    QStackedLayout* stack_;
    QPointer<QWidget> view_;
    std::unique_ptr<DisplayPreferenceMirror> mirror_;
    std::unique_ptr<ProviderContainer> container_;
    AppRoot* root_ = nullptr;
    State state_ = State::running;
    QString error_;
    int generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The container of the running studio, once the bootstrap succeeded; null before.
ProviderContainer* appProviderContainer();

}  // namespace tessarine_studio
