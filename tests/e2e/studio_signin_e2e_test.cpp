// The studio against a real local server, as an author meets it: the splash, the sign-in page,
// registration with the code from the server's outbox, the placeholder main screen, a restart that
// restores the session, and an account that must set a new password first.

#include "local_server.h"
#include "widget_driving.h"

#include "core/local/cache_store.h"
#include "core/providers/client_provider.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "core/session/app_session.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/force_password_change_dialog.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/splash_screen.h"
#include "shell/startup/startup_widgets.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/endpoints/endpoint_author.h"
#include "protocol/session_store.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace tessarine_studio;
using tessarine_testing::LocalServer;

using tessarine_testing::click;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// What stays between two runs of the studio: the keychain, the preferences and the cache.
struct Machine {
    // The server belongs to the machine and not to a studio, so accounts and sessions made during
    // one run are still there for the next.
    LocalServer server;
    // Held by shared pointer because every studio started here is handed this same store: the
    // session one run saves is what the next run finds.
    std::shared_ptr<tessarine_client::InMemorySessionStore> keychain =
        std::make_shared<tessarine_client::InMemorySessionStore>();
    QTemporaryDir dir;
    // Built from `dir`, so it has to stay declared after it: members are initialised in the order
    // they are declared.
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};

    // Builds a new studio over the same store, cache folder and preferences, which is what makes a
    // second call a restart. The studio keeps a plain pointer to `prefs`, so the machine must
    // outlive it; the test declares the machine first for that reason.
    std::unique_ptr<AppBootstrap> startStudio() {
        BootstrapOptions options;
        // The lambda captures its own copy of the shared pointer, so the store lives as long as
        // the options that hold it.
        options.sessionStore = [store = keychain] { return store; };
        options.connectivityMonitor = [] { return std::make_shared<QObject>(); };
        options.delay = tessarine_testing::deadlineThatNeverPasses;
        AppBootstrap::Setup setup;
        setup.bootstrapper =
            std::make_unique<Bootstrapper>(QString::fromStdString(server.address()), std::move(options));
        setup.cacheStore = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
        setup.overrides.push_back(preferenceStoreProvider.overrideWithValue(&prefs));
        auto view = std::make_unique<AppBootstrap>(std::move(setup));
        view->resize(1280, 800);
        view->show();
        return view;
    }

    // Adds the account with the server's own program. It returns void because the ASSERT macros
    // leave the function with a plain return.
    void addAccountThatMustChangePassword(const QString& email, const QString& password) {
        QProcess tool;
        // `--data` names the folder of the server that is already running, so the new account can
        // be used without a restart.
        tool.start(QStringLiteral(TESSARINE_SERVER_EXECUTABLE),
                   {QStringLiteral("--data"), server.dataDir(), QStringLiteral("add-account"), email, password,
                    QStringLiteral("--must-change-password")});
        // Waits up to 30 seconds for the tool to end, since the account has to exist before the
        // test tries to sign in with it.
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
};

// Null while the studio has no root yet, so wait for `State::done` before relying on it.
SignInScreen* signInOf(AppBootstrap& view) { return view.root() ? view.root()->signInScreen() : nullptr; }

// The dialog is looked for among the application's top-level windows, not under the studio's view.
// One that exists but is hidden does not count, and the result is null until one shows.
ForcePasswordChangeDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<ForcePasswordChangeDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

