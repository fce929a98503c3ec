/*
 * Adds up word goal records by local calendar day and paints the last 20 weeks as a grid of shaded
 * squares. New history passes through dayTotals, which sorts the records by time and dates them
 * with a zone table read once; the widget keeps the totals and the best day and shades each square
 * against that best. Painting, hit testing and the size hint share the same geometry methods, so
 * what is drawn and what reacts to the pointer agree. Pointer moves pick a day, and a one-shot
 * timer then shows its hint.
 */
#include "features/dashboard/heat_map.h"

#include "ui/theme/tessarine_colors.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimeZone>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <ctime>

namespace tessarine_studio {

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 7;
constexpr int kLabelWidth = 28;
constexpr int kLabelGap = 8;
constexpr int kHeading = 18;
constexpr int kSection = 12;
const QColor kIndigo = QColor::fromRgb(0x63, 0x66, 0xF1);

QColor tinted(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

QFont smallFont(const QFont& base, bool bold = false) {
    QFont f = base;
    f.setPixelSize(11);
    f.setBold(bold);
    return f;
}

}  // namespace

namespace {

// The author's calendar date of a moment by the C library's zone rules, which local QDateTime
// uses as well.
QDate localDateOf(std::int64_t us) {
    // Rounds down, also before 1970: -1 µs becomes -1 s. Plain division would cut it to 0, which
    // at midnight is already the next day.
    const std::int64_t seconds = us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
    const auto at = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!localtime_r(&at, &parts))
        return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC).toLocalTime().date();
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// Division that rounds down where C++ cuts toward zero: floorDiv(-1, 86400) is -1, not 0. One is
// taken off only when there is a remainder and the signs differ.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The calendar dates of many moments: the zone's offset changes over their span are read once.
// A C library conversion per record re-reads the zone file each time when TZ names the zone,
// which made years of history slow to show.
class LocalDates {
public:
    // firstUs must not be later than lastUs, and of() is meant for moments between them: offset
    // changes further out are not loaded.
    LocalDates(std::int64_t firstUs, std::int64_t lastUs) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // Without a valid zone the table stays empty, which sends of() to the C library for each
        // moment.
        if (!zone.isValid()) return;
        // A day's margin on each side: the offset at either end is known whichever way it points.
        const auto from = QDateTime::fromMSecsSinceEpoch(floorDiv(firstUs, 1000) - kDayMs, Qt::UTC);
        const auto to = QDateTime::fromMSecsSinceEpoch(floorDiv(lastUs, 1000) + kDayMs, Qt::UTC);
        // The earliest possible time stands first, so the search in of() finds an entry before
        // each moment and never steps back past the beginning.
        changes_.push_back({std::numeric_limits<std::int64_t>::min(), zone.offsetFromUtc(from)});
        for (const auto& t : zone.transitions(from, to))
            changes_.push_back({t.atUtc.toSecsSinceEpoch(), t.offsetFromUtc});
    }

    QDate of(std::int64_t us) const {
        if (changes_.empty()) return localDateOf(us);
        const std::int64_t seconds = floorDiv(us, 1000000);
        // Finds the first change later than the moment; the one before it is in force. A moment
        // exactly at a change already takes the new offset.
        const auto after = std::upper_bound(changes_.begin(), changes_.end(), seconds,
                                            [](std::int64_t s, const Change& c) { return s < c.atSeconds; });
        const std::int64_t local = seconds + std::prev(after)->offsetSeconds;
        // Example: 03:00 UTC on 1 January 1970 is 10800 s; an offset of -28800 makes it -18000,
        // which rounds down to day -1, 31 December 1969.
        return QDate::fromJulianDay(kUnixEpochJulianDay + floorDiv(local, 86400));
    }

private:
    static constexpr std::int64_t kDayMs = 86'400'000;
    static constexpr std::int64_t kUnixEpochJulianDay = 2440588;
    struct Change {
        std::int64_t atSeconds;
        int offsetSeconds;
    };
    std::vector<Change> changes_;
};

}  // namespace

std::int64_t DayTotals::at(const QDate& day) const {
    const auto it = find(day);
    if (it == end()) throw std::out_of_range("no total for this day");
    return it->second;
}

DayTotals::const_iterator DayTotals::find(const QDate& day) const {
    // The binary search needs days_ sorted, which add() keeps. It may stop at a later day, so the
    // date is compared before it counts as found.
    const auto it = std::lower_bound(days_.begin(), days_.end(), day,
                                     [](const Entry& e, const QDate& d) { return e.first < d; });
    return it != days_.end() && it->first == day ? it : days_.end();
}

void DayTotals::add(const QDate& day, std::int64_t words) {
    // In time order the days nearly always come in order too (a zone turning its clocks back over
    // midnight is the exception): the end is checked first.
    if (days_.empty() || days_.back().first < day) {
        days_.emplace_back(day, words);
        return;
    }
    // Reached for the last day again or for an earlier one. A known day takes the words and a new
    // one goes in at its sorted place, so no date appears twice.
    auto it = std::lower_bound(days_.begin(), days_.end(), day, [](const Entry& e, const QDate& d) { return e.first < d; });
    if (it != days_.end() && it->first == day) it->second += words;
    else days_.insert(it, Entry(day, words));
}

