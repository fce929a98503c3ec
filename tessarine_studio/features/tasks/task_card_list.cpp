#include "features/tasks/task_card_list.h"

#include "features/tasks/task_board_model.h"
#include "features/tasks/task_providers.h"
#include "ui/theme/tessarine_colors.h"

#include "material_icons.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/team_chat_and_presence_records.h"

#include <QApplication>
#include <QPaintEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::Task;

namespace card_list_detail {

constexpr int kBar = 4;
constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kRadius = 10;
constexpr int kChipHeight = 18;
constexpr int kChipPadX = 6;
constexpr int kChipIcon = 10;
constexpr int kChipSpacing = 5;
constexpr int kChipRunSpacing = 4;

QFont pixelFont(int px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
const QFont& chipFont() {
    static const QFont f = pixelFont(10, QFont::DemiBold);
    return f;
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

QString oneLine(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Widths of texts in one font, estimated from the advances of their characters so that thousands
// of cards are measured without shaping each text. Only scripts whose characters keep their own
// advances are estimated (Latin, Greek, Cyrillic and common punctuation); kerning and ligatures
// move such a line by a few per cent, so a text whose estimate lies near the width is shaped.
class AdvanceTable {
public:
    explicit AdvanceTable(const QFont& font) : fm_(font) {
        low_.fill(-1);
        punctuation_.fill(-1);
    }

    // The summed advances of the text, or a negative number when it holds a character that is not
    // estimated.
    double estimate(QStringView text) {
        double sum = 0;
        for (const QChar c : text) {
            const double a = advance(c.unicode());
            if (a < 0) return -1;
            sum += a;
        }
        return sum;
    }

    // The first characters of the text whose estimated width passes `width`, and a few more; the
    // whole text when it is narrower or not estimated to its end.
    qsizetype prefixPassing(QStringView text, double width) {
        double sum = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const double a = advance(text[i].unicode());
            if (a < 0) return text.size();
            sum += a;
            if (sum > width) return std::min(text.size(), i + 8);
        }
        return text.size();
    }

    // How far an estimate may lie from the shaped width.
    static double tolerance(double estimate) { return 2.0 + 0.05 * estimate; }

private:
    double advance(char16_t u) {
        float* slot = nullptr;
        if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x0300 && u != 0xAD)) slot = &low_[u];  // Latin
        else if ((u >= 0x0370 && u < 0x0483) || (u >= 0x048A && u < 0x0500)) slot = &low_[u];    // Greek, Cyrillic
        else if (u >= 0x2010 && u < 0x2028) slot = &punctuation_[u - 0x2010];  // dashes, quotes, ellipsis
        else return -1;
        if (*slot < 0) *slot = static_cast<float>(fm_.horizontalAdvance(QChar(u)));
        return *slot;
    }

    QFontMetricsF fm_;
    std::array<float, 0x0500> low_;
    std::array<float, 0x18> punctuation_;
};

AdvanceTable& advancesOf(const QFont& font) {
    // One table per card font; cards are measured and painted on the interface thread only.
    static std::vector<std::pair<QFont, std::unique_ptr<AdvanceTable>>> tables;
    for (auto& [f, table] : tables)
        if (f == font) return *table;
    tables.emplace_back(font, std::make_unique<AdvanceTable>(font));
    return *tables.back().second;
}

// What of a text can show in `lines` lines of this width: shaping a long description stops a little
// past what the lines hold (no character is narrower than a pixel where the width is not estimated).
QString shownPart(const QString& text, const QFont& font, int width, int lines) {
    const QString bound = text.size() > lines * width + 1 ? text.left(lines * width + 1) : text;
    const double room = lines * width;
    const qsizetype n = advancesOf(font).prefixPassing(bound, room + AdvanceTable::tolerance(room) + width / 4.0);
    return n < bound.size() ? bound.left(n) : bound;
}

// Lines a text takes at this width, at most two. A text longer in characters than the width in
// pixels takes two; a shorter one is measured once, whatever width it is later asked about: by its
// estimate where that is clear of the width, shaped otherwise.
int lineCount(const QString& text, const QFont& font, int width, TextWidth& measured, int& count) {
    if (text.size() > width) return 2;
    if (measured.estimate == TextWidth::kUnknown) {
        measured.estimate = advancesOf(font).estimate(text);
        ++count;
    }
    if (measured.estimate >= 0 && measured.exact < 0) {
        const double tolerance = AdvanceTable::tolerance(measured.estimate);
        if (measured.estimate + tolerance <= width) return 1;
        if (measured.estimate - tolerance > width) return 2;
    }
    if (measured.exact < 0) measured.exact = QFontMetrics(font).horizontalAdvance(text);
    return measured.exact <= width ? 1 : 2;
}

// Draws at most two word-wrapped lines; the second is cut with an ellipsis.
void drawTwoLines(QPainter& p, const QString& text, const QFont& font, const QPoint& topLeft, int width) {
    const QFontMetrics fm(font);
    const QString shown = shownPart(text, font, width, 2);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return;
    }
    first.setLineWidth(width);
    layout.endLayout();
    const int firstEnd = first.textStart() + first.textLength();
    p.setFont(font);
    p.drawText(QPoint(topLeft.x(), topLeft.y() + fm.ascent()), shown.left(firstEnd).trimmed());
    if (firstEnd >= text.size()) return;
    const QString rest = fm.elidedText(shown.mid(firstEnd).trimmed(), Qt::ElideRight, width);
    p.drawText(QPoint(topLeft.x(), topLeft.y() + fm.lineSpacing() + fm.ascent()), rest);
}

