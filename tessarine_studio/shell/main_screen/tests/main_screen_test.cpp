#include "ui/components/dialogs/tessarine_dialog.h"
#include "core/registry/studio_commands.h"
#include "core/providers/impersonation_provider.h"
#include "core/providers/open_editors.h"
#include "core/state/signal_wait.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/navigation/navigation_rail.h"

#include "protocol/definitions/author_profile.h"

#include "test_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace tessarine_studio {
namespace {

using namespace testing;

// Member order matters here: members are destroyed from last to first, so the screen goes before
// the container it was built on, and both go before env, whose preference store the container
// holds as a raw pointer.
struct MainScreenFixture : ::testing::Test {
    ShellTestEnv env;
    // Counts every run of a section factory, so a section that is built a second time shows up as
    // a higher number.
    int screensMade = 0;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MainScreen> screen;

    // The profile is set because env starts with an error in its place. Only the factories are
    // registered here and nothing is built, which leaves each test free to change env before it
    // calls make().
    void SetUp() override {
        env.profile = AsyncValue<Profile>::data(Profile{});
        for (TessarineSection s : kTessarineSections)
            env.registries->addSection(s, QStringLiteral("test"),
                                       [this, s](ProviderContainer&, QWidget* parent) -> QWidget* {
                                           ++screensMade;
                                           // A line edit is used because typed text is state that
                                           // would be lost if the section were rebuilt.
                                           auto* field = new QLineEdit(parent);
                                           field->setObjectName(sectionText(s));
                                           return field;
                                       });
    }
    // Call this after the last change to env; a profile assigned to env.profile later no longer
    // reaches this container.
    void make() {
        container = std::make_unique<ProviderContainer>(env.overrides());
        screen = std::make_unique<MainScreen>(*container);
        screen->resize(1280, 800);
        screen->show();
        drainEvents();
    }
    // Runs a navigation to its end. It does not suit one that stops to ask the user, since the
    // answer must be given between starting the task and waiting for it.
    void go(TessarineSection s) {
        tessarine_testing::waitForTask(screen->navigateToSection(s));
        drainEvents();
    }
    // Distraction-free writing on, as the editor would turn it on.
    void writeWithoutDistraction() {
        // toggle() flips the mode, so it must be off beforehand; the check below catches a call
        // made while it is already on. ASSERT_TRUE leaves only this helper, and the calling test
        // goes on after a failure.
        container->read(distractionFreeModeProvider.notifier()).toggle();
        ASSERT_TRUE(container->read(distractionFreeModeProvider));
    }
    bool distractionFree() { return container->read(distractionFreeModeProvider); }
    // The cast holds because SetUp() registers a QLineEdit for every section. It needs a content
    // frame, which does not exist while the splash is shown.
    QLineEdit* field(TessarineSection s) {
        return static_cast<QLineEdit*>(screen->contentFrame()->screenAt(contentPosition(s)));
    }
    // True only if the press was delivered, accepted and left the power bar open. False does not
    // tell which part failed, and a bar that was already open satisfies the last part, so callers
    // also compare the number of palettes. Despite the name, other modifiers and keys can be sent.
    bool sendCtrlSpace(Qt::KeyboardModifiers mods = Qt::ControlModifier, int key = Qt::Key_Space) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        return QCoreApplication::sendEvent(screen.get(), &press) && press.isAccepted() && screen->isPowerBarOpen();
    }
};

TEST_F(MainScreenFixture, ClosingTheWindowFirstAwaitsTheOpenEditorsSaves) {
    make();
    // Nothing open: the window closes at once.
    EXPECT_TRUE(screen->close());
    // The fixture still owns the closed window, so the same screen can be shown again for the
    // second half.
    screen->show();
    drainEvents();

    auto editors = container->read(openEditorsProvider);
    QTimer answer;
    answer.setSingleShot(true);
    bool saved = false;
    int queuedNow = 0;
    // The save is suspended on the timer, which is not started yet, so the test decides when it
    // finishes. The last callback only counts its calls.
    editors->add({[] { return true; },
                  [&]() -> QCoro::Task<void> {
                      co_await SignalOrTimeout(&answer, &QTimer::timeout);
                      saved = true;
                  },
                  [&] { ++queuedNow; }});
    // close() returns false when the widget refuses the close event, which it does here while the
    // save is pending.
    EXPECT_FALSE(screen->close());
    EXPECT_FALSE(screen->close());  // a second request waits for the same saves
    drainEvents();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(saved);

    // A zero timer fires on the next pass of the event loop and resumes the save. Nobody calls
    // close() again: the window has to go away by itself once the save is done.
    answer.start(0);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !screen->isVisible(); }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(queuedNow, 1);  // what the server has not taken goes to the queue before the end
}

