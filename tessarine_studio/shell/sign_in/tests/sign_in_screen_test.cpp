// The sign-in page as the author meets it: the e-mail flows and their messages, the check after
// sign-in with the forced password change, invalidation, and the session that ends.

#include "sign_in_test_support.h"

#include "core/providers/open_editors.h"
#include "core/session/auth_invalidation.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/force_password_change_dialog.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/startup_widgets.h"
#include "core/state/provider.h"
#include "core/state/tests/test_async.h"

#include "protocol/endpoints/endpoint_author.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>

#include <algorithm>

namespace tessarine_studio {
namespace {

using namespace tessarine_studio::testing;

// The counter lives as long as the test program and is never reset, so a test must compare the
// probe with its own probeBase and not with a fixed number.
int userDataBuilds = 0;
const Provider<int> userDataProbe{"userDataProbe", [](Ref) { return ++userDataBuilds; }, {kUserDataTag}};

// The screen is declared after the container and the counters it refers to, so it is destroyed
// before them. The client, session and peer belong to the base and outlive all of it.
struct ScreenFixture : SessionFixture {
    ProviderContainer container;
    std::shared_ptr<Completer<bool>> passwordAnswer;
    int passwordAsks = 0;
    int contentBuilds = 0;
    std::unique_ptr<SignInScreen> screen;
    bool mustChange = false;
    int probeBase = 0;

    // A test that wants a restored session must call signInDirectly before this. A test with its
    // own peer handler must set it afterwards, because this call installs route.
    void open(bool fakeDialog = true) {
        peer.setHandler([this](const PeerRequest& r) -> std::optional<PeerResponse> { return route(r); });
        SignInScreen::Options options;
        if (fakeDialog) {
            // Counting the call and creating the completer happen without a suspension between
            // them, so a test that has seen passwordAsks reach 1 can use passwordAnswer at once.
            options.askNewPassword = [this](QWidget*) -> QCoro::Task<bool> {
                ++passwordAsks;
                passwordAnswer = std::make_shared<Completer<bool>>();
                // The coroutine waits on its own shared copy, so the completer survives the wait
                // even if a later ask replaces the member.
                auto answer = passwordAnswer;
                co_return co_await answer->task();
            };
        }
        screen = std::make_unique<SignInScreen>(
            container, client, session,
            [this](QWidget* parent) {
                ++contentBuilds;
                auto* content = new QLabel(QStringLiteral("the studio"), parent);
                content->setObjectName(QStringLiteral("content"));
                return content;
            },
            options);
        screen->resize(1200, 800);
        screen->show();
        // Read once the screen exists, so whatever its construction does to the probe is already
        // part of the baseline.
        probeBase = container.read(userDataProbe);
    }

    // Set when the server has ended the session (a new password, signed out elsewhere): its key
    // and its refresh token are refused.
    bool endedOnServer = false;

    // Plays the server. Flags are looked at for each request, so a test can change mustChange or
    // endedOnServer while the screen is running and the next call sees it.
    std::optional<PeerResponse> route(const PeerRequest& r) {
        const std::string m = methodOf(r);
        if (endedOnServer) {
            if (r.path == "/jwtRefresh")
                return PeerResponse{401, R"({"className":"authCore.RefreshTokenNotFoundException","data":{}})"};
            // A status call still gets the plain 200 below, so an ended session is refused as such
            // and does not look like an unreachable server.
            if (r.path != "/authCore.status") return PeerResponse{401, ""};
        }
        if (r.path == "/emailIdp" && m == "login") {
            // The search includes the JSON quotes, so only the whole value matches: "wrong" gets
            // the 400, and so would "right-password2".
            if (r.body.find("\"right-password\"") == std::string::npos)
                return PeerResponse{
                    400,
                    R"({"className":"authIdp.EmailAccountLoginException","data":{"reason":"invalidCredentials"}})"};
            return PeerResponse{200, signInAnswer("access-1")};
        }
        if (r.path == "/author" && m == "getAuthorProfile") return PeerResponse{200, profileAnswer(mustChange)};
        return PeerResponse{200, "null"};
    }

