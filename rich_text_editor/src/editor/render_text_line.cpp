/*
 * Lays out, measures, hit-tests and paints one line of text with its leading mark, caret and
 * selection. The text layout lives in a TextLineBody made on first need. layout() sets the width
 * and may settle for an estimated height, while ensureBody() brings the body up to date for that
 * width before caret, hit-test or paint code uses it. Body coordinates differ from the box's own
 * by bodyOffset_. Position queries take offsets counted from the line's start, whereas paint()
 * gets the selection in document offsets.
 */
#include "editor/render_text_line.h"

#include "editor/cursor_cont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rich_text_editor {

// The line and the context are kept as pointers and read again in later layouts and paints, so
// both have to outlive this box.
RenderEditableTextLine::RenderEditableTextLine(const Line* line, const TextLineContext* context,
                                               Qt::LayoutDirection direction)
    : line_(line), context_(context), direction_(direction) {}

void RenderEditableTextLine::setSpacing(HorizontalSpacing indent, VerticalSpacing vertical) {
    if (indent == indent_ && vertical == vertical_) return;
    indent_ = indent;
    vertical_ = vertical;
    // No real width equals -1, so the next layout() can't take its shortcut. Moving indent from
    // one side to the other keeps the inner width, yet bodyOffset_ still has to be worked out
    // again.
    laidOutWidth_ = -1;
}

void RenderEditableTextLine::setDirection(Qt::LayoutDirection direction) {
    if (direction == direction_) return;
    direction_ = direction;
    // The body receives its direction when it is constructed, so a new direction needs a new body.
    body_.reset();
}

// Callable from const queries, since it only refreshes cached state. The width comes from size, so
// layout() has to have set it. The returned reference lasts until the body is reset.
TextLineBody& RenderEditableTextLine::ensureBody() const {
    if (!body_) body_ = std::make_unique<TextLineBody>(*line_, *context_, direction_);
    // Indents wider than the box give 0, not a negative width: 30 with indents of 20 and 20 would
    // otherwise be -10.
    const double inner = std::max(0.0, size.width() - indent_.left - indent_.right);
    if (!body_->isLaidOut() || body_->laidOutWidth() != inner) body_->layout(inner);
    // Composing text shows in the line that holds its offset, and in no other.
    const PreeditState* preedit = context_ ? context_->preedit : nullptr;
    // The end is exclusive: a line at offset 10 with length 5 takes composing offsets 10 to 14,
    // and 15 belongs to the next line.
    if (preedit && preedit->active() && preedit->offset >= syncedOffset &&
        preedit->offset < syncedOffset + syncedLength) {
        body_->setPreedit(preedit->offset - syncedOffset, preedit->text, preedit->cursor, preedit->formats);
    } else if (body_->preeditPosition() >= 0) {
        // Composition has ended or moved to another line, so the text left in this body is taken
        // out.
        body_->setPreedit(-1, {}, 0, {});
    }
    laidOutWidth_ = size.width();
    bodyOffset_ = QPointF(direction_ == Qt::RightToLeft ? indent_.right : indent_.left, vertical_.top);
    // The caret stays 2 clear of the line's top and bottom: a line height of 20 gives a caret 16
    // high, starting at 2.
    caretPrototype_ = QRectF(0, 2, cursorWidth(), body_->preferredLineHeight() - 4);
    return *body_;
}

double RenderEditableTextLine::cursorWidth() const { return context_ ? context_->cursorWidth : 2.0; }

