// The window's first view: splash while the bootstrap runs, the error screen with "Retry", then
// the application root with a container that carries the run's client, session and cache.

#include "shell/sign_in/tests/sign_in_test_support.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "core/session/app_session.h"
#include "core/providers/client_provider.h"
#include "shell/startup/splash_screen.h"
#include "shell/startup/startup_error_screen.h"
#include "shell/startup/startup_widgets.h"
#include "core/state/tests/test_async.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "ui/theme/tessarine_colors.h"
#include "core/preferences/tessarine_palette.h"
#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"

#include <QApplication>

#include "test_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

namespace tessarine_studio {
namespace {

using namespace std::chrono_literals;
using tessarine_studio::testing::Completer;

// A session store whose read stays suspended until the test completes the gate, which holds a
// bootstrap attempt at its first step. Writing and removing succeed without keeping anything.
class GatedStore : public tessarine_client::SessionStore {
public:
    Completer<std::optional<std::string>> gate;
    QCoro::Task<std::optional<std::string>> read() override { co_return co_await gate.task(); }
    QCoro::Task<void> write(std::string) override { co_return; }
    QCoro::Task<void> remove() override { co_return; }
};

// A delay source that ignores the length asked for: each wait ends only when the test completes
// its entry. The entry is appended before the coroutine suspends, so the test can find it as soon
// as the wait has begun.
struct Clock {
    std::vector<std::shared_ptr<Completer<bool>>> waits;
    QCoro::Task<void> wait(std::chrono::milliseconds) {
        // Shared between the list and the suspended coroutine, so the completer stays alive
        // whichever of the two lets go first.
        auto done = std::make_shared<Completer<bool>>();
        waits.push_back(done);
        co_await done->task();
    }
};

// The first attempt hangs on the gated store until its deadline is fired by hand; the retry then
// gets an empty in-memory store and ends signed out. The gate is opened last, when the first
// attempt no longer counts.
TEST(AppBootstrap, SplashThenErrorThenRetryIntoTheApplicationRoot) {
    testing::LoopbackPeer peer;
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
    auto clock = std::make_shared<Clock>();
    auto gated = std::make_shared<GatedStore>();
    int stores = 0;

    BootstrapOptions options;
    // The return type is spelled out because the two branches return different shared pointer
    // types, which a lambda could not deduce to one. The counter goes up with each call: call 0
    // gets the gated store, later calls a fresh empty one.
    options.sessionStore = [&stores, gated]() -> std::shared_ptr<tessarine_client::SessionStore> {
        if (stores++ == 0) return gated;
        return std::make_shared<tessarine_client::InMemorySessionStore>();
    };
    options.connectivityMonitor = [] { return std::make_shared<QObject>(); };
    options.delay = [clock](std::chrono::milliseconds d) { return clock->wait(d); };

    AppBootstrap::Setup setup;
    setup.bootstrapper = std::make_unique<Bootstrapper>(QString::fromStdString(peer.address()), options);
    setup.cacheStore = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
    setup.overrides.push_back(preferenceStoreProvider.overrideWithValue(&prefs));
    // Kept before the setup is moved into the view, so that the container's store can be compared
    // with this very object later.
    auto cache = setup.cacheStore;

    AppBootstrap view(std::move(setup));
    view.resize(1000, 700);
    view.show();
    EXPECT_EQ(view.state(), AppBootstrap::State::running);
    EXPECT_TRUE(dynamic_cast<SplashScreen*>(view.currentView()));

    // Just one wait is pending: the validation deadline starts only after a session was read, and
    // the gated read has not answered.
    ASSERT_EQ(clock->waits.size(), 1u);
    clock->waits[0]->complete(true);  // ten seconds pass
    testing::drainEvents();
    EXPECT_EQ(view.state(), AppBootstrap::State::failed);
    auto* error = dynamic_cast<StartupErrorScreen*>(view.currentView());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->messageLabel()->text(), QStringLiteral("Restoring the session took longer than 10 seconds."));

    testing::click(error->retryButton());
    // The retry needs no clock step, because the second store answers its read at once.
    testing::drainEvents();
    EXPECT_EQ(view.state(), AppBootstrap::State::done);
    auto* root = dynamic_cast<AppRoot*>(view.currentView());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->signInScreen()->state(), SignInScreen::State::signedOut);
    ASSERT_TRUE(view.container());
    EXPECT_EQ(appProviderContainer(), view.container());
    EXPECT_EQ(view.container()->read(clientProvider).get(), appClient());
    EXPECT_EQ(view.container()->read(cacheStoreProvider), cache);
    EXPECT_TRUE(view.container()->read(authSessionProvider));
    // One store per attempt: the failed one and the retry.
    EXPECT_EQ(stores, 2);

