// The task dialogs: the new task as the form builds it (trimmed title, Delta description, local
// midnight dates, link kind), the title check, a failed create, the team and member choices, the
// details form (status and link kept, plain-text descriptions saved as Delta) and the calendar.
#include "features/tasks/tests/task_ui_test_support.h"

#include "core/providers/team_providers.h"
#include "core/state/tests/test_async.h"
#include "features/manuscript/spell_checked_rich_editor.h"
#include "features/tasks/task_dialogs.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "controller/rich_controller.h"
#include "document/attribute.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/team_chat_and_presence_records.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace tessarine_studio::task_dialogs_test {

using namespace tessarine_studio::task_ui_testing;
using tessarine_client::RecordList;
using tessarine_client::Team;
using tessarine_client::TeamMember;
using tessarine_testing::waitUntil;

// Drives the task forms and dialogs against a scripted server and checks both the Task they
// produce and what the widgets show. Most tests start the fixture through beginWithTeams, build a
// form on its container and drain events before reading choices that come from providers. The
// forms are asked for their task directly, while the create dialog and the calendar are opened as
// real widgets and found again among the live ones. The ids are fixed, so a choice made by its
// label can be compared with the id behind it. The closing locale test uses no fixture, but it
// changes the process-wide default locale.
const UuidValue kChapter = UuidValue::parse("cc000000-0000-4000-8000-0000000000c1");
const UuidValue kTeamA = UuidValue::parse("7e000000-0000-4000-8000-0000000000a1");
const UuidValue kTeamB = UuidValue::parse("7e000000-0000-4000-8000-0000000000b2");

// One entity at each level, so the link box gets exactly one entry of each kind. Only the chapter
// is given an id here, because it is the only entry a test chooses and compares.
tessarine_client::Project projectWithChapter() {
    tessarine_client::Project p;
    p.name = "Saga";
    tessarine_client::Chapter chapter;
    chapter.id = kChapter;
    chapter.title = "Arrival";
    tessarine_client::Draft draft;
    draft.name = "First";
    draft.chapters = RecordList<tessarine_client::Chapter>{chapter};
    tessarine_client::Book book;
    book.title = "One";
    book.drafts = RecordList<tessarine_client::Draft>{draft};
    p.books = RecordList<tessarine_client::Book>{book};
    return p;
}

