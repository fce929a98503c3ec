#include "core/state/consumer.h"

#include "core/state/guarded.h"

#include <QMetaObject>

namespace tessarine_studio {

ProviderConsumer::ProviderConsumer(ProviderContainer& container, RenderFn render, QObject* parent)
    : QObject(parent), container_(container), render_(std::move(render)) {}

ProviderConsumer::~ProviderConsumer() = default;

void ProviderConsumer::render() {
    scheduled_ = false;
    renderSubscriptions_.clear();
    ++renderCount_;
    ConsumerRef ref(*this);
    const QString owner = objectName().isEmpty() ? QStringLiteral("ProviderConsumer") : objectName();
    runGuarded(owner, [&] {
        render_(ref);
        afterRender();
    });
}

void ProviderConsumer::markNeedsRender() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (scheduled_) render();
        },
        Qt::QueuedConnection);
}

}  // namespace tessarine_studio
