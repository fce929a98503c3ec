#pragma once

// The checks and texts of the timeline dialogs and the export (no widgets): each gives the
// message to show under a field, or nothing when the input is fine.

#include "protocol/date_time.h"

#include <QString>

#include <optional>

namespace tessarine_studio {

using tessarine_client::DateTime;

// Name fields: blank after trimming gives "Please enter a name".
std::optional<QString> validateTimelineName(const QString& text);
// New-timeline and settings number fields.
std::optional<QString> validateTimelineNumber(const QString& text);
std::optional<QString> validateTimelineEndValue(const QString& startText, const QString& endText);

// Event dialog, numeric mode, against the timeline's start and end values.
std::optional<QString> validateEventStartValue(const QString& text, double timelineStart, double timelineEnd);
std::optional<QString> validateEventEndValue(bool hasEnd, const QString& text, const QString& startText,
                                             double timelineStart, double timelineEnd);
// Event dialog, timestamp mode; the first rule that fails.
std::optional<QString> validateEventTimestamps(const DateTime& start, const std::optional<DateTime>& end, bool hasEnd,
                                               const DateTime& timelineStart, const DateTime& timelineEnd);

// The export's suggested file name: the name without < > : " / \ | ? * or control
// characters, trimmed, plus ".png"; "timeline.png" when nothing is left.
QString timelineExportFileName(const QString& timelineName);

}  // namespace tessarine_studio
