/*
 * Answers with a pointer into the registered kind's own events vector, so it stays valid only
 * while that vector is left unchanged.
 */
#include "core/registry/kind_events.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

const KindEvent* kindEvent(const Registries& registries, tessarine_client::EventComponent component) {
    for (const KindSpec* kind : registries.kinds())
        for (const KindEvent& event : kind->events)
            if (event.component == component) return &event;
    return nullptr;
}

}  // namespace tessarine_studio
