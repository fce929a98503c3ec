#pragma once

// The editor's render tree: blocks and lines laid out, painted and hit-tested.

#include "document/document.h"
#include "editor/default_styles.h"
#include "editor/render_editable_box.h"
#include "editor/render_text_line.h"

#include <functional>
#include <map>
#include <optional>

namespace rich_text_editor {

// The lines of one block stacked inside its spacing, with the quote bar or code background.
class RenderEditableTextBlock : public RenderEditableContainerBox {
public:
    RenderEditableTextBlock(const Block* block, EdgeInsets padding, EdgeInsets contentPadding,
                            std::optional<BlockDecoration> decoration, Qt::LayoutDirection direction);
    bool isBlock() const override { return true; }
    void setPadding(EdgeInsets padding);
    void setContentPadding(EdgeInsets contentPadding);
    void setDecoration(std::optional<BlockDecoration> decoration) { decoration_ = std::move(decoration); }
    void setDirection(Qt::LayoutDirection direction) { direction_ = direction; }

    void paint(QPainter& painter, QPointF origin, const PaintContext& context) override;
    double preferredLineHeight(TextPosition position) const override;
    QPointF getOffsetForCaret(TextPosition position) const override;
    QRectF getLocalRectForCaret(TextPosition position) const override;
    QRectF getCaretPrototype(TextPosition position) const override;
    TextPosition getPositionForOffset(QPointF point) const override;
    std::optional<TextPosition> getPositionAbove(TextPosition position) const override;
    std::optional<TextPosition> getPositionBelow(TextPosition position) const override;
    TextRange getWordBoundary(TextPosition position) const override;
    TextRange getLineBoundary(TextPosition position) const override;
    SelectionPoint getBaseEndpointForSelection(const TextSelection& selection) const override;
    SelectionPoint getExtentEndpointForSelection(const TextSelection& selection) const override;

private:
    const RenderEditableBox& childHolding(int offset) const;
    EdgeInsets savedPadding_;
    EdgeInsets contentPadding_;
    std::optional<BlockDecoration> decoration_;
    Qt::LayoutDirection direction_;
};

// The box of the whole editor: the document's top-level lines and blocks inside the padding.
class RenderEditor : public RenderEditableContainerBox {
public:
    RenderEditor(const TextLineContext* context, EdgeInsets padding);

    // Makes the boxes for the document. With a change range only the lines inside it get new
    // text layouts; the others keep theirs. Without one every line is made anew.
    void syncWith(const Document& document, std::optional<ChangeRange> range, Qt::LayoutDirection ambient);
    // The one line the last sync changed in place (its document offset) and the rectangle it
    // had before, in the editor's coordinates; none when the boxes were made anew. Lets the
    // view repaint that line alone.
    struct InPlaceChange {
        int offset = 0;
        QRectF before;
    };
    const std::optional<InPlaceChange>& lastInPlaceChange() const { return inPlace_; }
    // A line's rectangle in the editor's coordinates, across the editor's whole width.
    QRectF lineRectHolding(int offset);

    // While Shift is held (or a drag runs) the extension origin stays where it is.
    void setSelection(const TextSelection& selection, bool shiftHeld = false);
    const TextSelection& selection() const { return selection_; }
    const TextSelection& extendOrigin() const { return extendOrigin_; }
    bool selectionDragActive = false;
    void setHasFocus(bool focus) { hasFocus_ = focus; }
    bool hasFocus() const { return hasFocus_; }
    void setMarkColors(MarkColors colors) { markColors_ = colors; }
    double scrollBottomInset = 0;
    bool readOnly = false;
    // Maps a global (screen) point into the editor's coordinates; set by the widget.
    std::function<QPointF(QPointF)> globalToLocal;

    std::vector<SelectionPoint> getEndpointsForSelection(const TextSelection& selection) const;
    QRectF getLocalRectForCaret(TextPosition position) const override;
    TextPosition getPositionForOffset(QPointF globalPoint) const override;
    // The position under a point in the editor's own coordinates.
    TextPosition positionAtLocal(QPointF point) const;
    std::optional<double> getOffsetToRevealCursor(double viewportHeight, double scrollOffset,
                                                  double offsetInViewport) const;
    QPointF offsetForCaret(TextPosition position) const;
    // The line box under a point, and the point in its coordinates.
    RenderEditableTextLine* lineAt(QPointF point, QPointF* local = nullptr);
    // The line box holding a document offset and its top-left in the editor.
    RenderEditableTextLine* lineHolding(int offset, QPointF* origin = nullptr);

    void paint(QPainter& painter, QPointF origin, const PaintContext& context) override;
    double preferredLineHeight(TextPosition) const override { return 0; }
    QPointF getOffsetForCaret(TextPosition position) const override { return offsetForCaret(position); }
    QRectF getCaretPrototype(TextPosition) const override { return {}; }
    std::optional<TextPosition> getPositionAbove(TextPosition) const override { return std::nullopt; }
    std::optional<TextPosition> getPositionBelow(TextPosition) const override { return std::nullopt; }
    TextRange getWordBoundary(TextPosition position) const override;
    TextRange getLineBoundary(TextPosition position) const override;
    // The visual line (row of wrapped text) at a position: base its start, extent its end.
    TextSelection getLineAtOffset(TextPosition position) const;
    TextPosition getTextPositionAbove(TextPosition position) const;
    TextPosition getTextPositionBelow(TextPosition position) const;
    TextPosition getTextPositionMoveVertical(TextPosition position, double distance) const;
    // The document's length, final newline included.
    int documentLength() const;
    SelectionPoint getBaseEndpointForSelection(const TextSelection&) const override { return {}; }
    SelectionPoint getExtentEndpointForSelection(const TextSelection&) const override { return {}; }

private:
    bool syncOneLine(const Document& document, const ChangeRange& range);
    const TextLineContext* context_;
    TextSelection selection_;
    TextSelection extendOrigin_;
    bool hasFocus_ = false;
    MarkColors markColors_;
    std::optional<InPlaceChange> inPlace_;
};

// The number text of an ordered or code line ("1", "a", "iv") with the counters shared by the
// blocks of one build.
QString indexNumberByIndent(std::optional<int> index, const Style& lineStyle, std::map<int, int>& indentLevelCounts);

}  // namespace rich_text_editor