int chipWidth(const TaskChip& chip, const QFontMetrics& fm) {
    return 2 * kChipPadX + fm.horizontalAdvance(chip.label) + (chip.icon ? kChipIcon + 3 : 0);
}

// Rows chips of these widths wrap into at this width.
int chipRows(const std::vector<int>& widths, int width) {
    int rows = 1, x = 0;
    for (const int w : widths) {
        if (x > 0 && x + w > width) {
            ++rows;
            x = 0;
        }
        x += w + kChipSpacing;
    }
    return rows;
}

}  // namespace card_list_detail
using namespace card_list_detail;

const QFont& TaskCardList::titleFont() {
    static const QFont f = pixelFont(13, QFont::DemiBold);
    return f;
}

const QFont& TaskCardList::descriptionFont() {
    static const QFont f = pixelFont(12, QFont::Normal);
    return f;
}

int TaskCardList::textWidth(int cardWidth) { return std::max(20, cardWidth - kBar - 2 * kPadX); }

QMimeData* taskMimeData(const Task& task) {
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kTaskMimeType), QByteArray::fromStdString(task.id.toString()));
    return mime;
}

std::optional<QString> taskIdOf(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QString::fromLatin1(kTaskMimeType))) return std::nullopt;
    return QString::fromUtf8(mime->data(QString::fromLatin1(kTaskMimeType)));
}

std::vector<TaskChip> taskChips(const Task& task, const DateTime& now) {
    std::vector<TaskChip> chips;
    const QColor priority = priorityColor(task.priority);
    chips.push_back({capitalised(QString::fromStdString(task.priority)), priority, nullptr});
    if (task.dueDate) {
        chips.push_back({shortLocalDate(*task.dueDate), isOverdue(task, now) ? kTaskIndigo : kTaskMuted,
                         "calendar_today"});
    }
    if (task.team) chips.push_back({QString::fromStdString(task.team->name), TessarineColors::softInk, "group"});
    if (task.assignedToProfile && task.assignedToProfile->penName)
        chips.push_back({QString::fromStdString(*task.assignedToProfile->penName), TessarineColors::info, "person"});
    return chips;
}

TaskCardList::TaskCardList(QWidget* parent) : QWidget(parent), clock_([] { return DateTime::now(); }) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void TaskCardList::setTasks(std::vector<Task> tasks) {
    // The board is rebuilt on every change of the list: texts already read and measured are kept
    // for the tasks whose title or description is unchanged.
    std::unordered_map<std::string_view, const Row*> byTitle, byDescription;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        byTitle.emplace(tasks_[i].title, &rows_[i]);
        byDescription.emplace(tasks_[i].description, &rows_[i]);
    }
    std::vector<Row> rows(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        Row& row = rows[i];
        if (const auto it = byTitle.find(tasks[i].title); it != byTitle.end()) {
            row.title = it->second->title;
            row.titleWidth = it->second->titleWidth;
        } else {
            row.title = oneLine(QString::fromStdString(tasks[i].title));
        }
        if (const auto it = byDescription.find(tasks[i].description); it != byDescription.end()) {
            row.plain = it->second->plain;
            row.plainWidth = it->second->plainWidth;
        } else {
            row.plain = oneLine(plainTextOfDescription(tasks[i].description));
        }
    }
    rows_ = std::move(rows);
    tasks_ = std::move(tasks);
    hovered_ = pressed_ = dragging_ = -1;
    laidOutWidth_ = -1;
    relayout(width() > 0 ? width() : 240);
    // The scroll area sizes the list from its minimum height, which follows the width.
    setMinimumHeight(totalHeight_);
    updateGeometry();
    update();
}

