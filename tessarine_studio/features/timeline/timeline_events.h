#pragma once
// What the timeline facade announces: a timeline created, updated or deleted (by its name, empty
// when it was not known).

#include "core/events/app_events.h"

namespace tessarine_studio {

class TimelineCreatedEvent final : public RecordTextEvent {
public:
    explicit TimelineCreatedEvent(EventRecord timeline)
        : RecordTextEvent(EventComponent::timelineEvent, std::move(timeline), "Created timeline ", "name") {}
    const EventRecord& timeline() const { return record(); }
};

class TimelineUpdatedEvent final : public RecordTextEvent {
public:
    explicit TimelineUpdatedEvent(EventRecord timeline)
        : RecordTextEvent(EventComponent::timelineEvent, std::move(timeline), "Updated timeline ", "name") {}
    const EventRecord& timeline() const { return record(); }
};

class TimelineDeletedEvent final : public NameTextEvent {
public:
    explicit TimelineDeletedEvent(QString name)
        : NameTextEvent(EventComponent::timelineEvent, std::move(name), "Deleted timeline ") {}
};

// The deletion's activity-log line, for callers that hold no event object.
inline QString timelineDeletedText(const QString& name) { return TimelineDeletedEvent(name).toString(); }

}  // namespace tessarine_studio
