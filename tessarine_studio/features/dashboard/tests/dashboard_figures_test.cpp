// The dashboard's figures: the library counted by active drafts, the quest banner and completed
// quests, the order and the "due today" of tasks on the author's calendar, the sidebar's ages,
// the greeting, and the activity log's filter over a prepared list.

#include "features/dashboard/activity_log_section.h"
#include "features/dashboard/dashboard_figures.h"

#include "core/registry/registries.h"
#include "core/registry/tests/circle_kind.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "time_zone_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tessarine_studio::dashboard_figures_test {

using tessarine_client::ActivityLog;
using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::DateTime;
using tessarine_client::Draft;
using tessarine_client::EventComponent;
using tessarine_client::Project;
using tessarine_client::RecordList;
using tessarine_client::Scene;
using tessarine_client::Task;

using InZone = tessarine_testing::TimeZoneTest;

// Builds a draft from word counts: each inner list is a chapter and each number a scene, so {{10},
// {20, 30}} is 2 chapters with 3 scenes.
Draft draft(bool active, std::vector<std::vector<std::int64_t>> chapters) {
    Draft d;
    d.isActive = active;
    RecordList<Chapter> list;
    for (const auto& words : chapters) {
        Chapter c;
        RecordList<Scene> scenes;
        for (auto w : words) {
            Scene s;
            s.wordCount = w;
            scenes.push_back(s);
        }
        c.scenes = scenes;
        list.push_back(c);
    }
    d.chapters = list;
    return d;
}

// Each inner list is one book with its drafts in order, so {{}} is a project with one book and no
// drafts, unlike Project{}, whose books are never set.
Project project(std::vector<std::vector<Draft>> books) {
    Project p;
    RecordList<Book> list;
    for (auto& drafts : books) {
        Book b;
        RecordList<Draft> ds;
        for (auto& d : drafts) ds.push_back(d);
        b.drafts = ds;
        list.push_back(b);
    }
    p.books = list;
    return p;
}