void RenderEditableTextLine::layout(double width, double visibleTop, double visibleBottom) {
    const double inner = std::max(0.0, width - indent_.left - indent_.right);
    // Laid out at this width already and no composing text to add or drop: only the size. Every
    // paint and change lays the whole editor out, so this is the common case by far.
    if (body_ && laidOutWidth_ == width && body_->isLaidOut() && body_->laidOutWidth() == inner &&
        body_->preeditPosition() < 0 && !(context_ && context_->preedit && context_->preedit->active())) {
        size = QSizeF(width, vertical_.top + body_->size().height() + vertical_.bottom);
        return;
    }
    // Set before ensureBody() below, which reads the width from size.
    size.setWidth(width);
    // A body already laid out for this inner width has its real height at hand, so the visible
    // band matters only when layout work would be needed.
    if (!body_ || !body_->isLaidOut() || body_->laidOutWidth() != inner) {
        // Outside the visible band a line only estimates its height until the idle pass.
        double estimate = 0;
        if (body_) {
            estimate = body_->estimateHeight(inner);
        } else {
            const double fontSize = context_->styles->paragraphFontSize() * context_->scale;
            // Takes a character as half the font size wide. With size 16 and an inner width of 400
            // that is 50 per row, so 120 characters need 3 rows, or 3 * 16 * 1.15 = 55.2. The
            // lower bound of 1 prevents a division by zero in very narrow boxes.
            const double perLine = std::max(1.0, std::floor(inner / (fontSize * 0.5)));
            // The closing newline is not counted, and an empty line still gets one row.
            estimate = std::max(1.0, std::ceil((line_->length() - 1) / perLine)) * fontSize * 1.15;
        }
        const double height = vertical_.top + estimate + vertical_.bottom;
        if (visibleTop >= height || visibleBottom <= 0) {
            size.setHeight(height);
            // Marks the height as an estimate, so the next call at this width doesn't return
            // early.
            laidOutWidth_ = -1;
            return;
        }
    }
    const TextLineBody& body = ensureBody();
    size.setHeight(vertical_.top + body.size().height() + vertical_.bottom);
}

// Measures without changing size or laidOutWidth_. The body may be left laid out at another width,
// which is why layout() and ensureBody() compare the body's own width as well.
double RenderEditableTextLine::intrinsicHeight(double width) {
    const double inner = std::max(0.0, width - indent_.left - indent_.right);
    if (!body_) body_ = std::make_unique<TextLineBody>(*line_, *context_, direction_);
    if (!body_->isLaidOut() || body_->laidOutWidth() != inner) body_->layout(inner);
    return vertical_.top + vertical_.bottom + body_->size().height();
}

double RenderEditableTextLine::preferredLineHeight(TextPosition) const { return ensureBody().preferredLineHeight(); }

QPointF RenderEditableTextLine::getOffsetForCaret(TextPosition position) const {
    // Comes first because it also refreshes bodyOffset_, which the result needs.
    const TextLineBody& body = ensureBody();
    return body.caretOffset(position) + bodyOffset_;
}

QRectF RenderEditableTextLine::getLocalRectForCaret(TextPosition position) const {
    const QPointF at = getOffsetForCaret(position);
    return QRectF(at, QSizeF(cursorWidth(), preferredLineHeight({0})));
}

TextPosition RenderEditableTextLine::getPositionForOffset(QPointF point) const {
    const TextLineBody& body = ensureBody();
    return body.positionForOffset(point - bodyOffset_);
}

// Moves the caret's top by factor line heights and hit-tests there. None means the point left the
// body, which tells the caller to go on to the neighbouring line.
std::optional<TextPosition> RenderEditableTextLine::positionAt(TextPosition position, double factor) const {
    const TextLineBody& body = ensureBody();
    const QPointF p = getOffsetForCaret(position) + QPointF(0, factor * preferredLineHeight(position));
    const QPointF inBody = p - bodyOffset_;
    // The right edge counts as inside, so a caret after a full row still finds a position. The
    // bottom edge does not, as it already lies past the last row.
    if (inBody.x() < 0 || inBody.y() < 0 || inBody.x() > body.size().width() || inBody.y() >= body.size().height()) {
        return std::nullopt;
    }
    return getPositionForOffset(p);
}

