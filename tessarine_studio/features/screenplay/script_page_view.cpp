#include "features/screenplay/script_page_view.h"

#include "ui/theme/tessarine_colors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using namespace tessarine_export;

namespace {

constexpr qreal kGapAbove = 2;
constexpr qreal kGapBelow = 2;
constexpr qreal kGapRight = 8;

Qt::Alignment alignmentOf(ScriptTextAlign align) {
    switch (align) {
    case ScriptTextAlign::center:
        return Qt::AlignHCenter;
    case ScriptTextAlign::right:
        return Qt::AlignRight;
    case ScriptTextAlign::left:
        break;
    }
    return Qt::AlignLeft;
}

QColor focusColor() {
    QColor c = TessarineColors::interfaceBlue;
    c.setAlphaF(0.16);
    return c;
}

}  // namespace

QFont ScriptPageView::scriptFont(bool uppercase) {
    // Courier's metrics: Liberation Mono (Debian's fonts-liberation2) before whatever else
    // answers to the name here.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"), QStringLiteral("Courier")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(12);
    if (uppercase) font.setCapitalization(QFont::AllUppercase);
    return font;
}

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
    viewport()->setAutoFillBackground(false);
    field_ = new QTextEdit(viewport());
    field_->setObjectName(QStringLiteral("script-element-field"));
    field_->setAcceptRichText(false);
    field_->setFrameShape(QFrame::NoFrame);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setTabChangesFocus(false);
    field_->document()->setDocumentMargin(0);
    QPalette p = field_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(p);
    field_->viewport()->setAutoFillBackground(false);
    field_->hide();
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

qreal ScriptPageView::pageWidth() const {
    return std::clamp<qreal>(viewport()->width() - 48, 0, kMaxPageWidth);
}

qreal ScriptPageView::pageLeft() const { return (viewport()->width() - pageWidth()) / 2; }

void ScriptPageView::layOut(Item& item, qreal width) const {
    const qreal indent = item.layout.indentInches * kUnitsPerInch;
    const qreal lineWidth = std::max<qreal>(1, width - indent - kGapRight);
    if (item.text && item.width == lineWidth && item.text->text().size() == item.block.text().size() &&
        item.laidOut == item.block.text())
        return;
    // A line break inside an element is a line separator to the layout.
    QString shown = item.block.text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto text = std::make_shared<QTextLayout>(shown, scriptFont(item.layout.uppercase));
    QTextOption option(alignmentOf(item.layout.align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setTextOption(option);
    text->setCacheEnabled(true);
    text->beginLayout();
    int lines = 0;
    for (QTextLine line = text->createLine(); line.isValid(); line = text->createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, lines * lineHeight() + (lineHeight() - line.height()) / 2));
        ++lines;
    }
    text->endLayout();
    item.text = std::move(text);
    item.laidOut = item.block.text();
    item.width = lineWidth;
    item.height = kGapAbove + std::max(1, lines) * lineHeight() + kGapBelow;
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
    const qreal width = pageWidth();
    for (const ScriptBlock& block : blocks) {
        const ScriptElementLayout layout = layoutOf(*rules_, block.type());
        Item item{block, layout, nullptr, {}, -1, 0};
        if (const auto it = previous.find(block.id()); it != previous.end()) {
            if (it->second->layout == layout) {
                item.text = std::move(it->second->text);
                item.laidOut = std::move(it->second->laidOut);
                item.width = it->second->width;
                item.height = it->second->height;
            }
            previous.erase(it);
        }
        layOut(item, width);
        next.push_back(std::move(item));
    }
    items_ = std::move(next);
    focusedId_ = std::move(focusedId);
    focusedIndex_ = -1;
    if (focusedId_)
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].block.id() == *focusedId_) focusedIndex_ = static_cast<int>(i);
    updateTops();
    updateScrollRange();
    placeField();
    viewport()->update();
}

void ScriptPageView::updateTops() {
    tops_.resize(items_.size() + 1);
    qreal y = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        tops_[i] = y;
        y += items_[i].height;
    }
    tops_[items_.size()] = y;
}

void ScriptPageView::updateScrollRange() {
    const int total = static_cast<int>(std::ceil(contentHeight()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(static_cast<int>(lineHeight()));
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

QRect ScriptPageView::elementRect(int index) const {
    if (index < 0 || index >= elementCount()) return {};
    const Item& item = items_[static_cast<std::size_t>(index)];
    const qreal indent = item.layout.indentInches * kUnitsPerInch;
    const qreal x = pageLeft() + indent;
    const qreal y = tops_[static_cast<std::size_t>(index)] - verticalScrollBar()->value();
    return QRectF(x, y, item.width, item.height).toAlignedRect();
}

int ScriptPageView::elementAt(QPoint pos) const {
    const qreal y = pos.y() + verticalScrollBar()->value();
    if (items_.empty() || y < 0 || y >= contentHeight()) return -1;
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    return static_cast<int>(std::distance(tops_.begin(), it)) - 1;
}

void ScriptPageView::scrollToElement(int index) {
    if (index < 0 || index >= elementCount()) return;
    const qreal target = tops_[static_cast<std::size_t>(index)] - viewport()->height() * 0.25;
    verticalScrollBar()->setValue(static_cast<int>(std::max<qreal>(0, target)));
}

void ScriptPageView::placeField() {
    if (focusedIndex_ < 0) {
        field_->hide();
        return;
    }
    const Item& item = items_[static_cast<std::size_t>(focusedIndex_)];
    const QRect box = elementRect(focusedIndex_);
    field_->setGeometry(box.adjusted(0, static_cast<int>(kGapAbove), 0, -static_cast<int>(kGapBelow)));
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
    fieldText_ = item.block.text();
    QTextBlockFormat format;
    format.setLineHeight(lineHeight(), QTextBlockFormat::FixedHeight);
    format.setAlignment(alignmentOf(item.layout.align));
    QTextCursor all(field_->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    syncing_ = false;
    field_->show();
}

void ScriptPageView::relayoutAll() {
    const qreal width = pageWidth();
    for (Item& item : items_) layOut(item, width);
    updateTops();
    updateScrollRange();
    placeField();
}

void ScriptPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayoutAll();
}

void ScriptPageView::scrollContentsBy(int, int) {
    placeField();
    viewport()->update();
}

void ScriptPageView::mousePressEvent(QMouseEvent* event) {
    const int index = elementAt(event->position().toPoint());
    if (index >= 0) Q_EMIT elementClicked(items_[static_cast<std::size_t>(index)].block.id());
    QAbstractScrollArea::mousePressEvent(event);
}

void ScriptPageView::paintEvent(QPaintEvent* event) {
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
    const qreal top = event->rect().top() + scroll;
    const qreal bottom = event->rect().bottom() + scroll;
    auto it = std::upper_bound(tops_.begin(), tops_.end(), top);
    std::size_t i = it == tops_.begin() ? 0 : static_cast<std::size_t>(std::distance(tops_.begin(), it) - 1);
    painter.setPen(Qt::black);
    for (; i < items_.size() && tops_[i] <= bottom; ++i) {
        const QRect box = elementRect(static_cast<int>(i));
        if (static_cast<int>(i) == focusedIndex_) {
            painter.fillRect(box, focusColor());
            continue;  // the field shows its text
        }
        items_[i].text->draw(&painter, QPointF(box.left(), box.top() + kGapAbove));
    }
}

}  // namespace tessarine_studio
