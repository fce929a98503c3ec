/*
 * Builds a temporary event, so the deletion text has one source.
 */
#include "core/events/timeline_events.h"

namespace tessarine_studio {

QString timelineDeletedText(const QString& name) { return TimelineDeletedEvent(name).toString(); }

}  // namespace tessarine_studio
