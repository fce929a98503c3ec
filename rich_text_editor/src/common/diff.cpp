/*
 * Finds what a text edit changed and how far the caret must move when the change applied differs
 * from the one meant. getDiff trims the common end, then the common start, using the caret to
 * choose between equally good places. getPositionDelta walks two Deltas side by side in pieces of
 * equal length and adds up where they disagree.
 */
#include "common/diff.h"

#include "delta/errors.h"

#include <algorithm>

namespace rich_text_editor {

QString Diff::toString() const {
    return QStringLiteral("Diff[%1, \"%2\", \"%3\"]").arg(start).arg(deletedText, insertedText);
}

Diff getDiff(const QString& oldText, const QString& newText, int cursorPosition) {
    int end = static_cast<int>(oldText.size());
    const int growth = static_cast<int>(newText.size()) - end;
    // A position past the end of either text reads as nothing, which equals nothing.
    auto charOf = [](const QString& text, int i) -> int {
        return i >= 0 && i < text.size() ? text.at(i).unicode() : -1;
    };
    // The suffix is trimmed first and stops at the caret. "aa" to "aaa" with the caret at 1 trims
    // both old letters, so the insert is at 0; with the caret at 3 nothing is trimmed and it is at
    // 2.
    while (end > std::max(0, cursorPosition - growth) &&
           charOf(oldText, end - 1) == charOf(newText, end + growth - 1)) {
        --end;
    }
    int start = 0;
    while (start < cursorPosition - std::max(0, growth) && charOf(oldText, start) == charOf(newText, start)) ++start;
    Diff diff;
    diff.start = start;
    if (start < end) diff.deletedText = oldText.mid(start, end - start);
    if (start < end + growth) diff.insertedText = newText.mid(start, end + growth - start);
    return diff;
}

bool isPastedDelta(const Operation& op) { return op.isEmbed() && op.embedData().is_array(); }

// A meant insert that was only retained pulls the caret back by its length; a skipped delete or an
// added insert pushes it on. An empty `actual` gives 0, whatever `user` says.
int getPositionDelta(const Delta& user, const Delta& actual) {
    if (actual.isEmpty()) return 0;
    DeltaIterator userIt(user);
    DeltaIterator actualIt(actual);
    int shift = 0;
    while (userIt.hasNext() || actualIt.hasNext()) {
        const int length = std::min(userIt.peekLength(), actualIt.peekLength());
        const Operation u = userIt.next(length);
        const Operation a = actualIt.next(length);
        if (u.length() != a.length()) {
            throw InvalidArgumentError("userOp " + std::to_string(u.length()) + " does not match actualOp " +
                                       std::to_string(a.length()));
        }
        if (u.type() == a.type()) {
            // Pasted rich content counts character by character, its embeds as well, so that the
            // caret lands after all of it.
            if (u.isInsert() && isPastedDelta(u)) shift += a.length();
            continue;
        }
        if (u.isInsert() && a.isRetain()) shift -= u.length();
        else if (u.isDelete() && a.isRetain()) shift += u.length();
        else if (u.isRetain() && a.isInsert()) shift += a.length();
    }
    return shift;
}

}  // namespace rich_text_editor
