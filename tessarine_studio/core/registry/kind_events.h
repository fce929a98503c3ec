#pragma once

// Which of the server's event components (the activity log's and the notifications') a record
// kind answers to, and how those screens draw an event of it. The screens keep their own look
// for components that are no kind's (a project, a backup, the server).

#include "protocol/record_enums.h"

#include <QColor>
#include <QString>

namespace tessarine_studio {

class Registries;

struct EventLook {
    QString icon;  // Material icon name
    QColor colour;
    QString label;  // empty where the screen shows none
};

struct KindEvent {
    tessarine_client::EventComponent component;
    EventLook activity;  // a row and a filter chip of the dashboard's activity log: "Mind Map"
    EventLook notice;    // a notification in the bell's list (no label)
};

// The event look of the registered kind that answers to the component, the first added when
// several do; null when none does.
const KindEvent* kindEvent(const Registries& registries, tessarine_client::EventComponent component);

}  // namespace tessarine_studio
