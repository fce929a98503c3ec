/*
 * Answers editor-wide position questions by handing each one to the top-level child box that holds
 * the position. Document offsets become child offsets by subtracting the child's syncedOffset, and
 * results get it added back. Vertical moves stay inside the child while it has a further row and
 * cross to its neighbour otherwise. The boxes have to be synced with the document first, because
 * the arithmetic rests on their offsets and lengths.
 */
#include "editor/render_editor.h"

#include <algorithm>

namespace rich_text_editor {

int RenderEditor::documentLength() const {
    // The last child's end is the length: a last child at offset 12 with length 5 gives 17.
    if (children_.empty()) return 0;
    return children_.back()->syncedOffset + children_.back()->syncedLength;
}

TextRange RenderEditor::getWordBoundary(TextPosition position) const {
    const auto& child = childAtPosition(position);
    const int base = child.syncedOffset;
    const TextRange r = child.getWordBoundary({position.offset - base, position.affinity});
    return {r.start + base, r.end + base};
}

TextRange RenderEditor::getLineBoundary(TextPosition position) const {
    const TextSelection line = getLineAtOffset(position);
    return {line.baseOffset, line.extentOffset};
}

TextSelection RenderEditor::getLineAtOffset(TextPosition position) const {
    const auto& child = childAtPosition(position);
    const int base = child.syncedOffset;
    const TextRange r = child.getLineBoundary({position.offset - base, position.affinity});
    return TextSelection::range(r.start + base, r.end + base);
}

TextPosition RenderEditor::getTextPositionBelow(TextPosition position) const {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == &childAtPosition(position); });
    const RenderEditableBox& child = **it;
    const TextPosition local{position.offset - child.syncedOffset};
    if (auto below = child.getPositionBelow(local)) return {child.syncedOffset + below->offset, below->affinity};
    // The length counts the final newline, so the last caret place is one less: a length of 17
    // gives 16.
    if (std::next(it) == children_.end()) return {std::max(0, documentLength() - 1)};
    const RenderEditableBox& sibling = **std::next(it);
    const double x = child.getOffsetForCaret(local).x();
    // Offset 0 lies on the sibling's first row, so the caret keeps its x and lands there.
    const double y = sibling.getOffsetForCaret({0}).y();
    const TextPosition q = sibling.getPositionForOffset(QPointF(x, y));
    return {sibling.syncedOffset + q.offset, q.affinity};
}

TextPosition RenderEditor::getTextPositionAbove(TextPosition position) const {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == &childAtPosition(position); });
    const RenderEditableBox& child = **it;
    const TextPosition local{position.offset - child.syncedOffset};
    if (auto above = child.getPositionAbove(local)) return {child.syncedOffset + above->offset, above->affinity};
    if (it == children_.begin()) return {0};
    const RenderEditableBox& sibling = **std::prev(it);
    const double x = child.getOffsetForCaret(local).x();
    // The offset just before the sibling's closing newline lies on its last row.
    const double y = sibling.getOffsetForCaret({sibling.syncedLength - 1}).y();
    const TextPosition q = sibling.getPositionForOffset(QPointF(x, y));
    return {sibling.syncedOffset + q.offset, q.affinity};
}

TextPosition RenderEditor::getTextPositionMoveVertical(TextPosition position, double distance) const {
    const QPointF caret = offsetForCaret(position);
    // Works from geometry, not rows: a positive distance goes down, a negative one up.
    return positionAtLocal(caret + QPointF(0, distance));
}

}  // namespace rich_text_editor