TEST_F(MainScreenFixture, AllSectionsAreMadeOnceAndKeepTheirState) {
    make();
    // All factories have run before any navigation takes place. The same 11 at the end of the test
    // shows that switching sections reuses the widgets.
    EXPECT_EQ(screensMade, 11);
    EXPECT_EQ(screen->currentSection(), TessarineSection::dashboard);
    writeWithoutDistraction();
    go(TessarineSection::settings);
    EXPECT_FALSE(distractionFree());  // going elsewhere ends distraction-free writing
    EXPECT_TRUE(field(TessarineSection::settings)->isVisible());
    field(TessarineSection::settings)->setText(QStringLiteral("typed in settings"));
    writeWithoutDistraction();
    go(TessarineSection::quests);
    EXPECT_FALSE(distractionFree());
    EXPECT_EQ(screen->contentFrame()->position(), 9);
    // The section left behind is hidden but kept, which is why its text is still there on the way
    // back.
    EXPECT_FALSE(field(TessarineSection::settings)->isVisible());
    go(TessarineSection::settings);
    EXPECT_EQ(field(TessarineSection::settings)->text(), QStringLiteral("typed in settings"));
    EXPECT_EQ(screensMade, 11);
    EXPECT_TRUE(screen->rail()->entryFor(TessarineSection::settings)->selectedLook());
}

TEST_F(MainScreenFixture, RequestsAreClearedAndFollowedOnce) {
    make();
    auto& requests = container->read(requestedSectionProvider.notifier());
    requests.request(TessarineSection::activityLog);
    drainEvents();
    EXPECT_EQ(screen->currentSection(), TessarineSection::activityLog);
    // The request is emptied once it has been followed, so it cannot send the user back to that
    // section later.
    EXPECT_FALSE(container->read(requestedSectionProvider).has_value());
    EXPECT_EQ(screen->contentFrame()->position(), 10);
    for (TessarineSection s : kTessarineSections) {
        // entryFor() can return null for a section without a rail entry. No entry may look
        // selected while the activity log is shown.
        if (RailItem* item = screen->rail()->entryFor(s)) {
            EXPECT_FALSE(item->selectedLook());
        }
    }

    writeWithoutDistraction();
    requests.request(TessarineSection::activityLog);  // the current section: nothing changes
    drainEvents();
    // Compare go(), which ends the mode: staying on means that no navigation took place, though
    // the request was still cleared.
    EXPECT_TRUE(distractionFree());
    EXPECT_FALSE(container->read(requestedSectionProvider).has_value());
}

