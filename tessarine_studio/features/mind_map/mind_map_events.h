#pragma once
// What the mind-map facade announces: a map created, saved or deleted (by its name, looked up
// before it went).

#include "core/events/app_events.h"

namespace tessarine_studio {

class MindMapCreatedEvent final : public RecordTextEvent {
public:
    explicit MindMapCreatedEvent(EventRecord mindMap)
        : RecordTextEvent(EventComponent::mindMap, std::move(mindMap), "Created mind map ", "name") {}
    const EventRecord& mindMap() const { return record(); }
};

class MindMapUpdatedEvent final : public RecordTextEvent {
public:
    explicit MindMapUpdatedEvent(EventRecord mindMap)
        : RecordTextEvent(EventComponent::mindMap, std::move(mindMap), "Saved mind map ", "name") {}
    const EventRecord& mindMap() const { return record(); }
};

class MindMapDeletedEvent final : public NameTextEvent {
public:
    explicit MindMapDeletedEvent(QString name)
        : NameTextEvent(EventComponent::mindMap, std::move(name), "Deleted mind map ") {}
};

}  // namespace tessarine_studio