// The number is padded with zeros to the twelve digits of the last UUID group: person(1, ...) ends
// in 000000000001. The same number gives the same id on every call, so Bo in two teams is one
// person and a test can get his id by calling this again.
AuthorProfile person(int n, const char* name) {
    AuthorProfile p;
    p.id =
        UuidValue::parse(QStringLiteral("bb000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    p.penName = std::string(name);
    return p;
}

// The owner is set apart from the member records and is not repeated in them, so a list made from
// the members alone would lack the owner.
Team teamWith(const UuidValue& id, const char* name, std::vector<AuthorProfile> members) {
    Team t;
    t.id = id;
    t.name = name;
    t.owner = author();
    RecordList<TeamMember> records;
    for (const auto& p : members) {
        TeamMember m;
        m.teamId = id;
        m.profile = p;
        m.acceptedAt = DateTime::utc(2026, 1, 1);
        records.push_back(m);
    }
    t.members = records;
    return t;
}

class TaskDialogsTest : public TaskUiFixture {
protected:
    // Bo belongs to both teams under one id. That lets a test tell an assignee cleared on every
    // team change from one cleared only when the person is missing from the new team. Without a
    // project the link box has nothing to offer beyond its first entry.
    void beginWithTeams(std::optional<tessarine_client::Project> project = std::nullopt) {
        const std::vector<Team> teams{teamWith(kTeamA, "Owls", {person(1, "Bo")}),
                                      teamWith(kTeamB, "Larks", {person(1, "Bo"), person(2, "Cy")})};
        begin(true, {teamsIOwnProvider.overrideWithValue(teams), myTeamMembershipsProvider.overrideWithValue({}),
                     initialLoadProvider.overrideWithValue(project)});
    }
    // findText answers -1 for an absent label, and setCurrentIndex(-1) then leaves the box without
    // a choice. A mistyped label therefore shows up in a later comparison, not here.
    static int indexOf(QComboBox* box, const QString& label) { return box->findText(label); }
};

TEST_F(TaskDialogsTest, NewTaskFormBuildsTheTask) {
    beginWithTeams(projectWithChapter());
    NewTaskForm form(container());
    tessarine_testing::drainEvents();

    // An empty title is refused with "Required"; spaces pass and are trimmed away.
    EXPECT_FALSE(form.buildTask(DateTime::now()));
    // isHidden asks whether the label itself is hidden. isVisible would be false in either case,
    // because the form is never shown in this test.
    EXPECT_FALSE(form.titleError()->isHidden());
    EXPECT_EQ(form.titleError()->text(), QStringLiteral("Required"));

    form.titleField()->setText(QStringLiteral("  Outline act two  "));
    form.priorityBox()->setCurrentIndex(indexOf(form.priorityBox(), QStringLiteral("High")));
    // Field 2 is the due date, as the check of built->dueDate shows. No other date is set, so
    // startTime has to stay empty.
    form.dateField(2)->setDate(QDate(2026, 3, 5));
    QStringList links;
    for (int i = 0; i < form.linkBox()->count(); ++i) links << form.linkBox()->itemText(i);
    // Entries run from the project down to the chapter and carry their kind in the label, so the
    // order is compared along with the texts.
    EXPECT_EQ(links,
              (QStringList{QStringLiteral("No link"), QStringLiteral("Project: Saga"), QStringLiteral("Book: One"),
                           QStringLiteral("Draft: First"), QStringLiteral("Chapter: Arrival")}));
    form.linkBox()->setCurrentIndex(indexOf(form.linkBox(), QStringLiteral("Chapter: Arrival")));
    auto& text = form.description();
    text.replaceText(0, 0, QStringLiteral("A bold word"), std::nullopt);
    // Offset 2 and length 4 cover exactly "bold": in "A bold word" positions 0 and 1 are the "A"
    // and the space, and the word fills 2 to 5.
    text.formatText(2, 4, rich_text_editor::Attribute::bold());

    const auto built = form.buildTask(DateTime::utc(2026, 2, 1));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->title, "Outline act two");
    EXPECT_EQ(built->status, "todo");
    EXPECT_EQ(built->priority, "high");
    // One entry of the box sets two fields, the id and the lower-case kind. Either one without the
    // other would not say what the task is linked to.
    EXPECT_EQ(built->linkedEntityId, kChapter);
    EXPECT_EQ(built->linkedEntityType, std::string("chapter"));
    EXPECT_EQ(built->authorProfileId, kAuthor);
    ASSERT_TRUE(built->dueDate);
    // The chosen day becomes midnight in the local time zone. A comparison with DateTime::utc
    // would fail on machines whose offset is not zero.
    EXPECT_EQ(*built->dueDate, DateTime::local(2026, 3, 5));
    EXPECT_FALSE(built->startTime);
    EXPECT_FALSE(built->teamId);
    const Json delta = tessarine_client::parseJson(built->description);
    ASSERT_TRUE(delta.is_array());
    bool boldWord = false;
    // Formatting splits the text into several operations, so the bold one is searched for by its
    // exact insert and not by position. An operation without an insert yields null here and is
    // passed over.
    for (const auto& op : delta)
        if (op.value("insert", Json()) == "bold" && op.contains("attributes"))
            boldWord = op["attributes"].value("bold", false);
    EXPECT_TRUE(boldWord) << built->description;
}

// The project loader is a coroutine that waits at a gate, which lets the test look at the form in
// the middle of a reload. The first load passes the open gate, the second is held until the gate
// opens again.
TEST_F(TaskDialogsTest, TheChosenLinkStaysWhileTheProjectReloads) {
    auto gate = std::make_shared<tessarine_studio::testing::Gate>();
    gate->open();
    const std::vector<Team> teams{teamWith(kTeamA, "Owls", {person(1, "Bo")})};
    begin(true, {teamsIOwnProvider.overrideWithValue(teams), myTeamMembershipsProvider.overrideWithValue({}),
                 initialLoadProvider.overrideWith(
                     [gate](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> {
                         if (!gate->isOpen) co_await tessarine_studio::testing::Gate::Awaiter{*gate};
                         co_return projectWithChapter();
                     })});
    NewTaskForm form(container());
    // The loader's result may reach the box only after the event loop has run. Choosing before
    // that would set index -1.
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return indexOf(form.linkBox(), QStringLiteral("Chapter: Arrival")) >= 0; }));
    form.linkBox()->setCurrentIndex(indexOf(form.linkBox(), QStringLiteral("Chapter: Arrival")));

    // Another change reloads the project while the dialog is open: the list and the choice stay.
    gate->isOpen = false;
    // The gate must be closed before this call. With an open gate the reload could finish before
    // the loading state is ever observed.
    container().invalidate(initialLoadProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return container().read(initialLoadProvider).isLoading(); }));
    // Gives the form time to react to the loading state. Without it the next check could pass just
    // because the form had not yet heard of the reload.
    tessarine_testing::drainEvents();
    EXPECT_EQ(form.linkBox()->currentText(), QStringLiteral("Chapter: Arrival"));
    gate->open();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !container().read(initialLoadProvider).isLoading(); }));
    tessarine_testing::drainEvents();
    EXPECT_EQ(form.linkBox()->currentText(), QStringLiteral("Chapter: Arrival"));
    // The title is filled in first because buildTask answers nothing for an empty one. The built
    // task is checked too, since a box can show the right text while the id behind it is lost.
    const auto built = [&] {
        form.titleField()->setText(QStringLiteral("Outline"));
        return form.buildTask(DateTime::utc(2026, 2, 1));
    }();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->linkedEntityId, kChapter);
}

