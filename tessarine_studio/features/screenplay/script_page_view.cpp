/*
 * Paints a script as a stack of laid-out elements and keeps one text field exactly over the
 * focused one. setDocument, setElementText and setNames change the items. Then updateTops,
 * updateScrollRange and placeField follow in that order, since each reads what the one before it
 * wrote. While layoutPending_ is set, tops_ and the item sizes are out of date, so readers go
 * through ensureLaidOut first. Typing, clicks, chips and the type menu do not change the script
 * here: they leave as signals that carry an element id. Widget positions are viewport coordinates,
 * which are page positions less the scroll bar's value.
 */
#include "features/screenplay/script_page_view.h"

#include "features/screenplay/script_element_labels.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using namespace tessarine_export;

namespace {

// Space kept around each element's text in pixels. The same gaps must enter the item height, the
// field's place, the chips' place and the painted text, or these drift apart.
constexpr qreal kGapAbove = 2;
constexpr qreal kGapBelow = 2;
constexpr qreal kGapRight = 8;

Qt::Alignment alignmentOf(ScriptTextAlign align) {
    switch (align) {
        case ScriptTextAlign::center:
            return Qt::AlignHCenter;
        case ScriptTextAlign::right:
            return Qt::AlignRight;
        // Left, like a value outside the enumeration, leaves the switch and takes the return below
        // it, so there is always an answer.
        case ScriptTextAlign::left:
            break;
    }
    return Qt::AlignLeft;
}

// Mostly transparent, as it is painted under the field, whose own background lets it through.
QColor focusColor() {
    QColor c = TessarineColors::interfaceBlue;
    c.setAlphaF(0.16);
    return c;
}

// Used both to measure a chip and to elide its text, so the two must share this value.
constexpr qreal kChipPadding = 10;

// Measuring and painting both take the chip font from here. With different fonts a chip's box
// would no longer fit its name.
QFont chipFont(const QFont& base) {
    QFont f = base;
    f.setPointSizeF(9.5);
    return f;
}

}  // namespace

// Capitalization belongs to the font, so the stored text keeps the case the author typed and
// lengths and caret positions stay those of the plain text.
QFont ScriptPageView::scriptFont(bool uppercase) {
    // Courier's metrics: Liberation Mono (Debian's fonts-liberation2) before whatever else
    // answers to the name here. Built once: every element's layout asks for it.
    static const QFont plain = [] {
        QFont font;
        font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"), QStringLiteral("Courier")});
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(12);
        return font;
    }();
    // Copied from the plain font, so both agree on family and size and an element's lines keep one
    // height whichever is used.
    static const QFont upper = [] {
        QFont font = plain;
        font.setCapitalization(QFont::AllUppercase);
        return font;
    }();
    return uppercase ? upper : plain;
}

// One row's height for painted elements, the field and the scroll step alike. It is rounded up to
// whole pixels so that rows add up without fractions: a font height of 18 gives 25.2 and so 26.
qreal ScriptPageView::lineHeight() {
    static const qreal height = std::ceil(QFontMetricsF(scriptFont(false)).height() * 1.4);
    return height;
}

ScriptElementLayout ScriptPageView::layoutOf(const ScriptProfileRules& rules, ScriptElementType type) {
    return rules.layoutFor(type).value_or(ScriptElementLayout{});
}

