#pragma once

// The range of a plain-text edit, found by comparing the text before and after it.

#include "delta/delta.h"

#include <QString>

namespace rich_text_editor {

// The one range that changed between two plain texts.
struct Diff {
    int start = 0;
    QString deletedText;
    QString insertedText;

    // "Diff[3, "x", "y"]", for diagnostics.
    QString toString() const;
    bool operator==(const Diff& other) const = default;
};

// Compares the text before and after an edit; `cursorPosition` (the caret in the new text)
// decides where an ambiguous change happened.
Diff getDiff(const QString& oldText, const QString& newText, int cursorPosition);

// A meant insert of rich content is written as an insert whose data is the pasted Delta's JSON
// array (it counts 1 like an embed).
bool isPastedDelta(const Operation& op);

// How far the caret must move after `actual` was applied in place of the meant change `user`.
// InvalidArgumentError when the two Deltas do not line up.
int getPositionDelta(const Delta& user, const Delta& actual);

}  // namespace rich_text_editor