    EmailSignInView* form() const { return screen->form(); }

    // Expects empty fields, since typeInto adds to what is there. The answer is not awaited here;
    // callers wait for the state or message they expect.
    void logIn(const QString& password) {
        typeInto(form()->emailField(), QStringLiteral("ada@example.org"));
        typeInto(form()->passwordField(), password);
        click(form()->primaryButton());
    }
};

TEST(SignInScreen, ARestoredSessionShowsTheContentAtOnceWithoutACheck) {
    ScreenFixture f;
    // Signing in before the screen is built is what makes this a restored session: the screen
    // finds the session already signed in.
    f.signInDirectly();
    f.open();
    EXPECT_EQ(f.screen->state(), SignInScreen::State::signedIn);
    ASSERT_NE(f.screen->content(), nullptr);
    EXPECT_TRUE(f.screen->content()->isVisible());
    // Let anything that was queued during construction run first; otherwise a request on its way
    // would be missed and the check for none would pass too early.
    testing::drainEvents();
    EXPECT_TRUE(f.peer.requests().empty());
    EXPECT_EQ(f.container.read(userDataProbe), f.probeBase);  // nothing was invalidated
}

TEST(SignInScreen, SigningInChecksTheProfileInvalidatesUserDataAndShowsTheContent) {
    ScreenFixture f;
    f.open();
    EXPECT_EQ(f.screen->state(), SignInScreen::State::signedOut);
    EXPECT_EQ(f.form()->titleLabel()->text(), QStringLiteral("Sign In with email"));
    EXPECT_FALSE(f.form()->primaryButton()->isEnabled());

    f.logIn(QStringLiteral("right-password"));
    ASSERT_TRUE(waitUntil([&] { return f.screen->state() == SignInScreen::State::signedIn; }));
    // The whole list is compared, so an extra request fails the test as well as a missing one or
    // the wrong order.
    EXPECT_EQ(f.methodsCalled(), (std::vector<std::string>{"/emailIdp.login", "/author.getAuthorProfile"}));
    EXPECT_EQ(f.passwordAsks, 0);
    EXPECT_EQ(f.contentBuilds, 1);
    // Each build of the probe returns the next number, so one more than the base means that it was
    // rebuilt exactly once after the sign-in.
    EXPECT_EQ(f.container.read(userDataProbe), f.probeBase + 1);
}

TEST(SignInScreen, AWrongPasswordIsToldInAMessageBarForFiveSeconds) {
    ScreenFixture f;
    f.open();
    f.logIn(QStringLiteral("wrong"));
    ASSERT_TRUE(waitUntil([&] { return !f.screen->messageBar()->text().isEmpty(); }));
    EXPECT_EQ(f.screen->messageBar()->text(),
              QStringLiteral("Authentication failed: Invalid email or password. Please check your credentials and "
                             "try again."));
    // The interval is read and the expiry triggered by hand, which tests the five seconds without
    // waiting for them.
    EXPECT_EQ(f.screen->messageBar()->timerInterval(), 5000);
    EXPECT_EQ(f.screen->state(), SignInScreen::State::signedOut);
    // The button must be usable again after the failure, so that the author can correct the
    // password and retry.
    EXPECT_TRUE(f.form()->primaryButton()->isEnabled());
    f.screen->messageBar()->expire();
    EXPECT_TRUE(f.screen->messageBar()->text().isEmpty());
}

TEST(SignInScreen, EnterSignsInOnlyWithBothFieldsFilled) {
    ScreenFixture f;
    f.open();
    typeInto(f.form()->emailField(), QStringLiteral("ada@example.org"));
    // The password is still empty here, so Return must not reach the server.
    sendKey(f.form()->emailField(), Qt::Key_Return);
    testing::drainEvents();
    EXPECT_TRUE(f.peer.requests().empty());

    typeInto(f.form()->passwordField(), QStringLiteral("right-password"));
    sendKey(f.form()->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return f.screen->state() == SignInScreen::State::signedIn; }));
    // Only the first call matters here; the profile check that follows it is covered by the
    // sign-in test above.
    EXPECT_EQ(f.methodsCalled().front(), "/emailIdp.login");
}