ScriptPageView::ScriptPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("script-editor-page"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent fills the viewport itself, so Qt need not fill it first.
    viewport()->setAutoFillBackground(false);
    // A child of the viewport, so its geometry uses the same coordinates as elementRect.
    field_ = new QTextEdit(viewport());
    field_->setObjectName(QStringLiteral("script-element-field"));
    field_->setAcceptRichText(false);
    field_->setFrameShape(QFrame::NoFrame);
    // placeField makes the field as tall as all of the element's rows, so the page is what
    // scrolls. A scroll bar in here would also narrow the lines and break them elsewhere than in
    // the painted text.
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setTabChangesFocus(false);
    // Any margin would shift the field's text against the painted one, and the words would jump as
    // the focus comes and goes.
    field_->document()->setDocumentMargin(0);
    QPalette p = field_->palette();
    // With the base and the field's viewport left unfilled, the tint from paintEvent shows behind
    // the text.
    p.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(p);
    field_->viewport()->setAutoFillBackground(false);
    field_->hide();

    labelRow_ = new QWidget(viewport());
    labelRow_->setObjectName(QStringLiteral("script-element-type-row"));
    auto* row = new QHBoxLayout(labelRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    typeLabel_ = new QLabel(labelRow_);
    typeLabel_->setObjectName(QStringLiteral("script-element-type-label"));
    QFont labelFont = typeLabel_->font();
    labelFont.setPointSizeF(8.5);
    labelFont.setBold(true);
    typeLabel_->setFont(labelFont);
    QPalette labelPalette = typeLabel_->palette();
    labelPalette.setColor(QPalette::WindowText, TessarineColors::interfaceBlue);
    typeLabel_->setPalette(labelPalette);
    typeButton_ = new QToolButton(labelRow_);
    typeButton_->setIcon(materialIcon(QStringLiteral("arrow_drop_down"), 16, TessarineColors::interfaceBlue));
    typeButton_->setToolTip(QStringLiteral("Change element type"));
    typeButton_->setAccessibleName(QStringLiteral("Change element type"));
    typeButton_->setAutoRaise(true);
    // A click on the button must not take the keyboard focus from the field, or the caret would be
    // lost while a type is chosen.
    typeButton_->setFocusPolicy(Qt::NoFocus);
    typeButton_->setPopupMode(QToolButton::InstantPopup);
    // Every type whatever the profile: an element may take one its profile does not lay out.
    auto* types = new QMenu(typeButton_);
    // Walks the enumeration by number, so its values must run from 0 to kScriptElementTypeCount -
    // 1 without a gap.
    for (int i = 0; i < kScriptElementTypeCount; ++i) {
        const auto type = static_cast<ScriptElementType>(i);
        // The type is fixed for each action, but the element is looked up when the action runs, so
        // one menu serves whichever element has the focus by then.
        types->addAction(scriptElementLabel(type), this, [this, type] {
            if (focusedId_) Q_EMIT typeChosen(*focusedId_, type);
        });
    }
    typeButton_->setMenu(types);
    row->addWidget(typeLabel_);
    row->addWidget(typeButton_);
    row->addStretch(1);
    labelRow_->hide();

    // The only way out for typed text. syncing_ keeps out changes that syncField makes itself;
    // without it, showing another element would be reported as an edit of that element.
    connect(field_, &QTextEdit::textChanged, this, [this] {
        if (syncing_ || !focusedId_) return;
        // Format changes also count as changes here; only a new text is an edit. Enter adds a
        // line break inside the element; the field holds plain text only.
        QString text = field_->toPlainText();
        if (text == fieldText_) return;
        fieldText_ = text;
        Q_EMIT textEdited(*focusedId_, text);
    });
}

ScriptPageView::~ScriptPageView() = default;

// The viewport less 48 pixels of margin, kept between 0 and kMaxPageWidth. A viewport of 800 gives
// 752, one of 1200 gives 920, and one of 30 gives 0 instead of a negative width.
qreal ScriptPageView::pageWidth() const { return std::clamp<qreal>(viewport()->width() - 48, 0, kMaxPageWidth); }

// Centres the page: a viewport of 1200 leaves 280 beside a page of 920, so the page starts at 140.
qreal ScriptPageView::pageLeft() const { return (viewport()->width() - pageWidth()) / 2; }

// Brings one item's text layout, sizes and chips up to date for a page width. It changes nothing
// but the item it is given, so setDocument can use it on an item that is not in items_ yet.
void ScriptPageView::layOut(Item& item, qreal width) const {
    const qreal indent = item.layout.indentInches * kUnitsPerInch;
    // On a page of 920 an indent of 1.5 inches takes 108 and the right gap 8, which leaves 804.
    // The lower bound of 1 keeps the line width positive on a narrow page.
    const qreal lineWidth = std::max<qreal>(1, width - indent - kGapRight);
    // Compares with laidOut and not with the layout's own text, in which line breaks have been
    // replaced. A replacement is one character for one, so the sizes can still be compared first.
    if (item.text && item.width == lineWidth && item.text->text().size() == item.block.text().size() &&
        item.laidOut == item.block.text())
        return;
    // A line break inside an element is a line separator to the layout.
    QString shown = item.block.text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto text = std::make_shared<QTextLayout>(shown, scriptFont(item.layout.uppercase));
    QTextOption option(alignmentOf(item.layout.align));
    // Breaks inside a word only where the word is wider than the line, so a long unbroken string
    // stays within the element.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setTextOption(option);
    text->setCacheEnabled(true);
    text->beginLayout();
    int lines = 0;
    for (QTextLine line = text->createLine(); line.isValid(); line = text->createLine()) {
        line.setLineWidth(lineWidth);
        // Rows stand lineHeight apart and each line is centred in its row. With a row of 26 and a
        // line of 18, the first line starts at 4 and the second at 30.
        line.setPosition(QPointF(0, lines * lineHeight() + (lineHeight() - line.height()) / 2));
        ++lines;
    }
    text->endLayout();
    item.text = std::move(text);
    item.laidOut = item.block.text();
    item.width = lineWidth;
    // An element takes up at least one row, so an empty one still has a place to click and room
    // for the caret.
    item.textHeight = std::max(1, lines) * lineHeight();
    // Comes last because the chips wrap at the item's width and the total height adds up the text
    // height, both set just above.
    layOutChips(item);
}

QStringList ScriptPageView::suggestionsFor(ScriptElementType type, const QString& text,
                                           const QStringList& characterNames, const QStringList& locationNames) {
    // The whole trimmed text is the prefix, not its last word. "an" offers "Ana" and "Anders";
    // "Ana" no longer offers "Ana" but still offers "Ana Maria". An empty text would begin every
    // name, so it offers none.
    const QString typed = text.trimmed().toLower();
    if (typed.isEmpty()) return {};
    const QStringList* candidates = type == ScriptElementType::character      ? &characterNames
                                    : type == ScriptElementType::sceneHeading ? &locationNames
                                                                              : nullptr;
    QStringList offered;
    if (!candidates) return offered;
    for (const QString& name : *candidates)
        if (name.toLower().startsWith(typed) && name.trimmed().toLower() != typed) offered.append(name);
    return offered;
}

// Works out the offered names, their boxes and the item's total height. The height is set here
// even when there are no chips, so every path that changes text or names must end in this call.
void ScriptPageView::layOutChips(Item& item) const {
    item.chips = suggestionsFor(item.block.type(), item.block.text(), characterNames_, locationNames_);
    item.chipBoxes.clear();
    item.chipsHeight = 0;
    if (!item.chips.isEmpty()) {
        const QFontMetricsF metrics(chipFont(font()));
        qreal x = 0;
        qreal y = 0;
        for (const QString& chip : item.chips) {
            // Whole pixels and a hair of room: the painter elides in whole pixels.
            const qreal w = std::min(std::ceil(metrics.horizontalAdvance(chip)) + 2 * kChipPadding + 2,
                                     std::max<qreal>(item.width, 1));
            // Starts a new row when the chip would pass the right edge, except for the first in a
            // row, which has nowhere better to go. At width 200, chips of 90, 80 and 100 stand at
            // x 0, 96 and, on the next row, 0 with y 30.
            if (x > 0 && x + w > item.width) {
                x = 0;
                y += kChipHeight + kChipGap;
            }
            item.chipBoxes.emplace_back(x, y, w, kChipHeight);
            x += w + kChipGap;
        }
        // One gap above the rows plus the rows themselves: the two rows of that example give 6 +
        // 30 + 24 = 60.
        item.chipsHeight = kChipGap + y + kChipHeight;
    }
    item.height = kGapAbove + item.textHeight + item.chipsHeight + kGapBelow;
}

// The label row belongs to the focused element alone, so it is added on demand and kept out of
// Item::height. A change of focus then needs new tops but no new layout.
qreal ScriptPageView::labelOffset(int index) const {
    return showLabels_ && index == focusedIndex_ && index >= 0 ? kLabelRowHeight : 0;
}

// The item takes the new block but keeps its position and its layout rules.
void ScriptPageView::setElementText(int index, const ScriptBlock& block) {
    if (index < 0 || index >= elementCount()) return;
    Item& item = items_[static_cast<std::size_t>(index)];
    item.block = block;
    // The stored block is enough here: the layout that was put off will read it.
    if (layoutPending_) return;
    const qreal before = item.height;
    layOut(item, pageWidth());
    // Only a changed height moves the elements below. Otherwise the tops stay valid and repainting
    // this one element is enough, which is the usual case while typing within a line.
    if (item.height != before) {
        updateTops();
        updateScrollRange();
        viewport()->update();
    } else {
        viewport()->update(elementRect(index));
    }
    placeField();
}

void ScriptPageView::setShowElementLabels(bool show) {
    if (showLabels_ == show) return;
    showLabels_ = show;
    if (layoutPending_) return;
    // The label row adds to the focused element's height, so every element below it moves.
    updateTops();
    updateScrollRange();
    placeField();
    viewport()->update();
}

void ScriptPageView::setNames(QStringList characterNames, QStringList locationNames) {
    characterNames_ = std::move(characterNames);
    locationNames_ = std::move(locationNames);
    // Chips must be renewed here even while layout is put off, because layOut returns early for an
    // item whose text and width are unchanged. Items with no text layout yet get their chips with
    // their first one.
    for (Item& item : items_)
        if (item.text) layOutChips(item);
    if (layoutPending_) return;
    updateTops();
    updateScrollRange();
    placeField();
    viewport()->update();
}

QStringList ScriptPageView::chipsOf(int index) const {
    if (index < 0 || index >= elementCount()) return {};
    ensureLaidOut();
    return items_[static_cast<std::size_t>(index)].chips;
}

// A chip's box in the viewport, built on elementRect. paintEvent draws with it and mousePressEvent
// tests with it, so a press meets the chip that is seen.
QRect ScriptPageView::chipRect(int index, int chip) const {
    if (index < 0 || index >= elementCount()) return {};
    ensureLaidOut();
    const Item& item = items_[static_cast<std::size_t>(index)];
    if (chip < 0 || chip >= static_cast<int>(item.chipBoxes.size())) return {};
    const QRect box = elementRect(index);
    // Down past the label row, the gap, the text and one chip gap: the same parts that layOutChips
    // and updateTops counted.
    const QPointF origin(box.left(), box.top() + labelOffset(index) + kGapAbove + item.textHeight + kChipGap);
    return item.chipBoxes[static_cast<std::size_t>(chip)].translated(origin).toAlignedRect();
}

void ScriptPageView::setDocument(const ScriptDocument& document, std::optional<QString> focusedId) {
    rules_ = &ScriptProfileRules::forProfile(document.profile());
    const auto& blocks = document.blocks();
    std::vector<Item> next;
    next.reserve(static_cast<std::size_t>(blocks.size()));
    // Layouts are kept by element id: inserting or moving an element lays out only itself.
    std::unordered_map<QString, Item*> previous;
    previous.reserve(items_.size());
    for (Item& item : items_) previous.emplace(item.block.id(), &item);
    // A hidden page has no final width: its elements are laid out when it is shown or asked.
    const bool now = isVisible() && !layoutPending_;
    const qreal width = pageWidth();
    for (const ScriptBlock& block : blocks) {
        const ScriptElementLayout layout = layoutOf(*rules_, block.type());
        // The values follow the order of Item's members. The width of -1 equals no line width, as
        // those are at least 1, so an item that inherits no layout is sure to be laid out.
        Item item{block, layout, nullptr, {}, -1, 0, {}, {}, 0, 0};
        if (const auto it = previous.find(block.id()); it != previous.end()) {
            // The layout decides font, indent and alignment, and the type decides which names are
            // offered. Both must match, since two types may share a layout and still differ in
            // chips.
            if (it->second->layout == layout && it->second->block.type() == block.type()) {
                Item& kept = *it->second;
                item.text = std::move(kept.text);
                item.laidOut = std::move(kept.laidOut);
                item.width = kept.width;
                item.textHeight = kept.textHeight;
                item.chips = std::move(kept.chips);
                item.chipBoxes = std::move(kept.chipBoxes);
                item.chipsHeight = kept.chipsHeight;
                item.height = kept.height;
            }
            // The old item has given its layout away, so it must not be found again. A second
            // block with the same id gets a layout of its own.
            previous.erase(it);
        }
        // Returns at once for an inherited layout if text and width still agree.
        if (now) layOut(item, width);
        next.push_back(std::move(item));
    }
    items_ = std::move(next);
    focusedId_ = std::move(focusedId);
    // Must be settled before updateTops, which counts the label row by it. An id that no element
    // has leaves -1, and the field is hidden.
    focusedIndex_ = -1;
    if (focusedId_)
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].block.id() == *focusedId_) focusedIndex_ = static_cast<int>(i);
    if (!now) {
        layoutPending_ = true;
        // Even without positions the field gets the right text, so it can be read or typed in
        // before the page is laid out.
        syncField();
        return;
    }
    updateTops();
    updateScrollRange();
    placeField();
    viewport()->update();
}