TEST(DashboardFigures, TheLibraryCountsEachBookByItsActiveDraft) {
    struct Case {
        const char* name;
        std::vector<Project> projects;
        LibraryFigures expected;  // projects, books, drafts, chapters, scenes, words
        std::int64_t average;
    };
    // Drafts count whether active or not; chapters, scenes and words come from one draft per book.
    // In the third case that is 10 + 20 + 30 = 60 words over 3 scenes, average 20. Without an
    // active draft the last in the list is used: 3 + 4 = 7, and 7 / 2 is cut to 3. A negative
    // count adds no words but its scene still counts, so 9 / 2 gives 4. With no scenes the average
    // is 0.
    const std::vector<Case> cases = {
        {"nothing", {}, {0, 0, 0, 0, 0, 0}, 0},
        {"projects without books or scenes", {Project{}, project({{}})}, {2, 1, 0, 0, 0, 0}, 0},
        {"three drafts, the second active: its scenes only",
         {project({{draft(false, {{100, 200}}), draft(true, {{10}, {20, 30}}), draft(false, {{1000}})}})},
         {1, 1, 3, 2, 3, 60},
         20},
        {"no active draft: the newest", {project({{draft(false, {{5}}), draft(false, {{3, 4}})}})}, {1, 1, 2, 1, 2, 7}, 3},
        {"a negative count is none", {project({{draft(true, {{-50, 9}})}})}, {1, 1, 1, 1, 2, 9}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryFigures f = libraryFigures(c.projects);
        EXPECT_EQ(f.projects, c.expected.projects);
        EXPECT_EQ(f.books, c.expected.books);
        EXPECT_EQ(f.drafts, c.expected.drafts);
        EXPECT_EQ(f.chapters, c.expected.chapters);
        EXPECT_EQ(f.scenes, c.expected.scenes);
        EXPECT_EQ(f.words, c.expected.words);
        EXPECT_EQ(f.averagePerScene(), c.average);
    }
}

TEST(DashboardFigures, TheQuestBannerAndCompletedQuests) {
    struct Case {
        std::int64_t level, points, next;
        double fraction;
        std::int64_t remaining;
    };
    // The fraction is measured from the level's own starting points: level 2 starts at 100, so 200
    // of 300 is (200 - 100) / (300 - 100) = 0.5. Level 3 starts at 300; with next at 300 the span
    // is taken as 1, so 301 points give 1. Points beyond next hold the fraction at 1 and the
    // remainder at 0.
    for (const Case& c : std::vector<Case>{{1, 40, 100, 0.4, 60},
                                           {1, 150, 100, 1.0, 0},
                                           {2, 200, 300, 0.5, 100},
                                           {3, 300, 250, 0.0, 0},  // next at or below the start: a span of 1
                                           {3, 301, 300, 1.0, 0},
                                           {1, 0, 0, 0.0, 0}}) {
        const QuestBanner b = questBanner(c.level, c.points, c.next);
        EXPECT_DOUBLE_EQ(b.fraction, c.fraction) << c.level << " " << c.points << " " << c.next;
        EXPECT_EQ(b.remaining, c.remaining);
        EXPECT_EQ(b.nextLevel, c.level + 1);
    }
    tessarine_client::QuestBoard board;
    EXPECT_EQ(completedQuests(board), 0);
    auto entry = [](std::int64_t repeatable, std::int64_t completions) {
        tessarine_client::Quest quest;
        quest.repeatable = repeatable;
        tessarine_client::QuestBoardEntry e;
        e.quest = quest;
        e.completionsThisPeriod = completions;
        return e;
    };
    // A quest is complete when its completions reach its repeatable count: 1 of 1 does, 2 of 3
    // does not, so the board has one.
    const auto done = entry(1, 1);
    const auto open = entry(3, 2);
    board.entries = {done, open};
    EXPECT_EQ(completedQuests(board), 1);
}

Task task(const char* title, const char* status, const char* priority, std::optional<DateTime> due) {
    Task t;
    t.title = title;
    t.status = status;
    t.priority = priority;
    t.dueDate = due;
    return t;
}

std::vector<std::string> titles(const std::vector<Task>& tasks) {
    std::vector<std::string> out;
    for (const auto& t : tasks) out.push_back(t.title);
    return out;
}

TEST_F(InZone, TasksAreOrderedByRankThenDateThenTitleAndDueByTheLocalCalendar) {
    const std::vector<Task> mixed = {
        task("beta", "todo", "low", std::nullopt),
        task("Alpha", "todo", "low", std::nullopt),
        task("undated medium", "in_progress", "medium", std::nullopt),
        task("dated medium", "in_progress", "medium", DateTime::utc(2026, 6, 2)),
        task("high", "in_progress", "high", DateTime::utc(2026, 6, 9)),
    };
    // Sorts a copy, so tasksInProgress below still gets the mixed order and must sort for itself.
    std::vector<Task> sorted = mixed;
    std::stable_sort(sorted.begin(), sorted.end(), taskBefore);
    // Rank goes first: high leads although its date, 9 June, is later than the 2nd. Within a rank
    // a dated task precedes an undated one, and undated ones go by title, so Alpha passes beta.
    EXPECT_EQ(titles(sorted), (std::vector<std::string>{"high", "dated medium", "undated medium", "Alpha", "beta"}));
    EXPECT_EQ(titles(tasksInProgress(mixed)), (std::vector<std::string>{"high", "dated medium", "undated medium"}));
    // An empty priority ranks with low.
    for (auto [priority, rank] : std::vector<std::pair<const char*, int>>{{"high", 0}, {"medium", 1}, {"low", 2}, {"", 2}})
        EXPECT_EQ(taskRank(priority), rank) << priority;
    EXPECT_EQ(priorityColour("medium"), QColor::fromRgba(0xFF6366F1));
    EXPECT_EQ(priorityColour("low"), QColor::fromRgba(0xFF6F8A7A));

    // Two hours east of UTC (Tokyo is nine), a task due tomorrow is a local midnight stored as the
    // previous day in UTC: not due today.
    struct Case {
        const char* zone;
        DateTime now;
        std::vector<std::string> dueToday;
    };
    // The zone is set before the DateTime::local calls, which read their arguments as clock time
    // in it.
    inZone("Asia/Tokyo");
    const auto tokyoTomorrow = DateTime::local(2026, 6, 2).toUtc();  // 2026-06-01 15:00 UTC
    const auto tokyoToday = DateTime::local(2026, 6, 1, 18).toUtc();
    // Both open tasks fall on 1 June in UTC, at 15:00 and 09:00, so comparing UTC dates would take
    // both. The completed one shares the second time and is left out for its status.
    const std::vector<Task> inTokyo = {task("tomorrow", "todo", "low", tokyoTomorrow),
                                       task("today", "in_progress", "low", tokyoToday),
                                       task("done today", "completed", "high", tokyoToday)};
    const QDate tokyoDay = DateTime::local(2026, 6, 1, 23).toQDateTime().toLocalTime().date();
    EXPECT_EQ(titles(tasksDueToday(inTokyo, tokyoDay)), std::vector<std::string>{"today"});
    // A day later the task from the 1st is no longer listed: an overdue task is not due today.
    EXPECT_EQ(titles(tasksDueToday(inTokyo, tokyoDay.addDays(1))), std::vector<std::string>{"tomorrow"});

    inZone("America/Los_Angeles");
    // 20:00 in Los Angeles is already tomorrow in UTC.
    const auto evening = DateTime::local(2026, 6, 1, 20).toUtc();
    // Los Angeles is 7 hours behind UTC in June, so the due time is stored as 03:00 on 2 June, yet
    // it must count for the 1st.
    EXPECT_TRUE(isDueToday(task("evening", "todo", "low", evening), QDate(2026, 6, 1)));
    EXPECT_FALSE(isDueToday(task("evening", "todo", "low", evening), QDate(2026, 6, 2)));
}

TEST_F(InZone, SidebarAgesAtTheirBoundariesThenTheLocalDate) {
    // The last case prints a local date, so the zone is fixed to make it 4 March wherever the test
    // runs.
    inZone("UTC");
    const DateTime now = DateTime::utc(2026, 3, 11, 12);
    constexpr std::int64_t s = 1'000'000;
    // A negative age gives a moment after now.
    auto ago = [&](std::int64_t micros) { return DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - micros); };
    struct Case {
        std::int64_t age;
        const char* text;
    };
    // Ages are cut, not rounded: 119 s is 1m and 23 h 59 min is still 23h. At exactly 7 days the
    // age gives way to the date, 11 March less 7 days. A time in the future reads as Just now.
    for (const Case& c : std::vector<Case>{{30 * s, "Just now"},
                                           {-60 * s, "Just now"},
                                           {119 * s, "1m ago"},
                                           {61 * 60 * s, "1h ago"},
                                           {(23 * 60 + 59) * 60 * s, "23h ago"},
                                           {(6 * 24 + 23) * 3600 * s, "6d ago"},
                                           {7 * 24 * 3600 * s, "Mar 4"}})
        EXPECT_EQ(formatTimestamp(ago(c.age), now), QString::fromLatin1(c.text)) << c.age;
    EXPECT_EQ(formatTimestamp(std::nullopt, now), QString());
}