// Walks both flows from the entry button to the last step, using nothing but Return. Each step is
// tried with an empty field first and then with text, and the next step starts only when the
// controller is idle.
TEST(SignInScreen, ReturnInTheFieldOfEachSingleFieldStepSubmitsIt) {
    struct Step {
        // A getter and not a widget, because the field is looked up anew when its step is reached.
        QLineEdit* (EmailSignInView::*field)() const;
        const char* text;
        // Written as path, dot and method, the form that methodsCalled returns.
        const char* sends;
    };
    struct Flow {
        const char* entry;
        std::vector<Step> steps;
    };
    const Flow flows[] = {
        {"Sign up",
         {{&EmailSignInView::emailField, "ada@example.org", "/emailIdp.startRegistration"},
          {&EmailSignInView::codeField, "12345678", "/emailIdp.verifyRegistrationCode"},
          {&EmailSignInView::newPasswordField, "a long passphrase", "/emailIdp.finishRegistration"}}},
        {"Forgot password?",
         {{&EmailSignInView::emailField, "ada@example.org", "/emailIdp.startPasswordReset"},
          {&EmailSignInView::codeField, "12345678", "/emailIdp.verifyPasswordResetCode"},
          {&EmailSignInView::newPasswordField, "a new passphrase", "/emailIdp.finishPasswordReset"}}},
    };
    for (const Flow& flow : flows) {
        SCOPED_TRACE(flow.entry);
        ScreenFixture f;
        f.open();
        // Replaces the handler that open installed, whose "null" for the start and verify calls
        // would give the flows no request id or token to go on with.
        f.peer.setHandler([](const PeerRequest& r) -> std::optional<PeerResponse> {
            const std::string m = methodOf(r);
            // Matching by prefix serves both flows: startRegistration and startPasswordReset get
            // an id, the two verify calls a token. The quotes are part of the body, which has to
            // be a JSON string.
            if (m.starts_with("start")) return PeerResponse{200, "\"7d1e0c52-3a4b-4c5d-8e6f-708192a3b4c5\""};
            if (m.starts_with("verify")) return PeerResponse{200, "\"step-token\""};
            // Finishing a registration signs the author in, so this answer carries tokens and the
            // profile request after it needs one too. finishPasswordReset falls through to "null".
            if (m == "finishRegistration") return PeerResponse{200, signInAnswer("access-1")};
            if (m == "getAuthorProfile") return PeerResponse{200, profileAnswer(false)};
            return PeerResponse{200, "null"};
        });
        click(f.form()->buttonNamed(QString::fromLatin1(flow.entry)));
        for (const Step& step : flow.steps) {
            SCOPED_TRACE(step.sends);
            // Remembered before Return is pressed, to show that an empty field does not move the
            // flow on.
            const EmailFlowScreen screen = f.form()->controller().screen();
            QLineEdit* field = (f.form()->*step.field)();
            ASSERT_NE(field, nullptr);

            // An empty field: Return sends nothing and the step stays.
            sendKey(field, Qt::Key_Return);
            EXPECT_FALSE(f.form()->controller().isBusy());
            EXPECT_EQ(f.form()->controller().screen(), screen);

            typeInto(field, QString::fromLatin1(step.text));
            sendKey(field, Qt::Key_Return);
            const auto sent = [&] {
                const auto methods = f.methodsCalled();
                return std::find(methods.begin(), methods.end(), step.sends) != methods.end();
            };
            // Both conditions are needed: the peer can have recorded the request while its answer
            // is still being handled, and the next step's field is only looked up after that.
            ASSERT_TRUE(waitUntil([&] { return sent() && !f.form()->controller().isBusy(); }));
            const auto methods = f.methodsCalled();
            // Return could be taken by the field and by a default button alike, which would show
            // here as 2. Each method occurs once per flow, so the count needs no reset between
            // steps.
            EXPECT_EQ(std::count(methods.begin(), methods.end(), std::string(step.sends)), 1)
                << "one Return, one request";
        }
    }
}