// The cast lets const readers finish the work that was put off. It can change items, tops, scroll
// range and field, so references into tops_ or item sizes should be taken only after this call.
void ScriptPageView::ensureLaidOut() const {
    if (layoutPending_) const_cast<ScriptPageView*>(this)->relayoutAll();
}

qreal ScriptPageView::contentHeight() const {
    ensureLaidOut();
    return tops_.empty() ? 0 : tops_.back();
}

// Running sum of the heights. Heights of 40 and 60 give 0, 40 and 100; with the label row of 22 on
// the first element they give 0, 62 and 122. The extra last entry is the height of the whole
// script.
void ScriptPageView::updateTops() {
    tops_.resize(items_.size() + 1);
    qreal y = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        tops_[i] = y;
        y += items_[i].height + labelOffset(static_cast<int>(i));
    }
    tops_[items_.size()] = y;
}

// Needs current tops: narrowing the range can move the scroll value, and Qt then calls
// scrollContentsBy, which places the field from them at once.
void ScriptPageView::updateScrollRange() {
    const int total = static_cast<int>(std::ceil(contentHeight()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(static_cast<int>(lineHeight()));
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

// Covers label row, text and chips, starting at the indent. toAlignedRect grows the box to whole
// pixels, so it never cuts off part of the element.
QRect ScriptPageView::elementRect(int index) const {
    if (index < 0 || index >= elementCount()) return {};
    ensureLaidOut();
    const Item& item = items_[static_cast<std::size_t>(index)];
    const qreal indent = item.layout.indentInches * kUnitsPerInch;
    const qreal x = pageLeft() + indent;
    const qreal y = tops_[static_cast<std::size_t>(index)] - verticalScrollBar()->value();
    return QRectF(x, y, item.width, item.height + labelOffset(index)).toAlignedRect();
}

// Only the height counts, so a press in the margin beside an element finds it too.
int ScriptPageView::elementAt(QPoint pos) const {
    ensureLaidOut();
    const qreal y = pos.y() + verticalScrollBar()->value();
    if (items_.empty() || y < 0 || y >= contentHeight()) return -1;
    // The first top greater than y belongs to the next element, hence the step back. With tops 0,
    // 40 and 100, a y of 40 finds 100 at place 2 and answers 1.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    return static_cast<int>(std::distance(tops_.begin(), it)) - 1;
}

// The index must be that of an element; scrollToElement checks it before calling. In a viewport of
// 600 an element at 1000 gives 850, while one at 100 would give -50 and is held at 0.
int ScriptPageView::scrollTargetFor(int index) const {
    ensureLaidOut();
    const qreal target = tops_[static_cast<std::size_t>(index)] - viewport()->height() * 0.25;
    return std::clamp(static_cast<int>(target), 0, verticalScrollBar()->maximum());
}

void ScriptPageView::scrollToElement(int index) {
    if (index < 0 || index >= elementCount()) return;
    const int target = scrollTargetFor(index);
    if (!scrollAnimation_) {
        scrollAnimation_ = new QPropertyAnimation(verticalScrollBar(), "value", this);
        scrollAnimation_->setDuration(180);
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        scrollAnimation_->setEasingCurve(easeOut);
    }
    // A glide still running would go on writing its own values over the new position.
    scrollAnimation_->stop();
    // A page nobody sees has nothing to animate; the next one glides from where it is.
    if (!isVisible() || verticalScrollBar()->value() == target) {
        verticalScrollBar()->setValue(target);
        return;
    }
    scrollAnimation_->setStartValue(verticalScrollBar()->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

// Moves the field and the label row to the focused element. While layout is pending it only syncs
// the text, since asking elementRect would force the layout that is being put off.
void ScriptPageView::placeField() {
    if (layoutPending_) {
        syncField();
        return;
    }
    if (focusedIndex_ < 0) {
        field_->hide();
        labelRow_->hide();
        return;
    }
    const Item& item = items_[static_cast<std::size_t>(focusedIndex_)];
    const QRect box = elementRect(focusedIndex_);
    const qreal label = labelOffset(focusedIndex_);
    if (label > 0) {
        typeLabel_->setText(scriptElementLabel(item.block.type()));
        // At least 160 wide, so that the type's name and its button fit above a narrow element
        // too.
        labelRow_->setGeometry(box.left(), box.top(), std::max(box.width(), 160), kLabelRowHeight);
        labelRow_->show();
    } else {
        labelRow_->hide();
    }
    // Covers the text rows only. The chips below stay uncovered and get their own mouse presses.
    field_->setGeometry(
        QRectF(box.left(), box.top() + label + kGapAbove, box.width(), item.textHeight).toAlignedRect());
    syncField();
}

// The field takes the focused element's text, font and alignment; where it stands waits for
// the layout.
void ScriptPageView::syncField() {
    if (focusedIndex_ < 0) {
        field_->hide();
        labelRow_->hide();
        return;
    }
    const Item& item = items_[static_cast<std::size_t>(focusedIndex_)];
    // Setting text and merging formats both make the field report a change. The flag must stay up
    // until the last of them is done.
    syncing_ = true;
    const QFont font = scriptFont(item.layout.uppercase);
    if (field_->font() != font) field_->setFont(font);
    if (field_->toPlainText() != item.block.text()) {
        // Replaced only when the element's text differs from the field's (undo, a chip, another
        // device); the caret stays where it was, as far as the new text reaches.
        const int caret = field_->textCursor().position();
        field_->setPlainText(item.block.text());
        QTextCursor cursor = field_->textCursor();
        cursor.setPosition(std::min(caret, static_cast<int>(item.block.text().size())));
        field_->setTextCursor(cursor);
    }
    // The field now counts as showing this text, so a later change signal with the same text is
    // not taken for an edit.
    fieldText_ = item.block.text();
    QTextBlockFormat format;
    // The same row height and alignment as the painted layout, applied to the whole document
    // because each line break starts a block of its own in the field.
    format.setLineHeight(lineHeight(), QTextBlockFormat::FixedHeight);
    format.setAlignment(alignmentOf(item.layout.align));
    QTextCursor all(field_->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    syncing_ = false;
    field_->show();
}

void ScriptPageView::relayoutAll() {
    // Cleared before anything else: updateScrollRange asks contentHeight, which calls
    // ensureLaidOut, and with the flag still set that would start this method again without end.
    layoutPending_ = false;
    const qreal width = pageWidth();
    for (Item& item : items_) layOut(item, width);
    updateTops();
    updateScrollRange();
    placeField();
}

void ScriptPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Sizes a hidden page passes through on its way to the screen are not laid out.
    if (isVisible()) relayoutAll();
    else layoutPending_ = true;
}

void ScriptPageView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    ensureLaidOut();
}

// Nothing is shifted by the given distances. The page is painted again at the new scroll value,
// and the field, being a widget, is moved along.
void ScriptPageView::scrollContentsBy(int, int) {
    if (!layoutPending_) placeField();
    viewport()->update();
}

void ScriptPageView::mousePressEvent(QMouseEvent* event) {
    ensureLaidOut();
    const QPoint at = event->position().toPoint();
    const int index = elementAt(at);
    // Chips lie inside their element's box, so they are tested before the press counts as one on
    // the element. Other buttons pass them by and select the element.
    if (index >= 0 && event->button() == Qt::LeftButton) {
        const Item& item = items_[static_cast<std::size_t>(index)];
        for (int chip = 0; chip < static_cast<int>(item.chips.size()); ++chip)
            if (chipRect(index, chip).contains(at)) {
                const QString id = item.block.id();
                Q_EMIT suggestionChosen(id, item.chips[chip]);
                event->accept();
                return;
            }
    }
    if (index >= 0) {
        Q_EMIT elementClicked(items_[static_cast<std::size_t>(index)].block.id());
    } else if (!items_.empty() && event->button() == Qt::LeftButton &&
               at.y() + verticalScrollBar()->value() >= contentHeight()) {
        // The empty page below the script continues it: the caret goes to the end of the last
        // element, as in any page of text.
        Q_EMIT elementClicked(items_.back().block.id());
        // Read after the signal, because a host that answers it with setDocument has changed the
        // focus by now. The caret moves only if the last element really holds the field.
        if (focusedIndex_ == elementCount() - 1) {
            field_->moveCursor(QTextCursor::End);
            field_->setFocus(Qt::MouseFocusReason);
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ScriptPageView::paintEvent(QPaintEvent* event) {
    ensureLaidOut();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    if (items_.empty()) {
        QFont italic = font();
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Add a script element to begin writing."));
        return;
    }
    const int scroll = verticalScrollBar()->value();
    // The exposed strip in page coordinates, to compare with the tops.
    const qreal top = event->rect().top() + scroll;
    const qreal bottom = event->rect().bottom() + scroll;
    // Starts at the element that contains the strip's top: with tops 0, 40 and 100, a top of 50
    // starts at element 1. The loop ends at the first element below the strip, so a long script
    // costs only what shows.
    auto it = std::upper_bound(tops_.begin(), tops_.end(), top);
    std::size_t i = it == tops_.begin() ? 0 : static_cast<std::size_t>(std::distance(tops_.begin(), it) - 1);
    const QFont chips = chipFont(font());
    for (; i < items_.size() && tops_[i] <= bottom; ++i) {
        const int index = static_cast<int>(i);
        const Item& item = items_[i];
        const QRect box = elementRect(index);
        const qreal textTop = box.top() + labelOffset(index) + kGapAbove;
        if (index == focusedIndex_) {
            // The field shows the focused element's text.
            painter.fillRect(QRectF(box.left(), textTop, box.width(), item.textHeight), focusColor());
        } else {
            painter.setPen(Qt::black);
            item.text->draw(&painter, QPointF(box.left(), textTop));
        }
        if (item.chips.isEmpty()) continue;
        // Keeps the chips' font, pens and antialiasing from reaching the next element's text.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(chips);
        for (int chip = 0; chip < static_cast<int>(item.chips.size()); ++chip) {
            const QRect box = chipRect(index, chip);
            // Half a pixel inwards, so the one-pixel outline falls on whole pixels and stays
            // inside the box.
            const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QColor(0xC8, 0xCC, 0xD8));
            painter.setBrush(QColor(0xF4, 0xF5, 0xFA));
            painter.drawRoundedRect(r, 8, 8);
            painter.setPen(QColor(0x26, 0x2A, 0x3C));
            painter.drawText(
                r.adjusted(kChipPadding, 0, -kChipPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(chips).elidedText(item.chips[chip], Qt::ElideRight, box.width() - int(2 * kChipPadding)));
        }
        painter.restore();
    }
}

}  // namespace tessarine_studio
