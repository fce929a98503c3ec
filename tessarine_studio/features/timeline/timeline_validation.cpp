/*
 * Checks the names, numbers and times entered for a timeline or an event, and turns a timeline's
 * name into a file name for its image. Each check returns the message for the first rule broken,
 * or nothing when the input passes, so the order of the tests decides which message appears. No
 * state is kept between calls.
 */
#include "features/timeline/timeline_validation.h"

#include "features/timeline/timeline_coordinate.h"

namespace tessarine_studio {

std::optional<QString> validateTimelineName(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Please enter a name");
    return std::nullopt;
}

std::optional<QString> validateTimelineNumber(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Enter a number");
    if (!parseTimelineNumber(text)) return QStringLiteral("Enter a finite number");
    return std::nullopt;
}

std::optional<QString> validateTimelineEndValue(const QString& startText, const QString& endText) {
    if (auto message = validateTimelineNumber(endText)) return message;
    const auto start = parseTimelineNumber(startText);
    // The end text has already parsed above, so it can be dereferenced here. A start that does not
    // parse skips the comparison. Equal values pass: 5 to 5 is accepted, 5 to 4 is not.
    if (start && *parseTimelineNumber(endText) < *start)
        return QStringLiteral("End value must be greater than or equal to start value");
    return std::nullopt;
}

std::optional<QString> validateEventStartValue(const QString& text, double timelineStart, double timelineEnd) {
    const auto value = parseTimelineNumber(text);
    if (!value) return QStringLiteral("Enter a finite start value");
    // Both bounds are inclusive: in a timeline from 0 to 10, 10 passes and 10.5 is refused.
    if (*value < timelineStart || *value > timelineEnd)
        return QStringLiteral("Start must be between %1 and %2")
            .arg(formatTimelineNumberPattern(timelineStart), formatTimelineNumberPattern(timelineEnd));
    return std::nullopt;
}

std::optional<QString> validateEventEndValue(bool hasEnd, const QString& text, const QString& startText,
                                             double timelineStart, double timelineEnd) {
    if (!hasEnd) return std::nullopt;
    const auto value = parseTimelineNumber(text);
    if (!value) return QStringLiteral("Enter a finite end value");
    if (*value < timelineStart || *value > timelineEnd)
        return QStringLiteral("End must be between %1 and %2")
            .arg(formatTimelineNumberPattern(timelineStart), formatTimelineNumberPattern(timelineEnd));
    const auto start = parseTimelineNumber(startText);
    if (start && *value < *start) return QStringLiteral("End must be greater than or equal to start");
    return std::nullopt;
}

std::optional<QString> validateEventTimestamps(const DateTime& start, const std::optional<DateTime>& end, bool hasEnd,
                                               const DateTime& timelineStart, const DateTime& timelineEnd) {
    if (start < timelineStart || start > timelineEnd) return QStringLiteral("Start must be within the timeline bounds");
    // Must come before the tests below, which dereference `end`. Without `hasEnd`, a value left in
    // `end` is ignored.
    if (hasEnd && !end) return QStringLiteral("Choose an end date and time");
    if (hasEnd && *end < start) return QStringLiteral("End must be greater than or equal to start");
    if (hasEnd && (*end < timelineStart || *end > timelineEnd))
        return QStringLiteral("End must be within the timeline bounds");
    return std::nullopt;
}

QString timelineExportFileName(const QString& timelineName) {
    QString base;
    for (QChar c : timelineName) {
        if (c.unicode() < 0x20) continue;
        // Windows refuses these characters in file names. They are dropped, not replaced: "Act 1:
        // Dawn/Dusk" gives "Act 1 DawnDusk.png".
        if (QStringLiteral("<>:\"/\\|?*").contains(c)) continue;
        base += c;
    }
    base = base.trimmed();
    return base.isEmpty() ? QStringLiteral("timeline.png") : base + QStringLiteral(".png");
}

}  // namespace tessarine_studio
