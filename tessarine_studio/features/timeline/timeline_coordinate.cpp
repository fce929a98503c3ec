/*
 * Does the arithmetic and the label texts behind a timeline axis, for real numbers and for
 * instants counted in microseconds since 1970. A scale is built through its factories; the numeric
 * one rejects non-finite ends, and the constructor rejects reversed ones. fractionFor and
 * coordinateForFraction then convert in opposite directions, and moveRangePreservingDuration holds
 * a range between the same two ends. Handing over coordinates of different modes ends in
 * mixedModes, which throws. Calendar labels take their fields from timelineLocalFields, whose ISO
 * years include a year 0 and are translated only where a QDate is involved.
 */
#include "features/timeline/timeline_coordinate.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessarine_studio {

namespace {

constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kUsPerDay = 86'400 * kUsPerSecond;

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double, which fits easily in 64 characters.
std::string shortestDouble(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string coordinateValueText(const TimelineCoordinate& c) {
    if (tessarine_studio::isNumeric(c)) return timelineDoubleText(numericValue(c));
    return timestampValue(c).toIso8601Utc();
}

[[noreturn]] void mixedModes(const char* name, const char* verb) {
    throw TimelineArgumentError(name, std::string("Timeline coordinates from different modes cannot be ") + verb);
}

// Days since 1970-01-01 to the proleptic Gregorian civil date (year 0 exists).
void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    // Counts from 1 March of year 0, so that a leap day falls at the end of the counted year. For
    // z = 0 the shifted day is 719468: era 4, day of era 135080, year of era 369, day of year 306.
    // That gives month index 10 counted from March, so January, day 1, and the year goes from 1969
    // to 1970.
    z += 719468;
    // An era is 400 years, or 146097 days. Subtracting 146096 first makes the division round down
    // for negative days, which keeps doe between 0 and 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a counted year that began the March before, so their civil year
    // is one higher.
    if (m <= 2) ++y;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // C++ division truncates towards zero, so an inexact quotient of unlike signs is lowered by
    // one: -1 / 1000 gives 0 and becomes -1.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

QString yearText(std::int64_t year) {
    // The sign is added after the padding, so -44 reads -0044 and not 0-44.
    const QString digits = QString::number(std::llabs(year)).rightJustified(4, QLatin1Char('0'));
    return year < 0 ? QLatin1Char('-') + digits : digits;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

}  // namespace

// ---- errors ----

TimelineArgumentError::TimelineArgumentError(std::string name, std::string message, std::optional<std::string> value)
    : std::invalid_argument("Invalid argument (" + name + "): " + message + (value ? ": " + *value : std::string())),
      name_(std::move(name)),
      message_(std::move(message)),
      value_(std::move(value)) {}

TimelineStateError::TimelineStateError(const std::string& message)
    : std::logic_error("Bad state: " + message), message_(message) {}

// ---- coordinates ----

int compareCoordinates(const TimelineCoordinate& a, const TimelineCoordinate& other) {
    // Tested before the values are read, since std::get on the wrong kind would throw
    // std::bad_variant_access instead of the named error.
    if (!sameMode(a, other)) mixedModes("other", "compared");
    if (tessarine_studio::isNumeric(a)) {
        const double x = numericValue(a), y = numericValue(other);
        // A NaN on either side gives 0, as both comparisons are false. The numeric factories
        // therefore have to reject NaN before a constructor relies on this ordering.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Only the instants count here: a UTC and a local date-time for the same moment compare as 0,
    // although operator== on the coordinates tells them apart.
    const auto x = timestampValue(a).microsecondsSinceEpoch(), y = timestampValue(other).microsecondsSinceEpoch();
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string coordinateToString(const TimelineCoordinate& c) {
    return (tessarine_studio::isNumeric(c) ? "NumericCoordinate(" : "TimestampCoordinate(") + coordinateValueText(c) +
           ")";
}

void requireFinite(const char* name, double value) {
    if (!std::isfinite(value)) throw TimelineArgumentError(name, "Must be finite", timelineDoubleText(value));
}

// ---- range ----

TimelineRange::TimelineRange(TimelineCoordinate start, TimelineCoordinate end)
    : start_(std::move(start)), end_(std::move(end)) {
    // The members are checked because the parameters have already been moved from. Testing the
    // mode before the order makes the error name end, where compareCoordinates would name other.
    if (!sameMode(start_, end_)) mixedModes("end", "mixed");
    if (compareCoordinates(start_, end_) > 0)
        throw TimelineArgumentError("end", "A timeline range end cannot precede its start", coordinateValueText(end_));
}

TimelineRange TimelineRange::numeric(double start, double end) {
    requireFinite("start", start);
    requireFinite("end", end);
    return TimelineRange(NumericCoordinate{start}, NumericCoordinate{end});
}

TimelineRange TimelineRange::timestamp(const DateTime& start, const DateTime& end) {
    return TimelineRange(TimestampCoordinate{start}, TimestampCoordinate{end});
}

std::string TimelineRange::toString() const {
    return "TimelineRange(start: " + coordinateToString(start_) + ", end: " + coordinateToString(end_) + ")";
}

// ---- scale ----

TimelineScale::TimelineScale(TimelineCoordinate start, TimelineCoordinate end, QString prefix, QString suffix)
    : start_(std::move(start)), end_(std::move(end)), prefix_(std::move(prefix)), suffix_(std::move(suffix)) {
    // This constructor is private and both factories pass two coordinates of one kind, so it has
    // no mode check of its own. Equal ends are accepted.
    if (compareCoordinates(start_, end_) > 0)
        throw TimelineArgumentError("end", "A timeline scale end cannot precede its start", coordinateValueText(end_));
}

TimelineScale TimelineScale::numeric(double start, double end, QString prefix, QString suffix) {
    requireFinite("start", start);
    requireFinite("end", end);
    return TimelineScale(NumericCoordinate{start}, NumericCoordinate{end}, std::move(prefix), std::move(suffix));
}

TimelineScale TimelineScale::timestamp(const DateTime& start, const DateTime& end, QString suffix) {
    return TimelineScale(TimestampCoordinate{start}, TimestampCoordinate{end}, QString(), std::move(suffix));
}

void TimelineScale::requireSameMode(const TimelineCoordinate& coordinate) const {
    if (!sameMode(coordinate, start_)) mixedModes("coordinate", "mixed");
}

double TimelineScale::fractionFor(const TimelineCoordinate& coordinate) const {
    requireSameMode(coordinate);
    // Identical ends leave no span to divide by, so a coordinate of the right mode lands in the
    // middle of the axis.
    if (start_ == end_) return 0.5;
    if (tessarine_studio::isNumeric(start_)) {
        const double s = numericValue(start_);
        // On a scale from 0 to 200, 50 gives 0.25 and 300 gives 1.5.
        return (numericValue(coordinate) - s) / (numericValue(end_) - s);
    }
    const auto s = timestampValue(start_).microsecondsSinceEpoch();
    const auto span = timestampValue(end_).microsecondsSinceEpoch() - s;
    // The subtraction is done in whole microseconds before the conversion to double. Converting
    // first could round instants more than 2^53 microseconds, about 285 years, away from 1970.
    return static_cast<double>(timestampValue(coordinate).microsecondsSinceEpoch() - s) / static_cast<double>(span);
}

TimelineCoordinate TimelineScale::coordinateForFraction(double fraction) const {
    // Refused for both modes, as std::llround below has no meaningful result for NaN or an
    // infinity. Finite fractions outside 0 to 1 are accepted and reach beyond the scale's ends.
    if (!std::isfinite(fraction))
        throw TimelineArgumentError("fraction", "Must be finite", timelineDoubleText(fraction));
    if (tessarine_studio::isNumeric(start_)) {
        const double s = numericValue(start_);
        return NumericCoordinate{s + (numericValue(end_) - s) * fraction};
    }
    const DateTime& start = timestampValue(start_);
    const auto span = timestampValue(end_).microsecondsSinceEpoch() - start.microsecondsSinceEpoch();
    // Rounds to the nearest microsecond: a one-day span of 86,400,000,000 at 0.25 gives an offset
    // of 21,600,000,000, which is six hours. The result takes its UTC or local marking from the
    // scale's start.
    const auto offset = static_cast<std::int64_t>(std::llround(static_cast<double>(span) * fraction));
    return TimestampCoordinate{
        DateTime::fromMicrosecondsSinceEpoch(start.microsecondsSinceEpoch() + offset, start.isUtc())};
}

TimelineRange TimelineScale::moveRangePreservingDuration(const TimelineRange& range,
                                                         const TimelineCoordinate& start) const {
    requireSameMode(range.start());
    requireSameMode(range.end());
    requireSameMode(start);
    if (tessarine_studio::isNumeric(start_)) {
        const double duration = numericValue(range.end()) - numericValue(range.start());
        const double span = numericValue(end_) - numericValue(start_);
        // A longer range would put hi below lo, leaving no start at which both ends fit. A range
        // exactly as long as the scale has one possible start.
        if (duration > span)
            throw TimelineArgumentError("range",
                                        "Range duration (" + timelineDoubleText(duration) + ") exceeds scale span (" +
                                            timelineDoubleText(span) + ")",
                                        range.toString());
        // hi is the latest start that keeps the end inside. On a scale from 0 to 100, the range 20
        // to 50 lasts 30, so hi is 70: a requested start of 90 gives 70 to 100, and -5 gives 0 to
        // 30.
        const double lo = numericValue(start_), hi = numericValue(end_) - duration;
        double s = numericValue(start);
        if (s < lo) s = lo;
        if (s > hi) s = hi;
        return TimelineRange(NumericCoordinate{s}, NumericCoordinate{s + duration});
    }
    const auto duration =
        timestampValue(range.end()).microsecondsSinceEpoch() - timestampValue(range.start()).microsecondsSinceEpoch();
    const auto span = timestampValue(end_).microsecondsSinceEpoch() - timestampValue(start_).microsecondsSinceEpoch();
    if (duration > span)
        throw TimelineArgumentError("range",
                                    "Range duration (" + timelineDurationText(duration) + ") exceeds scale span (" +
                                        timelineDurationText(span) + ")",
                                    range.toString());
    const DateTime& min = timestampValue(start_);
    // The latest start that still fits, found by moving the scale's end back by the duration; it
    // keeps the marking of that end.
    const DateTime max = DateTime::fromMicrosecondsSinceEpoch(timestampValue(end_).microsecondsSinceEpoch() - duration,
                                                              timestampValue(end_).isUtc());
    const DateTime& value = timestampValue(start);
    DateTime clamped = value;
    if (max < min || value < min) clamped = min;
    else if (value > max) clamped = max;
    // The end is rebuilt from the chosen start with the same UTC or local marking, so the two ends
    // of the result agree even when the original range mixed them.
    const DateTime endAt =
        DateTime::fromMicrosecondsSinceEpoch(clamped.microsecondsSinceEpoch() + duration, clamped.isUtc());
    return TimelineRange(TimestampCoordinate{clamped}, TimestampCoordinate{endAt});
}

QString TimelineScale::format(const TimelineCoordinate& coordinate) const {
    requireSameMode(coordinate);
    const QString value = tessarine_studio::isNumeric(coordinate) ? formatTimelineValue(numericValue(coordinate))
                                                                  : formatTimelineTimestamp(timestampValue(coordinate));
    QString out;
    // Trimmed before the emptiness test, so a prefix made only of blanks adds no stray space. Year
    // and AD around 1200 give "Year 1200 AD".
    const QString prefix = prefix_.trimmed();
    if (!prefix.isEmpty()) out = prefix + QLatin1Char(' ');
    out += value;
    const QString suffix = suffix_.trimmed();
    if (!suffix.isEmpty()) out += QLatin1Char(' ') + suffix;
    return out;
}

// ---- number texts ----

std::string timelineDoubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Whole values below 1e21 are written out in full with ".0" added, so 12 gives 12.0. From 1e21
    // on, the shortest form is used, which gives 1e+21.
    if (value == std::trunc(value) && std::fabs(value) < 1e21) {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        return std::string(buffer, r.ptr) + ".0";
    }
    return shortestDouble(value);
}

std::string timelineDurationText(std::int64_t micros) {
    const bool negative = micros < 0;
    // The magnitude is taken in unsigned arithmetic because negating the smallest int64 value
    // would overflow.
    const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
    // Hours are not wrapped into days. 93,784,005,006 microseconds give 26 hours, 3 minutes, 4
    // seconds and a fraction of 5006, printed as 26:03:04.005006.
    const std::uint64_t hours = m / (3600ULL * kUsPerSecond);
    const unsigned minutes = static_cast<unsigned>(m / (60ULL * kUsPerSecond) % 60);
    const unsigned seconds = static_cast<unsigned>(m / kUsPerSecond % 60);
    const unsigned fraction = static_cast<unsigned>(m % kUsPerSecond);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%llu:%02u:%02u.%06u", negative ? "-" : "",
                  static_cast<unsigned long long>(hours), minutes, seconds, fraction);
    return buffer;
}

QString formatTimelineValue(double value) {
    if (std::isfinite(value) && value == std::trunc(value)) {
        // Fixed notation of the largest double takes 309 digits, so the buffer must be far larger
        // than the one for shortest forms.
        char buffer[400];
        // Adding 0.0 turns negative zero into plain zero, so the label reads 0 and not -0.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed);
        return QString::fromLatin1(buffer, static_cast<int>(r.ptr - buffer));
    }
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::fromStdString(shortestDouble(value));
}

QString formatTimelineNumberPattern(double value) {
    if (!std::isfinite(value)) return formatTimelineValue(value);
    char buffer[400];
    // Rounding to twelve fraction digits hides binary noise: 0.30000000000000004 becomes
    // 0.300000000000, and the trimming below leaves 0.3.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
    std::string text(buffer, r.ptr);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        // A whole value has lost all its fraction digits by now and still ends in the point:
        // 12.000000000000 has become "12.".
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value such as -1e-13 rounds to zero but keeps its sign, so the sign is
    // removed here.
    if (text == "-0") text = "0";
    return QString::fromStdString(text);
}

std::optional<double> parseTimelineNumber(const QString& input) {
    const std::string text = input.trimmed().toStdString();
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') {
        ++first;
        // from_chars takes no leading plus, so it is skipped by hand. A second sign must be
        // refused here, or "+-5" would be read as -5.
        if (first == last || *first == '+' || *first == '-') return std::nullopt;
    }
    // Only digits, a point, a sign after the start or an exponent letter: from_chars alone
    // would also take "inf", "nan" and "infinity".
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    }
    double value = 0;
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    // The pointer test refuses text that only starts as a number: 1.2.3 stops after 1.2. The error
    // code catches values out of range, such as 1e400.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// ---- date-times ----

TimelineLocalFields timelineLocalFields(const DateTime& dateTime) {
    std::int64_t us = dateTime.microsecondsSinceEpoch();
    // Rounded down, so that an instant before 1970 falls in the millisecond that contains it.
    const std::int64_t ms = floorDiv(us, 1000);
    const QDateTime probe = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    // QDateTime is used only to look up the local offset at this instant; the fields come from the
    // arithmetic below, which has a year 0. Without a valid probe the fields stay in UTC.
    if (probe.isValid()) us += static_cast<std::int64_t>(probe.offsetFromUtc()) * kUsPerSecond;
    const std::int64_t days = floorDiv(us, kUsPerDay);
    // As days was rounded down, inDay runs from 0 to one microsecond short of a day, also before
    // 1970. With a zero offset, -1 microsecond is day -1 with 86,399,999,999 left: 31 December
    // 1969, 23:59:59.
    const std::int64_t inDay = us - days * kUsPerDay;
    TimelineLocalFields f;
    civilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(inDay / (3600 * kUsPerSecond));
    f.minute = static_cast<int>(inDay / (60 * kUsPerSecond) % 60);
    f.second = static_cast<int>(inDay / kUsPerSecond % 60);
    return f;
}

QString formatTimelineDate(const DateTime& dateTime) {
    const auto f = timelineLocalFields(dateTime);
    // Only the month name follows the default locale; the day and year use plain digits, and the
    // order of the parts is fixed.
    return QLocale().monthName(f.month, QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(f.day) +
           QStringLiteral(", ") + yearText(f.year);
}

QString formatTimelineTime(const DateTime& dateTime) {
    const auto f = timelineLocalFields(dateTime);
    return twoDigits(f.hour) + QLatin1Char(':') + twoDigits(f.minute);
}

QString formatTimelineTimestamp(const DateTime& dateTime) {
    return formatTimelineDate(dateTime) + QLatin1Char(' ') + formatTimelineTime(dateTime);
}

QDate timelineQDateFor(std::int64_t isoYear, int month, int day) {
    // ISO year 0 becomes -1 and -43 becomes -44; years from 1 on are unchanged. timelineIsoYearOf
    // is the inverse.
    const int year = static_cast<int>(isoYear <= 0 ? isoYear - 1 : isoYear);
    return QDate(year, month, day);
}

std::int64_t timelineIsoYearOf(const QDate& date) { return date.year() < 0 ? date.year() + 1 : date.year(); }

DateTime timelineWithDate(const DateTime& old, const QDate& pickedDate) {
    const auto f = timelineLocalFields(old);
    // The picked year is turned back into ISO numbering, which timelineWithTime also passes to
    // DateTime::local, so both edits agree on years before 1.
    return DateTime::local(static_cast<int>(timelineIsoYearOf(pickedDate)), pickedDate.month(), pickedDate.day(),
                           f.hour, f.minute);
}

DateTime timelineWithTime(const DateTime& old, int hour, int minute) {
    const auto f = timelineLocalFields(old);
    return DateTime::local(static_cast<int>(f.year), f.month, f.day, hour, minute);
}

const DateTime& timelineFirstDate() {
    // Built on the first call and then shared, so the returned reference stays valid until static
    // objects are destroyed at exit. timelineLastDate works the same way.
    static const DateTime first = DateTime::local(-9999, 1, 1);
    return first;
}

const DateTime& timelineLastDate() {
    static const DateTime last = DateTime::local(9999, 12, 31);
    return last;
}

}  // namespace tessarine_studio
