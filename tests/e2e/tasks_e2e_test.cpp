// The tasks section against a real local server, driven as an author would: a new task made in
// the dialog (priority, a due date picked in the calendar, a chapter link, a bold word), its card
// dragged to another column with the real pointer (xdotool in the X server), a drop on its own
// column that calls nothing, a rename in the details dialog, and, offline, a drag and a new task
// that the queue replays once the server is back. Screenshots land in the build folder.

#include "studio_harness.h"
#include "signed_up_author.h"

#include "app/registered_features.h"
#include "core/local/cache_store.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/providers/team_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"
#include "core/state/guarded.h"
#include "features/tasks/kanban_column.h"
#include "features/tasks/task_card_list.h"
#include "features/tasks/task_dialogs.h"
#include "features/tasks/task_manager_screen.h"
#include "features/tasks/task_providers.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/startup_widgets.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "controller/rich_controller.h"
#include "document/attribute.h"
#include "editor/rich_editor.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/team_chat_and_presence_records.h"
#include "protocol/session_store.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

namespace tasks_e2e {

using namespace tessarine_studio;
using tessarine_client::Task;
using tessarine_testing::await;
using tessarine_testing::buttonLabelled;
using tessarine_testing::click;
using tessarine_testing::hasXdotool;
using tessarine_testing::LocalServer;
using tessarine_testing::realDrag;
using tessarine_testing::saveShot;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;

// Looks a dialog up by object name and skips hidden or closed ones, so a null result can also be
// waited for as proof that the dialog has gone. CreateInDialog uses it both ways: first until it
// finds the form, then until it finds nothing.
TessarineDialog* openDialog(QWidget* window, const char* name) {
    for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (auto* d = dynamic_cast<TessarineDialog*>(w); d && d->isVisible() && !d->isClosed()) return d;
    return nullptr;
}

// The account starts without a project, because CurrentProjectWithChapter makes one with known
// titles. That helper has to run before anything that reads tasks from the server, since it also
// fills in author.
class TasksE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    TasksE2E()
        : SignedUpAuthorWithProject(
              {.email = "tasks@example.org", .password = "Correct-horse-42", .withProject = false}) {}

    void SetUp() override {
        // The drags move the real pointer, which an offscreen platform cannot offer. The check
        // stands before the base SetUp, so a skipped test does not go through the base set-up
        // first.
        if (QGuiApplication::platformName() != QStringLiteral("xcb") || !hasXdotool())
            GTEST_SKIP() << "needs a real X server (xvfb-run) and xdotool";
        // A fatal assertion only leaves the function it stands in. The wrapper makes this function
        // return as well, and the tests use it around their helpers for the same reason.
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
    }

    // A project with a book, draft and chapter, made the author's current project.
    void CurrentProjectWithChapter() {
        // serverTasks dereferences this optional, so calling it before this assignment would be
        // undefined behaviour.
        author = profile();
        tessarine_client::NewProjectRequest request;
        request.authorProfile = *author;
        request.name = "Harbour Lights";
        const auto project = await(client().projects.createProject(request));
        const auto book = await(client().projects.createBook({.project = project, .title = "Book One"}));
        const auto draft = await(client().projects.createDraft({.name = "First", .bookId = book.id}));
        // The title matters later: CreateInDialog looks for the entry "Chapter: Act Two" in the
        // link box.
        await(client().projects.createChapter({.draftId = draft.id, .title = "Act Two", .skipInitialScene = true}));
        await(client().projects.setAuthorCurrentProject(*author, project.id));
        // The records above were made through the client directly, so the studio is told to read
        // the profile and the initial load again. Invalidating before the current project is set
        // could load the old state.
        container().invalidate(authorProfileProvider);
        container().invalidate(initialLoadProvider);
        // The value is nested: the outer check says that the load has finished with a result, the
        // inner has_value that this result holds a project. An author without a project would pass
        // the first and fail the second.
        ASSERT_TRUE(waitForServer([&] {
            const auto v = container().read(initialLoadProvider);
            return !v.isLoading() && v.valueOrNull() && v.valueOrNull()->has_value();
        }));
    }