TEST_F(TaskDialogsTest, DescriptionIsSpellChecked) {
    beginWithTeams();
    NewTaskForm form(container());
    // The cast gives null both when no widget has this name and when the widget is of another
    // type, so the one check after it covers both.
    auto* editor =
        dynamic_cast<SpellCheckedRichEditor*>(form.findChild<QWidget*>(QStringLiteral("taskDescriptionEditor")));
    ASSERT_NE(editor, nullptr);
    // Its checker follows the description's own text and draws its underlines.
    const RichSpellChecker* checker = editor->checker();
    ASSERT_NE(checker, nullptr);
    // Compared by address: the checker has to watch the same controller the test reaches through
    // description(), not one with equal text.
    EXPECT_EQ(checker->controller(), &form.description());
    EXPECT_TRUE(checker->underlinesEnabled());
}

TEST_F(TaskDialogsTest, UntouchedDescriptionIsTheEmptyDocumentAndNoProjectOffersOnlyNoLink) {
    beginWithTeams();
    NewTaskForm form(container());
    tessarine_testing::drainEvents();
    EXPECT_EQ(form.linkBox()->count(), 1);
    EXPECT_EQ(form.linkBox()->itemText(0), QStringLiteral("No link"));
    // Needed for buildTask to answer a task, since the next statement dereferences the result
    // directly.
    form.titleField()->setText(QStringLiteral("T"));
    // Both sides are parsed, so spacing and key order do not count. An untouched description is
    // one insert of a newline, not an empty string or an empty array.
    EXPECT_EQ(tessarine_client::parseJson(form.buildTask(DateTime::now())->description),
              tessarine_client::parseJson(R"([{"insert":"\n"}])"));
}