int TaskCardList::measure(const Task& task, const Row& row, int width) const {
    const int textWidth = TaskCardList::textWidth(width);
    const QFontMetrics title(titleFont());
    int h = kPadY + lineCount(row.title, titleFont(), textWidth, row.titleWidth, measuredTexts_) * title.lineSpacing();
    if (!row.plain.isEmpty()) {
        const QFontMetrics description(descriptionFont());
        h += 5 + lineCount(row.plain, descriptionFont(), textWidth, row.plainWidth, measuredTexts_) *
                     description.lineSpacing();
    }
    if (!row.chipsMeasured) {
        // The labels do not depend on the clock, only their colours do.
        // Few distinct labels (priorities, days, teams) serve thousands of cards.
        const QFontMetrics fm(chipFont());
        for (const auto& chip : taskChips(task, DateTime())) {
            const QString key = chip.icon ? QLatin1String(chip.icon) + QLatin1Char('|') + chip.label : chip.label;
            auto it = chipWidths_.constFind(key);
            if (it == chipWidths_.constEnd()) it = chipWidths_.insert(key, chipWidth(chip, fm));
            row.chipWidths.push_back(*it);
        }
        row.chipsMeasured = true;
    }
    const int rows = chipRows(row.chipWidths, textWidth);
    h += 9 + rows * kChipHeight + (rows - 1) * kChipRunSpacing + kPadY;
    return h;
}

void TaskCardList::relayout(int width) {
    if (width <= 0 || width == laidOutWidth_) return;
    laidOutWidth_ = width;
    int y = 0;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        rows_[i].top = y;
        rows_[i].height = measure(tasks_[i], rows_[i], width);
        y += rows_[i].height + kGap;
    }
    totalHeight_ = y;
}

QSize TaskCardList::sizeHint() const { return {240, totalHeight_}; }
QSize TaskCardList::minimumSizeHint() const { return {120, totalHeight_}; }

QRect TaskCardList::cardRect(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return {};
    const_cast<TaskCardList*>(this)->relayout(width());
    return QRect(0, rows_[index].top, width(), rows_[index].height);
}

int TaskCardList::cardAt(const QPoint& point) const {
    // Rows are sorted by top: a binary search keeps hover cheap in long columns.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), point.y(), [](int y, const Row& r) { return y < r.top; });
    if (it == rows_.begin()) return -1;
    --it;
    if (point.y() >= it->top + it->height || point.x() < 0 || point.x() >= width()) return -1;
    return static_cast<int>(it - rows_.begin());
}

void TaskCardList::resizeEvent(QResizeEvent*) {
    relayout(width());
    if (minimumHeight() != totalHeight_) setMinimumHeight(totalHeight_);
}