TEST(SignInScreen, AForcedPasswordChangeComesBeforeTheContent) {
    ScreenFixture f;
    // Read when the profile is requested, so it has to be set before logIn.
    f.mustChange = true;
    f.open();
    f.logIn(QStringLiteral("right-password"));
    ASSERT_TRUE(waitUntil([&] { return f.passwordAsks == 1; }));
    // The check is now suspended on the unanswered dialog. Until it is answered no content may be
    // built and no user data invalidated.
    EXPECT_NE(f.screen->state(), SignInScreen::State::signedIn);
    EXPECT_EQ(f.contentBuilds, 0);
    EXPECT_EQ(f.container.read(userDataProbe), f.probeBase);

    // No event loop turn follows, so this relies on complete resuming the waiting coroutine, and
    // through it the screen, before it returns.
    f.passwordAnswer->complete(true);
    EXPECT_EQ(f.screen->state(), SignInScreen::State::signedIn);
    EXPECT_EQ(f.container.read(userDataProbe), f.probeBase + 1);
}

TEST(SignInScreen, SigningOutInsteadReturnsToThePageWithoutTheExpiredMessage) {
    ScreenFixture f;
    f.mustChange = true;
    f.open();
    f.logIn(QStringLiteral("right-password"));
    ASSERT_TRUE(waitUntil([&] { return f.passwordAsks == 1; }));
    // The session ends before the dialog answers false, the same order in which the real dialog's
    // sign-out leaves things: result 0 with the session already signed out.
    tessarine_client::testing::run(f.session->signOutDevice());
    f.passwordAnswer->complete(false);
    testing::drainEvents();
    EXPECT_EQ(f.screen->state(), SignInScreen::State::signedOut);
    // An ending that the author chose must stay silent; the expired message is for sessions the
    // server refused.
    EXPECT_TRUE(f.screen->messageBar()->text().isEmpty());
    EXPECT_EQ(f.contentBuilds, 0);
}

// Both endings must remove the content and show the page; they differ only in the message. The
// refused case goes through a real request, the other through signOutDevice.
TEST(SignInScreen, ASessionThatEndsWhileTheContentShowsBringsThePageBackWithAMessageOnlyWhenItExpired) {
    struct Case {
        const char* name;
        bool expires;
        QString message;
    };
    const std::vector<Case> cases = {
        {"refused by the server", true, QStringLiteral("Your session has expired. Please sign in again.")},
        {"logged out", false, QString()},
    };
    for (const Case& c : cases) {
        ScreenFixture f;
        f.signInDirectly();
        f.open();
        // The pointer turns null when the widget is destroyed, which is how the test sees the
        // deletion without touching freed memory.
        QPointer<QWidget> content = f.screen->content();
        ASSERT_TRUE(content) << c.name;
        if (c.expires) {
            // Any call learns of it: the key is refused, and so is its renewal.
            f.endedOnServer = true;
            // The profile call gets 401, the renewal through /jwtRefresh gets 401 as well, and
            // only then is the session given up. The call itself must report an error.
            EXPECT_TRUE(tessarine_client::testing::run(f.client->author.getAuthorProfile(kAuthor)).error) << c.name;
        } else {
            tessarine_client::testing::run(f.session->signOutDevice());
        }
        EXPECT_EQ(f.screen->state(), SignInScreen::State::signedOut) << c.name;
        testing::drainEvents();
        // Widgets given to deleteLater are not reliably destroyed by just processing events
        // outside a running event loop, so the deletions are delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(content) << c.name;  // nothing of the author stays behind the page
        EXPECT_EQ(f.screen->messageBar()->text(), c.message) << c.name;
    }
}