    // The late keychain answer of the first attempt changes nothing.
    gated->gate.complete(std::nullopt);
    // Gives the first attempt's coroutine the chance to resume and finish; the view must still
    // show the same root object, not an equal new one.
    testing::drainEvents();
    EXPECT_EQ(view.currentView(), root);
}

// The run's client is published process-wide; a closed studio must not leave it to the statics
// that outlive the application object (its network thread would still run while they go).
TEST(AppBootstrap, AClosedStudioTakesItsClientAlong) {
    testing::LoopbackPeer peer;
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
    BootstrapOptions options;
    options.sessionStore = [] { return std::make_shared<tessarine_client::InMemorySessionStore>(); };
    options.connectivityMonitor = [] { return std::make_shared<QObject>(); };
    AppBootstrap::Setup setup;
    setup.bootstrapper = std::make_unique<Bootstrapper>(QString::fromStdString(peer.address()), options);
    setup.cacheStore = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
    setup.overrides.push_back(preferenceStoreProvider.overrideWithValue(&prefs));

    auto view = std::make_unique<AppBootstrap>(std::move(setup));
    view->show();
    // No delay is set in these options, so the bootstrap runs on its own timing and the test has
    // to wait for the state.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return view->state() == AppBootstrap::State::done; }));
    // A weak pointer, because a shared one held here would keep the client alive and the expiry
    // check below could never succeed.
    std::weak_ptr<tessarine_client::Client> client = view->container()->read(clientProvider);
    // The pointer from lock() lives only to the end of this statement, so the comparison leaves no
    // owner behind.
    ASSERT_EQ(appClient(), client.lock().get());
    ASSERT_TRUE(appContext());

    view.reset();
    // The published pointers must be null as soon as the view is gone, whereas the client itself
    // may take a few more events to be released and is therefore waited for.
    EXPECT_EQ(appClient(), nullptr);
    EXPECT_EQ(appContext(), nullptr);
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return client.expired(); })) << "the closed studio's client is still held";
}

// The rebuild count is followed through the steps: 0 after showing, 0 for the same scale, 1 for a
// larger scale, 2 for another palette, and still 2 for a new accent.
TEST(AppRoot, APaletteOrScaleChangeRebuildsEverythingOnceAndTheSameChoiceDoesNothing) {
    testing::SessionFixture session;
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
    // Declared before the root, which holds on to it, so that the root is destroyed first.
    ProviderContainer container({preferenceStoreProvider.overrideWithValue(&prefs)});
    AppRoot root(container, session.client, session.session, {});
    root.resize(800, 600);
    root.show();
    testing::drainEvents();
    EXPECT_EQ(root.fullRebuildCount(), 0);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).isValid(), true);

    container.read(uiScaleProvider.notifier()).setScale(UiScale::normal);  // the same choice
    testing::drainEvents();
    EXPECT_EQ(root.fullRebuildCount(), 0);

    container.read(uiScaleProvider.notifier()).setScale(UiScale::larger);
    testing::drainEvents();
    EXPECT_EQ(root.fullRebuildCount(), 1);
    EXPECT_DOUBLE_EQ(globalUiScaleFactor(), 1.15);

    // This relies on the last built-in palette not being the one in use; choosing the current one
    // again would leave the count at 1.
    const auto& other = TessarinePalette::builtIns().back();
    tessarine_testing::waitForTask(container.read(themePaletteProvider.notifier()).setPalette(other));
    testing::drainEvents();
    EXPECT_EQ(root.fullRebuildCount(), 2);
    // fromRgba keeps the alpha of the palette value; the plain QColor constructor would drop it
    // and make it opaque.
    EXPECT_EQ(TessarineColors::surface1, QColor::fromRgba(other.argb(PaletteRole::surface1)));

    // The accent changes the theme without a full rebuild.
    tessarine_testing::waitForTask(container.read(accentColorProvider.notifier()).setColor(QColor(0xFF, 0x00, 0x80)));
    testing::drainEvents();
    EXPECT_EQ(root.fullRebuildCount(), 2);
    EXPECT_EQ(currentTheme().colorScheme.primary, QColor(0xFF, 0x00, 0x80));

    container.read(uiScaleProvider.notifier()).setScale(UiScale::normal);
    testing::drainEvents();
    // The scale factor is global to the process, so it is put back to 1.0 for the tests that
    // follow.
    setGlobalUiScaleFactor(1.0);
}

}  // namespace
}  // namespace tessarine_studio