DayTotals dayTotals(const std::vector<tessarine_client::AuthorWordGoal>& history) {
    std::vector<std::pair<std::int64_t, std::int64_t>> moments;  // time, words
    moments.reserve(history.size());
    for (const auto& record : history) {
        if (!record.createdAt) continue;
        moments.emplace_back(record.createdAt->microsecondsSinceEpoch(),
                             std::max<std::int64_t>(0, record.currentWordCount.value_or(0)));
    }
    DayTotals totals;
    if (moments.empty()) return totals;
    // Time order is needed twice: the two ends give LocalDates its span, and add() can then mostly
    // append instead of searching.
    std::sort(moments.begin(), moments.end());
    const LocalDates dates(moments.front().first, moments.back().first);
    for (const auto& [us, words] : moments) totals.add(dates.of(us), words);
    return totals;
}

std::int64_t bestDay(const DayTotals& totals) {
    std::int64_t best = 0;
    for (const auto& [day, words] : totals) best = std::max(best, words);
    return best;
}

int heatLevel(std::int64_t words, std::int64_t best) {
    if (words <= 0) return 0;
    if (best <= 1) return 4;
    // With a best of 1000 a quarter is 250: 250 words give 1, 251 give 2 and 751 give 4. Floating
    // point keeps the quarters of a small best: 1 word of 3 is 1 / 0.75, rounded up to 2.
    const double c = std::ceil(static_cast<double>(words) / (static_cast<double>(best) / 4.0));
    return static_cast<int>(std::clamp(c, 1.0, 4.0));
}

QColor heatLevelColor(int level, const QColor& ink) {
    switch (level) {
        case 0:
            return tinted(ink, 0.06);
        case 1:
            return tinted(kIndigo, 0.28);
        case 2:
            return tinted(kIndigo, 0.50);
        case 3:
            return tinted(kIndigo, 0.78);
        default:
            return QColor::fromRgb(0x4F, 0x46, 0xE5);
    }
}

// Qt numbers Monday 1 and Sunday 7. For Wednesday 11 March 2026, 2 days back is Monday the 9th and
// another 133 reach 27 October 2025.
QDate heatWindowStart(const QDate& today) { return today.addDays(-(today.dayOfWeek() - 1)).addDays(-7 * (kColumns - 1)); }

QString heatHint(std::int64_t words, const QDate& day, const QLocale& locale) {
    // The month name comes from the C locale and stays English like the fixed words around it,
    // while the number follows the given locale.
    const QString date = QLocale::c().toString(day, QStringLiteral("MMM d"));
    if (words <= 0) return QStringLiteral("No words \u00b7 ") + date;
    return locale.toString(static_cast<qlonglong>(words)) + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words")) +
           QStringLiteral(" \u00b7 ") + date;
}

WritingActivityHeatmap::WritingActivityHeatmap(bool compact, QWidget* parent)
    : QWidget(parent), compact_(compact), today_(QDate::currentDate()), hover_(new QTimer(this)) {
    setObjectName(QStringLiteral("writingActivityHeatmap"));
    setMouseTracking(true);
    hover_->setSingleShot(true);
    hover_->setInterval(400);
    connect(hover_, &QTimer::timeout, this, [this] {
        if (hovered_) QToolTip::showText(mapToGlobal(hoverAt_), hintFor(*hovered_), this, squareFor(*hovered_));
    });
}

void WritingActivityHeatmap::setHistory(const std::vector<tessarine_client::AuthorWordGoal>& history) {
    totals_ = dayTotals(history);
    // Levels are relative to best_, so it must change together with the totals; a new best day can
    // lighten the older squares.
    best_ = bestDay(totals_);
    update();
}

void WritingActivityHeatmap::setToday(const QDate& today) {
    if (today == today_) return;
    today_ = today;
    update();
}

void WritingActivityHeatmap::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    updateGeometry();
    update();
}

QRect WritingActivityHeatmap::gridRect() const {
    const int left = padding() + kLabelWidth + kLabelGap;
    const int top = padding() + kHeading + kSection;
    // Gaps lie only between squares, hence one fewer. Compact: 20 * 11 + 19 * 3 = 277 wide and 7 *
    // 11 + 6 * 3 = 95 high.
    return {left, top, kColumns * square() + (kColumns - 1) * gap(), kRows * square() + (kRows - 1) * gap()};
}

QSize WritingActivityHeatmap::sizeHint() const {
    const QRect grid = gridRect();
    return {grid.right() + 1 + padding(), grid.bottom() + 1 + kSection + square() + padding()};
}

QSize WritingActivityHeatmap::minimumSizeHint() const { return sizeHint(); }

