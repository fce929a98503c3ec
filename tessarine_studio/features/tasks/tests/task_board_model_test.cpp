// The board's rules: plain text of descriptions, overdue with a fixed clock, priority colours,
// columns, team and member choices and the project elements a task links to.
#include "features/tasks/task_board_model.h"
#include "features/tasks/task_providers.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <gtest/gtest.h>

namespace tessarine_studio::task_board_model_test {

using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::Task;
using tessarine_client::Team;
using tessarine_client::TeamMember;
using tessarine_client::UuidValue;

// Pads the number to the twelve digits of the last group, so uuid(5) ends in 000000000005 and
// equal numbers give equal ids.
UuidValue uuid(int n) {
    return UuidValue::parse(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
}

// Text comes out only when the whole description is a list of insert objects: one stray 3 discards
// the "x" beside it as well. Embedded images add nothing, and the joined text is trimmed at its
// ends, so "  Bold" and " word\n" give "Bold word".
TEST(TaskBoardModel, PlainTextOfDescriptions) {
    struct Case {
        const char* description;
        const char* expected;
    } cases[] = {
        {R"([{"insert":"Hello\n"}])", "Hello"},
        {R"([{"insert":"  Bold","attributes":{"bold":true}},{"insert":" word\n"}])", "Bold word"},
        {R"([{"insert":{"image":"a.png"}},{"insert":"After\n"}])", "After"},
        {R"([{"insert":""},{"insert":"\n"}])", ""},
        {"Just a plain sentence", ""},
        {R"({"insert":"not a list"})", ""},
        {R"([{"insert":"x"}, 3])", ""},
        {"", ""},
        {R"([{"retain":3}])", ""},
    };
    // The raw description is printed on failure to tell which row broke, as the rows have no
    // names.
    for (const auto& c : cases)
        EXPECT_EQ(plainTextOfDescription(c.description), QString::fromUtf8(c.expected)) << c.description;
}

// A task is overdue once the clock is strictly past its due moment. A date means its midnight, so
// a task due on 5 March is already overdue at nine that morning but not at 00:00 exactly. Only
// "completed" lifts this; an unknown status such as "blocked" counts as unfinished.
TEST(TaskBoardModel, OverdueAgainstAFixedClock) {
    const DateTime dueMidnight = DateTime::local(2026, 3, 5);
    struct Case {
        const char* name;
        std::optional<DateTime> due;
        const char* status;
        DateTime now;
        bool overdue;
    } cases[] = {
        {"due today, in the morning", dueMidnight, "todo", DateTime::local(2026, 3, 5, 9), true},
        {"due today, at that very midnight", dueMidnight, "todo", dueMidnight, false},
        {"due tomorrow", DateTime::local(2026, 3, 6), "in_progress", DateTime::local(2026, 3, 5, 23, 59), false},
        {"completed long ago", dueMidnight, "completed", DateTime::local(2027, 1, 1), false},
        {"no due date", std::nullopt, "todo", DateTime::local(2027, 1, 1), false},
        {"unknown status", dueMidnight, "blocked", DateTime::local(2026, 3, 7), true},
    };
    for (const auto& c : cases) {
        Task t;
        t.dueDate = c.due;
        t.status = c.status;
        EXPECT_EQ(isOverdue(t, c.now), c.overdue) << c.name;
    }
}

// Both "high" and "medium" are indigo, and everything else falls to sage, including unknown and
// empty texts. The label also lowers the letters after the first, so "URGENT" becomes "Urgent".
TEST(TaskBoardModel, PriorityColoursAndLabels) {
    struct Case {
        const char* priority;
        QColor colour;
        const char* label;
    } cases[] = {
        {"high", kTaskIndigo, "High"}, {"medium", kTaskIndigo, "Medium"},
        {"low", kTaskSage, "Low"},     {"URGENT", kTaskSage, "Urgent"},
        {"", kTaskSage, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(priorityColor(c.priority), c.colour) << c.priority;
        EXPECT_EQ(capitalised(QString::fromUtf8(c.priority)), QString::fromUtf8(c.label));
    }
    // The table compares against the constants by name, so these two lines are what pins their
    // actual values.
    EXPECT_EQ(kTaskIndigo, QColor(0x63, 0x66, 0xF1));
    EXPECT_EQ(kTaskSage, QColor(0x6F, 0x8A, 0x7A));
}

TEST(TaskBoardModel, ColumnsTakeExactStatusesInListOrder) {
    std::vector<Task> tasks(5);
    const char* statuses[] = {"todo", "completed", "Todo", "todo", "archived"};
    for (int i = 0; i < 5; ++i) {
        // The title records the position in the list, so the checks below can tell which tasks
        // were picked and in what order.
        tasks[i].title = std::to_string(i);
        tasks[i].status = statuses[i];
    }
    // Has to stop the test on a wrong size, because the next lines index into the columns.
    ASSERT_EQ(taskColumns().size(), 3u);
    EXPECT_STREQ(taskColumns()[0].label, "To Do");
    EXPECT_STREQ(taskColumns()[1].status, "in_progress");
    const auto todo = tasksInColumn(tasks, "todo");
    ASSERT_EQ(todo.size(), 2u);
    EXPECT_EQ(todo[0]->title, "0");
    EXPECT_EQ(todo[1]->title, "3");
    EXPECT_TRUE(tasksInColumn(tasks, "in_progress").empty());
    EXPECT_EQ(tasksInColumn(tasks, "completed").size(), 1u);
}

AuthorProfile profile(int n, std::optional<std::string> penName) {
    AuthorProfile p;
    p.id = uuid(n);
    p.penName = std::move(penName);
    return p;
}

// Acceptance is expressed by acceptedAt being set at all; a pending member simply has none.
// Without a profile the row names nobody.
TeamMember member(int teamId, std::optional<AuthorProfile> who, bool accepted) {
    TeamMember m;
    m.teamId = uuid(teamId);
    if (who) m.profile = *who;
    if (accepted) m.acceptedAt = DateTime::utc(2026, 1, 1);
    return m;
}

// The member list is always assigned, so a team built with no members carries an empty list and
// not an absent one.
Team team(int id, std::string name, std::optional<AuthorProfile> owner, std::vector<TeamMember> members) {
    Team t;
    t.id = uuid(id);
    t.name = std::move(name);
    if (owner) t.owner = *owner;
    RecordList<TeamMember> list;
    for (const auto& m : members) list.push_back(m);
    t.members = list;
    return t;
}

// Owned teams come first in their own order, followed by teams joined through an accepted
// membership, each team once.
TEST(TaskBoardModel, TeamOptionsOwnedFirstThenAcceptedMembershipsOnce) {
    const std::vector<Team> owned{team(1, "Owls", std::nullopt, {}), team(2, "Larks", std::nullopt, {})};
    auto joined = member(3, std::nullopt, true);
    joined.team = team(3, "Crows", std::nullopt, {});
    auto pending = member(4, std::nullopt, false);
    pending.team = team(4, "Pending", std::nullopt, {});
    // Repeats team 1 under another name: duplicates are recognised by id, and the owned record's
    // name "Owls" is the one kept.
    auto alsoOwned = member(1, std::nullopt, true);
    alsoOwned.team = team(1, "Owls again", std::nullopt, {});
    // Accepted, but without a team record there is no name to offer, so it yields no option.
    auto noTeam = member(5, std::nullopt, true);
    const auto options = teamOptions(owned, {joined, pending, alsoOwned, noTeam});
    std::vector<std::string> names;
    for (const auto& o : options) names.push_back(o.name.toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Owls", "Larks", "Crows"}));
    EXPECT_EQ(options[2].id, uuid(3));
    EXPECT_TRUE(teamOptions({}, {}).empty());
}

// Each row asks for the members of team 2 and lists the labels expected in order, the owner first.
TEST(TaskBoardModel, MemberOptions) {
    const auto owner = profile(10, std::string("Ada"));
    const auto bo = profile(11, std::string("Bo"));
    const auto nameless = profile(12, std::nullopt);
    const auto pendingOne = profile(13, std::string("Pending"));
    struct Case {
        const char* name;
        std::vector<Team> owned;
        std::vector<TeamMember> memberships;
        std::vector<std::string> labels;
    };
    // The membership's own profile, "Me", must not show up: the labels come from the owner and
    // members inside the attached team.
    auto viaMembership = member(2, profile(99, std::string("Me")), true);
    viaMembership.team = team(2, "Crows", owner, {member(2, bo, true), member(2, pendingOne, false)});
    // Copied from the accepted one, so the missing acceptance is the only thing that can empty the
    // result.
    auto notAccepted = viaMembership;
    notAccepted.acceptedAt = std::nullopt;
    // Has the same id as the membership's team, so the lookup finds both and the empty name
    // decides which is used.
    auto nameMissingOwned = team(2, "", std::nullopt, {});
    // In the first row five member records give three labels: the owner is not repeated, the
    // nameless profile becomes "Unknown", and the pending member and the one without a profile are
    // dropped.
    const Case cases[] = {
        {"owner and accepted members, the owner once",
         {team(2, "Owls", owner,
               {member(2, owner, true), member(2, bo, true), member(2, nameless, true), member(2, pendingOne, false),
                member(2, std::nullopt, true)})},
         {},
         {"Ada", "Bo", "Unknown"}},
        {"an owned team with nobody in it", {team(2, "Owls", std::nullopt, {})}, {}, {}},
        {"a team the author only belongs to", {}, {viaMembership}, {"Ada", "Bo"}},
        {"an owned record without a name gives way to the membership's",
         {nameMissingOwned},
         {viaMembership},
         {"Ada", "Bo"}},
        {"a membership not yet accepted", {}, {notAccepted}, {}},
        {"a team that is no longer listed", {team(7, "Other", owner, {})}, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        for (const auto& m : memberOptions(uuid(2), c.owned, c.memberships)) labels.push_back(m.label.toStdString());
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

// Covers a missing project, a project without books and a full tree; only the first gives an empty
// list, since a project can itself be linked.
TEST(TaskBoardModel, LinkableElementsOfAProjectTree) {
    EXPECT_TRUE(linkableElements(std::nullopt).empty());

    tessarine_client::Project project;
    project.id = uuid(1);
    project.name = "Saga";
    EXPECT_EQ(linkableElements(project).size(), 1u);

    // The ids follow no order in the tree, so a result sorted by id would not pass for one in tree
    // order.
    tessarine_client::Scene s1, s2;
    s1.id = uuid(5);
    s1.title = "Storm";
    s2.id = uuid(6);
    s2.title = "Calm";
    tessarine_client::Chapter c1, c2;
    c1.id = uuid(4);
    c1.title = "Arrival";
    c1.scenes = RecordList<tessarine_client::Scene>{s1, s2};
    c2.id = uuid(7);
    c2.title = "Empty";  // no scene list at all
    tessarine_client::Draft d1, d2;
    d1.id = uuid(3);
    d1.name = "First";
    d1.chapters = RecordList<tessarine_client::Chapter>{c1, c2};
    d2.id = uuid(8);
    d2.name = "Second";
    tessarine_client::Book b1, b2;
    b1.id = uuid(2);
    b1.title = "One";
    b1.drafts = RecordList<tessarine_client::Draft>{d1, d2};
    b2.id = uuid(9);
    b2.title = "Two";
    // The second book has no drafts and the second draft no chapters; both must still be listed
    // themselves.
    project.books = RecordList<tessarine_client::Book>{b1, b2};

    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : linkableElements(project)) got.emplace_back(e.label.toStdString(), e.kind.toStdString());
    // Depth first, each parent before its children: all of book "One" with its drafts, chapters
    // and scenes comes before book "Two".
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Project: Saga", "project"},    {"Book: One", "book"},      {"Draft: First", "draft"},
        {"Chapter: Arrival", "chapter"}, {"Scene: Storm", "scene"},  {"Scene: Calm", "scene"},
        {"Chapter: Empty", "chapter"},   {"Draft: Second", "draft"}, {"Book: Two", "book"},
    };
    EXPECT_EQ(got, expected);
    // Index 4 follows project, book, draft and chapter, which makes it the scene "Storm" with id
    // 5; this checks that the element's own id is kept, not its parent's.
    EXPECT_EQ(linkableElements(project)[4].id, uuid(5));
}

}  // namespace tessarine_studio::task_board_model_test
