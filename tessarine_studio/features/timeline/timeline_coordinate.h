#pragma once

// Timeline values (no widgets): a coordinate of one mode (a real number or a date-time), the
// scale that maps coordinates to fractions of the axis, a range of two coordinates, and the
// label texts. Nothing here mixes the two modes: every operation that is handed both fails.

#include "protocol/date_time.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

class QDate;

namespace tessarine_studio {

using tessarine_client::DateTime;

// A bad argument: the argument's name, a message and (when given) the offending value.
// what() reads "Invalid argument (<name>): <message>[: <value>]".
class TimelineArgumentError : public std::invalid_argument {
public:
    TimelineArgumentError(std::string name, std::string message, std::optional<std::string> value = {});
    const std::string& name() const { return name_; }
    const std::string& message() const { return message_; }
    const std::optional<std::string>& value() const { return value_; }

private:
    std::string name_;
    std::string message_;
    std::optional<std::string> value_;
};

// A call made in a state that does not allow it; what() reads "Bad state: <message>".
class TimelineStateError : public std::logic_error {
public:
    explicit TimelineStateError(const std::string& message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

struct NumericCoordinate {
    double value = 0;
    // A NaN value equals nothing.
    friend bool operator==(const NumericCoordinate& a, const NumericCoordinate& b) { return a.value == b.value; }
};

struct TimestampCoordinate {
    DateTime value;
    // The same instant with the same UTC or local marking.
    friend bool operator==(const TimestampCoordinate& a, const TimestampCoordinate& b) {
        return a.value.isIdenticalTo(b.value);
    }
};

// A coordinate's kind is its mode; coordinates of different kinds are never equal.
using TimelineCoordinate = std::variant<NumericCoordinate, TimestampCoordinate>;

inline bool isNumeric(const TimelineCoordinate& c) { return std::holds_alternative<NumericCoordinate>(c); }
inline bool sameMode(const TimelineCoordinate& a, const TimelineCoordinate& b) { return a.index() == b.index(); }
inline double numericValue(const TimelineCoordinate& c) { return std::get<NumericCoordinate>(c).value; }
inline const DateTime& timestampValue(const TimelineCoordinate& c) { return std::get<TimestampCoordinate>(c).value; }

// Negative, zero or positive; fails naming `other` across modes.
int compareCoordinates(const TimelineCoordinate& a, const TimelineCoordinate& other);
inline bool coordinateLess(const TimelineCoordinate& a, const TimelineCoordinate& b) {
    return compareCoordinates(a, b) < 0;
}
inline bool coordinateGreater(const TimelineCoordinate& a, const TimelineCoordinate& b) {
    return compareCoordinates(a, b) > 0;
}
// "NumericCoordinate(<value>)" or "TimestampCoordinate(<date-time>)".
std::string coordinateToString(const TimelineCoordinate& c);

// Fails naming `name` with "Must be finite" for NaN or an infinity.
void requireFinite(const char* name, double value);

class TimelineRange {
public:
    static TimelineRange numeric(double start, double end);
    static TimelineRange timestamp(const DateTime& start, const DateTime& end);
    // Fails naming `end` when the end precedes the start (or the modes differ).
    TimelineRange(TimelineCoordinate start, TimelineCoordinate end);

    const TimelineCoordinate& start() const { return start_; }
    const TimelineCoordinate& end() const { return end_; }
    bool isPoint() const { return start_ == end_; }
    std::string toString() const;
    friend bool operator==(const TimelineRange&, const TimelineRange&) = default;

private:
    TimelineCoordinate start_;
    TimelineCoordinate end_;
};

class TimelineScale {
public:
    static TimelineScale numeric(double start, double end, QString prefix = {}, QString suffix = {});
    static TimelineScale timestamp(const DateTime& start, const DateTime& end, QString suffix = {});

    const TimelineCoordinate& start() const { return start_; }
    const TimelineCoordinate& end() const { return end_; }
    const QString& prefix() const { return prefix_; }
    const QString& suffix() const { return suffix_; }
    bool isNumeric() const { return tessarine_studio::isNumeric(start_); }

    // Position between start (0) and end (1), not clamped; 0.5 everywhere when start equals end.
    double fractionFor(const TimelineCoordinate& coordinate) const;
    TimelineCoordinate coordinateForFraction(double fraction) const;
    // The range moved to begin at `start`, its duration kept and held inside the scale. Fails
    // naming `range` when the range lasts longer than the scale's span.
    TimelineRange moveRangePreservingDuration(const TimelineRange& range, const TimelineCoordinate& start) const;
    // The label: trimmed prefix, value, trimmed suffix, joined by single spaces.
    QString format(const TimelineCoordinate& coordinate) const;

    friend bool operator==(const TimelineScale&, const TimelineScale&) = default;

private:
    TimelineScale(TimelineCoordinate start, TimelineCoordinate end, QString prefix, QString suffix);
    void requireSameMode(const TimelineCoordinate& coordinate) const;

    TimelineCoordinate start_;
    TimelineCoordinate end_;
    QString prefix_;
    QString suffix_;
};

// ---- number texts ----

// A real in its default text form: whole values keep ".0" (12.0), others the shortest form.
std::string timelineDoubleText(double value);
// A duration of microseconds as hours:minutes:seconds.micros ("26:00:00.000000").
std::string timelineDurationText(std::int64_t micros);
// Whole values without a decimal point (1200), others in the shortest form that reads back.
QString formatTimelineValue(double value);
// At most twelve fraction digits, no trailing zeros, no grouping (0.1 + 0.2 gives 0.3).
QString formatTimelineNumberPattern(double value);
// The whole trimmed text as a decimal number (optional sign, fraction, exponent); nothing for
// any other text and for values that are not finite ("Infinity", "1e400").
std::optional<double> parseTimelineNumber(const QString& text);

// ---- date-times ----

// Wall-clock fields of a date-time in local time, in ISO year numbering (year 0 exists).
struct TimelineLocalFields {
    std::int64_t year = 0;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
TimelineLocalFields timelineLocalFields(const DateTime& dateTime);
// Local time, "MMM d, yyyy HH:mm" (Mar 5, 2024 09:07).
QString formatTimelineTimestamp(const DateTime& dateTime);
// Local time, "MMM d, yyyy".
QString formatTimelineDate(const DateTime& dateTime);
// Local time, "HH:mm".
QString formatTimelineTime(const DateTime& dateTime);

// The calendar picker's date for an ISO year (QDate has no year 0: ISO 0 is QDate -1).
QDate timelineQDateFor(std::int64_t isoYear, int month, int day);
// The ISO year of a picker date.
std::int64_t timelineIsoYearOf(const QDate& date);

// The local date-time with the picked date and the old time of day, seconds zero.
DateTime timelineWithDate(const DateTime& old, const QDate& pickedDate);
// The local date-time with the old date and the picked hour and minute, seconds zero.
DateTime timelineWithTime(const DateTime& old, int hour, int minute);

// 1 January -9999 and 31 December 9999, 00:00 local time.
const DateTime& timelineFirstDate();
const DateTime& timelineLastDate();

}  // namespace tessarine_studio
