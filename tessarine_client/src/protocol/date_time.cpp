#include "protocol/date_time.h"

#include "protocol/errors.h"

#include <QTimeZone>

#include <chrono>
#include <cstdio>

namespace tessarine_client {
namespace {

constexpr std::int64_t kUsPerMs = 1000;
constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kUsPerDay = 86'400 * kUsPerSecond;
constexpr std::int64_t kMaxUs = DateTime::kMaxMillisecondsSinceEpoch * kUsPerMs;
// Beyond this many days from the epoch a value is out of range whatever its time of day.
constexpr std::int64_t kMaxDays = DateTime::kMaxMillisecondsSinceEpoch / 86'400'000 + 1;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar (month 1-12, any day number).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (m + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {era * 400 + yoe + (m <= 2), m, d};
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(std::int64_t y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

void checkRange(std::int64_t us) {
    if (us > kMaxUs || us < -kMaxUs)
        throw RangeError("Time is out of range: " + std::to_string(floorDiv(us, kUsPerMs)) +
                         " milliseconds from the epoch (limit " + std::to_string(DateTime::kMaxMillisecondsSinceEpoch) +
                         ").");
}

// The UTC offset, in microseconds, of local wall-clock time `wallUs` (wall time read as UTC).
std::int64_t localOffsetUs(std::int64_t wallUs) {
    const std::int64_t ms = floorDiv(wallUs, kUsPerMs);
    const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    const QDateTime local(asUtc.date(), asUtc.time(), Qt::LocalTime);
    if (!local.isValid()) return 0;
    return (ms - local.toMSecsSinceEpoch()) * kUsPerMs;
}

// A small cursor over the text being parsed.
class Scanner {
public:
    explicit Scanner(std::string_view t) : t_(t) {}
    bool atEnd() const { return i_ >= t_.size(); }
    char peek() const { return atEnd() ? '\0' : t_[i_]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    // Reads exactly n digits; false (and nothing consumed) when there are fewer.
    bool digits(std::size_t n, std::int64_t& out) {
        if (i_ + n > t_.size()) return false;
        std::int64_t v = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const char c = t_[i_ + k];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        i_ += n;
        out = v;
        return true;
    }
    std::size_t digitRun() const {
        std::size_t n = 0;
        while (i_ + n < t_.size() && t_[i_ + n] >= '0' && t_[i_ + n] <= '9') ++n;
        return n;
    }

private:
    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc) {
    checkRange(us);
    return DateTime(us, isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc) {
    if (ms > kMaxMillisecondsSinceEpoch || ms < -kMaxMillisecondsSinceEpoch)
        throw RangeError("Time is out of range: " + std::to_string(ms) + " milliseconds from the epoch (limit " +
                         std::to_string(kMaxMillisecondsSinceEpoch) + ").");
    return DateTime(ms * kUsPerMs, isUtc);
}

DateTime DateTime::fromFields(bool utc, std::int64_t year, int month, int day, int hour, int minute, int second,
                              std::int64_t micros, std::int64_t offsetMin) {
    // Months roll over into years first, then everything else is plain arithmetic.
    const std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
    year += floorDiv(m0, 12);
    const int m = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
    const std::int64_t days = daysFromCivil(year, m, 1) + day - 1;
    if (days > kMaxDays || days < -kMaxDays) checkRange(days > 0 ? kMaxUs + 1 : -kMaxUs - 1);
    std::int64_t us = days * kUsPerDay +
                      ((static_cast<std::int64_t>(hour) * 60 + minute - offsetMin) * 60 + second) * kUsPerSecond +
                      micros;
    if (!utc) us -= localOffsetUs(us);
    checkRange(us);
    return DateTime(us, utc);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
    return fromFields(true, year, month, day, hour, minute, second,
                      static_cast<std::int64_t>(millisecond) * kUsPerMs + microsecond, 0);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
    return fromFields(false, year, month, day, hour, minute, second,
                      static_cast<std::int64_t>(millisecond) * kUsPerMs + microsecond, 0);
}

DateTime DateTime::now() {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return DateTime(us, false);
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    return fromMillisecondsSinceEpoch(dt.toMSecsSinceEpoch(), dt.timeSpec() == Qt::UTC);
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(us_, kUsPerMs); }

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(),
                                          utc_ ? QTimeZone::utc() : QTimeZone::systemTimeZone());
}

std::string DateTime::toIso8601Utc() const {
    const std::int64_t days = floorDiv(us_, kUsPerDay);
    std::int64_t rest = us_ - days * kUsPerDay;
    const Civil c = civilFromDays(days);
    const int hour = static_cast<int>(rest / (3600 * kUsPerSecond));
    rest %= 3600 * kUsPerSecond;
    const int minute = static_cast<int>(rest / (60 * kUsPerSecond));
    rest %= 60 * kUsPerSecond;
    const int second = static_cast<int>(rest / kUsPerSecond);
    const int micros = static_cast<int>(rest % kUsPerSecond);

    char buf[48];
    int n;
    if (c.year >= 0 && c.year <= 9999) n = std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(c.year));
    else
        n = std::snprintf(buf, sizeof buf, "%c%06lld", c.year < 0 ? '-' : '+',
                          static_cast<long long>(c.year < 0 ? -c.year : c.year));
    n += std::snprintf(buf + n, sizeof buf - n, "-%02d-%02dT%02d:%02d:%02d.", c.month, c.day, hour, minute, second);
    if (micros % 1000 == 0) n += std::snprintf(buf + n, sizeof buf - n, "%03dZ", micros / 1000);
    else n += std::snprintf(buf + n, sizeof buf - n, "%06dZ", micros);
    return std::string(buf, static_cast<std::size_t>(n));
}

DateTime DateTime::parse(std::string_view text) {
    const auto fail = [&]() -> DateTime {
        throw FormatError("Invalid date format: \"" + std::string(text.substr(0, 64)) + "\"");
    };
    Scanner s(text);

    // Year: four digits, or a sign and four to six digits.
    std::int64_t year = 0;
    int sign = 1;
    if (s.take('+')) sign = 1;
    else if (s.take('-')) sign = -1;
    const std::size_t yearDigits = s.digitRun();
    const bool signedYear = sign == -1 || text.front() == '+';
    if (signedYear ? (yearDigits < 4 || yearDigits > 6) : yearDigits < 4) return fail();
    // An unsigned year is four digits; what follows may be a compact MMDD.
    if (!s.digits(signedYear ? yearDigits : 4, year)) return fail();
    year *= sign;

    std::int64_t month = 0, day = 0;
    if (s.take('-')) {
        if (!s.digits(2, month) || !s.take('-') || !s.digits(2, day)) return fail();
    } else if (!s.digits(2, month) || !s.digits(2, day)) {
        return fail();
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month))) return fail();

