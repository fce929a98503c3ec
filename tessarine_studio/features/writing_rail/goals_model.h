#pragma once

// The figures of the goals panel without widgets: reading time, the deadline's headline and
// pace, the stored deadline's form, and the writing sprint on an injected clock.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace tessarine_studio {

// Counts as screens print them: the locale's digits with grouping.
QString groupedNumber(qint64 value, const QLocale& locale = QLocale());

// "Less than 1 min" under 250 words; else words ÷ 250 in its shortest decimal form with at
// least one digit after the point ("4.0 min", "1.332 min").
QString readingTimeText(qint64 words);

// "deadline_date_<scope>", "deadline_target_<scope>"; the scope is the project id or "global".
QString deadlineDateKey(const QString& scope);
QString deadlineTargetKey(const QString& scope);
// Local midnight of the date as stored: "2026-03-01T00:00:00.000".
QString deadlineStoredText(QDate date);
// The stored text's date; none when it does not parse.
std::optional<QDate> parseDeadlineStoredText(const QString& text);

struct DeadlineSummary {
    enum class Tone { reached, passed, pace };
    Tone tone = Tone::pace;
    qint64 remaining = 0;
    qint64 days = 0;  // may be negative
    qint64 pace = 0;
    QString headline;  // "Target reached! 🎉", "Deadline passed", "<pace> words/day to finish"
    QString detail;    // "2026-03-01 · 30 days left · 80,000 words to go"
};

// Whole days of 24 hours from today's local midnight to the deadline's, towards zero.
qint64 daysUntil(QDate today, QDate deadline);
DeadlineSummary summarizeDeadline(QDate deadline, qint64 target, qint64 written, QDate today,
                                  const QLocale& locale = QLocale());

// A writing sprint. Times come from the caller, so tests drive it with a fake clock.
class SprintModel {
public:
    static constexpr int kDefaultMinutes = 15;

    int lengthMinutes() const { return lengthMinutes_; }
    bool running() const { return end_.has_value(); }
    bool done() const { return done_; }
    qint64 wordsWritten() const { return wordsWritten_; }

    // A chip: the length, and the result of a finished sprint is hidden.
    void chooseLength(int minutes);
    void start(qint64 writtenNow, const QDateTime& now);
    // One second's tick: true when the sprint completed on it (the caller fires the event).
    bool tick(qint64 writtenNow, const QDateTime& now);
    void cancel();

    // Milliseconds left: the whole length while idle, never below zero.
    qint64 remainingMs(const QDateTime& now) const;
    // "MM:SS" of the remaining time.
    QString clockText(const QDateTime& now) const;
    // 1 − remaining ÷ length, within 0..1.
    double progress(const QDateTime& now) const;

private:
    void count(qint64 writtenNow);

    int lengthMinutes_ = kDefaultMinutes;
    std::optional<QDateTime> end_;
    qint64 wordsAtStart_ = 0;
    qint64 wordsWritten_ = 0;
    bool done_ = false;
};

}  // namespace tessarine_studio
