/*
 * Mirrors the document as a tree of boxes, the editor holding lines and blocks and each block
 * holding lines, and maps between text positions and points through it. syncWith builds or updates
 * the boxes, layout then gives them sizes and offsets, and only after that do painting, hit tests
 * and caret queries have geometry to work with. A query goes down by subtracting a child's text
 * offset or point offset and comes back by adding it again. Children are found through
 * syncedOffset and syncedLength, which are absolute document offsets and so must be shifted in
 * every later box when text is inserted or removed.
 */
#include "editor/render_editor.h"

#include "common/color.h"
#include "document/nodes/leaf.h"
#include "document/style.h"
#include "editor/cursor_cont.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace rich_text_editor {

// ---- selection helper --------------------------------------------------------------------

TextSelection localSelection(const Node& node, const TextSelection& selection, bool fromParent) {
    // A node at 10 with length 6 and a selection of 8 to 13 give base 0 and extent 3. The extent
    // stops at length - 1, before the line break. It has no lower bound, so a selection that
    // misses the node comes out with the extent below the base: 2 to 5 gives 0 and -5.
    const int nodeOffset = fromParent ? node.offset() : node.documentOffset();
    const int base = std::max(0, selection.start() - nodeOffset);
    const int extent = std::min(selection.end() - nodeOffset, node.length() - 1);
    return selection.copyWith(base, extent);
}

// ---- container -----------------------------------------------------------------------------

RenderEditableContainerBox::RenderEditableContainerBox(const RichContainer* container, EdgeInsets padding)
    : container_(container), padding_(padding) {}

// Only stores the value: child offsets and the box's own size keep the old padding until the next
// layout.
void RenderEditableContainerBox::setPadding(const EdgeInsets& padding) { padding_ = padding; }

// Takes a position relative to this container, while the children carry document offsets. With
// children at 10 (length 4) and 14 (length 6), position 5 becomes target 15 and finds the second
// child.
RenderEditableBox& RenderEditableContainerBox::childAtPosition(TextPosition position) const {
    if (children_.empty()) throw std::logic_error("targetChild should not be null");
    const int base = children_.front()->syncedOffset;
    const int total = children_.back()->syncedOffset + children_.back()->syncedLength - base;
    // Offsets outside the children go through the point lookup at the top, which gives the first
    // child as long as the top padding is not negative. The end position itself, equal to total,
    // is outside too.
    if (position.offset < 0 || position.offset >= total) return childAtOffset(QPointF(0, 0));
    const int target = base + position.offset;
    // Finds the first child that starts after the target; the one before it holds the target. That
    // one exists because the target is at least the first child's offset. The search needs
    // children sorted by syncedOffset.
    auto it = std::upper_bound(
        children_.begin(), children_.end(), target,
        [](int value, const std::unique_ptr<RenderEditableBox>& c) { return value < c->syncedOffset; });
    return **std::prev(it);
}

// Chooses by height alone. Points in the top padding or above go to the first child, points in the
// bottom padding or below to the last, so a click outside the text still finds a box.
RenderEditableBox& RenderEditableContainerBox::childAtOffset(QPointF point) const {
    if (children_.empty()) throw std::logic_error("targetChild should not be null");
    if (point.y() <= padding_.top) return *children_.front();
    if (point.y() >= size.height() - padding_.bottom) return *children_.back();
    auto it = std::upper_bound(children_.begin(), children_.end(), point.y(),
                               [](double y, const std::unique_ptr<RenderEditableBox>& c) { return y < c->offset.y(); });
    // Possible when the top padding was reduced and layout has not run since: the point is then
    // below the new padding but above the first child's old offset.
    if (it == children_.begin()) return *children_.front();
    return **std::prev(it);
}

void RenderEditableContainerBox::layout(double width, double visibleTop, double visibleBottom) {
    const double inner = std::max(0.0, width - padding_.left - padding_.right);
    double top = padding_.top;
    for (auto& child : children_) {
        // The visible range is handed on relative to the child's own top: with 100 to 500 visible,
        // a child at 120 gets -20 to 380. The child must be laid out before its height is added,
        // since that height places the next one.
        child->layout(inner, visibleTop - top, visibleBottom - top);
        child->offset = QPointF(padding_.left, top);
        top += child->size.height();
    }
    size = QSizeF(width, top + padding_.bottom);
}

bool RenderEditableContainerBox::isLaidOut() const {
    // A container without children counts as laid out.
    return std::all_of(children_.begin(), children_.end(), [](const auto& c) { return c->isLaidOut(); });
}

// Must narrow the width by the padding exactly as layout does, or the two heights would differ. It
// does not place the children.
double RenderEditableContainerBox::intrinsicHeight(double width) {
    const double inner = std::max(0.0, width - padding_.left - padding_.right);
    double height = padding_.top + padding_.bottom;
    for (auto& child : children_) height += child->intrinsicHeight(inner);
    return height;
}

