// The quests section's arithmetic and rules, and the celebration queue's: each completion once,
// also when a fetch brings back one already seen.
#include "features/quests/quest_model.h"

#include "ui/theme/tessarine_colors.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

namespace tc = tessarine_client;

// The four numbers are goal, amount so far, completions allowed in a period and completions
// already made. entry(weekly, 4, 1, 3, 2) is thus a quest at 1 of 4 on its third round, with two
// of three rounds finished. All are plain 64-bit integers, so a swapped pair still compiles and
// only shows as a wrong expectation.
tc::QuestBoardEntry entry(tc::QuestCadence cadence, std::int64_t goal, std::int64_t current, std::int64_t repeatable,
                          std::int64_t completions, const char* name = "Q") {
    tc::Quest q;
    q.name = name;
    q.cadence = cadence;
    q.goalType = tc::QuestGoalType::scenesCreated;
    q.goalAmount = goal;
    q.pointsReward = 10;
    q.repeatable = repeatable;
    tc::QuestBoardEntry e;
    e.quest = q;
    e.currentAmount = current;
    e.completionsThisPeriod = completions;
    return e;
}

// The rows fix where a level begins as well as where it ends: level 3 ending at 600 with a span of
// 300 begins at 300, and level 2 ending at 300 with a span of 200 begins at 100. Progress is
// points minus that start, held between 0 and the span, so 350 points at level 3 give 50, while
// 700 would give 400 and is held at 300.
TEST(QuestModel, LevelCardArithmetic) {
    struct Case {
        std::int64_t level, points, next;
        std::int64_t progress, span, left;
        const char* line;
    } cases[] = {
        {3, 350, 600, 50, 300, 250, "250 points to level 4"},
        {3, 700, 600, 300, 300, 0, "0 points to level 4"},  // points above the next level: full, none left
        {1, 0, 100, 0, 100, 100, "100 points to level 2"},
        {2, 90, 300, 0, 200, 210, "210 points to level 3"},  // below the level's start: empty
        {4, 600, 600, 0, 1, 0, "0 points to level 5"},      // a span of nothing counts as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const LevelProgress p = levelProgress(c.level, c.points, c.next);
        EXPECT_EQ(p.progress, c.progress);
        EXPECT_EQ(p.span, c.span);
        EXPECT_EQ(p.pointsLeft, c.left);
        // The span is at least 1 in every row, the empty one included, so this division has no
        // zero below the line.
        EXPECT_DOUBLE_EQ(p.fraction, double(c.progress) / double(c.span));
        // The same three numbers go through a board, so the text on the card has to agree with the
        // points left computed above.
        tc::QuestBoard board;
        board.questLevel = c.level;
        board.questPoints = c.points;
        board.nextLevelAt = c.next;
        EXPECT_EQ(pointsToNextLevel(board), QString::fromUtf8(c.line));
    }
}

