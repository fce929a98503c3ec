/*
 * Both events pass a task record, a fixed text prefix and the key "title" to RecordTextEvent,
 * differing only in that prefix, and read the same record back through record().
 */
#pragma once
// What the task facade announces: a task created or updated.

#include "core/events/app_events.h"

namespace tessarine_studio {

class TaskCreatedEvent final : public RecordTextEvent {
public:
    explicit TaskCreatedEvent(EventRecord task)
        : RecordTextEvent(EventComponent::task, std::move(task), "Created task ", "title") {}
    const EventRecord& task() const { return record(); }
};

class TaskUpdatedEvent final : public RecordTextEvent {
public:
    explicit TaskUpdatedEvent(EventRecord task)
        : RecordTextEvent(EventComponent::task, std::move(task), "Updated task ", "title") {}
    const EventRecord& task() const { return record(); }
};

}  // namespace tessarine_studio
