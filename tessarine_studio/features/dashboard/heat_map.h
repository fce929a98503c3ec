#pragma once

// The dashboard's "Writing activity": the last 20 weeks, one square a day, shaded by the words
// written that day against the author's best day. Each record counts on the author's own
// calendar date of its time, so evening writing west of UTC lands on its evening's square.

#include "protocol/date_time.h"
#include "protocol/definitions/books_and_book_matter.h"

#include <QColor>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QTimer;

namespace tessarine_studio {

// Words by day, in date order: one flat list, since years of history are read on each refresh.
class DayTotals {
public:
    using Entry = std::pair<QDate, std::int64_t>;
    using const_iterator = std::vector<Entry>::const_iterator;

    // The day's total; throws std::out_of_range for a day without one.
    std::int64_t at(const QDate& day) const;
    std::size_t count(const QDate& day) const { return find(day) == end() ? 0 : 1; }
    const_iterator find(const QDate& day) const;
    std::size_t size() const { return days_.size(); }
    bool empty() const { return days_.empty(); }
    const_iterator begin() const { return days_.begin(); }
    const_iterator end() const { return days_.end(); }

    // Adds words to a day; days added in date order go at the end.
    void add(const QDate& day, std::int64_t words);

private:
    std::vector<Entry> days_;
};

// Words by local calendar date; records without a time are left out, a negative count is 0.
DayTotals dayTotals(const std::vector<tessarine_client::AuthorWordGoal>& history);
std::int64_t bestDay(const DayTotals& totals);
// 0 for no words; 4 when the best day is at most 1; else the quarter of the best day reached,
// 1 to 4.
int heatLevel(std::int64_t words, std::int64_t best);
QColor heatLevelColor(int level, const QColor& ink);
// The Monday of today's week, 19 weeks back: the first day of the 20 columns.
QDate heatWindowStart(const QDate& today);
// "1,234 words · Mar 4", "1 word · Mar 4", "No words · Mar 4".
QString heatHint(std::int64_t words, const QDate& day, const QLocale& locale = QLocale());

class WritingActivityHeatmap final : public QWidget {
    Q_OBJECT
public:
    WritingActivityHeatmap(bool compact, QWidget* parent = nullptr);

    void setHistory(const std::vector<tessarine_client::AuthorWordGoal>& history);
    void setToday(const QDate& today);
    void setCompact(bool compact);

    const DayTotals& totals() const { return totals_; }
    const QDate& today() const { return today_; }
    // The square of a day in widget coordinates; empty for a day outside the window.
    QRect squareFor(const QDate& day) const;
    // The day under a point, if it is a square up to today.
    std::optional<QDate> dayAt(QPoint point) const;
    // The hint the hover shows for a day.
    QString hintFor(const QDate& day) const;
    int levelOf(const QDate& day) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int square() const { return compact_ ? 11 : 13; }
    int gap() const { return compact_ ? 3 : 4; }
    int padding() const { return compact_ ? 16 : 22; }
    QRect gridRect() const;

    bool compact_;
    DayTotals totals_;
    std::int64_t best_ = 0;
    QDate today_;
    QTimer* hover_;
    std::optional<QDate> hovered_;
    QPoint hoverAt_;
};

}  // namespace tessarine_studio