    // The click merely starts the navigation. The wait ends once the screen is visible and its
    // body has reached "board", so callers can use columns and cards straight away.
    void goToTasks() {
        RailItem* entry = main()->rail()->entryFor(TessarineSection::tasks);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer(
            [&] { return board() && board()->isVisible() && board()->bodyState() == QStringLiteral("board"); }));
    }

    // Looked up afresh at each call instead of being kept, so no pointer to a replaced screen is
    // used. It may return null, which is why many waits below test board() before they ask for a
    // card.
    TaskManagerScreen* board() {
        for (QWidget* w : studio->findChildren<QWidget*>(QStringLiteral("taskManagerScreen")))
            if (auto* s = dynamic_cast<TaskManagerScreen*>(w); s && s->isVisible()) return s;
        return nullptr;
    }

    // Asks the server and not the studio's providers, so a match proves that the write arrived. It
    // needs author to be set and the server to be up.
    std::vector<Task> serverTasks() {
        auto list = await(client().task.getTasks(std::nullopt, author->id));
        return {list.begin(), list.end()};
    }
    // Compares the whole title and returns a copy of the first match. After the rename, "Outline
    // act two" therefore no longer finds the task, while "Outline act two, revised" does.
    std::optional<Task> serverTask(const std::string& title) {
        for (auto& t : serverTasks())
            if (t.title == title) return t;
        return std::nullopt;
    }
    // Columns count from 0: To Do, In Progress, Completed. The result is the position in that
    // column's list and can be handed to cardRect; -1 means the card is not there, so wait for a
    // result of 0 or more before using it as a place.
    int cardIndex(int column, const std::string& title) {
        const auto& tasks = board()->column(column)->cards()->tasks();
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i].title == title) return static_cast<int>(i);
        return -1;
    }
    // The middle of the card in screen coordinates.
    QPoint cardCentre(int column, int index) {
        // cardRect answers in the list's own coordinates, while the pointer tool works on the
        // whole screen, hence the mapping.
        auto* cards = board()->column(column)->cards();
        return cards->mapToGlobal(cards->cardRect(index).center());
    }
    QPoint columnCentre(int column) {
        auto* c = board()->column(column);
        return c->mapToGlobal(c->rect().center());
    }

    // Fills and sends the new-task dialog; with details, also the priority, a due date picked in
    // the calendar, the chapter link and a description with a bold word.
    void CreateInDialog(const QString& title, bool details) {
        click(board()->newTaskButton());
        TessarineDialog* dialog = nullptr;
        // The predicate stores what it finds, so the pointer from the last successful poll is
        // ready to use after the wait.
        ASSERT_TRUE(waitForServer([&] { return (dialog = openDialog(studio.get(), "newTaskDialog")) != nullptr; }));
        NewTaskForm* form = nullptr;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (auto* f = dynamic_cast<NewTaskForm*>(w)) form = f;
        ASSERT_TRUE(form);
        typeInto(form->titleField(), title);
        if (details) {
            // findText gives -1 if "High" is missing, which would leave the box without a choice.
            // The test would notice when it compares the stored priority with "high".
            form->priorityBox()->setCurrentIndex(form->priorityBox()->findText(QStringLiteral("High")));
            click(form->dateField(2));
            QDialog* chooser = nullptr;
            ASSERT_TRUE(waitForServer([&] {
                // The chooser is a window of its own, so it is searched for among the
                // application's top-level widgets. The cast is unchecked and relies on the object
                // name belonging to a QDialog.
                for (auto* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QStringLiteral("taskDateChooser") && w->isVisible())
                        chooser = static_cast<QDialog*>(w);
                return chooser != nullptr;
            }));
            // Counted from today, so the chosen day lies in the future whenever the test runs.
            chooser->findChild<QCalendarWidget*>()->setSelectedDate(QDate::currentDate().addDays(7));
            // A button's text may carry an ampersand that marks its keyboard shortcut, so both
            // spellings are tried.
            click(buttonLabelled(chooser, QStringLiteral("&OK")) ? buttonLabelled(chooser, QStringLiteral("&OK"))
                                                                 : buttonLabelled(chooser, QStringLiteral("OK")));
            ASSERT_TRUE(waitForServer([&] { return form->dateField(2)->date().has_value(); }));
            int chapter = -1;
            // The link entries may arrive after the dialog opens. Until then findText gives -1 and
            // the wait goes on; the index of the successful poll stays in chapter for the next
            // line.
            ASSERT_TRUE(waitForServer(
                [&] { return (chapter = form->linkBox()->findText(QStringLiteral("Chapter: Act Two"))) >= 0; }));
            form->linkBox()->setCurrentIndex(chapter);
            auto* editor = form->findChild<rich_text_editor::RichEditor*>();
            ASSERT_TRUE(editor);
            // Replacing zero characters at position 0 is a plain insertion at the start of the
            // document.
            editor->controller().replaceText(0, 0, QStringLiteral("Make the storm the turning point"), std::nullopt);
            // "Make the " is nine characters long, so the range starts at index 9 and its five
            // characters, 9 to 13, are exactly "storm". A change to the sentence above means
            // counting again.
            editor->controller().formatText(9, 5, rich_text_editor::Attribute::bold());
            saveShot(*dialog, QStringLiteral("tasks_new_task_dialog.png"));
        }
        click(buttonLabelled(dialog, QStringLiteral("Create Task")));
        // Waits for the dialog to go and not for the server to hold the task. Callers check the
        // outcome themselves, which lets the same helper serve while the server is down.
        ASSERT_TRUE(waitForServer([&] { return openDialog(studio.get(), "newTaskDialog") == nullptr; }));
    }

    // A reference into machine, not a second server: kill and restart act on the one the studio
    // talks to.
    LocalServer& server = machine.server;
    // What the studio hears about its connection comes from here, separately from whether the
    // server runs. The offline part therefore has to change both.
    std::shared_ptr<tessarine_testing::FakeConnectivity> network = machine.network;
    std::optional<tessarine_client::AuthorProfile> author;
};