// Completions against the allowed number decide whether a quest is done, not the current amount.
// At 7 of 2 with one of two completions the quest stays open: the bar stops at 1.0 while the text
// keeps the raw 7/2. With all completions made the bar is full and the text is Done even though
// the amount is back at 0. The repeat line is empty for a quest that can be completed once.
TEST(QuestModel, DoneRuleBarsAndRepeatLines) {
    struct Case {
        const char* name;
        tc::QuestBoardEntry e;
        bool done;
        double fraction;
        const char* progress;
        const char* repeat;
    } cases[] = {
        {"open", entry(tc::QuestCadence::daily, 5, 2, 1, 0), false, 0.4, "2/5", ""},
        {"twice of three", entry(tc::QuestCadence::weekly, 4, 1, 3, 2), false, 0.25, "1/4", "Completed 2/3 times this weekly"},
        {"three of three", entry(tc::QuestCadence::weekly, 4, 0, 3, 3), true, 1.0, "Done", "Completed 3/3 times this weekly"},
        {"beyond the goal, not done", entry(tc::QuestCadence::monthly, 2, 7, 2, 1), false, 1.0, "7/2", "Completed 1/2 times this monthly"},
        {"done once", entry(tc::QuestCadence::daily, 1, 0, 1, 1), true, 1.0, "Done", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(questDone(c.e), c.done);
        EXPECT_DOUBLE_EQ(questFraction(c.e), c.fraction);
        EXPECT_EQ(questProgressText(c.e), QString::fromUtf8(c.progress));
        EXPECT_EQ(questRepeatLine(c.e), QString::fromUtf8(c.repeat));
    }
}

TEST(QuestModel, GroupsByCadenceInTheirOrderLeavingOutEmptyOnes) {
    tc::QuestBoard board;
    // Only the first element names std::pair; it fixes the type that the other braces are
    // converted to. Monthly comes first and the cadences alternate, so neither the group order nor
    // the grouping can come out right by merely following the input.
    for (auto [cadence, name] : {std::pair{tc::QuestCadence::monthly, "m1"}, {tc::QuestCadence::weekly, "w1"},
                                 {tc::QuestCadence::monthly, "m2"}, {tc::QuestCadence::weekly, "w2"}})
        board.entries.push_back(entry(cadence, 1, 0, 1, 0, name));
    const auto groups = groupByCadence(board);
    // This is an ASSERT because the lines below index into the groups, and going on with fewer
    // than two would read past the end.
    ASSERT_EQ(groups.size(), 2u) << "no daily group";
    EXPECT_EQ(groups[0].cadence, tc::QuestCadence::weekly);
    EXPECT_EQ(groups[0].entries[0].quest->name, "w1");
    EXPECT_EQ(groups[0].entries[1].quest->name, "w2");
    EXPECT_EQ(groups[1].entries[1].quest->name, "m2");
    EXPECT_EQ(cadenceLabel(tc::QuestCadence::daily), QStringLiteral("Daily"));
}

// Both an unknown name, such as rocket, and an absent one fall back to emoji_events, and task is
// the one known name shown under a different icon. The colour numbers are in Qt's alpha, red,
// green, blue order, so the leading FF makes them opaque.
TEST(QuestModel, IconsAndRankColours) {
    struct Icon {
        std::optional<std::string> name;
        const char* shown;
    } icons[] = {{"bolt", "bolt"},           {"task", "task_alt"}, {"movie", "movie"},      {"download", "download"},
                 {"history", "history"},     {"forum", "forum"},   {"public", "public"},    {"menu_book", "menu_book"},
                 {"auto_stories", "auto_stories"}, {"edit", "edit"}, {"flag", "flag"},
                 {"rocket", "emoji_events"}, {std::nullopt, "emoji_events"}};
    for (const auto& i : icons) EXPECT_EQ(questIcon(i.name), QString::fromLatin1(i.shown)) << i.shown;
    EXPECT_EQ(rankColour(1), QColor::fromRgba(0xFFD4AF37));
    EXPECT_EQ(rankColour(2), TessarineColors::mist);
    EXPECT_EQ(rankColour(3), QColor::fromRgba(0xFFB87333));
    EXPECT_EQ(rankColour(4), TessarineColors::softInk);
}

// An id is refused in each of three states: waiting, on screen, and acknowledged earlier. The test
// walks one completion through all three while a second waits behind it, which also shows that
// they are taken in the order offered.
TEST(QuestModel, TheQueueShowsEachCompletionOnce) {
    auto completion = [](const char* id) {
        tc::QuestCompletion c;
        c.id = tc::UuidValue::parse(id);
        c.questName = id;
        return c;
    };
    const auto a = completion("7a3c0003-0000-4000-8000-00000000000a");
    const auto b = completion("7a3c0003-0000-4000-8000-00000000000b");
    CelebrationQueue queue;
    EXPECT_TRUE(queue.offer(a));
    EXPECT_FALSE(queue.offer(a)) << "already waiting";
    EXPECT_TRUE(queue.offer(b));
    ASSERT_EQ(queue.takeNext()->id, a.id);
    EXPECT_FALSE(queue.offer(a)) << "on screen";
    // Acknowledging before clearing leaves no step at which the id is neither on screen nor
    // remembered as seen.
    queue.acknowledged(a.id);
    queue.clearCurrent();
    EXPECT_FALSE(queue.offer(a)) << "seen in this run: a fetch under way brings it back";
    ASSERT_EQ(queue.takeNext()->id, b.id);
    // Nothing cleared b after it was taken, yet nothing may be current once a take has found the
    // queue empty.
    EXPECT_FALSE(queue.takeNext().has_value());
    EXPECT_FALSE(queue.current().has_value());
}

}  // namespace
}  // namespace tessarine_studio