TEST_F(TaskDialogsTest, TeamChoiceOffersMembersAndChangingTeamClearsTheAssignee) {
    beginWithTeams();
    TaskTeamAssigneeFields fields(container(), std::nullopt, std::nullopt);
    tessarine_testing::drainEvents();
    EXPECT_EQ(fields.teamBox()->count(), 3);  // No team, Owls, Larks
    EXPECT_FALSE(fields.showsMembers());

    fields.teamBox()->setCurrentIndex(indexOf(fields.teamBox(), QStringLiteral("Larks")));
    EXPECT_EQ(fields.teamId(), kTeamB);
    ASSERT_TRUE(fields.showsMembers());
    QStringList members;
    for (int i = 0; i < fields.memberBox()->count(); ++i) members << fields.memberBox()->itemText(i);
    // Ada Quill was not among the people passed to teamWith, so her entry does not come from the
    // member records. Bo and Cy do, in the order they were given.
    EXPECT_EQ(members, (QStringList{QStringLiteral("Unassigned"), QStringLiteral("Ada Quill"), QStringLiteral("Bo"),
                                    QStringLiteral("Cy")}));
    fields.memberBox()->setCurrentIndex(indexOf(fields.memberBox(), QStringLiteral("Bo")));
    EXPECT_EQ(fields.assigneeId(), person(1, "Bo").id);

    // Bo is in Owls too, yet the assignee is cleared.
    fields.teamBox()->setCurrentIndex(indexOf(fields.teamBox(), QStringLiteral("Owls")));
    // The reported id and the visible text are both checked; if only one were reset, the form
    // would hand out an assignee the user does not see.
    EXPECT_FALSE(fields.assigneeId());
    EXPECT_EQ(fields.memberBox()->currentText(), QStringLiteral("Unassigned"));
}

TEST_F(TaskDialogsTest, ATeamNoLongerListedStaysChosen) {
    beginWithTeams();
    // An id that neither team of beginWithTeams has.
    const UuidValue gone = UuidValue::parse("7e000000-0000-4000-8000-0000000000ff");
    TaskTeamAssigneeFields fields(container(), gone, std::nullopt);
    tessarine_testing::drainEvents();
    EXPECT_EQ(fields.teamBox()->currentText(), QStringLiteral("Team not available"));
    // The id has to survive even though its name cannot be shown. Falling back to "No team" would
    // change the task's team without the user touching it.
    EXPECT_EQ(fields.teamId(), gone);
    EXPECT_FALSE(fields.showsMembers());
}

TEST_F(TaskDialogsTest, DetailsFormKeepsStatusAndLinkAndSavesPlainTextAsDelta) {
    beginWithTeams();
    Task t = task(1, "Outline", "in_progress", "Written elsewhere as plain text");
    t.linkedEntityId = kChapter;
    t.linkedEntityType = std::string("chapter");
    // The time of day matters: the field displays only the day, so a due date rebuilt from it
    // would come out as midnight and fail the comparison with t.dueDate.
    t.dueDate = DateTime::local(2026, 3, 5, 14, 30);
    TaskDetailsForm form(container(), t);
    tessarine_testing::drainEvents();
    EXPECT_EQ(form.titleField()->text(), QStringLiteral("Outline"));
    // The expected text comes from the same formatting function, which keeps the check independent
    // of the machine's locale.
    EXPECT_EQ(form.dateField(2)->text(), shortNumericDate(QDate(2026, 3, 5)));
    EXPECT_EQ(form.dateField(0)->text(), QStringLiteral("Select"));

    form.titleField()->setText(QStringLiteral("  "));
    form.priorityBox()->setCurrentIndex(indexOf(form.priorityBox(), QStringLiteral("Low")));
    // Unlike buildTask, this answers a task without checking the title, so the two spaces are
    // trimmed to an empty string and accepted.
    const Task changed = form.changedTask();
    EXPECT_EQ(changed.title, "");  // an empty title can be saved here
    EXPECT_EQ(changed.status, "in_progress");
    EXPECT_EQ(changed.linkedEntityId, kChapter);
    EXPECT_EQ(changed.priority, "low");
    EXPECT_EQ(changed.dueDate, t.dueDate);  // untouched dates keep their time
    const Json delta = tessarine_client::parseJson(changed.description);
    ASSERT_TRUE(delta.is_array());
    // The whole text becomes a single insert, and the newline that ends a Delta document is added
    // to it.
    EXPECT_EQ(delta[0]["insert"], "Written elsewhere as plain text\n");
}

