#pragma once
// Timeline application events beyond the created and updated ones of app_events.h.

#include "core/events/app_events.h"

namespace tessarine_studio {

// After a timeline was deleted; carries its name (empty when it was not known).
class TimelineDeletedEvent final : public NameTextEvent {
public:
    explicit TimelineDeletedEvent(QString name)
        : NameTextEvent(EventComponent::timelineEvent, std::move(name), "Deleted timeline ") {}
};

// The event's activity-log line, for callers that hold no event object.
QString timelineDeletedText(const QString& name);

}  // namespace tessarine_studio