std::optional<TextPosition> RenderEditableTextLine::getPositionBelow(TextPosition position) const {
    // One and a half lines down from the caret's top is the middle of the next row: with rows of
    // 20, a caret at 0 probes 30. In a line of one row that is outside, so the result is none.
    return positionAt(position, 1.5);
}

// Probes upwards from half a line until another offset turns up or the point leaves the body. A
// single probe isn't enough where a row is taller than the preferred line height, since the point
// can still be in the caret's own row and give the same offset back.
std::optional<TextPosition> RenderEditableTextLine::getPositionAbove(TextPosition position) const {
    const TextLineBody& body = ensureBody();
    double d = 0.5;
    double limit = -1;
    for (;;) {
        const auto q = positionAt(position, -d);
        if (!q || q->offset != position.offset) return q;
        if (d >= 4) {
            // Worked out once, when the steps reach 4 lines: a body 400 high with lines of 20
            // gives 21. Beyond it the search gives up and returns the unchanged offset.
            if (limit < 0) limit = body.size().height() / preferredLineHeight(position) + 1;
            if (d > limit) return q;
        }
        // Quarter steps avoid jumping over a nearby row; from 4 lines on, whole steps shorten the
        // climb through tall content.
        d += d < 4 ? 0.25 : 1;
    }
}

TextRange RenderEditableTextLine::getWordBoundary(TextPosition position) const {
    return ensureBody().wordBoundary(position);
}
TextRange RenderEditableTextLine::getLineBoundary(TextPosition position) const {
    return ensureBody().lineBoundary(position);
}

SelectionPoint RenderEditableTextLine::getBaseEndpointForSelection(const TextSelection& selection) const {
    if (selection.isCollapsed()) {
        const TextPosition at{selection.extentOffset, selection.affinity};
        // Endpoints lie at the bottom of the row, hence the added line height. A collapsed
        // selection carries no direction.
        return {getOffsetForCaret(at) + QPointF(0, preferredLineHeight(at)), std::nullopt};
    }
    const auto boxes = ensureBody().boxesForSelection(selection.start(), selection.end());
    if (boxes.empty())
        return {getOffsetForCaret({selection.start()}) + QPointF(0, preferredLineHeight({0})), std::nullopt};
    const auto& box = boxes.front();
    const QRectF r = box.rect.translated(bodyOffset_);
    // The base is where reading starts: the left edge of a left-to-right box, the right edge of a
    // right-to-left one. The extent below takes the opposite edge of the last box.
    return {QPointF(box.direction == Qt::LeftToRight ? r.left() : r.right(), r.bottom()), box.direction};
}

SelectionPoint RenderEditableTextLine::getExtentEndpointForSelection(const TextSelection& selection) const {
    if (selection.isCollapsed()) return getBaseEndpointForSelection(selection);
    const auto boxes = ensureBody().boxesForSelection(selection.start(), selection.end());
    if (boxes.empty())
        return {getOffsetForCaret({selection.end()}) + QPointF(0, preferredLineHeight({0})), std::nullopt};
    const auto& box = boxes.back();
    const QRectF r = box.rect.translated(bodyOffset_);
    return {QPointF(box.direction == Qt::LeftToRight ? r.right() : r.left(), r.bottom()), box.direction};
}

bool RenderEditableTextLine::containsCursor(const TextSelection& selection) const {
    // Expects document offsets, unlike the position queries above.
    return selection.isCollapsed() && line_->containsOffset(selection.baseOffset);
}

