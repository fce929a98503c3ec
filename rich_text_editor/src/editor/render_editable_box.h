#pragma once

// The base of the editor's render boxes: positions, selections and caret rectangles in a laid-out
// node.

#include "controller/rich_editor_config.h"
#include "controller/text_selection.h"
#include "document/nodes/block.h"
#include "document/nodes/line.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace rich_text_editor {

class CursorCont;
class DefaultStyles;

struct TextPosition {
    int offset = 0;
    TextAffinity affinity = TextAffinity::Downstream;
    bool operator==(const TextPosition&) const = default;
};

struct TextRange {
    int start = 0;
    int end = 0;
    bool operator==(const TextRange&) const = default;
};

struct SelectionPoint {
    QPointF point;
    std::optional<Qt::LayoutDirection> direction;
};

// The part of a document selection inside `node`, in the node's offsets (the parent's offsets
// when `fromParent`); a drag selection stays one.
TextSelection localSelection(const Node& node, const TextSelection& selection, bool fromParent);

// What painting needs beyond the boxes: the editor's state at paint time.
struct PaintContext {
    TextSelection selection;
    QColor selectionColor;
    bool hasFocus = false;
    const CursorCont* cursor = nullptr;
    double devicePixelRatio = 1.0;
    QRectF clip;  // in the painted box's parent coordinates; empty: everything
};

// A line or block box: lays out one node of the document and maps between positions local to
// that node and points in the box.
class RenderEditableBox {
public:
    virtual ~RenderEditableBox() = default;

    virtual const RichContainer* container() const = 0;
    virtual bool isBlock() const { return false; }

    // Lays the box out at a fixed width, for real when the box meets [visibleTop, visibleBottom)
    // (relative to the box's top), else with an estimated height.
    virtual void layout(double width, double visibleTop, double visibleBottom) = 0;
    virtual bool isLaidOut() const = 0;
    virtual double intrinsicHeight(double width) = 0;
    virtual void paint(QPainter& painter, QPointF origin, const PaintContext& context) = 0;

    TextPosition globalToLocalPosition(TextPosition position) const {
        return {position.offset - container()->documentOffset(), position.affinity};
    }
    virtual double preferredLineHeight(TextPosition position) const = 0;
    virtual QPointF getOffsetForCaret(TextPosition position) const = 0;
    virtual QRectF getLocalRectForCaret(TextPosition position) const = 0;
    virtual QRectF getCaretPrototype(TextPosition position) const = 0;
    virtual TextPosition getPositionForOffset(QPointF point) const = 0;
    virtual std::optional<TextPosition> getPositionAbove(TextPosition position) const = 0;
    virtual std::optional<TextPosition> getPositionBelow(TextPosition position) const = 0;
    virtual TextRange getWordBoundary(TextPosition position) const = 0;
    virtual TextRange getLineBoundary(TextPosition position) const = 0;
    virtual SelectionPoint getBaseEndpointForSelection(const TextSelection& selection) const = 0;
    virtual SelectionPoint getExtentEndpointForSelection(const TextSelection& selection) const = 0;

    QPointF offset;  // in the parent box
    QSizeF size;
    // The node's document offset and length when the boxes were last made for the document:
    // a change is matched against these, never against node addresses.
    int syncedOffset = 0;
    int syncedLength = 0;
};

// Stacks editable boxes vertically inside a padding.
class RenderEditableContainerBox : public RenderEditableBox {
public:
    RenderEditableContainerBox(const RichContainer* container, EdgeInsets padding);

    const RichContainer* container() const override { return container_; }
    void setContainer(const RichContainer* container) { container_ = container; }
    const EdgeInsets& padding() const { return padding_; }
    void setPadding(const EdgeInsets& padding);

    std::vector<std::unique_ptr<RenderEditableBox>>& children() { return children_; }
    const std::vector<std::unique_ptr<RenderEditableBox>>& children() const { return children_; }
    void add(std::unique_ptr<RenderEditableBox> child) { children_.push_back(std::move(child)); }

    // The child that shows a local position; fails with "targetChild should not be null" when
    // there are no children.
    RenderEditableBox& childAtPosition(TextPosition position) const;
    RenderEditableBox& childAtOffset(QPointF point) const;

    void layout(double width, double visibleTop, double visibleBottom) override;
    bool isLaidOut() const override;
    double intrinsicHeight(double width) override;
    void paintChildren(QPainter& painter, QPointF origin, const PaintContext& context);

protected:
    const RichContainer* container_;
    EdgeInsets padding_;
    std::vector<std::unique_ptr<RenderEditableBox>> children_;
};

}  // namespace rich_text_editor
