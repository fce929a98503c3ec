// Notifications in the whole studio against the local server: the bell and its badge, a
// notification stored by the author's other client arriving on the open panel, tasks due today
// reported once however often the bar comes back, a task event, marking and deleting, the stream
// after a server restart, and another author who never sees the first one's. Then the delivery
// preferences, the daily goal and a screenplay's targets, with the server gone for the failures.
// Screenshots land in the build folder.

#include "animations_ended.h"
#include "signed_up_author.h"
#include "studio_harness.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/creative_progress.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/session/app_session.h"
#include "core/state/guarded.h"
#include "features/notifications/discussion_poll_service.h"
#include "features/notifications/notification_bell.h"
#include "features/notifications/notification_providers.h"
#include "features/notifications/notification_settings_tab.h"
#include "features/tasks/task_dialogs.h"
#include "features/tasks/task_manager_screen.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/document_editor_state.h"
#include "features/screenplay/screenplay_rail.h"
#include "features/screenplay/screenplay_workspace.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/writing_rail/goals_panel.h"
#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/writing_rail.h"
#include "features/writing_rail/writing_tool.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/top_bar/top_window_bar.h"
#include "ui/components/creative_progress_card.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/definitions/screenplay_records.h"
#include "protocol/definitions/task_record.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace notifications_e2e {

using namespace tessarine_studio;
using namespace std::chrono_literals;
using tessarine_client::AppNotification;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::saveShot;
using tessarine_testing::SignedInClient;
using tessarine_testing::waitForServer;

// Used only where Bo signs up at the end of the first test; Ana's password comes from the base
// class through password().
const std::string kPassword = "a long enough password";