std::optional<QRectF> RenderEditableTextLine::checkboxRect() const {
    if (!leading_ || leading_->kind != LeadingMark::Kind::Checkbox) return std::nullopt;
    const double s = leading_->checkboxSize;
    // Centres the checkbox on the first row, even when the text wraps: a size of 14 in a row of 20
    // sits 3 below the top. Without a body it sits at the top spacing.
    const double lineHeight = body_ ? std::min(body_->size().height(), body_->preferredLineHeight()) : s;
    const double y = vertical_.top + (lineHeight - s) / 2;
    const double indent = direction_ == Qt::RightToLeft ? indent_.right : indent_.left;
    // Left to right, half the checkbox's size stays free before the text: indent 32 and size 14
    // give x = 32 - 7 - 14 = 11.
    const double x = direction_ == Qt::RightToLeft ? size.width() - indent + s / 2 : indent - s / 2 - s;
    return QRectF(x, y, s, s);
}

QRectF RenderEditableTextLine::paintedCaretRect(TextPosition position) const {
    const TextLineBody& body = ensureBody();
    QPointF offset = body.caretOffset(position);
    // In a line with an embed, a later position reported at the body's origin would put the caret
    // at the line's start. It is placed 6 to the right of the preceding offset's caret instead.
    if (line_->hasEmbed() && offset == QPointF(0, 0) && position.offset > 0) {
        offset = body.caretOffset({position.offset - 1, position.affinity}) + QPointF(6, 0);
    }
    // Only the width is passed on; paint() adds the cursor style's own offset afterwards.
    CursorStyle plain;
    plain.width = cursorWidth();
    return caretRect(offset, body.fullHeightForCaret(position), caretPrototype_, bodyOffset_, plain);
}

