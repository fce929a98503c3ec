#pragma once

// What the manuscript editor keeps per scene while it tracks changes.

#include "features/manuscript/review/tracked_changes.h"

namespace rich_text_editor {
class Document;
}

namespace tessarine_studio {

struct SceneTracking {
    rich_text_editor::Document* document = nullptr;
    int subscription = 0;
    // Change events handled so far, counted like the document's revision: equal when no later
    // edit's event is still on its way.
    quint64 delivered = 0;
    PendingTracking pending;
};

}  // namespace tessarine_studio