// The finders here return null instead of failing, so that a test can poll them inside
// waitForServer. The helpers that assert return void, as gtest's fatal assertions demand, and hand
// results back through reference parameters. A fatal assertion leaves just the function it stands
// in, so tests wrap these helpers in ASSERT_NO_FATAL_FAILURE to stop as well.
class NotificationsE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // The project starts with a scene and a screenplay, so that its tree lists both.
    NotificationsE2E()
        : SignedUpAuthorWithProject(Start{.email = "ana@example.org",
                                          .seed = [this](tessarine_client::Client& c, const tessarine_client::Project& p) {
                                              // The lambda is handed over while the base class is
                                              // still being built, before scene and script exist
                                              // as members. It writes to both, so it may run only
                                              // once construction is done.
                                              seedProject(c, p);
                                          }}) {}
    // Each record needs the id of the one before it: book, draft, chapter, scene. The screenplay
    // hangs on the project itself. The scene and the screenplay are kept in members, because the
    // second test opens both by id.
    void seedProject(tessarine_client::Client& c, const tessarine_client::Project& p) {
        using namespace tessarine_client;
        const Book book = await(c.projects.createBook(NewBookRequest{.project = p, .title = "Tides"}));
        const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "First", .bookId = book.id}));
        // skipInitialScene asks for a chapter without a scene of its own, so that "Arrival" is the
        // one the test works with.
        const Chapter chapter = await(
            c.projects.createChapter(NewChapterRequest{.draftId = draft.id, .title = "Harbour", .skipInitialScene = true}));
        scene = *await(c.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Arrival"}));
        script = await(c.screenplay.createDocument(p.id, "Pilot", DateTime::now().toUtc()));
    }

    void SetUp() override {
        SignedUpAuthorWithProject::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would read the container of a studio that may never have started.
        if (HasFatalFailure()) return;
        // The poll every two seconds here; the studio's own is five minutes.
        container().read(discussionPollServiceProvider)->setInterval(2s);
        // Read once the author is signed up. The helpers below take the author's id from here.
        profile = await(container().read(authorProfileProvider.future()));
    }
    void TearDown() override {
        // The shot comes before the base TearDown, while there is still a window to draw. The
        // checks on studio and main() cover a failure at a moment when either is missing, such as
        // between studio.reset() and the next startStudio().
        if (HasFailure() && studio && main()) saveShot(*window(), QStringLiteral("at_failure"));
        SignedUpAuthorWithProject::TearDown();
    }

    // Gives the bell that can be seen, or null while none is. After a restart of the studio it has
    // to be called again, since an earlier pointer belongs to the destroyed window.
    NotificationBell* bell() {
        for (auto* b : main()->findChildren<NotificationBell*>())
            if (b->isVisible()) return b;
        return nullptr;
    }
    // Asks the server on each call, so a test can check what is stored apart from what the panel
    // and the badge show.
    std::vector<AppNotification> stored() {
        auto list = await(client().notifications.getNotifications(profile.id, 100));
        return {list.begin(), list.end()};
    }
    // Counts by the start of the title, so the caller chooses how strict to be: "Task due today: "
    // counts the notice of whichever task is due, the same text with the task's name after it
    // counts that one task.
    int storedTitled(const std::string& prefix) {
        int n = 0;
        for (const auto& s : stored()) n += s.title.starts_with(prefix);
        return n;
    }
    // Addressed to the author in profile, whoever is signed in to the studio at that moment; the
    // last part of the first test relies on this. The returned record carries the id by which the
    // test later finds its row. A failed call can throw, which matters while the server is
    // restarting.
    AppNotification fromOtherClient(SignedInClient& other, const std::string& title) {
        AppNotification n;
        n.authorId = profile.id;
        n.component = tessarine_client::EventComponent::collaboration;
        n.title = title;
        n.createdAt = tessarine_client::DateTime::now().toUtc();
        return await(other.client.notifications.createNotification(n));
    }
    // Ctrl+Shift+F, as the author presses it in the workspace.
    void toggleDistractionFree() {
        // The key goes to the focused widget, as a real key press would, and to the window when
        // nothing has the focus. The events are drained before returning because the caller checks
        // the bell's visibility straight away.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window();
        QTest::keyClick(to, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        tessarine_testing::drainEvents();
    }
    // Null until the board is both built and visible, so it can be polled after a change of
    // section.
    TaskManagerScreen* board() {
        for (QWidget* w : main()->findChildren<QWidget*>(QStringLiteral("taskManagerScreen")))
            if (auto* s = dynamic_cast<TaskManagerScreen*>(w); s && s->isVisible()) return s;
        return nullptr;
    }
    // A dialog that has been closed but is still on screen does not count. Null therefore also
    // means "closed", and the test waits for that after "Create Task".
    TessarineDialog* newTaskDialog() {
        for (QWidget* w : window()->findChildren<QWidget*>(QStringLiteral("newTaskDialog")))
            if (auto* d = dynamic_cast<TessarineDialog*>(w); d && d->isVisible() && !d->isClosed()) return d;
        return nullptr;
    }
    QWidget* window() { return main()->window(); }

    // The record's row in the project tree once the tree shows it where the pointer finds it.
    void findRow(const UuidValue& id, tessarine_testing::TreeRowSpot& row) {
        // The spot is worked out again on each poll, because rows can appear or move while the
        // tree loads. An empty rectangle means the row cannot be pointed at yet; on success `row`
        // holds the spot of the last poll.
        auto* tree = tessarine_testing::projectTreeOf(*studio);
        ASSERT_TRUE(tree);
        ASSERT_TRUE(waitForServer([&] { return tree->isVisible(); })) << "the project tree does not show";
        ASSERT_TRUE(waitForServer([&] {
            row = tessarine_testing::treeRowSpot(*tree, tessarine_testing::idTextOf(id));
            return !row.rect.isEmpty();
        })) << "no tree row for " << id.toString();
    }
    void doubleClickRow(const UuidValue& id) {
        tessarine_testing::TreeRowSpot row;
        // If findRow gave up and this went on, the double click would be sent with an unfilled
        // spot and no viewport.
        ASSERT_NO_FATAL_FAILURE(findRow(id, row));
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::doubleClick(row.viewport, row.label()));
    }
    // The row chosen with a click, then Enter.
    void enterOnRow(const UuidValue& id) {
        tessarine_testing::TreeRowSpot row;
        ASSERT_NO_FATAL_FAILURE(findRow(id, row));
        QTest::mouseClick(row.viewport, Qt::LeftButton, {}, row.label());
        // An item view keeps the keyboard focus on itself and not on its viewport, hence the
        // parent. Enter is sent to whichever widget has the focus, so it must not go out before
        // the click has brought the focus here.
        ASSERT_TRUE(waitForServer([&] { return QApplication::focusWidget() == row.viewport->parentWidget(); }))
            << "the click left the tree without the focus";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Typed key by key into the widget that has the focus.
    void typeAtFocus(const QString& text) {
        // The target is taken once, before the first key, so the whole text goes to the same
        // widget even if the focus moves on the way. Callers wait for the focus they want first.
        QWidget* to = QApplication::focusWidget();
        ASSERT_TRUE(to) << "nothing has the focus";
        QTest::keyClicks(to, text);
    }
    // The Today card of the rail's goals panel once its caption reads so.
    QWidget* captionedToday(WritingRightToolbar* rail, const QString& caption) {
        // Walks from the rail to the caption afresh on each call and gives null at the first
        // missing step: another panel open, no card yet, card hidden, or another caption. Polled
        // with "of 750 words written", it succeeds once the new goal has reached the card.
        auto* goals = qobject_cast<GoalsPanel*>(rail->currentPanel());
        if (!goals) return nullptr;
        auto* card = goals->findChild<QWidget*>(QStringLiteral("todayCard"));
        if (!card || !card->isVisible()) return nullptr;
        auto* shown = card->findChild<QLabel*>(QStringLiteral("statCaption"));
        return shown && shown->text() == caption ? card : nullptr;
    }
    // A workspace counts once it has its controller and is visible, so that callers can use the
    // panel at once. Null also tells that the tab is gone, which the test waits for after Ctrl+W.
    ScreenplayWorkspace* screenplayTab() {
        for (auto* w : window()->findChildren<ScreenplayWorkspace*>())
            if (w->documentId() == script.id && w->controller() && w->isVisible()) return w;
        return nullptr;
    }
    // The screenplay's goals panel through its rail button; `card` is its progress card.
    void showScreenplayGoals(ScreenplayWorkspace* play, CreativeProgressCard*& card) {
        ScreenplayRightToolbar* bar = play->toolbar();
        ASSERT_TRUE(bar);
        // The button is left alone when the goals panel is already the open one, so that calling
        // this twice does no harm to an open panel.
        if (!(bar->panelOpen() && bar->activePanel() == ScreenplayToolbarPanel::goals))
            QTest::mouseClick(bar->railButton(ScreenplayToolbarPanel::goals), Qt::LeftButton);
        // The card is fetched again on each poll, since it may not exist yet. isVisible() alone
        // stays true for a widget that is clipped or scrolled out of view; a non-empty visible
        // region shows that some of it can really be seen.
        ASSERT_TRUE(waitForServer([&] {
            card = play->goalsPanel()->progressCard();
            return card && card->isVisible() && !card->visibleRegion().isEmpty();
        })) << "the progress card did not show";
    }
    // The card's pencil clicked; `dialog` is the targets dialog it opens.
    void openTargets(CreativeProgressCard* card, TessarineDialog*& dialog) {
        auto* edit = card->findChild<QToolButton*>(QStringLiteral("creative-progress-edit-targets"));
        ASSERT_TRUE(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        // The assignment inside the condition writes the caller's pointer on each poll: null while
        // no such dialog is open, the dialog once the wait succeeds.
        ASSERT_TRUE(waitForServer(
            [&] { return (dialog = tessarine_testing::openDialogTitled(window(), QStringLiteral("Progress targets"))) != nullptr; }));
    }

    // Ana's profile, filled in SetUp. It stays hers after Bo signs in.
    tessarine_client::AuthorProfile profile;
    // Scene and screenplay come from seedProject; their ids lead to the tree rows and to the open
    // tabs.
    tessarine_client::Scene scene;
    tessarine_client::ScreenplayDocument script;
};

// The parts build on one another, so their order matters. Three notifications are stored on the
// way: Bo's invitation, the task due today and the task made on the board. The later checks count
// on them: one read leaves a badge of 2, and all must be deleted before the restart part can take
// a new row as proof.
TEST_F(NotificationsE2E, BellPanelStreamPollAndAnotherAuthor) {
    NotificationBell* b = bell();
    ASSERT_NE(b, nullptr);
    // The badge is empty while the list is still loading too, so the check below would prove
    // nothing without this wait.
    ASSERT_TRUE(waitForServer([&] { return !container().read(notificationsProvider).isLoading(); }));
    EXPECT_EQ(b->badgeText(), QString());
    // The stream must know its author before the other client stores anything, or the first
    // arrival could be missed.
    ASSERT_TRUE(
        waitForServer([&] { return container().read(notificationStreamProvider.notifier()).authorId().has_value(); }));

    // Open the panel with the pointer; Ana's second client stores one: badge and row at once.
    QTest::mouseClick(b, Qt::LeftButton);
    // Checked without a wait: the panel has to exist by the time the click returns.
    NotificationPanel* panel = b->panel();
    ASSERT_NE(panel, nullptr);
    // A separate session for the same author. It stays in use to the end of the test, also after
    // the studio itself has changed to Bo.
    SignedInClient other(machine.server.address());
    other.signIn(email(), password());
    const auto first = fromOtherClient(other, "Bo invited you to \"Harbour Lights\"");
    ASSERT_TRUE(waitForServer([&] { return b->badgeText() == QStringLiteral("1"); }, 5s));
    ASSERT_TRUE(waitForServer([&] { return panel->model()->rowCount() == 1; }, 5s));
    EXPECT_EQ(panel->model()->index(0, 0).data(NotificationListModel::TitleRole).toString(),
              QStringLiteral("Bo invited you to \"Harbour Lights\""));
    saveShot(*window(), QStringLiteral("badge"));
    saveShot(*window(), QStringLiteral("panel_unread"));
    // A click beside the panel closes it; the author goes to the manuscript.
    QTest::mouseClick(window()->findChild<QWidget*>(QStringLiteral("notificationOverlay")), Qt::LeftButton, {},
                      QPoint(window()->width() / 3, window()->height() - 40));
    ASSERT_EQ(b->panel(), nullptr);
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));

    // A task due today, reported once, however often the bar comes back.
    tessarine_client::Task due;
    due.title = "Send the outline";
    due.description = "[{\"insert\":\"\\n\"}]";
    due.status = "todo";
    due.priority = "high";
    due.authorProfileId = profile.id;
    const QDate today = QDate::currentDate();
    // The due date is midnight of the local day, turned into UTC. At UTC+2, 5 March becomes 4
    // March 22:00 UTC, so the stored date alone may read as yesterday; "today" has to be judged in
    // local time.
    due.dueDate = tessarine_client::DateTime::local(today.year(), today.month(), today.day()).toUtc();
    (void)await(other.client.task.createTask(due, profile.id));
    // The first round lets the notice appear, the second brings the bar back once more with the
    // notice already stored.
    for (int i = 0; i < 2; ++i) {
        toggleDistractionFree();
        ASSERT_FALSE(b->isVisible());
        toggleDistractionFree();
        ASSERT_TRUE(waitForServer([&] { return b->isVisible(); }));
        // In the second round this can hold at once, before a duplicate would have had time to
        // arrive. The longer run after the loop is what would show one.
        ASSERT_TRUE(waitForServer([&] { return storedTitled("Task due today: ") == 1; }));
    }
    tessarine_testing::runFor(3s);  // a poll or two later: still once
    EXPECT_EQ(storedTitled("Task due today: \"Send the outline\""), 1);

    // A task made on the board becomes a notification through the hook.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::tasks));
    // Waits for the board itself, not just for its screen, before the button is clicked.
    ASSERT_TRUE(waitForServer([&] { return board() && board()->bodyState() == QStringLiteral("board"); }));
    tessarine_testing::click(board()->newTaskButton());
    TessarineDialog* taskDialog = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (taskDialog = newTaskDialog()) != nullptr; }));
    NewTaskForm* form = nullptr;
    for (QWidget* w : taskDialog->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<NewTaskForm*>(w)) form = f;
    ASSERT_TRUE(form);
    tessarine_testing::typeInto(form->titleField(), QStringLiteral("Revise act two"));
    tessarine_testing::click(tessarine_testing::buttonLabelled(taskDialog, QStringLiteral("Create Task")));
    ASSERT_TRUE(waitForServer([&] { return newTaskDialog() == nullptr; }));
    // The dialog closing does not yet mean that the notification is stored, so the server is
    // polled separately.
    ASSERT_TRUE(waitForServer([&] { return storedTitled("Created task \"Revise act two\"") == 1; }));

    // A click marks read on the server; then "Mark all read", a delete, "Delete all".
    b = bell();
    // Clicked only when no panel is open, since the aim is an open panel whatever state the bell
    // was left in.
    if (!b->panel()) QTest::mouseClick(b, Qt::LeftButton);
    panel = b->panel();
    ASSERT_NE(panel, nullptr);
    // Bo's invitation, the due task and the created task.
    ASSERT_TRUE(waitForServer([&] { return panel->model()->rowCount() >= 3; }));
    // The row is found by id, so the test does not depend on the order of the list. If the id is
    // missing, row stays -1 and the assertion stops the test before a click is aimed at an invalid
    // index.
    int row = -1;
    for (int r = 0; r < panel->model()->rowCount(); ++r)
        if (panel->model()->at(r)->id == first.id) row = r;
    ASSERT_GE(row, 0);
    NotificationListView* list = panel->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(panel->model()->index(row, 0)).center());
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& s : stored())
            if (s.id == first.id) return s.isRead;
        return false;
    }));
    // Three unread less the one just clicked.
    ASSERT_TRUE(waitForServer([&] { return b->badgeText() == QStringLiteral("2"); }));
    saveShot(*window(), QStringLiteral("panel_read"));
    QTest::mouseClick(panel->markAllButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& s : stored())
            if (!s.isRead) return false;
        return true;
    }));
    // With nothing unread the badge text is empty, not "0".
    ASSERT_TRUE(waitForServer([&] { return b->badgeText().isEmpty(); }));

    // Taken from the server before the delete, so the check is for exactly one record less,
    // whichever row was on top.
    const std::size_t before = stored().size();
    row = 0;
    // The pointer is moved onto the row before the click on its delete area, as it would travel by
    // hand. The click alone deletes nothing; that waits for the confirmation dialog.
    QTest::mouseMove(list->viewport(), list->visualRect(panel->model()->index(row, 0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->deleteRect(row).center());
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (confirm = tessarine_testing::openDialogTitled(window(), QStringLiteral("Delete notification?"))) != nullptr; }));
    tessarine_testing::click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] { return stored().size() == before - 1; }));
    QTest::mouseClick(panel->deleteAllButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForServer(
        [&] { return (confirm = tessarine_testing::openDialogTitled(window(), QStringLiteral("Delete all notifications?"))) != nullptr; }));
    tessarine_testing::click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete all")));
    ASSERT_TRUE(waitForServer([&] { return stored().empty(); }));
    // The panel has to be empty too before the server goes down: below, a first row in the model
    // is taken as the sign that the stream is back.
    ASSERT_TRUE(waitForServer([&] { return panel->shownState() == QStringLiteral("empty"); }));

    // The server goes and comes back: the stream reconnects and carries the next one.
    machine.server.kill();
    // The studio's event loop keeps running while the server is away, so that it can notice the
    // lost connection before the server returns.
    tessarine_testing::runFor(1500ms);
    machine.server.restart();
    other.signIn(email(), password());
    // Sent again every two seconds until the reconnected stream carries one.
    QElapsedTimer sinceSent;
    ASSERT_TRUE(waitForServer(
        [&] {
            // Looked at before sending, so nothing more is stored once a row has arrived.
            if (panel->model()->rowCount() > 0) return true;
            // A timer that was never started is not valid, so the first pass sends at once. It is
            // started before the call, so a failed attempt also waits its two seconds before the
            // next.
            if (!sinceSent.isValid() || sinceSent.elapsed() > 2000) {
                sinceSent.start();
                // A call made too soon after the restart may throw. That must not end the wait;
                // the next round tries again. Several copies may end up stored, which is why only
                // the first row's title is checked afterwards.
                try {
                    fromOtherClient(other, "After the restart");
                } catch (...) {
                }
            }
            return false;
        },
        60s))
        << "the stream did not resume";
    EXPECT_EQ(panel->model()->index(0, 0).data(NotificationListModel::TitleRole).toString(),
              QStringLiteral("After the restart"));
    b->dismiss();

    // Signed out, in as Bo: Ana's never show, nor do her new ones.
    auto session = container().read(authSessionProvider);
    // Awaited so that the sign-out has finished before the studio is destroyed. After the reset,
    // b, panel and list point to widgets that are gone, so the rest of the test calls bell() and
    // container() afresh.
    await(session->signOutDevice());
    studio.reset();
    studio = machine.startStudio();
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signUpThroughForm(*studio, machine.server, "bo@example.org", kPassword));
    ASSERT_TRUE(waitForServer([&] { return !container().read(notificationsProvider).isLoading(); }));
    // Still Ana's client and, through profile, Ana's id, although the studio now belongs to Bo.
    fromOtherClient(other, "Only for Ana");
    // Something that must not arrive cannot be waited for, so the studio gets two seconds in which
    // it could.
    tessarine_testing::runFor(2s);
    const auto shown = container().read(notificationsProvider);
    // Separates an empty list from a load that failed, which would have no value to look at.
    ASSERT_TRUE(shown.hasValue());
    EXPECT_TRUE(shown.requireValue().empty());
    ASSERT_NE(bell(), nullptr);
    EXPECT_EQ(bell()->badgeText(), QString());
}

