#pragma once
// Mind-map application events beyond the created and updated ones of app_events.h.

#include "core/events/app_events.h"

namespace tessarine_studio {

// After a mind map was deleted; carries its name.
class MindMapDeletedEvent final : public NameTextEvent {
public:
    explicit MindMapDeletedEvent(QString name)
        : NameTextEvent(EventComponent::mindMap, std::move(name), "Deleted mind map ") {}
};

}  // namespace tessarine_studio
