/*
 * Each class hands its payload, a component tag and a fixed phrase to a shared base. The created
 * and saved events carry the whole board record and pass "name" as the key, while the deletion
 * event takes the bare name.
 */
#pragma once
// What the research-board facade announces: a board created, saved or deleted (by its name).

#include "core/events/app_events.h"

namespace tessarine_studio {

class ResearchBoardCreatedEvent final : public RecordTextEvent {
public:
    // The record is moved into the base, and board() reads it back from there through record().
    explicit ResearchBoardCreatedEvent(EventRecord board)
        : RecordTextEvent(EventComponent::researchBoard, std::move(board), "Created research board ", "name") {}
    const EventRecord& board() const { return record(); }
};

class ResearchBoardUpdatedEvent final : public RecordTextEvent {
public:
    explicit ResearchBoardUpdatedEvent(EventRecord board)
        : RecordTextEvent(EventComponent::researchBoard, std::move(board), "Saved research board ", "name") {}
    const EventRecord& board() const { return record(); }
};

class ResearchBoardDeletedEvent final : public NameTextEvent {
public:
    explicit ResearchBoardDeletedEvent(QString name)
        : NameTextEvent(EventComponent::researchBoard, std::move(name), "Deleted research board ") {}
};

}  // namespace tessarine_studio
