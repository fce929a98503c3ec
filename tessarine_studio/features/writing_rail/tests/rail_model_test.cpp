/*
 * Exercises the state behind the two tool rails without their widgets. The writing rail's model
 * starts from a configuration or from what an earlier rail of the same run remembered, then takes
 * over the stored preferences, and after that changes through taps and requests. Whether the panel
 * is open and whether the rail is collapsed are separate facts, and the panel is visible only when
 * it is open and the rail is not collapsed. The second model follows similar rules but knows its
 * panels by text ids and stores nothing.
 */
#include "features/writing_rail/editor_right_toolbar_model.h"
#include "features/writing_rail/rail_model.h"
#include "features/writing_rail/writing_tool.h"

#include "core/preferences/preference_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tessarine_studio;

namespace writing_rail_tests {

namespace {

TEST(WritingTool, StoredToolRule) {
    struct Case {
        std::optional<qint64> index;
        bool aiEnabled;
        WritingTool expected;
    };
    // Indexes run from 0 to 15, so -1 and 16 fall back to the default just like a missing value.
    // 11 is kept with AI on and replaced with AI off, while 7 and 15 do not depend on it.
    const Case cases[] = {
        {std::nullopt, true, WritingTool::comments},  // nothing stored: the default
        {-1, true, WritingTool::comments},
        {16, true, WritingTool::comments},
        {7, false, WritingTool::search},
        {15, false, WritingTool::style},
        {11, true, WritingTool::aiAssist},
        {11, false, WritingTool::comments},  // AI tools only while AI is on
        {12, false, WritingTool::comments},
        {1, false, WritingTool::questTracker},  // the quest tracker comes back whatever quests say
    };
    // The default passed in is comments, so the fallback cases are told apart from tools that were
    // really restored. The -99 only labels a missing index in a failure message.
    for (const Case& c : cases)
        EXPECT_EQ(resolvePersistedTool(c.index, WritingTool::comments, c.aiEnabled), c.expected)
            << (c.index ? *c.index : -99) << " ai " << c.aiEnabled;
}

TEST(WritingTool, BadgeTexts) {
    // 99 is the last count shown exactly. Zero and negative counts give no text at all, not an
    // empty one, so there is no badge to draw.
    const std::pair<int, std::optional<QString>> cases[] = {
        {0, std::nullopt},          {-3, std::nullopt},           {1, QStringLiteral("1")},
        {99, QStringLiteral("99")}, {100, QStringLiteral("99+")}, {4321, QStringLiteral("99+")}};
    for (const auto& [count, text] : cases) EXPECT_EQ(railBadgeText(count), text) << count;
}

TEST(WritingTool, NamesLabelsAndButtons) {
    EXPECT_EQ(writingToolLabel(WritingTool::goals), QStringLiteral("Goals & Insights"));
    EXPECT_EQ(writingToolLabel(WritingTool::revisions), QStringLiteral("Snapshots"));
    EXPECT_EQ(writingToolLabel(WritingTool::blogExport), QStringLiteral("Copy for Blog"));
    // Each index below the count must yield a tool, since the result is dereferenced unchecked.
    // The round trip through the name also fails if two tools share one.
    for (int i = 0; i < kWritingToolCount; ++i) {
        const WritingTool tool = *writingToolAt(i);
        EXPECT_EQ(writingToolByName(writingToolName(tool)), tool);
    }
    EXPECT_FALSE(writingToolByName(QStringLiteral("nope")));
    // The two flags are AI and quests, in that order. Each hides only its own tools; settings
    // stays with both off.
    EXPECT_FALSE(isWritingToolShown(WritingTool::aiChat, false, true));
    EXPECT_FALSE(isWritingToolShown(WritingTool::questTracker, true, false));
    EXPECT_TRUE(isWritingToolShown(WritingTool::settings, false, false));
    EXPECT_TRUE(isSceneBoundTool(WritingTool::style));
    EXPECT_FALSE(isSceneBoundTool(WritingTool::search));
}

TEST(RailModel, FirstRunOpensTheDefaultToolOnceThePreferencesAreRead) {
    RailRunMemory memory;
    RailModel rail({WritingTool::goals, false, false}, true, memory);
    EXPECT_EQ(rail.activeTool(), WritingTool::goals);
    // The panel stays shut until the preferences are read, so a user who had closed it does not
    // see it open for a moment.
    EXPECT_FALSE(rail.panelOpen());
    rail.applyStored({}, true, memory);  // nothing stored: an absent panel flag counts as open
    EXPECT_TRUE(rail.panelOpen());
    EXPECT_FALSE(rail.collapsed());
    EXPECT_EQ(memory.panelOpen, true);
    // Only the panel flag is noted. The tool was a default and not a choice, so no index is
    // remembered for it.
    EXPECT_FALSE(memory.toolIndex);
}

TEST(RailModel, ALaterRailStartsFromWhatTheRunRemembers) {
    RailRunMemory memory;
    RailModel first({WritingTool::goals, false, false}, true, memory);
    // The tap also opens the panel, which the configuration had closed; that is why the second
    // rail starts open.
    first.tapTool(WritingTool::search);
    first.toggleCollapsed();
    // The state passes to the next rail only through this call. The second rail has it at
    // construction, without applyStored.
    first.remember(memory);
    RailModel second({WritingTool::goals, false, false}, true, memory);
    EXPECT_EQ(second.activeTool(), WritingTool::search);
    EXPECT_TRUE(second.panelOpen());
    EXPECT_TRUE(second.collapsed());
}

TEST(RailModel, TapsRequestsAndCollapse) {
    RailRunMemory memory;
    // The three settings are the default tool, whether the panel is open and whether the rail is
    // collapsed.
    RailModel rail({WritingTool::goals, true, false}, true, memory);
    rail.tapTool(WritingTool::goals);  // the tool shown: nothing changes
    EXPECT_TRUE(rail.panelOpen());
    rail.closePanel();
    rail.tapTool(WritingTool::goals);  // closed: opens
    EXPECT_TRUE(rail.panelOpen());

    // A request for the tool shown closes it; the next opens it again.
    EXPECT_TRUE(rail.requestTool(WritingTool::goals, true, true));
    EXPECT_FALSE(rail.panelOpen());
    EXPECT_TRUE(rail.requestTool(WritingTool::goals, true, true));
    EXPECT_TRUE(rail.panelOpen());

    // A request always expands a collapsed rail.
    rail.toggleCollapsed();
    EXPECT_FALSE(rail.panelVisible());
    // The panel was open but hidden by the collapse. The request brings it into view and must not
    // take the toggle path, which would close it.
    EXPECT_TRUE(rail.requestTool(WritingTool::goals, true, true));
    EXPECT_FALSE(rail.collapsed());
    EXPECT_TRUE(rail.panelOpen());

    // Ignored requests.
    EXPECT_FALSE(rail.requestTool(WritingTool::aiChat, false, true));
    EXPECT_FALSE(rail.requestTool(WritingTool::questTracker, true, false));
    EXPECT_EQ(rail.activeTool(), WritingTool::goals);
}

TEST(RailModel, WorldNodeRequestKeepsTheCollapsedState) {
    RailModel rail({WritingTool::comments, false, true}, false, RailRunMemory{});
    rail.showWorldNode(QStringLiteral("n1"));
    EXPECT_EQ(rail.activeTool(), WritingTool::world);
    EXPECT_TRUE(rail.panelOpen());
    // Unlike requestTool, showing a world node does not expand the rail. The panel is open with
    // the node waiting, and appears once the rail is expanded.
    EXPECT_TRUE(rail.collapsed());
    EXPECT_FALSE(rail.panelVisible());
    EXPECT_EQ(rail.worldNodeToFocus(), QStringLiteral("n1"));
}

TEST(RailModel, StoredValuesRoundTripThroughThePreferenceStore) {
    QTemporaryDir dir;
    PreferenceStore store(dir.filePath(QStringLiteral("prefs.ini")));
    // An untouched store gives an empty index, not 0, which would be a valid tool.
    EXPECT_FALSE(readRailPreferences(store).toolIndex);
    writeRailPreferences(store, true, 7, false);
    const StoredRailState stored = readRailPreferences(store);
    EXPECT_EQ(stored.collapsed, true);
    EXPECT_EQ(stored.toolIndex, 7);
    EXPECT_EQ(stored.panelOpen, false);

    RailRunMemory memory;
    RailModel rail({WritingTool::goals, true, false}, true, memory);
    rail.applyStored(stored, true, memory);
    EXPECT_EQ(rail.activeTool(), WritingTool::search);
    EXPECT_TRUE(rail.collapsed());
    EXPECT_FALSE(rail.panelOpen());
    // A stored AI tool while AI is off gives the default.
    rail.applyStored({false, 11, true}, false, memory);
    EXPECT_EQ(rail.activeTool(), WritingTool::goals);
}

TEST(EditorRightToolbarModel, StartsOnTheFirstPanelOpen) {
    EditorRightToolbarModel rail({QStringLiteral("goals"), QStringLiteral("panels"), QStringLiteral("art")});
    // The first id is active from the start, with the panel open.
    EXPECT_EQ(rail.activeIndex(), 0);
    EXPECT_TRUE(rail.panelVisible());
    EXPECT_TRUE(rail.highlighted(QStringLiteral("goals")));
}

TEST(EditorRightToolbarModel, TappingTheActiveButtonOpensAClosedPanelOnly) {
    EditorRightToolbarModel rail({QStringLiteral("goals"), QStringLiteral("panels")});
    rail.tap(QStringLiteral("goals"));
    EXPECT_TRUE(rail.panelOpen());
    rail.closePanel();
    // A closed panel leaves no button highlighted, though its id stays active and the index is
    // still 0.
    EXPECT_FALSE(rail.highlighted(QStringLiteral("goals")));
    rail.tap(QStringLiteral("goals"));
    EXPECT_TRUE(rail.panelOpen());
    EXPECT_EQ(rail.activeIndex(), 0);
}

TEST(EditorRightToolbarModel, CollapseKeepsThePanelThatWasOpen) {
    EditorRightToolbarModel rail({QStringLiteral("goals"), QStringLiteral("panels")});
    rail.tap(QStringLiteral("panels"));
    rail.toggleCollapsed();
    EXPECT_FALSE(rail.panelVisible());
    rail.toggleCollapsed();
    // Collapsing does not touch the open flag, so expanding shows the same panel again without a
    // tap.
    EXPECT_TRUE(rail.panelVisible());
    EXPECT_EQ(rail.activeIndex(), 1);
}

TEST(EditorRightToolbarModel, ARebuildWithoutTheActiveIdShowsTheFirstUnhighlighted) {
    EditorRightToolbarModel rail({QStringLiteral("goals"), QStringLiteral("panels")});
    rail.tap(QStringLiteral("panels"));
    // The active id "panels" is gone. The index falls back to 0 so that there is something to
    // show, but neither button is highlighted, because neither was chosen.
    rail.setIds({QStringLiteral("goals"), QStringLiteral("art")});
    EXPECT_EQ(rail.activeIndex(), 0);
    EXPECT_FALSE(rail.highlighted(QStringLiteral("goals")));
    EXPECT_FALSE(rail.highlighted(QStringLiteral("art")));
}

}  // namespace

}  // namespace writing_rail_tests
