#pragma once

// One laid-out line with its list or code mark, painted and hit-tested.

#include "editor/default_styles.h"
#include "editor/render_editable_box.h"
#include "editor/text_line.h"

#include <QString>

#include <memory>
#include <optional>

namespace rich_text_editor {

// The mark in front of a list or code line.
struct LeadingMark {
    enum class Kind { Number, Bullet, Checkbox } kind = Kind::Bullet;
    QString text;  // "1.", "a.", "•"
    TextStyle style;
    double width = 0;
    double padding = 0;
    double checkboxSize = 0;
    bool enabled = true;
    bool value = false;
    bool operator==(const LeadingMark&) const = default;
};

// Colours of the checkbox marks.
struct MarkColors {
    QColor primary;
    QColor onPrimary;
    QColor surface;
    QColor onSurface;
};

// One document line: its text body inside the line's padding, the leading mark, caret and
// selection. The body is made and laid out when the line is first needed.
class RenderEditableTextLine : public RenderEditableBox {
public:
    RenderEditableTextLine(const Line* line, const TextLineContext* context, Qt::LayoutDirection direction);

    const RichContainer* container() const override { return line_; }
    const Line* line() const { return line_; }
    // A line object at the same place with the same content (the tree may have moved it).
    void setLine(const Line* line) { line_ = line; }
    void setSpacing(HorizontalSpacing indent, VerticalSpacing vertical);
    void setDirection(Qt::LayoutDirection direction);
    Qt::LayoutDirection direction() const { return direction_; }
    void setLeading(std::optional<LeadingMark> leading) { leading_ = std::move(leading); }
    const std::optional<LeadingMark>& leading() const { return leading_; }
    void setMarkColors(const MarkColors* colors) { markColors_ = colors; }
    // Drops the laid-out text, for changes of the styles or the line's content.
    void invalidate() { body_.reset(); }

    void layout(double width, double visibleTop, double visibleBottom) override;
    bool isLaidOut() const override { return body_ && body_->isLaidOut() && size.width() == laidOutWidth_; }
    double intrinsicHeight(double width) override;
    void paint(QPainter& painter, QPointF origin, const PaintContext& context) override;

    double preferredLineHeight(TextPosition position) const override;
    QPointF getOffsetForCaret(TextPosition position) const override;
    QRectF getLocalRectForCaret(TextPosition position) const override;
    QRectF getCaretPrototype(TextPosition) const override { return caretPrototype_; }
    TextPosition getPositionForOffset(QPointF point) const override;
    std::optional<TextPosition> getPositionAbove(TextPosition position) const override;
    std::optional<TextPosition> getPositionBelow(TextPosition position) const override;
    TextRange getWordBoundary(TextPosition position) const override;
    TextRange getLineBoundary(TextPosition position) const override;
    SelectionPoint getBaseEndpointForSelection(const TextSelection& selection) const override;
    SelectionPoint getExtentEndpointForSelection(const TextSelection& selection) const override;

    QPointF bodyOffset() const { return bodyOffset_; }
    const TextLineBody* body() const { return body_.get(); }
    // Where the checkbox of a checklist line is, in the line's coordinates.
    std::optional<QRectF> checkboxRect() const;
    // Where the caret is painted for a position, in the line's coordinates before pixel snapping.
    QRectF paintedCaretRect(TextPosition position) const;
    bool containsCursor(const TextSelection& selection) const;

private:
    TextLineBody& ensureBody() const;
    std::optional<TextPosition> positionAt(TextPosition position, double factor) const;
    double cursorWidth() const;

    const Line* line_;
    const TextLineContext* context_;
    Qt::LayoutDirection direction_;
    HorizontalSpacing indent_;
    VerticalSpacing vertical_;
    std::optional<LeadingMark> leading_;
    const MarkColors* markColors_ = nullptr;
    mutable std::unique_ptr<TextLineBody> body_;
    mutable double laidOutWidth_ = -1;
    mutable QPointF bodyOffset_;
    mutable QRectF caretPrototype_;
};

}  // namespace rich_text_editor
