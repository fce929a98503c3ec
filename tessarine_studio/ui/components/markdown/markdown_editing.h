#pragma once

// The text edits behind a Markdown note's format buttons and its clickable checkboxes. No
// widgets here.

#include <QString>

namespace tessarine_studio {

struct MarkdownEdit {
    QString text;
    int caret = 0;
    friend bool operator==(const MarkdownEdit&, const MarkdownEdit&) = default;
};

// Flips the checklist mark of one line ("x" or "X" to a space, a space to "x"); any other line,
// or an index out of range, leaves the text as it is.
QString toggleChecklistLine(const QString& markdown, int lineIndex);
// The indexes of the lines that read as checklist items.
QList<int> checklistLines(const QString& markdown);
// Those of them that are drawn as checkboxes: lines inside fenced code are left out, so the k-th
// drawn box stands for the k-th of these.
QList<int> drawnChecklistLines(const QString& markdown);

// Wraps the selection (or puts both markers at the caret); a selection start or end below 0 means
// none, and inserts at the end.
MarkdownEdit wrapSelection(const QString& text, int selectionStart, int selectionEnd, const QString& before,
                           const QString& after);
// Puts a prefix at the start of the caret's line.
MarkdownEdit prefixLine(const QString& text, int selectionStart, const QString& prefix);

}  // namespace tessarine_studio