void RenderEditableContainerBox::paintChildren(QPainter& painter, QPointF origin, const PaintContext& context) {
    for (auto& child : children_) {
        const QRectF area(origin + child->offset, child->size);
        // An empty clip means painting everything, so both clip tests are skipped for it.
        if (!context.clip.isEmpty() && area.bottom() < context.clip.top()) continue;
        // Children are stacked downwards, so once one starts below the clip, all later ones do too
        // and the loop can end.
        if (!context.clip.isEmpty() && area.top() > context.clip.bottom()) break;
        // A box that only has an estimated height gets its real layout now, with a visible range
        // that covers it whole. The extra 1 keeps that range non-empty for a box of height 0.
        if (!child->isLaidOut()) child->layout(child->size.width(), 0, child->size.height() + 1);
        child->paint(painter, origin + child->offset, context);
    }
}

// ---- block ---------------------------------------------------------------------------------

namespace {

EdgeInsets plus(EdgeInsets a, EdgeInsets b) {
    return {a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom};
}

}  // namespace

// The base class gets the sum of both paddings, so placing and finding children needs one inset
// only. The two parts are also kept apart because the decoration is drawn between them.
RenderEditableTextBlock::RenderEditableTextBlock(const Block* block, EdgeInsets padding, EdgeInsets contentPadding,
                                                 std::optional<BlockDecoration> decoration,
                                                 Qt::LayoutDirection direction)
    : RenderEditableContainerBox(block, plus(padding, contentPadding)),
      savedPadding_(padding),
      contentPadding_(contentPadding),
      decoration_(std::move(decoration)),
      direction_(direction) {}

// Recomputes the sum from the stored content padding. Setting the base padding alone would leave
// savedPadding_ stale and draw the decoration in the wrong place.
void RenderEditableTextBlock::setPadding(EdgeInsets padding) {
    savedPadding_ = padding;
    RenderEditableContainerBox::setPadding(plus(padding, contentPadding_));
}

void RenderEditableTextBlock::setContentPadding(EdgeInsets contentPadding) {
    contentPadding_ = contentPadding;
    RenderEditableContainerBox::setPadding(plus(savedPadding_, contentPadding_));
}

void RenderEditableTextBlock::paint(QPainter& painter, QPointF origin, const PaintContext& context) {
    if (decoration_) {
        // The decoration covers the content padding; the block's spacing lies outside it.
        const QRectF area(origin.x() + savedPadding_.left, origin.y() + savedPadding_.top,
                          size.width() - savedPadding_.left - savedPadding_.right,
                          size.height() - savedPadding_.top - savedPadding_.bottom);
        // Saving and restoring keeps the pen, brush and render hint set here from reaching the
        // lines painted afterwards.
        painter.save();
        if (decoration_->color) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(*decoration_->color);
            painter.drawRoundedRect(area, decoration_->radius, decoration_->radius);
        }
        if (decoration_->borderSide != BlockDecoration::Side::None && decoration_->borderWidth > 0) {
            // Right-to-left text mirrors the border: Side::Right then gives true != true, so the
            // bar is drawn at the left edge, and the other side moves to the right edge.
            const bool right =
                (decoration_->borderSide == BlockDecoration::Side::Right) != (direction_ == Qt::RightToLeft);
            const double w = decoration_->borderWidth;
            painter.fillRect(QRectF(right ? area.right() - w : area.left(), area.top(), w, area.height()),
                             decoration_->borderColor);
        }
        painter.restore();
    }
    // Comes after the decoration, which would otherwise cover the text.
    paintChildren(painter, origin, context);
}

// The offset is relative to the block. One outside the block's text falls back to the first child,
// as in childAtPosition.
const RenderEditableBox& RenderEditableTextBlock::childHolding(int offset) const {
    return childAtPosition({offset, TextAffinity::Downstream});
}

namespace {

// The child's start inside its parent, from two document offsets: a line at 14 in a block at 10
// starts at 4. It holds only while both boxes are shifted together, as the sync methods do.
int localOf(const RenderEditableBox& child, const RenderEditableBox& parent) {
    return child.syncedOffset - parent.syncedOffset;
}

}  // namespace

double RenderEditableTextBlock::preferredLineHeight(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    return child.preferredLineHeight({p.offset - localOf(child, *this), TextAffinity::Downstream});
}

// The pattern of the caret queries here: take the child's start off the position, ask the child,
// then move the answer by the child's place in the block.
QPointF RenderEditableTextBlock::getOffsetForCaret(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    return child.getOffsetForCaret({p.offset - localOf(child, *this), p.affinity}) + child.offset;
}

QRectF RenderEditableTextBlock::getLocalRectForCaret(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    return child.getLocalRectForCaret({p.offset - localOf(child, *this), p.affinity}).translated(child.offset);
}

// Unlike the caret rectangle above, the prototype is returned as the child gives it, without
// adding the child's offset.
QRectF RenderEditableTextBlock::getCaretPrototype(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    return child.getCaretPrototype({p.offset - localOf(child, *this), p.affinity});
}

// The reverse path: the point is moved into the child, and the child's text start is added to the
// position it answers.
TextPosition RenderEditableTextBlock::getPositionForOffset(QPointF point) const {
    const auto& child = childAtOffset(point);
    TextPosition p = child.getPositionForOffset(point - child.offset);
    p.offset += localOf(child, *this);
    return p;
}

