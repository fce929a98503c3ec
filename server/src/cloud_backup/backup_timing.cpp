/*
 * Validates a backup schedule sent as JSON and works out the UTC moment of its next run. Both
 * public functions read fields through the same small readers, which treat a missing or wrongly
 * typed value as absent. nextRunMicros checks no ranges itself, so it relies on a schedule that
 * scheduleProblem has passed.
 */
#include "cloud_backup/backup_timing.h"

#include <QDateTime>


namespace tessarine_server::cloud {

namespace {

std::optional<std::int64_t> intField(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

std::string textField(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const Json& body, const char* key, bool fallback) {
    const auto it = body.find(key);
    return it != body.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

std::optional<std::string> scheduleProblem(const Json& s) {
    const std::string frequency = textField(s, "frequency");
    if (frequency != "daily" && frequency != "weekly" && frequency != "monthly")
        return "The frequency must be daily, weekly or monthly.";
    // These defaults, 02:00 here, must match those in nextRunMicros; otherwise the time checked is
    // not the time run.
    const auto hour = intField(s, "hourUtc").value_or(2);
    const auto minute = intField(s, "minuteUtc").value_or(0);
    if (hour < 0 || hour > 23) return "The hour must be from 0 to 23.";
    if (minute < 0 || minute > 59) return "The minute must be from 0 to 59.";
    if (frequency == "weekly") {
        const auto day = intField(s, "dayOfWeek");
        if (!day || *day < 1 || *day > 7) return "A weekly backup needs a weekday from 1 (Monday) to 7 (Sunday).";
    }
    if (frequency == "monthly") {
        const auto day = intField(s, "dayOfMonth");
        // Stopping at 28 gives a day that exists in every month, February included.
        if (!day || *day < 1 || *day > 28) return "A monthly backup needs a day of the month from 1 to 28.";
    }
    if (!flag(s, "includeZip", true) && !flag(s, "includeDocx", false) && !flag(s, "includePdf", false) &&
        !flag(s, "includeEpub", false))
        return "Select at least one format to back up.";
    const auto keep = intField(s, "retentionCount").value_or(10);
    if (keep < 1 || keep > 50) return "The number of backups kept must be from 1 to 50.";
    return std::nullopt;
}

std::int64_t nextRunMicros(const Json& s, std::int64_t nowMicros) {
    // The cut to milliseconds rounds down, yet the result stays later than nowMicros: a time equal
    // to the rounded one counts as past.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMicros / 1000, Qt::UTC);
    const QTime at(static_cast<int>(intField(s, "hourUtc").value_or(2)), static_cast<int>(intField(s, "minuteUtc").value_or(0)));
    const std::string frequency = textField(s, "frequency");
    QDate day = now.date();
    auto when = [&](const QDate& d) { return QDateTime(d, at, Qt::UTC); };
    if (frequency == "weekly") {
        const int weekday = static_cast<int>(intField(s, "dayOfWeek").value_or(1));
        // Adding 7 keeps the remainder from going negative: from Wednesday (3) to Monday (1) is (1
        // - 3 + 7) % 7 = 5 days. The same weekday gives 0, so the next line must still move on a
        // week if today's time has passed.
        day = day.addDays((weekday - day.dayOfWeek() + 7) % 7);
        if (when(day) <= now) day = day.addDays(7);
    } else if (frequency == "monthly") {
        const int dom = static_cast<int>(intField(s, "dayOfMonth").value_or(1));
        day = QDate(day.year(), day.month(), dom);
        // On 20 March with day 15, this month's date has passed and 15 April is taken.
        if (when(day) <= now) day = day.addMonths(1);
    } else if (when(day) <= now) {
        day = day.addDays(1);
    }
    return when(day).toMSecsSinceEpoch() * 1000;
}

}  // namespace tessarine_server::cloud
