#pragma once
// Research-board application events beyond the created and updated ones of app_events.h.

#include "core/events/app_events.h"

namespace tessarine_studio {

// After a research board was deleted; carries its name.
class ResearchBoardDeletedEvent final : public NameTextEvent {
public:
    explicit ResearchBoardDeletedEvent(QString name)
        : NameTextEvent(EventComponent::researchBoard, std::move(name), "Deleted research board ") {}
};

}  // namespace tessarine_studio