// Asks the child first, since a wrapped line may have a row above the caret within itself. Only
// when it has none does the search go to the previous child, and the first child then yields no
// value.
std::optional<TextPosition> RenderEditableTextBlock::getPositionAbove(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    const int base = localOf(child, *this);
    if (auto q = child.getPositionAbove({p.offset - base, TextAffinity::Downstream})) {
        return TextPosition{q->offset + base, TextAffinity::Downstream};
    }
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.begin()) return std::nullopt;
    const auto& prev = **std::prev(it);
    // This x is measured in one child and used in another without conversion, which works because
    // layout gives all children of the block the same left offset.
    const double x = child.getOffsetForCaret({p.offset - base}).x();
    // The last position of the previous line, before its line break ends, lies on its lowest row.
    // So the caret enters a wrapped line from its bottom row and not its top.
    const double y = prev.getOffsetForCaret({prev.syncedLength - 1}).y();
    TextPosition q = prev.getPositionForOffset(QPointF(x, y));
    return TextPosition{q.offset + localOf(prev, *this), TextAffinity::Downstream};
}

// Mirror of getPositionAbove: it enters the next child at the height of its offset 0, the top row,
// and keeps x. The last child yields no value.
std::optional<TextPosition> RenderEditableTextBlock::getPositionBelow(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    const int base = localOf(child, *this);
    if (auto q = child.getPositionBelow({p.offset - base, TextAffinity::Downstream})) {
        return TextPosition{q->offset + base, TextAffinity::Downstream};
    }
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (std::next(it) == children_.end()) return std::nullopt;
    const auto& next = **std::next(it);
    const double x = child.getOffsetForCaret({p.offset - base}).x();
    const double y = next.getOffsetForCaret({0}).y();
    TextPosition q = next.getPositionForOffset(QPointF(x, y));
    return TextPosition{q.offset + localOf(next, *this), TextAffinity::Downstream};
}

TextRange RenderEditableTextBlock::getWordBoundary(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    const int base = localOf(child, *this);
    const TextRange r = child.getWordBoundary({p.offset - base});
    return {r.start + base, r.end + base};
}

TextRange RenderEditableTextBlock::getLineBoundary(TextPosition p) const {
    const auto& child = childHolding(p.offset);
    const int base = localOf(child, *this);
    // The affinity is kept because an offset at a soft wrap belongs to two rows, the end of one
    // and the start of the next, and only the affinity tells them apart.
    const TextRange r = child.getLineBoundary({p.offset - base, p.affinity});
    return {r.start + base, r.end + base};
}

SelectionPoint RenderEditableTextBlock::getBaseEndpointForSelection(const TextSelection& s) const {
    // A caret's endpoint is the bottom of its row: the caret's top plus the line height. There is
    // no range, so no direction is given.
    if (s.isCollapsed()) {
        const TextPosition at{s.extentOffset, s.affinity};
        return {getOffsetForCaret(at) + QPointF(0, preferredLineHeight(at)), std::nullopt};
    }
    const auto& child = childHolding(s.start());
    const int base = localOf(child, *this);
    // Only the start of the selection is looked up in this child. The shifted end may lie beyond
    // the child's length, so the offsets passed on are not confined to it.
    SelectionPoint p = child.getBaseEndpointForSelection(s.copyWith(s.baseOffset - base, s.extentOffset - base));
    p.point += child.offset;
    return p;
}

SelectionPoint RenderEditableTextBlock::getExtentEndpointForSelection(const TextSelection& s) const {
    // A collapsed selection has one point, so both endpoints come from the same calculation.
    if (s.isCollapsed()) return getBaseEndpointForSelection(s);
    const auto& child = childHolding(s.end());
    const int base = localOf(child, *this);
    SelectionPoint p = child.getExtentEndpointForSelection(s.copyWith(s.baseOffset - base, s.extentOffset - base));
    p.point += child.offset;
    return p;
}

// ---- numbering -----------------------------------------------------------------------------