namespace {

void paintMark(QPainter& painter, const LeadingMark& mark, QRectF box, double baseline, Qt::LayoutDirection dir,
               const TextLineContext& ctx, const MarkColors* colors) {
    if (mark.kind == LeadingMark::Kind::Checkbox) return;
    if (box.width() <= 0) return;
    const QFont font = mark.style.font(ctx.baseFont ? *ctx.baseFont : QFont(), ctx.scale);
    const QFontMetricsF fm(font);
    const double advance = fm.horizontalAdvance(mark.text);
    // Next to the text: the end side of the mark's box, `padding` away from the text.
    const double x = dir == Qt::RightToLeft ? box.left() + mark.padding : box.right() - mark.padding - advance;
    painter.setFont(font);
    // The mark's own colour wins, then the theme's, then black when no colours were set.
    painter.setPen(mark.style.color.value_or(colors ? colors->onSurface : QColor(Qt::black)));
    painter.drawText(QPointF(x, baseline), mark.text);
}

void paintCheckbox(QPainter& painter, const LeadingMark& mark, QRectF r, const MarkColors& c) {
    QColor fill = c.surface;
    QColor border = c.onSurface;
    const auto alpha = [](QColor colour, double a) {
        colour.setAlphaF(static_cast<float>(a));
        return colour;
    };
    // Checked boxes are filled, and disabling one fades the fill and hides the border. Unchecked
    // boxes keep the surface fill and show their state by the border's strength alone.
    if (mark.value) {
        fill = mark.enabled ? c.primary : alpha(c.onSurface, 0.5);
        border = mark.enabled ? c.primary : alpha(c.onSurface, 0);
    } else {
        border = alpha(c.onSurface, mark.enabled ? 0.5 : 0.3);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1.5));
    painter.setBrush(fill);
    // The pen is centred on the outline, so insetting by half its 1.5 width keeps the stroke
    // inside r.
    painter.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
    if (mark.value) {
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
        tick.lineTo(r.left() + r.width() * 0.80, r.top() + r.height() * 0.30);
        // The tick grows with the box: 16 wide gives a stroke of 2, and below 12 the minimum of
        // 1.5 applies.
        painter.setPen(QPen(c.onPrimary, std::max(1.5, r.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}

}  // namespace

// The order sets what covers what: leading mark, inline code background, a caret below the text,
// the text, a caret above it, and the selection last.
void RenderEditableTextLine::paint(QPainter& painter, QPointF o, const PaintContext& pc) {
    const TextLineBody& body = ensureBody();
    const QPointF b = o + bodyOffset_;
    if (leading_) {
        const double indent = direction_ == Qt::RightToLeft ? indent_.right : indent_.left;
        const double x = direction_ == Qt::RightToLeft ? o.x() + size.width() - indent : o.x();
        const QRectF box(x, o.y() + vertical_.top, indent, body.size().height());
        if (leading_->kind == LeadingMark::Kind::Checkbox) {
            if (markColors_) paintCheckbox(painter, *leading_, checkboxRect()->translated(o), *markColors_);
        } else {
            paintMark(painter, *leading_, box, b.y() + body.baseline(), direction_, *context_, markColors_);
        }
    }
    // Inline code: rounded boxes 2 wider on each side and 1 lower than the text boxes.
    const InlineCodeStyle* code = context_->styles->inlineCode ? &*context_->styles->inlineCode : nullptr;
    if (code && code->backgroundColor) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*code->backgroundColor);
        const double radius = code->radius.value_or(0);
        for (const TextRunInfo& run : body.runs()) {
            if (!run.code) continue;
            // One run can give several boxes, and each gets its own rounded background.
            for (const auto& box : body.boxesForSelection(run.start, run.start + run.length)) {
                const QRectF r = box.rect;
                painter.drawRoundedRect(
                    QRectF(QPointF(r.left() - 2, r.top() + 1), QPointF(r.right() + 2, r.bottom() + 1)).translated(b),
                    radius, radius);
            }
        }
        painter.restore();
    }
    // Also guards paintCaret, which uses pc.cursor without testing it again.
    const bool caretHere = pc.hasFocus && pc.cursor && pc.cursor->show() && containsCursor(pc.selection);
    const auto paintCaret = [&] {
        const TextPosition at{pc.selection.extentOffset - line_->documentOffset(), pc.selection.affinity};
        QRectF r = paintedCaretRect(at).translated(o);
        if (pc.cursor->style().offset) r.translate(*pc.cursor->style().offset);
        // Pixel alignment depends on where the caret lands after the painter's transform, so the
        // mapped point is used. Without a shift no caret is drawn.
        const QPointF global = painter.transform().map(r.topLeft());
        const auto shift = pixelPerfectShift(global, pc.devicePixelRatio);
        if (!shift) return;
        r.translate(*shift);
        const QColor colour = pc.cursor->color();
        if (colour.alpha() == 0) return;
        if (pc.cursor->style().radius) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(r, *pc.cursor->style().radius, *pc.cursor->style().radius);
            painter.restore();
        } else {
            painter.fillRect(r, colour);
        }
    };
    if (caretHere && !pc.cursor->style().paintAboveText) paintCaret();
    body.paint(painter, b, pc.clip);
    if (caretHere && pc.cursor->style().paintAboveText) paintCaret();

    const int lineStart = line_->documentOffset();
    const int textLength = line_->length() - 1;
    // Both comparisons include equality, so an empty line, whose start and text end coincide, gets
    // through to the mark below.
    if (pc.selection.end() >= lineStart && pc.selection.start() <= lineStart + textLength &&
        !pc.selection.isCollapsed()) {
        const TextSelection local = localSelection(*line_, pc.selection, false);
        // The closing newline isn't highlighted: in a line of 5 characters, a local end of 6 is
        // cut to 5.
        const int end = std::min(local.end(), textLength);
        for (const auto& box : body.boxesForSelection(local.start(), end))
            painter.fillRect(box.rect.translated(b), pc.selectionColor);
        // A selected empty line shows a thin mark.
        if (textLength == 0 && pc.selection.start() <= lineStart && lineStart < pc.selection.end()) {
            const double x = direction_ == Qt::RightToLeft ? body.size().width() - 3 : 0;
            painter.fillRect(QRectF(x, 0, 3, body.preferredLineHeight()).translated(b), pc.selectionColor);
        }
    }
}

}  // namespace rich_text_editor