TEST(SignInScreen, TheEditorsOfTheEndingSessionSaveBeforeTheContentGoes) {
    ScreenFixture f;
    f.signInDirectly();
    f.open();
    QPointer<QWidget> content = f.screen->content();
    ASSERT_TRUE(content);
    // An open editor with unsaved text, whose save has not answered yet.
    auto saved = std::make_shared<Completer<bool>>();
    int flushes = 0;
    int queued = 0;
    const auto editors = f.container.read(openEditorsProvider);
    // The second function is the save, counted on entry and held open by the completer; the third
    // counts what is handed on afterwards. The counters are captured by reference and must outlive
    // the entry, which is removed at the end.
    const int key = editors->add(OpenEditors::Entry{[] { return true; },
                                                    [&flushes, saved]() -> QCoro::Task<void> {
                                                        ++flushes;
                                                        co_await saved->task();
                                                    },
                                                    [&queued] { ++queued; }});
    tessarine_client::testing::run(f.session->signOutDevice());
    // The page shows at once; the content stays, hidden, until its editors have saved.
    EXPECT_EQ(f.screen->state(), SignInScreen::State::signedOut);
    testing::drainEvents();
    // Deletions are delivered on purpose while the save is pending: a content widget that had been
    // scheduled too early would be gone at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(flushes, 1);
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->isVisible());
    // The screen has already let go of the content although the widget still exists, so from here
    // on only the QPointer can follow it.
    EXPECT_EQ(f.screen->content(), nullptr);
    saved->complete(true);
    ASSERT_TRUE(waitUntil([&] {
        // The deletion is scheduled some time after the save resumes, so it is delivered on each
        // pass of the wait and not just once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !content;
    }));
    EXPECT_EQ(queued, 1);  // what the saves left over goes to the offline queue
    editors->remove(key);
}

TEST(SignInScreen, TheBrandingGivesWayOnANarrowWindow) {
    ScreenFixture f;
    f.open();
    EXPECT_TRUE(f.screen->brandingPanel()->isVisible());
    // The limit is 600 and inclusive: at 599 the panel is hidden, at 600 it is back. Both sides
    // are tried so that an off-by-one shows.
    f.screen->resize(599, 800);
    testing::drainEvents();
    EXPECT_FALSE(f.screen->brandingPanel()->isVisible());
    f.screen->resize(600, 800);
    testing::drainEvents();
    EXPECT_TRUE(f.screen->brandingPanel()->isVisible());
    // Checked at 600 pixels, where the form and the branding share the width.
    EXPECT_LE(f.form()->width(), EmailSignInView::kMaxWidth);
}

// Drives the countdown by calling the tick directly, so a minute passes in no time, then checks
// what the code field accepts.
TEST(SignInScreen, TheResetCodeScreenOffersANewCodeAfterAMinute) {
    ScreenFixture f;
    f.open();
    // One answer serves here, since the only request the test triggers is the one that starts the
    // reset.
    f.peer.setHandler([](const PeerRequest&) -> std::optional<PeerResponse> {
        return PeerResponse{200, "\"7d1e0c52-3a4b-4c5d-8e6f-708192a3b4c5\""};
    });
    click(f.form()->buttonNamed(QStringLiteral("Forgot password?")));
    EXPECT_EQ(f.form()->titleLabel()->text(), QStringLiteral("Reset password"));
    EXPECT_TRUE(f.form()->buttonNamed(QStringLiteral("Back to sign in")));
    typeInto(f.form()->emailField(), QStringLiteral("ada@example.org"));
    click(f.form()->primaryButton());
    ASSERT_TRUE(waitUntil([&] { return f.form()->controller().screen() == EmailFlowScreen::passwordResetCode; }));
    EXPECT_EQ(f.form()->titleLabel()->text(), QStringLiteral("Verify reset code"));

    QAbstractButton* resend = f.form()->resendButton();
    // Sixty seconds are written as 1:00 and anything below as bare seconds, so the next tick shows
    // 59.
    EXPECT_EQ(resend->text(), QStringLiteral("Didn't receive? Send a new code (1:00)"));
    EXPECT_FALSE(resend->isEnabled());
    f.form()->tickResendCooldown();
    EXPECT_EQ(resend->text(), QStringLiteral("Didn't receive? Send a new code (59)"));
    // With the tick above this makes 59 of 60, leaving 1 on the button. The sixtieth removes the
    // counter and enables it.
    for (int i = 0; i < 58; ++i) f.form()->tickResendCooldown();
    EXPECT_EQ(resend->text(), QStringLiteral("Didn't receive? Send a new code (1)"));
    f.form()->tickResendCooldown();
    EXPECT_EQ(resend->text(), QStringLiteral("Didn't receive? Send a new code"));
    EXPECT_TRUE(resend->isEnabled());

    // "Verify" waits for all eight digits; letters are not taken.
    typeInto(f.form()->codeField(), QStringLiteral("1234abc567"));
    // Ten characters are typed and the three letters dropped, which leaves seven digits: one
    // short, so the button stays disabled until the 8 is added.
    EXPECT_EQ(f.form()->codeField()->text(), QStringLiteral("1234567"));
    EXPECT_FALSE(f.form()->primaryButton()->isEnabled());
    typeInto(f.form()->codeField(), QStringLiteral("8"));
    EXPECT_TRUE(f.form()->primaryButton()->isEnabled());
}

