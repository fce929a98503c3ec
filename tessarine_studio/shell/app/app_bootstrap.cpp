/*
 * Runs the start-up coroutine and swaps the window's view to match its outcome. The constructor
 * calls retry(), which shows the splash and launches attempt(); that ends in the error screen,
 * whose button calls retry() again, or in a new provider container with the application root on
 * top. A generation number and a shared alive flag let an attempt that resumes too late stop
 * before it touches the object. The same class filters application-wide key presses for the quit
 * shortcut.
 */
#include "shell/app/app_bootstrap.h"

#include "core/providers/quest_providers.h"

#include "core/events/activity_logger.h"

#include "core/local/cache_store_provider.h"
#include "shell/app/app_root.h"
#include "core/session/app_session.h"
#include "shell/app/preference_mirror.h"
#include "core/providers/client_provider.h"
#include "shell/startup/splash_screen.h"
#include "shell/startup/startup_error_screen.h"
#include "core/state/guarded.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QTimer>

namespace tessarine_studio {

namespace {
// Holds a non-owning pointer: attempt() sets it on success and the destructor clears it.
ProviderContainer*& containerSlot() {
    static ProviderContainer* container = nullptr;
    return container;
}
}  // namespace

ProviderContainer* appProviderContainer() { return containerSlot(); }

AppBootstrap::AppBootstrap(Setup setup, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    retry();
    qApp->installEventFilter(this);
}

bool AppBootstrap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Masking drops other modifiers such as the keypad flag, so the comparison demands Ctrl alone;
    // Ctrl+Shift+Q passes through.
    const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key->key() != Qt::Key_Q || mods != Qt::ControlModifier || key->isAutoRepeat()) return false;
    // The filter sees every object's events. The cast rejects non-widgets, such as the native
    // window's copy of the same press, and the window check leaves other top-level windows alone.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != window() || !window()->isVisible()) return false;
    // The window may be destroyed before the timer fires, hence the guarded pointer.
    QPointer<QWidget> w = window();
    // After the key's own handling: closing may show a progress note and run the event loop.
    QTimer::singleShot(0, this, [w] {
        if (w) w->close();
    });
    return true;
}

AppBootstrap::~AppBootstrap() {
    if (qApp) qApp->removeEventFilter(this);
    *alive_ = false;
    // The views read the container: they go first.
    delete view_;
    // Cleared only if it still points to this object's container, so one published later by
    // another instance stays.
    if (containerSlot() == container_.get()) containerSlot() = nullptr;
    // The client this run published goes with the studio, not with the process's statics after
    // the application object: its network thread must not still be connecting while they go.
    if (container_ && appClient() == container_->read(clientProvider).get()) {
        setAppClient(nullptr);
        setAppContext(nullptr);
    }
    // A line still on its way must not reach the container after it is gone.
    if (container_) logger().forget(*container_);
    if (container_) questTracker().forget(*container_);
}

QWidget* AppBootstrap::currentView() const { return view_; }

void AppBootstrap::showView(QWidget* view) {
    QPointer<QWidget> old = view_;
    view_ = view;
    stack_->addWidget(view);
    stack_->setCurrentWidget(view);
    if (old) {
        stack_->removeWidget(old);
        // Deletion is deferred because the old view can be the caller: the error screen's button
        // runs retry(), which lands here while that screen's code is still on the stack.
        old->deleteLater();
    }
}

void AppBootstrap::retry() {
    if (state_ == State::done) return;
    // A running attempt is not cancelled but outdated. If retry() is called during attempt 1,
    // generation_ becomes 2, and attempt 1 finds 1 != 2 when it resumes and returns.
    const int generation = ++generation_;
    state_ = State::running;
    error_.clear();
    showView(new SplashScreen);
    launch(QStringLiteral("AppBootstrap"), attempt(generation));
}

QCoro::Task<void> AppBootstrap::attempt(int generation) {
    // The coroutine's own copy of the pointer keeps the flag readable after the object is gone.
    const auto alive = alive_;
    // Stored rather than handled in the catch, so a late failure also passes the check below
    // before any member is used.
    std::exception_ptr failure;
    BootstrapResult result;
    try {
        result = co_await setup_.bootstrapper->run();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || generation != generation_) co_return;
    if (failure) {
        state_ = State::failed;
        error_ = errorText(failure);
        reportError(QStringLiteral("AppBootstrap"), failure);
        showView(new StartupErrorScreen([this] { retry(); }, error_));
        co_return;
    }

    std::vector<Override> overrides = setup_.overrides;
    overrides.push_back(cacheStoreProvider.overrideWithValue(setup_.cacheStore));
    overrides.push_back(clientProvider.overrideWithValue(result.client));
    overrides.push_back(authSessionProvider.overrideWithValue(result.session));
    // The container receives a raw pointer to the mirror. mirror_ is declared before container_,
    // so it is destroyed after it.
    mirror_ = std::make_unique<ClientDisplayPreferenceMirror>(result.client, result.context);
    overrides.push_back(displayPreferenceMirrorProvider.overrideWithValue(mirror_.get()));
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    // Published before AppRoot is built, so code run by its constructor can already use
    // appProviderContainer().
    containerSlot() = container_.get();
    // One logger per run: a retry moves it to the new container.
    logger().listen(*container_);
    questTracker().listen(*container_);
    state_ = State::done;
    root_ = new AppRoot(*container_, result.client, result.session, setup_.content, nullptr, setup_.signInOptions);
    showView(root_);
}

}  // namespace tessarine_studio
