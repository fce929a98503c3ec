#pragma once

// The protocol's date-time: microseconds since the epoch with a UTC or local flag.

#include <QDateTime>

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine_client {

// An instant with microsecond precision and a flag for whether it is shown in UTC or local time.
// The instant is the same either way; the flag only matters at the UI edge.
class DateTime {
public:
    // The largest distance from the epoch, in milliseconds, either way (100,000,000 days).
    static constexpr std::int64_t kMaxMillisecondsSinceEpoch = 8'640'000'000'000'000;

    DateTime() = default;

    // Raise RangeError beyond kMaxMillisecondsSinceEpoch.
    static DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = true);
    static DateTime fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc = true);
    // Wall-clock fields; month 1-12, day 1-31. Out-of-range fields roll over like a calendar.
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime now();
    static DateTime fromQDateTime(const QDateTime& dt);

    // ISO 8601: a date (YYYY-MM-DD, YYYYMMDD, or a signed six-digit year), optionally "T" or a
    // space and a time (HH, HH:MM, HH:MM:SS with any number of fraction digits, or the compact
    // forms), optionally "Z" or an offset (±HH, ±HHMM, ±HH:MM). Without a zone the text is local
    // time. Raises FormatError on anything else and RangeError beyond the range.
    static DateTime parse(std::string_view text);

    std::int64_t microsecondsSinceEpoch() const { return us_; }
    std::int64_t millisecondsSinceEpoch() const;
    bool isUtc() const { return utc_; }
    DateTime toUtc() const { return DateTime(us_, true); }
    DateTime toLocal() const { return DateTime(us_, false); }
    QDateTime toQDateTime() const;

    // The instant in UTC: 2024-05-01T09:30:00.000Z, six fraction digits when microseconds are set.
    std::string toIso8601Utc() const;

    // Instants compare by time only, whatever their flags.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.us_ == b.us_; }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.us_ <=> b.us_; }
    bool isIdenticalTo(const DateTime& o) const { return us_ == o.us_ && utc_ == o.utc_; }

private:
    DateTime(std::int64_t us, bool utc) : us_(us), utc_(utc) {}
    static DateTime fromFields(bool utc, std::int64_t year, int month, int day, int hour, int minute, int second,
                               std::int64_t micros, std::int64_t offsetMin);

    std::int64_t us_ = 0;
    bool utc_ = true;
};

}  // namespace tessarine_client