    std::int64_t hour = 0, minute = 0, second = 0, micros = 0, offsetMin = 0;
    bool utc = false;
    if (s.take('T') || s.take('t') || s.take(' ')) {
        if (!s.digits(2, hour)) return fail();
        const bool extended = s.peek() == ':';
        if (s.take(':') || s.digitRun() >= 2) {
            if (!s.digits(2, minute)) return fail();
            if ((extended ? s.take(':') : s.digitRun() >= 2)) {
                if (!s.digits(2, second)) return fail();
                if (s.take('.') || s.take(',')) {
                    const std::size_t n = s.digitRun();
                    if (n == 0) return fail();
                    std::int64_t frac = 0;
                    for (std::size_t k = 0; k < n; ++k) {
                        std::int64_t d = 0;
                        s.digits(1, d);
                        if (k < 6) frac = frac * 10 + d;  // digits past microseconds are dropped
                    }
                    for (std::size_t k = n; k < 6; ++k) frac *= 10;
                    micros = frac;
                }
            }
        }
        if (hour > 24 || minute > 59 || second > 59) return fail();
        if (hour == 24 && (minute != 0 || second != 0 || micros != 0)) return fail();

        if (s.take('Z') || s.take('z')) {
            utc = true;
        } else if (s.peek() == '+' || s.peek() == '-') {
            const int offSign = s.take('-') ? -1 : (s.take('+'), 1);
            std::int64_t oh = 0, om = 0;
            if (!s.digits(2, oh)) return fail();
            if (s.take(':')) {
                if (!s.digits(2, om)) return fail();
            } else if (s.digitRun() > 0 && !s.digits(2, om)) {
                return fail();
            }
            if (oh > 23 || om > 59) return fail();
            offsetMin = offSign * (oh * 60 + om);
            utc = true;
        }
    }
    if (!s.atEnd()) return fail();
    return fromFields(utc, year, static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                      static_cast<int>(minute), static_cast<int>(second), micros, offsetMin);
}

}  // namespace tessarine_client