void TaskCardList::paintCard(QPainter& p, const Task& task, const Row& row, const QRect& box, bool hovered, bool faded,
                             const DateTime& now) const {
    const QString& plain = row.plain;
    p.save();
    if (faded) p.setOpacity(0.35);
    const QColor accent = priorityColor(task.priority);
    const QRectF card = QRectF(box).adjusted(0.5, 0.5, -0.5, -2.5);
    // Shadow: deeper while hovered.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, hovered ? 18 : 8));
    p.drawRoundedRect(card.translated(0, 2), kRadius, kRadius);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, Qt::white);
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(card.left(), card.top(), kBar, card.height()), accent);
    p.restore();
    p.setPen(QPen(hovered ? withAlpha(accent, 0.35) : withAlpha(TessarineColors::softInk, 0.09), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const int x = box.left() + kBar + kPadX;
    const int width = textWidth(box.width());
    int y = box.top() + kPadY;
    p.setPen(TessarineColors::ink);
    drawTwoLines(p, row.title, titleFont(), {x, y}, width);
    const QFontMetrics title(titleFont());
    y += lineCount(row.title, titleFont(), width, row.titleWidth, measuredTexts_) * title.lineSpacing();
    if (!plain.isEmpty()) {
        y += 5;
        p.setPen(withAlpha(TessarineColors::softInk, 0.6));
        drawTwoLines(p, plain, descriptionFont(), {x, y}, width);
        const QFontMetrics description(descriptionFont());
        y += lineCount(plain, descriptionFont(), width, row.plainWidth, measuredTexts_) * description.lineSpacing();
    }
    y += 9;
    const QFontMetrics fm(chipFont());
    int cx = x;
    for (const auto& chip : taskChips(task, now)) {
        const int w = chipWidth(chip, fm);
        if (cx > x && cx + w > x + width) {
            cx = x;
            y += kChipHeight + kChipRunSpacing;
        }
        const QRect r(cx, y, w, kChipHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(chip.color, 0.10));
        p.drawRoundedRect(r, 4, 4);
        int tx = cx + kChipPadX;
        if (chip.icon) {
            p.setFont(tessarine_icons::iconFont(kChipIcon));
            p.setPen(withAlpha(chip.color, 0.85));
            p.drawText(QRect(tx, y, kChipIcon, kChipHeight), Qt::AlignCenter, tessarine_icons::glyphText(chip.icon));
            tx += kChipIcon + 3;
        }
        p.setFont(chipFont());
        p.setPen(withAlpha(chip.color, 0.9));
        p.drawText(QRect(tx, y, w, kChipHeight), Qt::AlignLeft | Qt::AlignVCenter, chip.label);
        cx += w + kChipSpacing;
    }
    p.restore();
}

void TaskCardList::paintEvent(QPaintEvent* event) {
    relayout(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect visible = event->rect();
    const DateTime now = clock_();
    // Only the cards in view: a long column costs what the screen shows.
    const int first = std::max(0, cardAt(QPoint(0, visible.top())));
    for (int i = first; i < static_cast<int>(tasks_.size()); ++i) {
        const QRect box(0, rows_[i].top, width(), rows_[i].height);
        if (box.top() > visible.bottom()) break;
        if (!box.intersects(visible)) continue;
        paintCard(p, tasks_[i], rows_[i], box, i == hovered_ && dragging_ < 0, i == dragging_, now);
    }
}

QPixmap TaskCardList::dragPixmap(int index) const {
    const Task& task = tasks_[index];
    const int h = measure(task, rows_[index], kDragWidth);
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap(QSize(kDragWidth, h) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.9);
    paintCard(p, task, rows_[index], QRect(0, 0, kDragWidth, h), false, false, clock_());
    return pixmap;
}

void TaskCardList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = cardAt(event->position().toPoint());
    pressPoint_ = event->position().toPoint();
}

void TaskCardList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (pressed_ >= 0 && (event->buttons() & Qt::LeftButton) &&
        (at - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        const int index = pressed_;
        pressed_ = -1;
        startDrag(index, pressPoint_);
        return;
    }
    const int over = cardAt(at);
    if (over != hovered_) {
        hovered_ = over;
        setCursor(over >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void TaskCardList::mouseReleaseEvent(QMouseEvent* event) {
    const int index = pressed_;
    pressed_ = -1;
    if (event->button() != Qt::LeftButton || index < 0 || index != cardAt(event->position().toPoint())) return;
    if (tapped_) tapped_(tasks_[index]);
}

void TaskCardList::leaveEvent(QEvent*) {
    if (hovered_ >= 0) {
        hovered_ = -1;
        update();
    }
}

void TaskCardList::startDrag(int index, const QPoint& pressPoint) {
    const Task task = tasks_[index];
    const QRect box = cardRect(index);
    QPointer<TaskCardList> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(taskMimeData(task));
    drag->setPixmap(dragPixmap(index));
    // Held where it was picked up, within the narrower dragged copy.
    const QPoint offset = pressPoint - box.topLeft();
    drag->setHotSpot(QPoint(std::min(offset.x(), kDragWidth - 1), offset.y()));
    dragging_ = index;
    hovered_ = -1;
    update();
    drag->exec(Qt::MoveAction);
    // The drop may have rebuilt the board and deleted this list.
    if (!self) return;
    if (dragging_ == index) dragging_ = -1;
    update();
}

}  // namespace tessarine_studio