TEST_F(TaskDialogsTest, SaveSendsTheChangeAndAFailedCreateKeepsTheDialogOpen) {
    beginWithTeams();
    const Task t = task(1, "Outline");
    server.onJson("task.updateTask", t.copyWith({.title = std::string("Outline act two")}).toJson());
    server.on("task.createTask", R"({"message":"refused"})", 500);
    TaskDetailsForm form(container(), t);
    form.titleField()->setText(QStringLiteral("Outline act two"));
    // save takes the form itself, so this half of the test opens no dialog.
    auto saved = finishVoid(TaskDetailsDialog::save(container(), form));
    ASSERT_FALSE(saved.error) << saved.message();
    EXPECT_EQ(lastBody("task.updateTask")["task"]["title"], "Outline act two");
    // The request carries the whole task, so the untouched status has to arrive with its old
    // value.
    EXPECT_EQ(lastBody("task.updateTask")["task"]["status"], "todo");

    QWidget window;
    window.resize(1000, 800);
    window.show();
    // Kept without being finished, because its result comes only once the dialog closes. Finishing
    // it here would wait for a close that happens further down.
    auto shown = NewTaskDialog::show(&window, container());
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = window.findChild<TessarineDialog*>(QStringLiteral("newTaskDialog"))) != nullptr; }));
    dialog->findChild<QLineEdit*>(QStringLiteral("taskTitleField"))->setText(QStringLiteral("Outline"));
    QPushButton* create = nullptr;
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Create Task")) create = b;
    ASSERT_TRUE(create);
    create->click();
    EXPECT_TRUE(
        waitUntil([&] { return currentShellMessage(dialog).startsWith(QStringLiteral("Error creating task: ")); }));
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("taskTitleField"))->text(), QStringLiteral("Outline"));
    // Ends the pending show call, which finish then collects.
    dialog->closeWith(std::nullopt);
    auto result = finish(std::move(shown));
    // Two layers: the outer optional says that the call completed, the inner one is the dialog's
    // answer, empty because no task was created.
    ASSERT_TRUE(result.value);
    EXPECT_FALSE(*result.value);
}

TEST_F(TaskDialogsTest, CalendarStartsTodayWithinItsLimitsAndCancelKeepsTheDate) {
    beginWithTeams();
    QWidget window;
    window.show();
    TaskDateField field(QStringLiteral("Select date"), &window);
    field.setDate(QDate(2026, 3, 5));
    // Searches the top-level widgets because the chooser is a window of its own. The visibility
    // check keeps a rejected chooser that still exists from being taken for the one opened by the
    // second click. On a timeout the answer is null, which the callers assert against.
    auto chooser = [&]() -> QDialog* {
        QDialog* found = nullptr;
        waitUntil([&] {
            for (auto* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("taskDateChooser") && w->isVisible())
                    found = static_cast<QDialog*>(w);
            return found != nullptr;
        });
        return found;
    };
    field.click();
    QDialog* dialog = chooser();
    ASSERT_TRUE(dialog);
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendar);
    // The field already holds 5 March 2026, yet the calendar does not start from it.
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    dialog->reject();
    // A wrongly delivered date could arrive through the event loop, so the loop runs before the
    // field is compared.
    tessarine_testing::drainEvents();
    EXPECT_EQ(field.date(), QDate(2026, 3, 5));

    field.click();
    dialog = chooser();
    ASSERT_TRUE(dialog);
    dialog->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2027, 1, 2));
    dialog->accept();
    EXPECT_TRUE(waitUntil([&] { return field.date() == QDate(2027, 1, 2); }));
    EXPECT_EQ(field.dateTime(), DateTime::local(2027, 1, 2));
}

}  // namespace tessarine_studio::task_dialogs_test

namespace tessarine_studio::task_dialogs_test {

TEST(TaskDateText, ShortNumericDateInTheLocalesOrder) {
    // A default-constructed QLocale is a copy of the current default, so it has to be taken before
    // the loop replaces it.
    const QLocale before;
    struct Case {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/2025"},
        {QLocale(QLocale::German, QLocale::Germany), "05.03.2025"},
        {QLocale::c(), "3/5/2025"},
    };
    for (const auto& c : cases) {
        // shortNumericDate takes no locale argument, so the default is the way to steer it.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(shortNumericDate(QDate(2025, 3, 5)), QString::fromUtf8(c.expected)) << c.locale.name().toStdString();
    }
    // The default is shared by whatever runs later in this process. The loop uses EXPECT and not
    // ASSERT, so a failed case does not skip this line.
    QLocale::setDefault(before);
}

}  // namespace tessarine_studio::task_dialogs_test
