#pragma once

// A kind only tests register, to see a screen take the look a kind registers for its events.

#include "core/registry/registries.h"

namespace tessarine_studio::testing {

// "testCircle", answering to `component`: "circle" in the activity log (0xFF123456, "Circle"),
// "circle_notice" in the notifications (0xFF654321).
inline void addCircleKind(Registries& registries, tessarine_client::EventComponent component) {
    KindSpec kind;
    kind.storedName = QStringLiteral("testCircle");
    kind.events = {{component,
                    {QStringLiteral("circle"), QColor::fromRgba(0xFF123456), QStringLiteral("Circle")},
                    {QStringLiteral("circle_notice"), QColor::fromRgba(0xFF654321), {}}}};
    registries.addKind(kind, QStringLiteral("test"));
}

}  // namespace tessarine_studio::testing