TEST(StudioSignIn, RegisterSignInRestartAndAForcedPasswordChange) {
    Machine machine;
    const QString email = QStringLiteral("ada@example.org");
    const QString password = QStringLiteral("Correct-horse-42");

    auto studio = machine.startStudio();
    ASSERT_TRUE(waitForServer([&] { return studio->state() == AppBootstrap::State::done; }));
    SignInScreen* screen = signInOf(*studio);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->state(), SignInScreen::State::signedOut);

    // Registration: the address, the code from the outbox, the password.
    EmailSignInView* form = screen->form();
    click(form->buttonNamed(QStringLiteral("Sign up")));
    typeInto(form->emailField(), email);
    click(form->primaryButton());
    // The server's outbox is read after this wait: the code page shows that the request for a code
    // has been answered.
    ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::registrationCode; }));
    const auto code = machine.server.latestCode(email.toStdString());
    ASSERT_TRUE(code);
    typeInto(form->codeField(), QString::fromStdString(*code));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::finishRegistration; }));
    typeInto(form->newPasswordField(), password);
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return screen->state() == SignInScreen::State::signedIn; }));
    ASSERT_TRUE(screen->content());
    EXPECT_EQ(screen->content()->objectName(), QStringLiteral("placeholderMainScreen"));
    // The restart below depends on this: without a stored session the second studio would have
    // nothing to restore.
    EXPECT_TRUE(machine.keychain->value());

    // A restart restores the session: the content shows without signing in again.
    studio.reset();
    // The old studio is destroyed before this line on purpose. Assignment alone would build the
    // new one first, and two studios would briefly share the preferences and the cache.
    studio = machine.startStudio();
    // With a stored session the bootstrap asks the server: the splash shows meanwhile.
    EXPECT_TRUE(dynamic_cast<SplashScreen*>(studio->currentView()));
    ASSERT_TRUE(waitForServer([&] { return studio->state() == AppBootstrap::State::done; }));
    // Fetched again, because the earlier pointer went with the first studio.
    screen = signInOf(*studio);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->state(), SignInScreen::State::signedIn);

    // This session signed out elsewhere: the studio's next call ends it on screen, as expired.
    auto session = studio->container()->read(authSessionProvider);
    {
        // A second client takes over a copy of the studio's session and signs it out. The server
        // then regards that session as ended, while the studio has not been told.
        tessarine_testing::SignedInClient elsewhere(machine.server.address());
        tessarine_testing::await(elsewhere.session->updateSignedInUser(*session->currentSession()));
        tessarine_testing::await(elsewhere.session->signOutDevice());
    }
    // Still signed in, as the studio has made no call since. The next request is what brings the
    // change.
    EXPECT_EQ(screen->state(), SignInScreen::State::signedIn);
    // Any call that needs the session would do. The state is checked straight after the throw,
    // without waiting, so the sign-out must have happened by then; the message may take longer and
    // is waited for.
    EXPECT_ANY_THROW(tessarine_testing::await(
        studio->container()->read(clientProvider)->author.getAuthorProfile(session->currentSession()->authUserId)));
    EXPECT_EQ(screen->state(), SignInScreen::State::signedOut);
    ASSERT_TRUE(waitForServer([&] { return !screen->messageBar()->text().isEmpty(); }));
    EXPECT_EQ(screen->messageBar()->text(), QStringLiteral("Your session has expired. Please sign in again."));

    // An account that must set a new password first.
    const QString other = QStringLiteral("bo@example.org");
    machine.addAccountThatMustChangePassword(other, QStringLiteral("Temporary-pass-1"));
    // The same screen carries on after the expiry. The form is moved to the login page through its
    // controller, and the fields are cleared so that what is typed is all they hold.
    form = screen->form();
    form->controller().navigateTo(EmailFlowScreen::login);
    form->emailField()->clear();
    typeInto(form->emailField(), other);
    form->passwordField()->clear();
    typeInto(form->passwordField(), QStringLiteral("Temporary-pass-1"));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return openDialog() != nullptr; }));
    ForcePasswordChangeDialog* dialog = openDialog();
    // The temporary password is right, yet it must not lead to the signed-in state while the
    // dialog is open.
    EXPECT_NE(screen->state(), SignInScreen::State::signedIn);
    // Twelve characters enable the button and eleven do not. Both fields match in both cases, and
    // both passwords mix capitals, small letters, a digit and signs, so length is what decides.
    typeInto(dialog->newPasswordField(), QStringLiteral("New-passw0r!"));  // 12 characters
    dialog->confirmField()->setText(QStringLiteral("New-passw0r!"));
    ASSERT_TRUE(dialog->submitButton()->isEnabled());
    dialog->newPasswordField()->setText(QStringLiteral("New-pass0r!"));  // 11
    dialog->confirmField()->setText(QStringLiteral("New-pass0r!"));
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    // Back to the accepted password: the button has to be enabled again for the click to submit.
    dialog->newPasswordField()->setText(QStringLiteral("New-passw0r!"));
    dialog->confirmField()->setText(QStringLiteral("New-passw0r!"));
    click(dialog->submitButton());
    ASSERT_TRUE(waitForServer([&] { return screen->state() == SignInScreen::State::signedIn; }));
    EXPECT_EQ(screen->content()->objectName(), QStringLiteral("placeholderMainScreen"));
    // `screen` and `form` point into the studio and must not be used after this.
    studio.reset();
}

}  // namespace