namespace {

// Counts a to z, then aa, ab and on, with no letter for zero. The n - 1 does this: 26 gives z and
// leaves 0, while 28 gives b, leaves 1, and then puts a in front for ab. Numbers below 1 give an
// empty string.
QString letters(int n) {
    QString out;
    while (n >= 1) {
        out.prepend(QChar(u'a' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return out;
}

// Takes the largest value that fits as often as it fits. The pairs such as 40 and 9 must stand in
// descending order among the rest: 49 takes xl, leaves 9, then takes ix, giving xlix.
QString roman(int n) {
    static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char* symbols[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
    QString out;
    for (int i = 0; i < 13; ++i) {
        for (int k = n / values[i]; k > 0; --k) out += QLatin1String(symbols[i]);
        n %= values[i];
    }
    return out;
}

std::optional<int> indentLevel(const Style& style) {
    const Attribute* indent = style.attribute("indent");
    if (!indent || !indent->value().is_number()) return std::nullopt;
    // Read as double so that whole and fractional JSON numbers are both accepted; the fraction is
    // cut off, so 2.7 becomes level 2.
    return static_cast<int>(indent->value().get<double>());
}

}  // namespace

// counts maps an indent level to the last number given there, and the caller passes the same map
// from line to line. Unindented, unindented, indent 1, unindented gives 1, 2, a, 3.
QString indexNumberByIndent(std::optional<int> index, const Style& lineStyle, std::map<int, int>& counts) {
    // Lines without a number leave the map untouched, so a bullet between numbered lines does not
    // disturb their count.
    if (!index) return {};
    const std::optional<int> indent = indentLevel(lineStyle);
    // The first unindented line of a fresh count shows the index it was given and records level 0
    // as having reached 1.
    if (!indent && counts.empty()) {
        counts = {{0, 1}};
        return QString::number(*index);
    }
    const int level = indent.value_or(0);
    // Reached when the count began with an indented line. Level 0 is then taken as already at 1,
    // so this unindented line gets 2.
    if (!indent && !counts.count(0)) counts[0] = 1;
    // Using a number restarts the level just below it: after 2 with a and b under it, the item 3
    // begins again at a. Still deeper levels are erased when their own parent level is next used.
    counts.erase(level + 1);
    const int n = (counts.count(level) ? counts[level] : 0) + 1;
    counts[level] = n;
    // Digits, letters and roman numerals repeat every three levels, so level 3 has digits again.
    // Adding 3 before the second remainder keeps negative levels in 0 to 2: -1 becomes 2.
    switch (((level % 3) + 3) % 3) {
        case 1:
            return letters(n);
        case 2:
            return roman(n);
        default:
            return QString::number(n);
    }
}

// ---- editor --------------------------------------------------------------------------------

RenderEditor::RenderEditor(const TextLineContext* context, EdgeInsets padding)
    : RenderEditableContainerBox(nullptr, padding), context_(context) {}

namespace {

// Returns 0 for a missing or non-numeric header, which syncWith treats as a paragraph because it
// lies outside 1 to 6.
int headerLevelOf(const Style& style) {
    const Attribute* h = style.attribute("header");
    if (!h || !h->value().is_number()) return 0;
    return static_cast<int>(h->value().get<double>());
}

bool isOrderedList(const Style& style) {
    const Attribute* list = style.attribute("list");
    return list && list->value() == "ordered";
}

Qt::LayoutDirection directionFor(const Style& style, Qt::LayoutDirection ambient) {
    const Attribute* dir = style.attribute("direction");
    const bool rtl = dir && dir->value() == "rtl";
    // In a right-to-left surrounding the attribute means the opposite direction, so applying this
    // function to its own result would flip the text back.
    if (ambient == Qt::RightToLeft && rtl) return Qt::LeftToRight;
    if (rtl) return Qt::RightToLeft;
    return ambient;
}

struct Spacings {
    VerticalSpacing vertical;
    HorizontalSpacing horizontal;
};

Spacings blockSpacing(const Style& attrs, const DefaultStyles& s) {
    // The first key present decides, in this order. The list entry has a null pointer because the
    // list style is not of the type the others share, and it is read separately below.
    const std::pair<const char*, const std::optional<DefaultTextBlockStyle>*> order[] = {{"blockquote", &s.quote},
                                                                                         {"code-block", &s.codeBlock},
                                                                                         {"indent", &s.indent},
                                                                                         {"list", nullptr},
                                                                                         {"align", &s.align}};
    for (const auto& [key, style] : order) {
        if (!attrs.containsKey(key)) continue;
        if (!style) return s.lists ? Spacings{s.lists->verticalSpacing, s.lists->horizontalSpacing} : Spacings{};
        // A key whose style is not set ends the search with zero spacing; later keys are not
        // tried.
        return *style ? Spacings{(*style)->verticalSpacing, (*style)->horizontalSpacing} : Spacings{};
    }
    return {};
}

// The order differs from blockSpacing: indent and list come before code-block here. An indented
// code block thus takes its outer spacing from the code style but the spacing between its lines
// from the indent style.
VerticalSpacing lineSpacingInBlock(const Style& attrs, const DefaultStyles& s) {
    const auto of = [](const auto& style) { return style ? style->lineSpacing : VerticalSpacing{}; };
    if (attrs.containsKey("blockquote")) return of(s.quote);
    if (attrs.containsKey("indent")) return of(s.indent);
    if (attrs.containsKey("list")) return s.lists ? s.lists->lineSpacing : VerticalSpacing{};
    if (attrs.containsKey("code-block")) return of(s.codeBlock);
    if (attrs.containsKey("align")) return of(s.align);
    return of(s.paragraph);
}

// Builds the mark in unscaled units and advances counts for numbered lines, so it has to be called
// once per line and in document order.
std::optional<LeadingMark> leadingFor(const Line& line, int index, int count, const DefaultStyles& s,
                                      const NumberPointWidthBuilder& numberWidth, std::map<int, int>& counts,
                                      bool readOnly) {
    const double fontSize = s.paragraphFontSize();
    std::optional<QColor> colour;
    std::optional<double> size;
    // A list mark takes over the colour and size of the line's first run, so it matches the text
    // beside it. Code line numbers use the code block's style and ignore both.
    if (const Leaf* first = line.firstLeaf()) {
        const Style& runStyle = first->style();
        if (const Attribute* c = runStyle.attribute("color"); c && c->value().is_string()) {
            colour = hexToColor(QString::fromStdString(c->value().get<std::string>()));
        }
        if (const Attribute* z = runStyle.attribute("size"); z && !z->value().is_null()) {
            try {
                size = getFontSizeAsDouble(z->value(), s);
            } catch (const std::exception&) {
                // The mark keeps the paragraph size when the run's size cannot be read.
            }
        }
    }
    const Style& attrs = line.style();
    const Attribute* list = attrs.attribute("list");
    // An attribute with a null value counts as no list, so a code line that carries one still gets
    // its line number.
    if (list && list->value().is_null()) list = nullptr;
    const bool isCode = attrs.containsKey("code-block");
    // Leaves before any numbering, so a line with no mark does not change counts.
    if (!list && !isCode) return std::nullopt;
    const bool isBullet = list && list->value() == "bullet";
    const bool isOrdered = list && list->value() == "ordered";
    const bool isCheck = list && (list->value() == "checked" || list->value() == "unchecked");
    LeadingMark mark;
    TextStyle leading = s.leading ? s.leading->style : TextStyle{};
    if (size) leading.fontSize = size;
    if (colour) leading.color = colour;
    // Only ordered items and code lines pass an index. Bullets and checkboxes pass none and get an
    // empty string, with counts as it was.
    const QString number =
        indexNumberByIndent(isOrdered || (isCode && !list) ? std::optional<int>(index) : std::nullopt, attrs, counts);
    if (isOrdered) {
        mark.kind = LeadingMark::Kind::Number;
        mark.text = number + QLatin1Char('.');
        mark.style = leading;
        // The width is asked for with the block's line count and not with this line's number, so
        // all marks of a block get the same width: item 1 of 12 has as much room as item 12.
        mark.width = numberWidth(fontSize, count);
        mark.padding = fontSize / 2;
    } else if (isBullet) {
        mark.kind = LeadingMark::Kind::Bullet;
        mark.text = QStringLiteral("•");
        mark.style = leading;
        mark.style.fontWeight = 700;
        mark.width = fontSize * 2;
        mark.padding = fontSize / 2;
    } else if (isCheck) {
        mark.kind = LeadingMark::Kind::Checkbox;
        mark.checkboxSize = fontSize;
        mark.enabled = !readOnly;
        mark.value = list->value() == "checked";
    } else if (isCode) {
        mark.kind = LeadingMark::Kind::Number;
        mark.text = number + QLatin1Char('.');
        mark.style = s.codeBlock ? s.codeBlock->style : TextStyle{};
        QColor c = mark.style.color.value_or(Qt::black);
        // Code line numbers are drawn in the code colour, or black if none is set, at 40 percent
        // opacity.
        c.setAlphaF(0.4f);
        mark.style.color = c;
        mark.width = numberWidth(fontSize, count);
        mark.padding = fontSize;
    } else {
        // A list value that is none of the known kinds gets no mark.
        return std::nullopt;
    }
    return mark;
}

}  // namespace

// Updates one line's box in place and returns true, or returns false to ask for the full rebuild.
// All checks come before the first change, so after false the boxes are as they were.
bool RenderEditor::syncOneLine(const Document& document, const ChangeRange& range) {
    // The boxes must belong to this very document root; with another root their synced offsets say
    // nothing about the new text.
    if (children_.empty() || container_ != &document.root()) return false;
    if (document.root().childCount() != static_cast<int>(children_.size())) return false;
    // Finds the box that contains an offset in the old text. The end iterator means that the
    // offset lies before the first box.
    const auto holding = [](std::vector<std::unique_ptr<RenderEditableBox>>& boxes, int offset) {
        auto it = std::upper_bound(
            boxes.begin(), boxes.end(), offset,
            [](int value, const std::unique_ptr<RenderEditableBox>& c) { return value < c->syncedOffset; });
        return it == boxes.begin() ? boxes.end() : std::prev(it);
    };
    auto top = holding(children_, range.start);
    if (top == children_.end()) return false;
    RenderEditableTextBlock* block = nullptr;
    std::vector<std::unique_ptr<RenderEditableBox>>::iterator inBlock;
    RenderEditableTextLine* line = nullptr;
    if ((*top)->isBlock()) {
        block = static_cast<RenderEditableTextBlock*>(top->get());
        inBlock = holding(block->children(), range.start);
        if (inBlock == block->children().end()) return false;
        line = static_cast<RenderEditableTextLine*>(inBlock->get());
        // A list or code mark follows its line's first run: such lines take the full path.
        if (line->leading()) return false;
    } else {
        line = static_cast<RenderEditableTextLine*>(top->get());
    }
    // Only changes inside the line's text: its line break and so its block attributes stay.
    if (range.oldEnd > line->syncedOffset + line->syncedLength - 1) return false;
    // Positive for added text and negative for removed text: replacing 10 to 12 by text that ends
    // at 15 gives 3. All offsets after the line move by this amount.
    const int delta = range.newEnd - range.oldEnd;
    // The range start is the same offset in the old and new text, so it finds the new node for the
    // box found above.
    const ChildQuery now = document.queryChild(range.start);
    if (!now.node || !now.node->isLine()) return false;
    const auto* changed = static_cast<const Line*>(now.node);
    const bool nowInBlock = changed->parent() && changed->parent()->isBlock();
    // The new line must start where the old one did and have grown by exactly delta. Typing two
    // characters into a line of length 6 gives 8 and passes; a line break typed in its middle
    // leaves a shorter line and fails.
    if (nowInBlock != (block != nullptr) || changed->documentOffset() != line->syncedOffset ||
        changed->length() != line->syncedLength + delta) {
        return false;
    }
    if (block &&
        static_cast<const Block*>(changed->parent())->childCount() != static_cast<int>(block->children().size()))
        return false;
    const QPointF origin = (*top)->offset + (block ? line->offset : QPointF());
    // Recorded before the line is invalidated, while the box still has its old place and height.
    // The rectangle spans the editor's full width.
    inPlace_ = InPlaceChange{line->syncedOffset, QRectF(0, origin.y(), size.width(), line->size.height())};
    line->setLine(changed);
    line->invalidate();
    line->syncedLength += delta;
    if (delta != 0) {
        if (block) {
            block->syncedLength += delta;
            // Later lines of the block move along. The block's own offset stays, because it starts
            // at or before the changed line.
            for (auto it = std::next(inBlock); it != block->children().end(); ++it) (*it)->syncedOffset += delta;
        }
        for (auto it = std::next(top); it != children_.end(); ++it) {
            (*it)->syncedOffset += delta;
            // Offsets are absolute at both levels, so a later block's lines need the same shift as
            // the block itself.
            if ((*it)->isBlock()) {
                for (auto& child : static_cast<RenderEditableTextBlock*>(it->get())->children())
                    child->syncedOffset += delta;
            }
        }
    }
    return true;
}

// Without a range nothing can be carried over and every box is made anew. With one, either a
// single line is updated or the tree is rebuilt around the line boxes the change did not touch.
void RenderEditor::syncWith(const Document& document, std::optional<ChangeRange> range, Qt::LayoutDirection ambient) {
    // Cleared first, so that after a full rebuild no place from an earlier single-line change
    // remains.
    inPlace_.reset();
    // Typing inside one line: that line's box is made anew, the others only move.
    if (range && syncOneLine(document, *range)) return;
    const DefaultStyles& s = *context_->styles;
    const double sc = context_->scale;
    // Keep the text layouts of lines the change did not touch, keyed by where they are now.
    std::unordered_map<int, std::unique_ptr<RenderEditableTextLine>> kept;
    const auto keep = [&](std::unique_ptr<RenderEditableBox> box) {
        // Ownership goes through a raw pointer only to change the pointer's type. owned frees the
        // box on return if neither case below keeps it.
        auto* line = static_cast<RenderEditableTextLine*>(box.release());
        std::unique_ptr<RenderEditableTextLine> owned(line);
        const int o = line->syncedOffset;
        const int end = o + line->syncedLength;
        // Lines that end by the start of the change keep their offset. Those that start at or
        // after its old end are stored under the shifted one: for a change of 10 to 12 that now
        // ends at 15, a line at 12 is kept under 15. Lines that overlap the change are dropped.
        if (end <= range->start) kept.emplace(o, std::move(owned));
        else if (o >= range->oldEnd) kept.emplace(o + (range->newEnd - range->oldEnd), std::move(owned));
    };
    if (range) {
        for (auto& child : children_) {
            if (child->isBlock()) {
                // Moves the lines out of their blocks, which leaves empty pointers behind; the
                // clear below must follow before anything uses the children again.
                for (auto& line : static_cast<RenderEditableTextBlock*>(child.get())->children()) keep(std::move(line));
            } else {
                keep(std::move(child));
            }
        }
    }
    children_.clear();
    const auto lineBox = [&](const Line* line, int offset, Qt::LayoutDirection dir) {
        std::unique_ptr<RenderEditableTextLine> box;
        // The offset alone is not enough, so the length has to agree as well before a kept box is
        // taken. Each kept box is moved out and thus used once.
        if (auto it = kept.find(offset); it != kept.end() && it->second->syncedLength == line->length()) {
            box = std::move(it->second);
            box->setLine(line);
        } else {
            box = std::make_unique<RenderEditableTextLine>(line, context_, dir);
        }
        // Set on reused boxes too, because the direction may have changed while the text did not.
        box->setDirection(dir);
        box->syncedOffset = offset;
        box->syncedLength = line->length();
        // The box gets a pointer to a member of the editor, so the colours are shared and stay
        // valid as long as the editor that owns the boxes.
        box->setMarkColors(&markColors_);
        return box;
    };

    const Root& root = document.root();
    container_ = &root;
    std::map<int, int> counts;
    // Stays set from the node that ends a numbering until the next block, which then clears
    // counts. Ordered blocks that follow each other directly share their counts, so a nested list
    // split into several blocks numbers on.
    bool clearIndents = false;
    bool previousWasOrdered = false;
    int offset = 0;
    for (const Node* node = root.first(); node; node = node->next()) {
        const Style& attrs = node->style();
        // Numbering ends when an ordered list is followed by something else, or at any node
        // without attributes, such as a plain paragraph.
        if ((previousWasOrdered && !isOrderedList(attrs)) || attrs.isEmpty()) clearIndents = true;
        previousWasOrdered = isOrderedList(attrs);
        const Qt::LayoutDirection dir = directionFor(attrs, ambient);
        if (node->isLine()) {
            const auto* line = static_cast<const Line*>(node);
            auto box = lineBox(line, offset, dir);
            VerticalSpacing vertical = s.paragraph ? s.paragraph->verticalSpacing : VerticalSpacing{};
            HorizontalSpacing horizontal;
            const int level = headerLevelOf(attrs);
            // A header level outside 1..6 is shown as a paragraph.
            if (level >= 1 && level <= 6 && s.header(level)) {
                vertical = s.header(level)->verticalSpacing;
                horizontal = s.header(level)->horizontalSpacing;
            }
            box->setSpacing({horizontal.left * sc, horizontal.right * sc}, {vertical.top * sc, vertical.bottom * sc});
            // A reused box may have been a list item before; this removes its old mark.
            box->setLeading(std::nullopt);
            children_.push_back(std::move(box));
        } else {
            const auto* block = static_cast<const Block*>(node);
            const Spacings spacing = blockSpacing(attrs, s);
            const EdgeInsets content = attrs.containsKey("code-block") ? EdgeInsets::all(16 * sc) : EdgeInsets{};
            std::optional<BlockDecoration> decoration;
            // A quote takes precedence over a code block when both keys are present and the quote
            // style is set.
            if (attrs.containsKey("blockquote") && s.quote) decoration = s.quote->decoration;
            else if (attrs.containsKey("code-block") && s.codeBlock) decoration = s.codeBlock->decoration;
            auto blockBox = std::make_unique<RenderEditableTextBlock>(
                block,
                EdgeInsets{spacing.horizontal.left * sc, spacing.vertical.top * sc, 0, spacing.vertical.bottom * sc},
                content, decoration, dir);
            blockBox->syncedOffset = offset;
            blockBox->syncedLength = block->length();
            if (clearIndents) counts.clear();
            const NumberPointWidthBuilder numberWidth =
                s.lists && s.lists->numberPointWidthBuilder
                    ? s.lists->numberPointWidthBuilder
                    : NumberPointWidthBuilder(TextBlockUtils::defaultNumberPointWidthBuilder);
            const IndentWidthBuilder indentWidth = s.lists && s.lists->indentWidthBuilder
                                                       ? s.lists->indentWidthBuilder
                                                       : IndentWidthBuilder(TextBlockUtils::defaultIndentWidthBuilder);
            const int count = block->childCount();
            const HorizontalSpacing indent = indentWidth(*block, s, count, numberWidth);
            const VerticalSpacing between = lineSpacingInBlock(attrs, s);
            int i = 1;
            int lineOffset = offset;
            for (const Node* child = block->first(); child; child = child->next(), ++i) {
                const auto* line = static_cast<const Line*>(child);
                // The block's direction already comes from its lines' shared "rtl"; flipping the
                // line against it again would lay right-to-left lines out left to right.
                const Qt::LayoutDirection lineDir = directionFor(line->style(), ambient);
                auto box = lineBox(line, lineOffset, lineDir);
                // The first line gets no space above and the last none below, since the block has
                // its own outer spacing. A block with one line loses both.
                VerticalSpacing v = between;
                if (i == 1) v.top = 0;
                if (i == count) v.bottom = 0;
                box->setSpacing({indent.left * sc, indent.right * sc}, {v.top * sc, v.bottom * sc});
                auto mark = leadingFor(*line, i, count, s, numberWidth, counts, readOnly);
                if (mark) {
                    // Styles are given unscaled, so the mark's lengths are scaled here, once, like
                    // the spacings around it.
                    mark.value().width *= sc;
                    mark.value().padding *= sc;
                    mark.value().checkboxSize *= sc;
                }
                // Also called without a mark, which clears the one a reused box may still have.
                box->setLeading(mark);
                lineOffset += line->length();
                blockBox->add(std::move(box));
            }
            // The request to restart has been met by this block, so the next one numbers on unless
            // a node in between sets it again.
            clearIndents = false;
            children_.push_back(std::move(blockBox));
        }
        offset += node->length();
    }
}

// extendOrigin_ follows the selection only when neither Shift nor a drag is extending it, so it
// keeps the selection from which the extension began. Setting an equal selection changes nothing.
void RenderEditor::setSelection(const TextSelection& selection, bool shiftHeld) {
    if (selection == selection_) return;
    selection_ = selection;
    if (!shiftHeld && !selectionDragActive) extendOrigin_ = selection;
}

QPointF RenderEditor::offsetForCaret(TextPosition position) const {
    const auto& child = childAtPosition(position);
    return child.offset + child.getOffsetForCaret(child.globalToLocalPosition(position));
}

// Gives one point for a caret and two for a range, ordered by document position and not by the
// direction of selecting. Needs at least one child box.
std::vector<SelectionPoint> RenderEditor::getEndpointsForSelection(const TextSelection& selection) const {
    if (selection.isCollapsed()) {
        const auto& child = childAtPosition({selection.extentOffset});
        const TextPosition local{selection.extentOffset - child.syncedOffset, selection.affinity};
        const QPointF point =
            QPointF(0, child.preferredLineHeight(local)) + child.getOffsetForCaret(local) + child.offset;
        return {SelectionPoint{point, std::nullopt}};
    }
    const auto& base = childAtPosition({selection.start()});
    const TextSelection baseLocal =
        selection.copyWith(selection.baseOffset - base.syncedOffset, selection.extentOffset - base.syncedOffset);
    SelectionPoint first = base.getBaseEndpointForSelection(baseLocal);
    first.point += base.offset;
    const int total = children_.back()->syncedOffset + children_.back()->syncedLength;
    // An end equal to the text's total length is outside what childAtPosition accepts and would
    // give the first child, so the last child is taken directly.
    const auto& extent = selection.end() < total ? childAtPosition({selection.end()}) : *children_.back();
    const TextSelection extentLocal =
        selection.copyWith(selection.baseOffset - extent.syncedOffset, selection.extentOffset - extent.syncedOffset);
    SelectionPoint last = extent.getExtentEndpointForSelection(extentLocal);
    last.point += extent.offset;
    return {first, last};
}

QRectF RenderEditor::getLocalRectForCaret(TextPosition position) const {
    const auto& child = childAtPosition(position);
    return child.getLocalRectForCaret(child.globalToLocalPosition(position)).translated(0, child.offset.y());
}

TextPosition RenderEditor::positionAtLocal(QPointF local) const {
    const auto& child = childAtOffset(local);
    TextPosition p = child.getPositionForOffset(local - child.offset);
    p.offset += child.syncedOffset;
    return p;
}

TextPosition RenderEditor::getPositionForOffset(QPointF globalPoint) const {
    // Without a mapping function the point is taken to be in the editor's coordinates already.
    return positionAtLocal(globalToLocal ? globalToLocal(globalPoint) : globalPoint);
}

// Returns the scroll offset that brings the active end of the selection into view, or no value
// when it is visible already.
std::optional<double> RenderEditor::getOffsetToRevealCursor(double viewportHeight, double scrollOffset,
                                                            double offsetInViewport) const {
    const auto endpoints = getEndpointsForSelection(selection_);
    // A caret and a plain range use the first endpoint; a dragged range uses the end whose handle
    // is held. dragFirstHandle is read only after isDragSelection has been tested.
    const bool useFirst = selection_.isCollapsed() || !selection_.isDragSelection() || *selection_.dragFirstHandle;
    const SelectionPoint& endpoint = useFirst ? endpoints.front() : endpoints.back();
    const auto& child = childAtPosition({selection_.extentOffset});
    const double lineHeight = child.preferredLineHeight({selection_.extentOffset - child.syncedOffset});
    // Endpoints lie at the bottom of a row, so the line height is taken off to reach its top, with
    // 8 units of room on either side. An endpoint at 100 with height 20 and no other offsets needs
    // 72 to 108.
    const double caretTop = endpoint.point.y() - lineHeight - 8 + offsetInViewport + scrollBottomInset;
    const double caretBottom = endpoint.point.y() + 8 + offsetInViewport + scrollBottomInset;
    double target = 0;
    // With 72 to 108 needed, a scroll offset of 40 and a viewport of 50, the bottom lies past 90
    // and the target is 58. The top is tested first, so it wins when both ends are out of view.
    if (caretTop < scrollOffset) target = caretTop;
    else if (caretBottom > scrollOffset + viewportHeight) target = caretBottom - viewportHeight;
    else return std::nullopt;
    return std::max(target, 0.0);
}

// Goes down at most two levels, as blocks hold only lines here, and moves the point into each box
// on the way. local receives the point relative to the line.
RenderEditableTextLine* RenderEditor::lineAt(QPointF point, QPointF* local) {
    RenderEditableBox* box = &childAtOffset(point);
    QPointF at = point - box->offset;
    if (box->isBlock()) {
        auto* block = static_cast<RenderEditableTextBlock*>(box);
        box = &block->childAtOffset(at);
        at -= box->offset;
    }
    if (local) *local = at;
    return static_cast<RenderEditableTextLine*>(box);
}

RenderEditableTextLine* RenderEditor::lineHolding(int offset, QPointF* origin) {
    RenderEditableBox* box = &childAtPosition({offset});
    QPointF at = box->offset;
    if (box->isBlock()) {
        auto* block = static_cast<RenderEditableTextBlock*>(box);
        // A block expects positions relative to its own start, so its document offset is taken off
        // before asking it.
        box = &block->childAtPosition({offset - block->syncedOffset});
        at += box->offset;
    }
    if (origin) *origin = at;
    return static_cast<RenderEditableTextLine*>(box);
}

QRectF RenderEditor::lineRectHolding(int offset) {
    // The lookup throws when there are no children, so an empty editor is answered with an empty
    // rectangle here.
    if (children_.empty()) return {};
    QPointF origin;
    const RenderEditableTextLine* line = lineHolding(offset, &origin);
    return QRectF(0, origin.y(), size.width(), line->size.height());
}

void RenderEditor::paint(QPainter& painter, QPointF origin, const PaintContext& context) {
    paintChildren(painter, origin, context);
}

}  // namespace rich_text_editor