TEST_F(TasksE2E, BoardDialogsAndRealDragsOnlineAndOffline) {
    ASSERT_NO_FATAL_FAILURE(CurrentProjectWithChapter());
    ASSERT_NO_FATAL_FAILURE(goToTasks());

    // A new task from the dialog.
    ASSERT_NO_FATAL_FAILURE(CreateInDialog(QStringLiteral("Outline act two"), true));
    std::optional<Task> created;
    // Retried until the task is stored; the copy from the last poll stays in created for the
    // checks below.
    ASSERT_TRUE(waitForServer([&] { return (created = serverTask("Outline act two")).has_value(); }));
    EXPECT_EQ(created->status, "todo");
    EXPECT_EQ(created->priority, "high");
    EXPECT_EQ(created->linkedEntityType, std::string("chapter"));
    ASSERT_TRUE(created->dueDate);
    // The description is stored as a JSON array of insert operations, so it is parsed and not
    // compared as text.
    const auto description = tessarine_client::parseJson(created->description);
    ASSERT_TRUE(description.is_array()) << created->description;
    bool bold = false;
    // Formatting splits the sentence into runs, so "storm" stands in an operation of its own with
    // attributes. Without the bold, no operation would hold just that word. An operation lacking
    // "insert" compares as null and is passed over.
    for (const auto& op : description)
        if (op.value("insert", tessarine_client::Json()) == "storm" && op.contains("attributes")) bold = true;
    EXPECT_TRUE(bold) << created->description;
    // The server holding the task does not mean that the board has drawn it, and the drag below
    // needs a card with a real position.
    ASSERT_TRUE(waitForServer([&] { return board() && cardIndex(0, "Outline act two") >= 0; }));
    saveShot(*board(), QStringLiteral("tasks_board_wide.png"));

    // Dragged with the pointer from To Do to In Progress.
    ASSERT_TRUE(realDrag(cardCentre(0, cardIndex(0, "Outline act two")), columnCentre(1)));
    ASSERT_TRUE(waitForServer([&] {
        auto t = serverTask("Outline act two");
        return t && t->status == "in_progress";
    }));
    // The move is checked twice: on the server above, then on the board. The body state is part of
    // the test because the board may be reloading after the move.
    ASSERT_TRUE(waitForServer([&] {
        return board() && board()->bodyState() == QStringLiteral("board") && cardIndex(1, "Outline act two") >= 0;
    }));

    // Dropped on its own column: nothing is called, the list never reloads. The reload that the
    // move above started ends first, or it would be counted here.
    ASSERT_TRUE(waitForServer([&] { return !container().read(tasksProvider).isLoading(); }));
    // Handles what is still waiting in the event loop before the listener is attached, so that
    // late notifications from the move do not raise the count.
    tessarine_testing::drainEvents();
    int loads = 0;
    // Counts the loading states of the task list, which a reload would go through. The lambda
    // holds a reference to the local loads, so the listener is closed once the check is done.
    auto watch = container().listen(tasksProvider, [&](const AsyncValue<TaskList>*, const AsyncValue<TaskList>& v) {
        if (v.isLoading()) ++loads;
    });
    // The second witness: loads watches the studio, while this time stamp, read again after the
    // drop, watches the server.
    const auto stamp = serverTask("Outline act two")->updatedAt;
    // The target lies 120 pixels below the middle of the same column, so the pointer makes a true
    // drag and still aims at column 1.
    ASSERT_TRUE(realDrag(cardCentre(1, cardIndex(1, "Outline act two")), columnCentre(1) + QPoint(0, 120)));
    // A reload set off by the drop has to be delivered before the count is read, or a zero would
    // prove nothing.
    tessarine_testing::drainEvents();
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(serverTask("Outline act two")->updatedAt, stamp);
    watch.close();

    // Renamed in the details dialog (a tap on the card).
    auto* cards = board()->column(1)->cards();
    // Press and release happen at the same point, which makes this a tap and not the start of a
    // drag. The events go straight to the card list in its own coordinates, without the real
    // pointer.
    const QPoint tap = cards->cardRect(cardIndex(1, "Outline act two")).center();
    QMouseEvent press(QEvent::MouseButtonPress, tap, cards->mapToGlobal(tap), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(cards, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, tap, cards->mapToGlobal(tap), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(cards, &release);
    TessarineDialog* details = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (details = openDialog(studio.get(), "taskDetailsDialog")) != nullptr; }));
    auto* title = details->findChild<QLineEdit*>(QStringLiteral("taskTitleField"));
    ASSERT_TRUE(title);
    // Emptied first, so the result cannot mix the old title with the new one.
    title->clear();
    typeInto(title, QStringLiteral("Outline act two, revised"));
    saveShot(*details, QStringLiteral("tasks_details_dialog.png"));
    click(buttonLabelled(details, QStringLiteral("Save Changes")));
    ASSERT_TRUE(waitForServer([&] { return serverTask("Outline act two, revised").has_value(); }));
    EXPECT_EQ(serverTask("Outline act two, revised")->status, "in_progress");
    ASSERT_TRUE(waitForServer([&] { return board() && cardIndex(1, "Outline act two, revised") >= 0; }));

    // A narrow window puts the columns in tabs (the studio's own window keeps a wider minimum).
    {
        // A second screen on the same container and project, standing in a window of its own. It
        // lives on the stack, so it is gone at the end of the block, before the server is stopped.
        TaskManagerScreen narrow(container(), board()->projectId());
        narrow.resize(520, 760);
        narrow.show();
        ASSERT_TRUE(waitForServer([&] { return narrow.isNarrow() && narrow.bodyState() == QStringLiteral("board"); }));
        narrow.tabs()->setCurrentIndex(1);
        saveShot(narrow, QStringLiteral("tasks_board_narrow.png"));
    }

    // Offline: a drag to Completed and a new task; both replayed when the server is back.
    server.kill();
    // Killing the server does not by itself change what the fake connectivity says, so the loss is
    // reported too. The next wait makes sure that the studio counts itself offline before anything
    // is dragged.
    network->report(QStringLiteral("none"));
    ASSERT_TRUE(waitForServer([&] { return !isOnline(container()); }));
    // Losing the connection must not replace the board with another state; the next drag needs its
    // cards.
    ASSERT_TRUE(waitForServer([&] { return board()->bodyState() == QStringLiteral("board"); }));
    ASSERT_TRUE(realDrag(cardCentre(1, cardIndex(1, "Outline act two, revised")), columnCentre(2)));
    // No server is running here, so the card can stand in Completed only through the studio's own
    // local state.
    ASSERT_TRUE(waitForServer([&] { return cardIndex(2, "Outline act two, revised") >= 0; }));
    ASSERT_NO_FATAL_FAILURE(CreateInDialog(QStringLiteral("Offline idea"), false));
    ASSERT_TRUE(waitForServer([&] { return board() && cardIndex(0, "Offline idea") >= 0; }));
    // One entry for the move and one for the new task. A drag or a creation that failed to enter
    // the queue would show here, before the replay hides the difference.
    EXPECT_EQ(container().read(writeQueueProvider).count(), 2u);

    // The server comes back before the network is reported, so the replay that follows the report
    // finds something to talk to.
    server.restart();
    network->report(QStringLiteral("wifi"));
    // An empty queue means that the replay has finished. If the wait runs out, the queue's last
    // error is printed with the failure.
    ASSERT_TRUE(waitForServer([&] { return container().read(writeQueueProvider).count() == 0; }))
        << container().read(writeQueueProvider).lastError.value_or(QString()).toStdString();
    const auto replayed = serverTask("Offline idea");
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->status, "todo");
    // The move made offline has reached the renamed task: its status went from "in_progress" to
    // "completed".
    EXPECT_EQ(serverTask("Outline act two, revised")->status, "completed");
    // The studio is taken down inside the test body, while the server and the rest of the fixture
    // still exist.
    studio.reset();
}