TEST(DashboardFigures, TheGreetingNamesThePenNameOrAuthor) {
    tessarine_client::AuthorProfile p;
    EXPECT_EQ(greetingName(nullptr), QStringLiteral("Author"));
    EXPECT_EQ(greetingName(&p), QStringLiteral("Author"));
    // Spaces alone count as no pen name.
    p.penName = std::string("   ");
    EXPECT_EQ(greetingName(&p), QStringLiteral("Author"));
    // A name with other characters comes back as it is, outer spaces included.
    p.penName = std::string(" Mara ");
    EXPECT_EQ(greetingName(&p), QStringLiteral(" Mara "));
}

TEST(DashboardFigures, AComponentLooksAsTheKindThatAnswersToItSaysElseAsTheDashboardsOwn) {
    Registries none;
    EXPECT_EQ(componentStyle(none, EventComponent::collaboration).label, QStringLiteral("Collaboration"));
    EXPECT_EQ(componentStyle(none, EventComponent::collaboration).icon, QStringLiteral("people_outlined"));
    EXPECT_EQ(componentStyle(none, EventComponent::server).colour, QColor::fromRgba(0xFF607D8B));

    Registries registered;
    // The registered kind answers for collaboration, so its label, icon and colour must replace
    // the built-in ones checked above.
    testing::addCircleKind(registered, EventComponent::collaboration);
    const ComponentStyle style = componentStyle(registered, EventComponent::collaboration);
    EXPECT_EQ(style.label, QStringLiteral("Circle"));
    EXPECT_EQ(style.icon, QStringLiteral("circle"));
    EXPECT_EQ(style.colour, QColor::fromRgba(0xFF123456));
    // The others keep the dashboard's look.
    EXPECT_EQ(componentStyle(registered, EventComponent::scene).label, QStringLiteral("Scene"));

    // Every component, in the type's order, each with its look.
    ASSERT_EQ(allComponents().size(), 14u);
    EXPECT_EQ(allComponents().front(), EventComponent::project);
    EXPECT_EQ(allComponents().back(), EventComponent::server);
    const auto styles = componentStyles(registered);
    // A wrong size stops the test here, before the lookups below could read past the end. The list
    // is indexed by the enum's value, so its order must follow the type's.
    ASSERT_EQ(styles.size(), 14u);
    EXPECT_EQ(styles[static_cast<std::size_t>(EventComponent::collaboration)].label, QStringLiteral("Circle"));
    EXPECT_EQ(styles[static_cast<std::size_t>(EventComponent::book)].label, QStringLiteral("Book"));
}

ActivityLog entry(EventComponent component, const char* description, std::optional<std::string> sub = std::nullopt) {
    ActivityLog a;
    a.component = component;
    a.description = description;
    a.subDescription = sub;
    return a;
}

