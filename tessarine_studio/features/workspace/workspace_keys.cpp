#include "features/workspace/workspace_keys.h"

namespace tessarine_studio {

QString workspaceToolForKey(int key) {
    switch (key) {
        case Qt::Key_G:
            return QStringLiteral("goals");
        case Qt::Key_Q:
            return QStringLiteral("questTracker");
        case Qt::Key_A:
            return QStringLiteral("tags");
        case Qt::Key_W:
            return QStringLiteral("world");
        case Qt::Key_L:
            return QStringLiteral("timeline");
        case Qt::Key_C:
            return QStringLiteral("comments");
        case Qt::Key_T:
            return QStringLiteral("trackChanges");
        case Qt::Key_S:
            return QStringLiteral("search");
        case Qt::Key_K:
            return QStringLiteral("spellcheck");
        case Qt::Key_R:
            return QStringLiteral("revisions");
        case Qt::Key_Comma:
            return QStringLiteral("settings");
        case Qt::Key_I:
            return QStringLiteral("aiAssist");
        case Qt::Key_H:
            return QStringLiteral("aiChat");
        case Qt::Key_D:
            return QStringLiteral("readAloud");
        case Qt::Key_B:
            return QStringLiteral("blogExport");
        case Qt::Key_Y:
            return QStringLiteral("style");
        default:
            return {};
    }
}

namespace {

// The digit 1..9 of the key, also as Shift turns it into a symbol on a US layout; 0 otherwise.
int digitOf(int key) {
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
    if (alt) {
        if (key == Qt::Key_Backslash) return {A::railToggleRequest};
        const QString tool = workspaceToolForKey(key);
        if (!tool.isEmpty() && manuscriptTab) return {A::toolRequest, -1, tool};
        return {};
    }
    if (key == Qt::Key_W && !shift) return {A::closeTab};
    if (key == Qt::Key_Backslash && !shift) return {A::toggleTree};
    if (key == Qt::Key_F && shift) return {A::toggleDistractionFree};
    if (key == Qt::Key_F && manuscriptTab) return {A::searchRequest};
    if (key == Qt::Key_T && shift && manuscriptTab) return {A::trackChangesRequest};
    if (key == Qt::Key_C && shift && manuscriptTab) return {A::commentsRequest};
    if (const int digit = digitOf(key)) return {A::jumpTo, digit - 1};
    return {};
}

}  // namespace tessarine_studio
