/*
 * Answers where the unit of text around an offset begins and ends. Characters and whitespace are
 * worked out from the stored text value, while words, lines and vertical moves are asked of the
 * editor. The combining boundaries hold no text rules of their own: they chain two boundaries or
 * shift the offset before asking one. Offsets count UTF-16 units.
 */
#include "editor/text_boundaries.h"

#include "editor/render_editor.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace rich_text_editor {

namespace {

// The text's size is itself allowed, as the caret position after the last unit.
int clampTo(const QString& text, int offset) { return std::clamp(offset, 0, static_cast<int>(text.size())); }

}  // namespace

// Tests one UTF-16 unit. Line breaks 10 to 13 and the no-break space count as whitespace; the
// zero-width space U+200B doesn't.
bool isRichWhitespace(char16_t u) {
    return (u >= 9 && u <= 13) || (u >= 28 && u <= 32) || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
           u == 0x202F || u == 0x205F || u == 0x3000;
}

// ---- characters ---------------------------------------------------------------------------

TextRange RichEditorCharacterBoundary::getTextBoundaryAt(TextPosition position) const {
    const QString& text = textEditingValue.text;
    const int p = clampTo(text, position.offset);
    // At the end no character follows, so the range is empty; empty text gives 0 to 0.
    if (p >= text.size()) return {p, p};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(p);
    int start = p;
    // An offset inside a cluster moves back to its start. For "a" followed by a surrogate pair,
    // offset 2 gives 1 to 3.
    if (!finder.isAtBoundary()) start = std::max(0, static_cast<int>(finder.toPreviousBoundary()));
    // The search for the start may have moved the finder, so the end is sought from p again.
    finder.setPosition(p);
    int end = static_cast<int>(finder.toNextBoundary());
    // The finder answers -1 when no boundary is left.
    if (end < 0) end = static_cast<int>(text.size());
    return {start, end};
}

TextPosition RichEditorCharacterBoundary::getLeadingTextBoundaryAt(TextPosition position) const {
    return {getTextBoundaryAt(position).start};
}

TextPosition RichEditorCharacterBoundary::getTrailingTextBoundaryAt(TextPosition position) const {
    return {getTextBoundaryAt(position).end};
}

// ---- whitespace ---------------------------------------------------------------------------

TextPosition RichEditorWhitespaceBoundary::getLeadingTextBoundaryAt(TextPosition position) const {
    const QString& text = textEditingValue.text;
    // Starts at the last unit when the offset is at the end; empty text starts at -1 and falls
    // through to 0. In "ab  cd", offset 3 gives 1, the place of "b" itself.
    for (int i = std::min(position.offset, static_cast<int>(text.size()) - 1); i >= 0; --i) {
        if (!isRichWhitespace(text.at(i).unicode())) return {i};
    }
    return {0};
}

TextPosition RichEditorWhitespaceBoundary::getTrailingTextBoundaryAt(TextPosition position) const {
    const QString& text = textEditingValue.text;
    for (int i = std::max(0, position.offset); i < text.size(); ++i) {
        // One past the unit found: in "ab  cd", offset 3 gives 5, just after "c".
        if (!isRichWhitespace(text.at(i).unicode())) return {i + 1};
    }
    return {static_cast<int>(text.size())};
}

// ---- words, lines -------------------------------------------------------------------------

TextPosition RichEditorWordBoundary::getLeadingTextBoundaryAt(TextPosition position) const {
    // Taken from the editor, not from textEditingValue, so the editor must outlive this boundary
    // and hold matching text.
    return {editor_.getWordBoundary(position).start};
}

TextPosition RichEditorWordBoundary::getTrailingTextBoundaryAt(TextPosition position) const {
    return {editor_.getWordBoundary(position).end};
}

TextPosition RichEditorLineBreak::getLeadingTextBoundaryAt(TextPosition position) const {
    return {editor_.getLineAtOffset(position).baseOffset};
}

TextPosition RichEditorLineBreak::getTrailingTextBoundaryAt(TextPosition position) const {
    // At a soft wrap the end of one line and the start of the next share an offset; upstream
    // affinity keeps the position on the line that ends there.
    return {editor_.getLineAtOffset(position).extentOffset, TextAffinity::Upstream};
}

// ---- combinations -------------------------------------------------------------------------

TextPosition RichEditorExpandedTextBoundary::getLeadingTextBoundaryAt(TextPosition position) const {
    // The order matters: the inner answer is the position the outer boundary is asked about, so
    // whitespace is skipped before a word is measured.
    return outer_->getLeadingTextBoundaryAt(inner_->getLeadingTextBoundaryAt(position));
}

TextPosition RichEditorExpandedTextBoundary::getTrailingTextBoundaryAt(TextPosition position) const {
    return outer_->getTrailingTextBoundaryAt(inner_->getTrailingTextBoundaryAt(position));
}

TextPosition RichEditorCollapsedSelectionBoundary::getLeadingTextBoundaryAt(TextPosition position) const {
    if (isForward_) return inner_->getLeadingTextBoundaryAt(position);
    if (position.offset < 1) return {0};
    // With a character boundary inside, offset 5 at the end of "abcde" asks about 4 and gets 4;
    // asking about 5 would give 5 and go nowhere.
    return inner_->getLeadingTextBoundaryAt({position.offset - 1, TextAffinity::Downstream});
}

TextPosition RichEditorCollapsedSelectionBoundary::getTrailingTextBoundaryAt(TextPosition position) const {
    if (isForward_) return inner_->getTrailingTextBoundaryAt(position);
    if (position.offset < 1) return {0};
    return inner_->getTrailingTextBoundaryAt({position.offset - 1, TextAffinity::Downstream});
}

// ---- vertical runs ------------------------------------------------------------------------

bool RichVerticalCaretMovementRun::moveNext() {
    // Each step starts from the previous answer. The result is true even if the position stays the
    // same, so compare current() to detect a move.
    current_ = editor_->getTextPositionBelow(current_);
    return true;
}

bool RichVerticalCaretMovementRun::movePrevious() {
    current_ = editor_->getTextPositionAbove(current_);
    return true;
}

void RichVerticalCaretMovementRun::moveVertical(double distance) {
    // The distance is measured from where the run stands now, not from where it began.
    current_ = editor_->getTextPositionMoveVertical(current_, distance);
}

}  // namespace rich_text_editor
