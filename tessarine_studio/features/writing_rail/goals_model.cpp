/*
 * Turns word counts, dates and a clock reading from the caller into the texts and figures the
 * goals cards show. The deadline functions keep no state: they store a date as text, read it back,
 * and reduce target, count and day difference to one tone and headline. The sprint keeps its end
 * time instead of a countdown, so late or skipped ticks don't stretch it, and having an end time
 * is what marks it as running.
 */
#include "features/writing_rail/goals_model.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

QString groupedNumber(qint64 value, const QLocale& locale) {
    QLocale grouped = locale;
    // A locale may be set to leave separators out; clearing that flag on a copy leaves the
    // caller's locale unchanged.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(value);
}

QString readingTimeText(qint64 words) {
    const double minutes = static_cast<double>(words) / 250.0;
    if (minutes < 1) return QStringLiteral("Less than 1 min");
    QString text = QString::number(minutes, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text + QStringLiteral(" min");
}

QString deadlineDateKey(const QString& scope) { return QStringLiteral("deadline_date_") + scope; }
QString deadlineTargetKey(const QString& scope) { return QStringLiteral("deadline_target_") + scope; }

QString deadlineStoredText(QDate date) {
    return QDateTime(date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDate> parseDeadlineStoredText(const QString& text) {
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    // A text with a UTC offset is moved to local time first, so its date can differ from the one
    // written in it.
    return parsed.toLocalTime().date();
}

qint64 daysUntil(QDate today, QDate deadline) {
    const qint64 ms = QDateTime(today, QTime(0, 0)).msecsTo(QDateTime(deadline, QTime(0, 0)));
    return ms / (24LL * 3600 * 1000);  // integer division drops the rest towards zero
}

DeadlineSummary summarizeDeadline(QDate deadline, qint64 target, qint64 written, QDate today, const QLocale& locale) {
    DeadlineSummary s;
    s.remaining = std::max<qint64>(0, target - written);
    s.days = daysUntil(today, deadline);
    // Checked before the date, so a target met late still reads as reached.
    if (s.remaining == 0) {
        s.tone = DeadlineSummary::Tone::reached;
        s.headline = QStringLiteral("Target reached! 🎉");
    } else if (s.days < 0) {
        s.tone = DeadlineSummary::Tone::passed;
        s.headline = QStringLiteral("Deadline passed");
    } else {
        s.tone = DeadlineSummary::Tone::pace;
        // Rounds up so the pace covers the rest: 100 words in 3 days give (100 + 2) / 3 = 34. On
        // the day itself the whole remainder is due, which also avoids dividing by zero.
        s.pace = s.days == 0 ? s.remaining : (s.remaining + s.days - 1) / s.days;
        s.headline = QString::number(s.pace) + QStringLiteral(" words/day to finish");
    }
    s.detail = deadline.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" · ") +
               QString::number(std::max<qint64>(0, s.days)) + QStringLiteral(" days left · ") +
               groupedNumber(s.remaining, locale) + QStringLiteral(" words to go");
    return s;
}

void SprintModel::chooseLength(int minutes) {
    lengthMinutes_ = minutes;
    done_ = false;
}

void SprintModel::start(qint64 writtenNow, const QDateTime& now) {
    wordsAtStart_ = writtenNow;
    done_ = false;
    wordsWritten_ = 0;
    end_ = now.addSecs(qint64(lengthMinutes_) * 60);
}

// Cutting text below the starting count gives 0, not a negative number.
void SprintModel::count(qint64 writtenNow) { wordsWritten_ = std::max<qint64>(0, writtenNow - wordsAtStart_); }

bool SprintModel::tick(qint64 writtenNow, const QDateTime& now) {
    if (!end_) return false;
    count(writtenNow);
    if (remainingMs(now) > 0) return false;
    count(writtenNow);
    // Without an end, later ticks return false, so completion is reported once per start.
    end_.reset();
    done_ = true;
    return true;
}

void SprintModel::cancel() {
    end_.reset();
    done_ = false;
}

qint64 SprintModel::remainingMs(const QDateTime& now) const {
    if (!end_) return qint64(lengthMinutes_) * 60 * 1000;
    return std::max<qint64>(0, now.msecsTo(*end_));
}

QString SprintModel::clockText(const QDateTime& now) const {
    const qint64 seconds = remainingMs(now) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double SprintModel::progress(const QDateTime& now) const {
    const double total = lengthMinutes_ * 60.0;
    if (total <= 0) return 0;
    // Uses the same whole seconds as the clock text: 450 s left of 15 minutes gives 1 - 450 / 900
    // = 0.5.
    const double left = static_cast<double>(remainingMs(now) / 1000);
    return std::clamp(1.0 - left / total, 0.0, 1.0);
}

}  // namespace tessarine_studio