TEST(SignInScreen, SignUpLeadsToRegistrationWithACode) {
    ScreenFixture f;
    f.open();
    click(f.form()->buttonNamed(QStringLiteral("Sign up")));
    EXPECT_EQ(f.form()->controller().screen(), EmailFlowScreen::startRegistration);
    EXPECT_EQ(f.form()->primaryButton()->text(), QStringLiteral("Sign up"));
    // The way back must return to the login step of the same controller.
    click(f.form()->buttonNamed(QStringLiteral("Sign in")));
    EXPECT_EQ(f.form()->controller().screen(), EmailFlowScreen::login);
}

// ---- the forced password change dialog ----

struct DialogFixture : SessionFixture {
    // Owns the dialog through Qt's parent link, so the fixture never deletes the dialog itself.
    // Being a member of the derived struct, it goes before the client, session and peer.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ForcePasswordChangeDialog* dialog = nullptr;
    DialogFixture() {
        host->resize(900, 700);
        host->show();
        dialog = new ForcePasswordChangeDialog(client, session, host.get());
        // Unlike exec, open returns at once, which lets the test drive the dialog from its own
        // code.
        dialog->open();
    }
};

TEST(ForcePasswordChange, TwelveCharactersWithEveryKindAreNeededAndTheConfirmationMustMatch) {
    DialogFixture f;
    EXPECT_FALSE(f.dialog->submitButton()->isEnabled());
    // Two empty fields are equal, so no mismatch is shown before anything has been typed.
    EXPECT_FALSE(f.dialog->mismatchLabel()->isVisible());

    // Eleven characters of every kind, typed the same twice: the length is the one rule that
    // fails, and it alone keeps the button disabled.
    typeInto(f.dialog->newPasswordField(), QStringLiteral("Abcdefgh1!x"));
    typeInto(f.dialog->confirmField(), QStringLiteral("Abcdefgh1!x"));
    EXPECT_EQ(f.dialog->requirementStates(), (std::vector<bool>{false, true, true, true, true}));
    EXPECT_FALSE(f.dialog->isValid());
    EXPECT_FALSE(f.dialog->submitButton()->isEnabled());

    // The new password now has twelve characters while the confirmation still has eleven, so all
    // rules hold and the mismatch is what blocks.
    f.dialog->newPasswordField()->setText(QStringLiteral("Abcdefgh1!xy"));
    EXPECT_TRUE(f.dialog->mismatchLabel()->isVisible());
    EXPECT_EQ(f.dialog->mismatchLabel()->text(), QStringLiteral("Passwords do not match."));
    EXPECT_FALSE(f.dialog->submitButton()->isEnabled());

    // Appends to the confirmation, turning "Abcdefgh1!x" into "Abcdefgh1!xy", which matches again.
    typeInto(f.dialog->confirmField(), QStringLiteral("y"));
    EXPECT_FALSE(f.dialog->mismatchLabel()->isVisible());
    EXPECT_EQ(f.dialog->requirementStates(), (std::vector<bool>(5, true)));
    EXPECT_TRUE(f.dialog->isValid());
    EXPECT_TRUE(f.dialog->submitButton()->isEnabled());
}

