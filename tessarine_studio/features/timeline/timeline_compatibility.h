#pragma once

// Timeline records of an older shape (date-only fields, one scene per event) turned into the
// shape the planner works on. Pure; no widgets.

#include "protocol/definitions/timeline_records.h"

namespace tessarine_studio {

// Timestamp mode: UTC timestamps (taken from the older dates when missing), no values.
// Numeric mode: values, no timestamps. No older date or scene fields remain; an event's scenes
// are its links; events are present (maybe empty); lanes stay as they were.
tessarine_client::Timeline normalizeTimelineForStudio(const tessarine_client::Timeline& timeline);

}  // namespace tessarine_studio