TEST_F(TasksE2E, ATeamTaskReachesTheMemberItIsAssignedTo) {
    ASSERT_NO_FATAL_FAILURE(CurrentProjectWithChapter());

    // A team made on the server; a second author, invited by pen name, accepts on their side.
    tessarine_testing::SignedInClient mate(server.address());
    // For these accounts the pen name is the part of the address before the @: "mate" is invited
    // below, and the owner is offered as "tasks".
    await(server.registerAccount(mate.client, "mate@example.org", password()));
    mate.signIn("mate@example.org", password());
    const auto team = await(client().team.createTeam("Owls", std::nullopt));
    const auto invite = await(client().team.inviteMember(team.id, "mate", tessarine_client::TeamMemberRole::member));
    // Guards the comparison at the end of the test: if this were empty, a task assigned to nobody
    // could match it.
    ASSERT_TRUE(invite.profileId);
    await(mate.client.team.acceptInvite(invite.id));
    // The team was made through the client, past the studio, so the owned teams and the
    // memberships have to be read again before the dialog can offer them.
    container().invalidate(teamsIOwnProvider);
    container().invalidate(myTeamMembershipsProvider);

    // The new-task dialog offers the team and, once it is chosen, its members.
    ASSERT_NO_FATAL_FAILURE(goToTasks());
    click(board()->newTaskButton());
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (dialog = openDialog(studio.get(), "newTaskDialog")) != nullptr; }));
    NewTaskForm* form = nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<NewTaskForm*>(w)) form = f;
    ASSERT_TRUE(form);
    typeInto(form->titleField(), QStringLiteral("Chart the reef"));
    QComboBox* teams = form->teamFields()->teamBox();
    // The box is filled when the teams have loaded. Choosing earlier would pass -1 to
    // setCurrentIndex and select no team.
    ASSERT_TRUE(waitForServer([&] { return teams->findText(QStringLiteral("Owls")) >= 0; }));
    teams->setCurrentIndex(teams->findText(QStringLiteral("Owls")));
    QComboBox* members = form->teamFields()->memberBox();
    // The member list depends on the chosen team, so both are awaited: the field being shown and
    // the entry "mate" being in it.
    ASSERT_TRUE(waitForServer(
        [&] { return form->teamFields()->showsMembers() && members->findText(QStringLiteral("mate")) >= 0; }));
    EXPECT_GE(members->findText(QStringLiteral("tasks")), 0) << "the owner is offered too";
    members->setCurrentIndex(members->findText(QStringLiteral("mate")));
    saveShot(*dialog, QStringLiteral("tasks_new_team_task_dialog.png"));
    click(buttonLabelled(dialog, QStringLiteral("Create Task")));
    ASSERT_TRUE(waitForServer([&] { return openDialog(studio.get(), "newTaskDialog") == nullptr; }));

    // The member sees it among the team's tasks, assigned to them.
    std::vector<Task> teamTasks;
    // Reads through the mate's own client, so the check covers what the member may see and not
    // just what the owner stored. The vector is refilled at each poll.
    ASSERT_TRUE(waitForServer([&] {
        const auto list = await(mate.client.task.getTeamTasks(team.id));
        teamTasks.assign(list.begin(), list.end());
        return !teamTasks.empty();
    }));
    ASSERT_EQ(teamTasks.size(), 1u);
    EXPECT_EQ(teamTasks[0].title, "Chart the reef");
    EXPECT_EQ(teamTasks[0].assignedToProfileId, invite.profileId);
    EXPECT_EQ(teamTasks[0].teamId, std::optional(team.id));
    studio.reset();
}

}  // namespace tasks_e2e