QRect WritingActivityHeatmap::squareFor(const QDate& day) const {
    const QDate start = heatWindowStart(today_);
    const qint64 offset = start.daysTo(day);
    // Days later in the current week are inside the window and do get a square; dayAt and
    // paintEvent leave them out themselves.
    if (offset < 0 || offset >= kColumns * kRows) return {};
    const int column = static_cast<int>(offset / kRows);
    const int row = static_cast<int>(offset % kRows);
    const QRect grid = gridRect();
    return {grid.left() + column * (square() + gap()), grid.top() + row * (square() + gap()), square(), square()};
}

std::optional<QDate> WritingActivityHeatmap::dayAt(QPoint point) const {
    const QRect grid = gridRect();
    // Points left of or above the grid must go first: small negative distances would be cut to 0
    // and count as the first column or row.
    if (!grid.contains(point)) return std::nullopt;
    const int column = (point.x() - grid.left()) / (square() + gap());
    const int row = (point.y() - grid.top()) / (square() + gap());
    const QDate day = heatWindowStart(today_).addDays(column * kRows + row);
    // The division gives a gap to the square before it: in compact size, 12 px in is column 0
    // although that square is 11 wide. The containment check rejects such points.
    if (day > today_ || !squareFor(day).contains(point)) return std::nullopt;
    return day;
}

int WritingActivityHeatmap::levelOf(const QDate& day) const {
    const auto it = totals_.find(day);
    return heatLevel(it == totals_.end() ? 0 : it->second, best_);
}

QString WritingActivityHeatmap::hintFor(const QDate& day) const {
    const auto it = totals_.find(day);
    return heatHint(it == totals_.end() ? 0 : it->second, day);
}

void WritingActivityHeatmap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(tinted(TessarineColors::softInk, 0.15), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 14, 14);

    const QColor soft = tinted(TessarineColors::softInk, 0.85);
    p.setFont(smallFont(font(), true));
    p.setPen(soft);
    const QRect heading(padding(), padding(), width() - 2 * padding(), kHeading);
    QFont spaced = smallFont(font(), true);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(spaced);
    p.drawText(heading, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("WRITING ACTIVITY"));
    p.setFont(smallFont(font()));
    p.drawText(heading, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Last 20 weeks"));

    const QRect grid = gridRect();
    const char* labels[kRows] = {"Mon", "", "Wed", "", "Fri", "", "Sun"};
    for (int row = 0; row < kRows; ++row) {
        const QRect box(padding(), grid.top() + row * (square() + gap()), kLabelWidth, square());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(labels[row]));
    }
    const QDate start = heatWindowStart(today_);
    const QColor ink = TessarineColors::ink;
    p.setPen(Qt::NoPen);
    // Each level's square is drawn once and copied: 140 rounded, smoothed shapes were most of a paint.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QPixmap squares[5];
    for (int level = 0; level < 5; ++level) {
        squares[level] = QPixmap(QSize(square(), square()) * ratio);
        squares[level].setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined; clearing it keeps the rounded corners see-through.
        squares[level].fill(Qt::transparent);
        QPainter sp(&squares[level]);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.setBrush(heatLevelColor(level, ink));
        sp.drawRoundedRect(QRect(0, 0, square(), square()), 3, 3);
    }
    for (int i = 0; i < kColumns * kRows; ++i) {
        const QDate day = start.addDays(i);
        if (day > today_) continue;  // the rest of this week stays blank
        p.drawPixmap(squareFor(day).topLeft(), squares[std::clamp(levelOf(day), 0, 4)]);
    }

    // The legend, at the right: Less, the five levels, More.
    const int legendTop = grid.bottom() + 1 + kSection;
    const QFontMetrics fm(smallFont(font()));
    // The legend is laid out leftwards from the grid's right edge, so More is placed first and the
    // levels count down from 4.
    int x = grid.right() + 1 - fm.horizontalAdvance(QStringLiteral("More"));
    p.setPen(soft);
    p.drawText(QRect(x, legendTop, fm.horizontalAdvance(QStringLiteral("More")), square()), Qt::AlignVCenter,
               QStringLiteral("More"));
    x -= 6;
    p.setPen(Qt::NoPen);
    for (int level = 4; level >= 0; --level) {
        x -= square();
        p.drawPixmap(QPoint(x, legendTop), squares[level]);
        x -= 4;
    }
    const int lessWidth = fm.horizontalAdvance(QStringLiteral("Less"));
    p.setPen(soft);
    p.drawText(QRect(x - 2 - lessWidth, legendTop, lessWidth, square()), Qt::AlignVCenter, QStringLiteral("Less"));
}

void WritingActivityHeatmap::mouseMoveEvent(QMouseEvent* event) {
    const auto day = dayAt(event->position().toPoint());
    hoverAt_ = event->position().toPoint();
    // Only a change of day restarts the wait. The position above is stored on each move, so the
    // tip opens where the pointer rests, not where it entered.
    if (day != hovered_) {
        hovered_ = day;
        QToolTip::hideText();
        if (day) hover_->start();
        else hover_->stop();
    }
}

void WritingActivityHeatmap::leaveEvent(QEvent*) {
    // Forgetting the day makes a return to the same square count as a change and start the timer
    // again.
    hovered_.reset();
    hover_->stop();
    QToolTip::hideText();
}

}  // namespace tessarine_studio
