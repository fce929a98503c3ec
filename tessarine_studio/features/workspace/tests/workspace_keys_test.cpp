/*
 * Checks, as plain functions without a window, which workspace action a key press stands for and
 * which tool a letter opens. The first test runs a table of presses in different modes, the second
 * goes through the tool keys. A result of none means the press goes on to whoever handles it next.
 */
#include "features/workspace/workspace_keys.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tessarine_studio;

// The same key can differ by mode: Ctrl+F searches only in a manuscript, and Escape acts only in
// distraction-free mode. Pairs of rows with one condition changed hold these limits in place.
TEST(WorkspaceKeysTest, TheKeyTable) {
    using A = WorkspaceKeyAction;
    const auto ctrl = Qt::ControlModifier, meta = Qt::MetaModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool distractionFree;
        bool manuscript;
        A action;
        // The defaults are what a result without a position or tool must carry, so each row also
        // checks that no stray index or tool is set.
        int index = -1;
        const char* tool = "";
    };
    // Qt reports Shift+Tab as Backtab and a shifted digit by the sign it types, as with "@" for 2
    // on a US keyboard, so both forms are listed. Positions count from zero: Ctrl+1 gives 0 and
    // Ctrl+9 gives 8.
    const Case cases[] = {
        {"Escape in distraction-free mode", Qt::Key_Escape, {}, true, false, A::leaveDistractionFree},
        {"Escape outside it goes on", Qt::Key_Escape, {}, false, false, A::none},
        {"Shift+Escape goes on", Qt::Key_Escape, shift, true, false, A::none},
        {"Ctrl+Tab", Qt::Key_Tab, ctrl, false, false, A::nextTab},
        {"Meta+Tab acts the same", Qt::Key_Tab, meta, false, false, A::nextTab},
        {"Ctrl+Meta+Tab", Qt::Key_Tab, ctrl | meta, false, false, A::nextTab},
        {"Ctrl+Shift+Tab as Backtab", Qt::Key_Backtab, ctrl | shift, false, false, A::previousTab},
        {"Ctrl+Shift+Tab as Tab", Qt::Key_Tab, ctrl | shift, false, false, A::previousTab},
        {"plain Tab goes on", Qt::Key_Tab, {}, false, false, A::none},
        {"Ctrl+W closes even without a manuscript", Qt::Key_W, ctrl, false, false, A::closeTab},
        {"Ctrl+Shift+W goes on", Qt::Key_W, ctrl | shift, false, true, A::none},
        {"Ctrl+Backslash toggles the tree", Qt::Key_Backslash, ctrl, false, false, A::toggleTree},
        {"Ctrl+Shift+F toggles distraction-free", Qt::Key_F, ctrl | shift, false, false, A::toggleDistractionFree},
        {"Ctrl+F in a scene searches", Qt::Key_F, ctrl, false, true, A::searchRequest},
        {"Ctrl+F in a mind map goes on", Qt::Key_F, ctrl, false, false, A::none},
        {"Ctrl+Shift+T in a scene", Qt::Key_T, ctrl | shift, false, true, A::trackChangesRequest},
        {"Ctrl+Shift+T elsewhere goes on", Qt::Key_T, ctrl | shift, false, false, A::none},
        {"Ctrl+T goes on", Qt::Key_T, ctrl, false, true, A::none},
        {"Ctrl+Shift+C in a scene", Qt::Key_C, ctrl | shift, false, true, A::commentsRequest},
        {"Ctrl+C goes on (copy)", Qt::Key_C, ctrl, false, true, A::none},
        {"Ctrl+1", Qt::Key_1, ctrl, false, false, A::jumpTo, 0},
        {"Ctrl+9", Qt::Key_9, ctrl, false, false, A::jumpTo, 8},
        {"Ctrl+Shift+2 as @", Qt::Key_At, ctrl | shift, false, false, A::jumpTo, 1},
        {"Ctrl+Shift+5 as 5", Qt::Key_5, ctrl | shift, false, false, A::jumpTo, 4},
        {"Ctrl+0 goes on", Qt::Key_0, ctrl, false, false, A::none},
        {"1 alone goes on", Qt::Key_1, {}, false, false, A::none},
        {"Ctrl+Alt+Backslash toggles the rail", Qt::Key_Backslash, ctrl | alt, false, false, A::railToggleRequest},
        {"Ctrl+Alt+W in a scene opens the world tool", Qt::Key_W, ctrl | alt, false, true, A::toolRequest, -1, "world"},
        {"Ctrl+Alt+G", Qt::Key_G, ctrl | alt, false, true, A::toolRequest, -1, "goals"},
        {"Ctrl+Alt+Comma", Qt::Key_Comma, ctrl | alt, false, true, A::toolRequest, -1, "settings"},
        {"Ctrl+Alt+G outside a manuscript goes on", Qt::Key_G, ctrl | alt, false, false, A::none},
        {"Ctrl+Alt+Z is no tool", Qt::Key_Z, ctrl | alt, false, true, A::none},
    };
    // The row's name is added to each failure, since the values alone would not tell which press
    // went wrong.
    for (const Case& c : cases) {
        const WorkspaceKey key = workspaceKeyFor(c.key, c.mods, c.distractionFree, c.manuscript);
        EXPECT_EQ(key.action, c.action) << c.name;
        EXPECT_EQ(key.index, c.index) << c.name;
        EXPECT_EQ(key.tool, QString::fromLatin1(c.tool)) << c.name;
    }
}

TEST(WorkspaceKeysTest, EveryToolKeyNamesADistinctTool) {
    const int keys[] = {Qt::Key_G, Qt::Key_Q, Qt::Key_A,     Qt::Key_W, Qt::Key_L, Qt::Key_C, Qt::Key_T, Qt::Key_S,
                        Qt::Key_K, Qt::Key_R, Qt::Key_Comma, Qt::Key_I, Qt::Key_H, Qt::Key_D, Qt::Key_B, Qt::Key_Y};
    QStringList tools;
    for (int key : keys) tools << workspaceToolForKey(key);
    // Two keys with the same tool would shrink the list below the 16 keys asked.
    tools.removeDuplicates();
    EXPECT_EQ(tools.size(), 16);
    // Needed besides the count: a single key without a tool would add one empty string, which is
    // distinct too and would still make 16.
    EXPECT_FALSE(tools.contains(QString()));
    // A key outside the list gives an empty name.
    EXPECT_TRUE(workspaceToolForKey(Qt::Key_X).isEmpty());
}