TEST(ForcePasswordChange, OnlyItsButtonsCloseIt) {
    DialogFixture f;
    sendKey(f.dialog, Qt::Key_Escape);
    // Escape and a close request are separate ways out of a QDialog, so both are tried.
    f.dialog->close();
    testing::drainEvents();
    EXPECT_TRUE(f.dialog->isVisible());
}

TEST(ForcePasswordChange, TheShownDialogAnswersAndGoesAway) {
    SessionFixture f;
    f.peer.setHandler([](const PeerRequest&) -> std::optional<PeerResponse> { return PeerResponse{200, "null"}; });
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto answer = showForcePasswordChangeDialog(&host, f.client, f.session);
    QPointer<ForcePasswordChangeDialog> dialog;
    // The function returns only a task, so the dialog is found among the top-level windows; a
    // dialog is one even with a parent. It must therefore be shown before the first suspension.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<ForcePasswordChangeDialog*>(w)) dialog = d;
    ASSERT_TRUE(dialog);
    typeInto(dialog->newPasswordField(), QStringLiteral("Abcdefgh1!xy"));
    typeInto(dialog->confirmField(), QStringLiteral("Abcdefgh1!xy"));
    click(dialog->submitButton());
    EXPECT_TRUE(tessarine_testing::waitForTask(answer));
    // Nothing of it stays behind once the event loop has turned.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

// Submits the same dialog twice, first against a failing peer and then a working one, to show that
// an error keeps it open with its text intact.
TEST(ForcePasswordChange, SetsThePasswordOrSaysWhyItCouldNot) {
    DialogFixture f;
    int status = 500;
    // Captured by reference, so changing the variable below changes the next answer without a new
    // handler.
    f.peer.setHandler([&status](const PeerRequest&) -> std::optional<PeerResponse> {
        return PeerResponse{status, status == 200 ? "null" : "Internal Server Error"};
    });
    // Empty until the dialog finishes, which keeps "still open" apart from a finish with 0.
    std::optional<int> result;
    QObject::connect(f.dialog, &QDialog::finished, [&result](int r) { result = r; });
    f.dialog->newPasswordField()->setText(QStringLiteral("Abcdefgh1!xy"));
    f.dialog->confirmField()->setText(QStringLiteral("Abcdefgh1!xy"));

    click(f.dialog->submitButton());
    // Checked right after the click, before the event loop can deliver the answer. Signing out is
    // blocked meanwhile, so the two actions cannot overlap.
    EXPECT_TRUE(f.dialog->isSubmitting());
    EXPECT_FALSE(f.dialog->signOutButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !f.dialog->isSubmitting(); }));
    EXPECT_TRUE(f.dialog->errorLabel()->text().startsWith(QStringLiteral("Could not update password: ")));
    EXPECT_TRUE(f.dialog->errorLabel()->isVisible());
    EXPECT_FALSE(result);

    status = 200;
    click(f.dialog->submitButton());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // 1 is QDialog::Accepted, the result that stands for a changed password.
    EXPECT_EQ(*result, 1);
    EXPECT_EQ(f.peer.requests().back().path, "/author");
    // Compared as text, so the order of the keys counts too.
    EXPECT_EQ(f.peer.requests().back().body, R"({"newPassword":"Abcdefgh1!xy","method":"setMyPassword"})");
}

TEST(ForcePasswordChange, SignOutInsteadEndsTheSession) {
    DialogFixture f;
    // The dialog was given this same session object, so signing in after it was built still
    // affects it.
    f.signInDirectly();
    std::optional<int> result;
    QObject::connect(f.dialog, &QDialog::finished, [&result](int r) { result = r; });
    click(f.dialog->signOutButton());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // 0 is QDialog::Rejected. The session must already be over when this result arrives.
    EXPECT_EQ(*result, 0);
    EXPECT_FALSE(f.session->isSignedIn());
}

}  // namespace
}  // namespace tessarine_studio