TEST_F(MainScreenFixture, CtrlSpaceOpensThePaletteOnceAtATime) {
    std::vector<Completer<int>> palettes;
    // At most three palettes are opened, so the vector never reallocates while the test runs.
    palettes.reserve(4);
    env.registries->addCommand(commands::openCommandPalette, QStringLiteral("test"),
                               std::function<QCoro::Task<void>(QWidget*, ProviderContainer&)>(
                                   [&](QWidget*, ProviderContainer&) -> QCoro::Task<void> {
                                   palettes.emplace_back();
                                   // The coroutine waits on its own copy, and completing the
                                   // element in the vector resumes it. Until then the palette
                                   // counts as open.
                                   Completer<int> done = palettes.back();
                                   co_await done.task();
                               }));
    make();
    EXPECT_TRUE(sendCtrlSpace());
    EXPECT_EQ(palettes.size(), 1u);
    // The helper may return true here, because the first palette keeps the power bar open. Only a
    // second palette would be wrong, hence the combined condition.
    EXPECT_FALSE(sendCtrlSpace(Qt::MetaModifier) && palettes.size() > 1);  // passed on while open
    EXPECT_EQ(palettes.size(), 1u);
    palettes.front().complete(0);
    drainEvents();
    EXPECT_FALSE(screen->isPowerBarOpen());
    // Meta works in place of Ctrl, and an added Shift does not prevent the opening.
    EXPECT_TRUE(sendCtrlSpace(Qt::MetaModifier | Qt::ShiftModifier));
    EXPECT_EQ(palettes.size(), 2u);
    palettes.back().complete(0);
    drainEvents();

    // Ctrl+Shift+P, for input methods that keep Ctrl+Space; Ctrl+P and Ctrl+Alt+Shift+P do not open it.
    EXPECT_TRUE(sendCtrlSpace(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P));
    EXPECT_EQ(palettes.size(), 3u);
    palettes.back().complete(0);
    drainEvents();
    EXPECT_FALSE(sendCtrlSpace(Qt::ControlModifier, Qt::Key_P));
    EXPECT_FALSE(sendCtrlSpace(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, Qt::Key_P));
    EXPECT_EQ(palettes.size(), 3u);

    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(screen.get(), &plain);
    // The last argument marks the event as an auto-repeat, so holding the keys down must not open
    // another palette.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, QString(), true);
    QCoreApplication::sendEvent(screen.get(), &repeat);
    EXPECT_EQ(palettes.size(), 3u);
}

TEST_F(MainScreenFixture, SplashUntilTheProfileFirstArrives) {
    // Set before make(), so the screen starts with a profile build that does not finish.
    env.profile = AsyncValue<Profile>::loading();
    make();
    EXPECT_TRUE(screen->showsSplash());
    // The counter rises when the cache warming fake is built, so zero means the shell has not
    // started it yet.
    EXPECT_EQ(*env.streamBuilds, 0);
    // authorProfileProvider watches the value changed here, so it builds again and this time
    // finishes.
    setTestProfile(*container, AsyncValue<Profile>::data(Profile{}));
    drainEvents();
    EXPECT_FALSE(screen->showsSplash());
    EXPECT_GT(*env.streamBuilds, 0);
    // A reload of the profile keeps what was shown.
    container->invalidate(authorProfileProvider);
    drainEvents();
    EXPECT_FALSE(screen->showsSplash());
}