// Twice the server is taken down to make a save fail, and each time it is restarted before the
// next part, which needs it again.
TEST_F(NotificationsE2E, PreferencesDailyGoalAndTargets) {
    // Preferences, opened from the settings page with the pointer.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::settings));
    QPushButton* open = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        open = studio->findChild<QPushButton*>(QStringLiteral("openNotificationSettings"));
        return open && open->isVisible();
    }));
    // Scrolls the nearest enclosing scroll area, so that the button is clicked where the pointer
    // could reach it. Draining the events lets the scrolling take effect first.
    for (QWidget* w = open->parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(open);
            break;
        }
    tessarine_testing::drainEvents();
    QTest::mouseClick(open, Qt::LeftButton);
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        return (dialog = tessarine_testing::openDialogTitled(window(), QStringLiteral("Notifications"))) != nullptr;
    }));
    auto* tab = dialog->findChild<NotificationSettingsTab*>();
    ASSERT_NE(tab, nullptr);
    // "Both" is the channel the tab must show before anything is chosen, so the click on email
    // below is a real change.
    ASSERT_TRUE(waitForServer([&] {
        return tab->shownChannel(tessarine_client::NotificationEventGroup::backup) ==
               tessarine_client::NotificationChannel::both;
    }));
    QAbstractButton* email = tab->segment(tessarine_client::NotificationEventGroup::backup,
                                          tessarine_client::NotificationChannel::email);
    dialog->contentArea()->ensureWidgetVisible(email);
    tessarine_testing::drainEvents();
    QTest::mouseClick(email, Qt::LeftButton);
    // The stored preference is read back from the server; no record for this group yet counts as
    // "not saved yet" and is polled again.
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& p : await(client().notificationPreferences.getPreferences()))
            if (p.eventGroup == tessarine_client::NotificationEventGroup::backup)
                return p.channel == tessarine_client::NotificationChannel::email;
        return false;
    }));
    saveShot(*window(), QStringLiteral("preferences"));
    // Down before "none" is chosen, so that this save fails. The tab must then return to the last
    // channel the server accepted: both, then email saved, then none refused, so email again.
    machine.server.kill();
    QTest::mouseClick(tab->segment(tessarine_client::NotificationEventGroup::backup,
                                   tessarine_client::NotificationChannel::none),
                      Qt::LeftButton);
    dialog->contentArea()->ensureWidgetVisible(tab->findChild<QLabel*>(QStringLiteral("notificationSettingsMessage")));
    ASSERT_TRUE(waitForServer([&] { return !tab->messageText().isEmpty(); }));
    EXPECT_TRUE(tab->messageText().startsWith(QStringLiteral("Could not save notification setting: ")));
    EXPECT_TRUE(waitForServer([&] {
        return tab->shownChannel(tessarine_client::NotificationEventGroup::backup) ==
               tessarine_client::NotificationChannel::email;
    }));
    saveShot(*window(), QStringLiteral("preferences_failed"));
    tessarine_testing::click(dialog->closeButton());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !tessarine_testing::openDialogTitled(window(), QStringLiteral("Notifications")); }));
    machine.server.restart();

    // The screenplay's targets in its own goals panel, opened from the tree, saved and shown again
    // after Ctrl+W closed the tab and Enter on its row opened it again.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    // Keyboard focus needs an active window. The checks on focusWidget() and the keys sent to it
    // below depend on this.
    ASSERT_TRUE(tessarine_testing::activateForKeys(window()));
    ASSERT_NO_FATAL_FAILURE(doubleClickRow(script.id));
    ScreenplayWorkspace* play = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (play = screenplayTab()) != nullptr; })) << "the screenplay did not open";
    CreativeProgressCard* card = nullptr;
    ASSERT_NO_FATAL_FAILURE(showScreenplayGoals(play, card));
    // Without a target the card shows the bare count; once a target is saved the same count reads
    // "0 / 20000 words".
    EXPECT_EQ(card->wordText(), QStringLiteral("0 words"));
    TessarineDialog* targets = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTargets(card, targets));
    auto* words = targets->findChild<QLineEdit*>(QStringLiteral("creative-progress-word-target"));
    auto* pages = targets->findChild<QLineEdit*>(QStringLiteral("creative-progress-unit-target"));
    ASSERT_TRUE(words && pages);
    QTest::mouseClick(words, Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] { return QApplication::focusWidget() == words; }));
    ASSERT_NO_FATAL_FAILURE(typeAtFocus(QStringLiteral("20000")));
    // Tab, not a click, leads to the second field, so the order of the fields is tested along with
    // the typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pages) << "Tab does not lead to the pages target";
    ASSERT_NO_FATAL_FAILURE(typeAtFocus(QStringLiteral("110")));
    QTest::mouseClick(tessarine_testing::buttonLabelled(targets, QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] { return card->wordText() == QStringLiteral("0 / 20000 words"); }));
    // Only the target at the end is compared, so the check does not depend on how many pages an
    // empty screenplay counts.
    EXPECT_TRUE(card->unitText().endsWith(QStringLiteral(" / 110 pages"))) << card->unitText().toStdString();
    // Read from the server as well, since the card alone could show numbers that were never
    // stored.
    auto progress = await(client().creativeProgress.getCreativeProgress(
        tessarine_client::CreativeDocumentType::screenplay, script.id));
    EXPECT_EQ(progress.wordTarget, std::optional<std::int64_t>(20000));
    EXPECT_EQ(progress.unitTarget, std::optional<std::int64_t>(110));

    // Closing the tab leaves play and card pointing into it. Both are set again below before they
    // are next used.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitForServer([&] { return screenplayTab() == nullptr; })) << "Ctrl+W left the screenplay open";
    ASSERT_NO_FATAL_FAILURE(enterOnRow(script.id));
    ASSERT_TRUE(waitForServer([&] { return (play = screenplayTab()) != nullptr; })) << "Enter did not open the screenplay";
    ASSERT_NO_FATAL_FAILURE(showScreenplayGoals(play, card));
    // The reopened card may first appear without its numbers, so the word target is waited for;
    // the page target can then be checked directly.
    ASSERT_TRUE(waitForServer([&] { return card->wordText() == QStringLiteral("0 / 20000 words"); }))
        << card->wordText().toStdString();
    EXPECT_TRUE(card->unitText().endsWith(QStringLiteral(" / 110 pages"))) << card->unitText().toStdString();
    // A shot taken while something still moves or fades would differ from run to run.
    ASSERT_TRUE(tessarine_testing::animationsEnded(window())) << "an animation is still running";
    saveShot(*window(), QStringLiteral("screenplay_targets"));

    // The server gone: the save says so, the card keeps what the server holds.
    machine.server.kill();
    ASSERT_NO_FATAL_FAILURE(openTargets(card, targets));
    // This is a newly opened dialog, so the field must be looked up again; the earlier pointer
    // belonged to the one already saved.
    words = targets->findChild<QLineEdit*>(QStringLiteral("creative-progress-word-target"));
    QTest::mouseClick(words, Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] { return QApplication::focusWidget() == words; }));
    // Selects the old target so that typing replaces it; otherwise the digits could be added to
    // the 20000 already there.
    QTest::keyClick(words, Qt::Key_A, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(typeAtFocus(QStringLiteral("25000")));
    QTest::mouseClick(tessarine_testing::buttonLabelled(targets, QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitForServer(
        [&] { return currentShellMessage(window()).startsWith(QStringLiteral("Could not save targets: ")); }))
        << currentShellMessage(window()).toStdString();
    // The 25000 was never accepted, so the card must still show the target saved before.
    EXPECT_EQ(card->wordText(), QStringLiteral("0 / 20000 words"));
    ASSERT_TRUE(tessarine_testing::animationsEnded(window())) << "an animation is still running";
    saveShot(*window(), QStringLiteral("screenplay_targets_failed"));
    machine.server.restart();

    // The daily goal on the manuscript's rail: 500, then 750 through the Today card; "-5" refused.
    await(client().author.updateDailyWordGoal(profile.id, 500));
    // The goal was changed through the client, past the studio's own screens. The provider has to
    // be invalidated so that it is read again and the card can show 500.
    container().invalidate(authorDailyWordGoalProvider);
    ASSERT_NO_FATAL_FAILURE(doubleClickRow(scene.id));
    ManuscriptTabWithRail* sceneTab = nullptr;
    // The tab is recognised by the scene loaded in its editor, not by its title. The editor may be
    // missing at first, so it is checked before its state is asked.
    ASSERT_TRUE(waitForServer([&] {
        for (auto* host : window()->findChildren<ManuscriptTabWithRail*>())
            if (host->isVisible() && host->editor() && host->editor()->state().isLoaded(scene.id)) sceneTab = host;
        return sceneTab != nullptr;
    })) << "the scene's tab did not open";
    WritingRightToolbar* rail = sceneTab->rail();
    // Which panel is open is judged only after the rail has read its preferences, so that the next
    // line does not decide too early.
    ASSERT_TRUE(waitForServer([&] { return rail->preferencesRead(); }));
    if (!qobject_cast<GoalsPanel*>(rail->currentPanel())) QTest::mouseClick(rail->toolButton(WritingTool::goals), Qt::LeftButton);
    QWidget* today = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        today = captionedToday(rail, QStringLiteral("of 500 words written"));
        return today != nullptr;
    }));
    QLineEdit* field = nullptr;
    // Uses whatever card `today` points to when called and sets `field` as well. It returns a
    // value, so it cannot use fatal assertions; a failure comes back as null and the caller
    // asserts on both.
    auto openGoalDialog = [&]() -> TessarineDialog* {
        auto* settings = today->findChild<QToolButton*>(QStringLiteral("dailyGoalSettings"));
        if (!settings) return nullptr;
        QTest::mouseClick(settings, Qt::LeftButton);
        TessarineDialog* d = nullptr;
        waitForServer([&] { return (d = tessarine_testing::openDialogTitled(window(), QStringLiteral("Daily Word Goal"))) != nullptr; });
        if (d) field = d->findChild<QLineEdit*>(QStringLiteral("dailyGoalField"));
        return d;
    };
    TessarineDialog* goalDialog = openGoalDialog();
    ASSERT_TRUE(goalDialog && field);
    EXPECT_EQ(field->text(), QStringLiteral("500"));
    // The field takes the keys at once: what is typed replaces the goal.
    ASSERT_TRUE(waitForServer([&] { return QApplication::focusWidget() == field; }));
    // Typed over the 500 and sent with Enter. The dialog has to stay open with its error, because
    // the same field is used again below.
    ASSERT_NO_FATAL_FAILURE(typeAtFocus(QStringLiteral("-5")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitForServer([&] {
        auto* error = goalDialog->findChild<QLabel*>(QStringLiteral("dailyGoalError"));
        return error && error->isVisible() && error->text() == QStringLiteral("Please enter a valid number");
    }));
    saveShot(*window(), QStringLiteral("daily_goal_dialog"));
    // The refused entry must not have reached the server: today's goal is still the 500 set above.
    EXPECT_EQ(await(client().projects.getTodaysWordGoal(profile.id))->targetWordCount, 500);
    // Marks the refused "-5" so that 750 replaces it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(typeAtFocus(QStringLiteral("750")));
    QTest::mouseClick(tessarine_testing::buttonLabelled(goalDialog, QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] { return !tessarine_testing::openDialogTitled(window(), QStringLiteral("Daily Word Goal")); }));
    // The record may be absent for a moment, so it is tested before its count is read, and absence
    // just means another poll.
    ASSERT_TRUE(waitForServer([&] {
        const auto goal = await(client().projects.getTodaysWordGoal(profile.id));
        return goal && goal->targetWordCount == 750;
    }));
    // The card is fetched anew, not read through the old pointer, as the panel may have built
    // another one for the new goal.
    ASSERT_TRUE(waitForServer([&] { return (today = captionedToday(rail, QStringLiteral("of 750 words written"))) != nullptr; }))
        << "the Today card did not take the new goal";
    // The goal is kept in two places, today's goal and the author's profile. Saving in the dialog
    // has to change both, so the profile is checked too.
    EXPECT_EQ(await(client().author.getAuthorProfile(profile.authUserId))->dailyWordGoal, std::optional<std::int64_t>(750));
    ASSERT_TRUE(tessarine_testing::animationsEnded(window())) << "an animation is still running";
    saveShot(*window(), QStringLiteral("goals_panel"));
}

}  // namespace notifications_e2e
