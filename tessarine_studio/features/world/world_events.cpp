/*
 * Files a batch of generated names under a component and words its log text.
 */
#include "features/world/world_events.h"

namespace tessarine_studio {

// The base is initialised before the members, so kind is compared before it is moved from.
NamesGeneratedEvent::NamesGeneratedEvent(QString kind, int count, QString context)
    : AppEvent(kind == QStringLiteral("Title") ? EventComponent::book : EventComponent::worldNode),
      kind_(std::move(kind)),
      count_(count),
      context_(std::move(context)) {}

// A count of 1 gives "Generated 1 Title name (…)"; 0 or 2 gives "names".
QString NamesGeneratedEvent::toString() const {
    return QStringLiteral("Generated ") + QString::number(count_) + QLatin1Char(' ') + kind_ + QStringLiteral(" name") +
           (count_ == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (") + context_ + QLatin1Char(')');
}

}  // namespace tessarine_studio