// The setup wizard opens once per main screen for an author below the last step, never while
// an administrator views the studio as someone else; finishing it leads to the workspace.
TEST_F(MainScreenFixture, TheSetupWizardOpensOnceBelowTheLastStep) {
    // Holds the step passed to each wizard, so it shows both how often one opened and where it
    // started.
    std::vector<int> opened;
    std::vector<Completer<bool>> wizards;
    wizards.reserve(4);
    env.registries->addCommand(
        commands::showSetupWizard, QStringLiteral("test"),
        std::function<QCoro::Task<bool>(QWidget*, ProviderContainer&, int)>(
            [&](QWidget*, ProviderContainer&, int step) -> QCoro::Task<bool> {
                opened.push_back(step);
                wizards.emplace_back();
                Completer<bool> done = wizards.back();
                co_return co_await done.task();
            }));
    // `step` is the profile's setup step, `finished` is what the wizard returns, `opens` lists the
    // expected starting steps and `after` is the section shown at the end. Step 2 opens one wizard
    // at 2, and returning false leaves the dashboard in place; step 4 opens none.
    struct Case {
        const char* name;
        std::int64_t step;
        bool impersonating;
        bool finished;
        std::vector<int> opens;
        TessarineSection after;
    } cases[] = {
        {"new author, finishes", 0, false, true, {0}, TessarineSection::workspace},
        {"half-way, skips", 2, false, false, {2}, TessarineSection::dashboard},
        {"done", 4, false, false, {}, TessarineSection::dashboard},
        {"impersonating", 0, true, false, {}, TessarineSection::dashboard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        wizards.clear();
        Profile profile;
        profile.setupStep = c.step;
        env.profile = AsyncValue<Profile>::data(profile);
        // make() is not used because impersonation has to begin after the container exists but
        // before the screen does.
        container = std::make_unique<ProviderContainer>(env.overrides());
        if (c.impersonating) container->read(impersonatedProfileProvider.notifier()).enter(profile);
        screen = std::make_unique<MainScreen>(*container);
        screen->resize(1280, 800);
        screen->show();
        drainEvents();
        // A reloaded profile draws the screen again: the wizard is not offered a second time.
        setTestProfile(*container, AsyncValue<Profile>::data(profile));
        container->invalidate(authorProfileProvider);
        drainEvents();
        EXPECT_EQ(opened, c.opens);
        // Does nothing for the cases in which no wizard opened.
        for (auto& wizard : wizards) wizard.complete(c.finished);
        drainEvents();
        EXPECT_EQ(screen->currentSection(), c.after);
        // The screen must go before its container. Left to the next round, the assignment to
        // container would destroy it under a living screen.
        screen.reset();
        container.reset();
    }
}

TEST_F(MainScreenFixture, NoStreamsBeforeTheFirstProfile) {
    env.profile = AsyncValue<Profile>::loading();
    make();
    EXPECT_TRUE(screen->showsSplash());
    EXPECT_EQ(*env.streamBuilds, 0);
    // There is no content frame behind the splash, so code that uses it has to wait for the first
    // profile.
    EXPECT_EQ(screen->contentFrame(), nullptr);
}

TEST_F(MainScreenFixture, UnsavedWorldBuildingAsksBeforeLeavingTheWorkspace) {
    int saves = 0;
    make();
    go(TessarineSection::workspace);
    // The callback counts saves; none of the three answers below may run it.
    container->read(worldBuildingGuardProvider.notifier()).markDirty([&saves]() -> QCoro::Task<void> {
        ++saves;
        co_return;
    });

    // Starts the navigation without waiting, because the task cannot end until the dialog is
    // answered. Draining lets the dialog appear, and the task is awaited only after closeWith().
    auto answer = [&](std::optional<int> choice) {
        auto task = screen->navigateToSection(TessarineSection::projects);
        drainEvents();
        const auto dialogs = childrenOfType<TessarineDialog>(screen.get());
        EXPECT_EQ(dialogs.size(), 1);
        // EXPECT_EQ does not stop the test, so an empty list has to be ruled out before front() is
        // used.
        if (!dialogs.isEmpty()) {
            EXPECT_EQ(dialogs.front()->title(), QStringLiteral("Unsaved Changes"));
            dialogs.front()->closeWith(choice);
        }
        tessarine_testing::waitForTask(std::move(task));
        drainEvents();
        // Carries out pending deleteLater() calls, so that a dialog already closed is not counted
        // by the next answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    answer(0);  // Cancel
    EXPECT_EQ(screen->currentSection(), TessarineSection::workspace);
    EXPECT_TRUE(screen->rail()->entryFor(TessarineSection::workspace)->selectedLook());
    answer(std::nullopt);  // Escape
    EXPECT_EQ(screen->currentSection(), TessarineSection::workspace);
    EXPECT_TRUE(container->read(worldBuildingGuardProvider));
    // Discarding clears the guard without a save and lets the navigation go on.
    answer(1);  // Discard
    EXPECT_FALSE(container->read(worldBuildingGuardProvider));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(screen->currentSection(), TessarineSection::projects);
}

TEST_F(MainScreenFixture, NarrowWindowsUseTheDrawer) {
    make();
    // 500 pixels is narrow enough to replace the rail with the drawer; make() starts at 1280.
    screen->resize(500, 800);
    drainEvents();
    EXPECT_TRUE(screen->isNarrow());
    EXPECT_FALSE(screen->rail()->isVisible());
    screen->openDrawer();
    // A fatal check, as the next line dereferences the drawer.
    ASSERT_NE(screen->drawer(), nullptr);
    click(screen->drawer()->entryFor(TessarineSection::tasks));
    drainEvents();
    EXPECT_EQ(screen->currentSection(), TessarineSection::tasks);
}

}  // namespace
}  // namespace tessarine_studio
