/*
 * Builds an event's label from its start and optional end, through the timeline's numeric scale
 * or, in any other mode, as calendar dates.
 */
#include "features/timeline/timeline_event_label.h"

#include "features/timeline/timeline_coordinate.h"

#include "protocol/definitions/timeline_records.h"

#include <QLocale>

namespace tessarine_studio {

namespace {

const QString kDash = QStringLiteral(" – ");

// The day is picked after conversion to local time, so a moment near midnight can read differently
// across time zones; month names stay English whatever the system locale.
QString dateText(const tessarine_client::DateTime& when) {
    return QLocale(QLocale::English).toString(when.toLocal().toQDateTime().date(), QStringLiteral("MMMM d, yyyy"));
}

}  // namespace

std::optional<QString> sceneTimelineCoordinateLabel(const tessarine_client::Timeline& timeline,
                                                    const tessarine_client::TimelineEvent& event) {
    if (timeline.coordinateMode == tessarine_client::TimelineCoordinateMode::numeric) {
        // The scale needs both timeline bounds, so a missing one drops the label even when the
        // event has its value.
        if (!timeline.startValue || !timeline.endValue || !event.startValue) return std::nullopt;
        try {
            const TimelineScale scale = TimelineScale::numeric(
                *timeline.startValue, *timeline.endValue, QString::fromStdString(timeline.valuePrefix.value_or("")),
                QString::fromStdString(timeline.valueSuffix.value_or("")));
            QString label = scale.format(NumericCoordinate{*event.startValue});
            if (event.endValue) label += kDash + scale.format(NumericCoordinate{*event.endValue});
            return label;
        } catch (const std::exception&) {
            return std::nullopt;  // no scale: the card goes without a label
        }
    }
    // The timeline's own bounds play no part here; the start timestamp alone decides whether there
    // is a label.
    if (!event.startTimestamp) return std::nullopt;
    QString label = dateText(*event.startTimestamp);
    if (event.endTimestamp) label += kDash + dateText(*event.endTimestamp);
    return label;
}

}  // namespace tessarine_studio