TEST(ActivityLogFilter, OnePassByComponentAndLowerCasedQuery) {
    // The second line is present, absent or an empty string. The first entry ends in a quote and
    // its second line begins with "in", for the query that must not join the two.
    const std::vector<ActivityLog> log = {
        entry(EventComponent::chapter, "Chapter created \"Dawn\"", std::string("in Draft 1")),
        entry(EventComponent::scene, "Created scene \"Pier\""),
        entry(EventComponent::scene, "Renamed scene to \"Quay\"", std::string("")),
        entry(EventComponent::book, "Edited book \"Arrival\"", std::string("in Saga")),
        entry(EventComponent::book, "Created book \"Tide\""),
    };
    const ActivityLogIndex index(&log);
    struct Case {
        std::optional<EventComponent> component;
        const char* query;
        std::vector<int> rows;
    };
    // Rows are positions in the log, in log order. Case is ignored, and both conditions must hold:
    // "created" also occurs in rows 0 and 1, but only row 4 is a book as well.
    for (const Case& c : std::vector<Case>{
             {std::nullopt, "", {0, 1, 2, 3, 4}},
             {EventComponent::scene, "", {1, 2}},
             {std::nullopt, "CHAPTER", {0}},
             {std::nullopt, "saga", {3}},  // the second line matches
             {std::nullopt, " ", {0, 1, 2, 3, 4}},
             {EventComponent::book, "created", {4}},
             {std::nullopt, "nothing like it", {}},
             {std::nullopt, "\"\nin", {}},  // never across a description and its second line
             {std::nullopt, "\"tide\"", {4}},  // at the very end of the log
             {std::nullopt, "e", {0, 1, 2, 3, 4}},
         })
        EXPECT_EQ(index.apply(c.component, QString::fromLatin1(c.query)), c.rows) << c.query;
    // Counts are by component over the whole log, whatever was searched before.
    EXPECT_EQ(index.count(EventComponent::scene), 2);
    EXPECT_EQ(index.count(EventComponent::server), 0);
    EXPECT_EQ(index.total(), 5);
    // A null log acts as an empty one.
    const ActivityLogIndex empty(nullptr);
    EXPECT_TRUE(empty.apply(std::nullopt, QString()).empty());
    EXPECT_EQ(activityTimeLine(std::nullopt), QString(QChar(0x2014)));
}

// The one search over the whole log finds what a search of each text finds, for queries that
// hit often, rarely, at the ends of fields and in both lines of one entry.
TEST(ActivityLogFilter, TheSearchOverTheWholeLogFindsWhatEachTextHolds) {
    // Short pieces that can join into longer matches, mixed case, a letter beyond ASCII and a line
    // break, so a match may span several words or hold a newline within one text.
    const char* words[] = {"Dawn", "pier", "Pi", "e", "QUAY", "tide", "in", "Saga", "\u00c9t\u00e9", "\n"};
    std::vector<ActivityLog> log;
    // The fixed seed builds the same log on each run. Unsigned overflow wraps by definition, and
    // the higher bits are used because the low bits of such a generator repeat quickly.
    unsigned seed = 7;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 10; };
    for (int i = 0; i < 2000; ++i) {
        std::string description, sub;
        // The word, then the space after it: the operands of + would come in the compiler's order.
        for (unsigned w = next() % 4; w-- > 0;) {
            description += words[next()];
            if (next() % 2) description += " ";
        }
        for (unsigned w = next() % 3; w-- > 0;) sub += words[next()];
        const EventComponent kinds[] = {EventComponent::book, EventComponent::chapter, EventComponent::scene};
        // About one entry in three gets no second line; the text made for it is then dropped.
        log.push_back(entry(kinds[i % 3], description.c_str(),
                            next() % 3 ? std::optional<std::string>(sub) : std::nullopt));
    }
    const ActivityLogIndex index(&log);
    // Among these are a trailing space, which must count, a line break, two words run together,
    // and "x", which none of the words contains.
    for (const char* query : {"e", "E", "pi", "pier", "dawn pier", "in\nsaga", "\u00e9t\u00c9", "a", "tidetide", "quay ", "x"}) {
        const QString wanted = QString::fromUtf8(query).toLower();
        for (const std::optional<EventComponent> component : {std::optional<EventComponent>(), std::optional(EventComponent::scene)}) {
            // The slow, plain answer: each text is lowered and searched by itself, so no match can
            // cross from a description to its second line. An absent second line is searched as
            // empty and matches none of these queries.
            std::vector<int> expected;
            for (int i = 0; i < static_cast<int>(log.size()); ++i) {
                const ActivityLog& a = log[static_cast<std::size_t>(i)];
                if (component && a.component != *component) continue;
                if (QString::fromStdString(a.description).toLower().contains(wanted) ||
                    QString::fromStdString(a.subDescription.value_or("")).toLower().contains(wanted))
                    expected.push_back(i);
            }
            // The query goes in as typed, so the index has to lower it for itself.
            EXPECT_EQ(index.apply(component, QString::fromUtf8(query)), expected) << query;
        }
    }
}

}  // namespace tessarine_studio::dashboard_figures_test
