/*
 * Maps a key press, its modifiers and the state of the view to one workspace action, or to an
 * empty result when the key means nothing here. The tests in workspaceKeyFor() run in order and
 * the first match wins; it draws on a letter table for the tools and on a digit lookup for tab
 * jumps, and nothing is stored between calls.
 */
#include "features/workspace/workspace_keys.h"

namespace tessarine_studio {

namespace {

// A writing rail tool's name. The rail's Timeline Events tool is called "timeline", as the
// record kind is; the kind check tells the two apart by this wrapper.
QString railTool(const char* name) { return QString::fromLatin1(name); }

}  // namespace

QString workspaceToolForKey(int key) {
    switch (key) {
        case Qt::Key_G:
            return railTool("goals");
        case Qt::Key_Q:
            return railTool("questTracker");
        case Qt::Key_A:
            return railTool("tags");
        case Qt::Key_W:
            return railTool("world");
        case Qt::Key_L:
            return railTool("timeline");
        case Qt::Key_C:
            return railTool("comments");
        case Qt::Key_T:
            return railTool("trackChanges");
        case Qt::Key_S:
            return railTool("search");
        case Qt::Key_K:
            return railTool("spellcheck");
        case Qt::Key_R:
            return railTool("revisions");
        case Qt::Key_Comma:
            return railTool("settings");
        case Qt::Key_I:
            return railTool("aiAssist");
        case Qt::Key_H:
            return railTool("aiChat");
        case Qt::Key_D:
            return railTool("readAloud");
        case Qt::Key_B:
            return railTool("blogExport");
        case Qt::Key_Y:
            return railTool("style");
        default:
            // The empty string tells workspaceKeyFor() that the key has no tool.
            return {};
    }
}

namespace {

// The digit 1..9 of the key, also as Shift turns it into a symbol on a US layout; 0 otherwise.
int digitOf(int key) {
    // Qt numbers the digit keys in sequence, so Key_5 - Key_0 is 5. Key_0 itself falls through to
    // the default.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) return key - Qt::Key_0;
    switch (key) {
        case Qt::Key_Exclam:
            return 1;
        case Qt::Key_At:
            return 2;
        case Qt::Key_NumberSign:
            return 3;
        case Qt::Key_Dollar:
            return 4;
        case Qt::Key_Percent:
            return 5;
        case Qt::Key_AsciiCircum:
            return 6;
        case Qt::Key_Ampersand:
            return 7;
        case Qt::Key_Asterisk:
            return 8;
        case Qt::Key_ParenLeft:
            return 9;
        default:
            return 0;
    }
}

}  // namespace

WorkspaceKey workspaceKeyFor(int key, Qt::KeyboardModifiers modifiers, bool distractionFree, bool manuscriptTab) {
    const bool mod = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    using A = WorkspaceKeyAction;
    if (!mod) {
        if (key == Qt::Key_Escape && !shift && distractionFree) return {A::leaveDistractionFree};
        return {};
    }
    // Shift + Tab arrives as Backtab.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift)) return {A::previousTab};
    if (key == Qt::Key_Tab) return {A::nextTab};
    // This branch always returns, so a letter with Alt never reaches the plain shortcuts: Ctrl+W
    // closes a tab, while Ctrl+Alt+W asks for the "world" tool, and only in a manuscript tab.
    if (alt) {
        if (key == Qt::Key_Backslash) return {A::railToggleRequest};
        const QString tool = workspaceToolForKey(key);
        if (!tool.isEmpty() && manuscriptTab) return {A::toolRequest, -1, tool};
        return {};
    }
    if (key == Qt::Key_W && !shift) return {A::closeTab};
    if (key == Qt::Key_Backslash && !shift) return {A::toggleTree};
    // Must stay ahead of the search test, which does not look at Shift.
    if (key == Qt::Key_F && shift) return {A::toggleDistractionFree};
    if (key == Qt::Key_F && manuscriptTab) return {A::searchRequest};
    if (key == Qt::Key_T && shift && manuscriptTab) return {A::trackChangesRequest};
    if (key == Qt::Key_C && shift && manuscriptTab) return {A::commentsRequest};
    // Digits count from 1 and tabs from 0: Ctrl+3 gives index 2, as does Ctrl+Shift+3 arriving as
    // a number sign. WorkspaceController::jumpTo() ignores an index past the last item.
    if (const int digit = digitOf(key)) return {A::jumpTo, digit - 1};
    return {};
}

}  // namespace tessarine_studio
