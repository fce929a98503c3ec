#pragma once

// The one way widgets bind to providers. Kept apart so that pure logic never sees QtWidgets.

#include "core/state/consumer.h"

class QWidget;

namespace tessarine_studio {

// Renders the widget's provider-driven parts at once and again, once per event-loop turn,
// whenever something the render watched has changed; repaints the widget after each render.
// A child of the widget: it and its subscriptions end with the widget.
class WidgetBinding : public ProviderConsumer {
public:
    WidgetBinding(QWidget* widget, ProviderContainer& container, RenderFn render);
    QWidget* widget() const;

protected:
    void afterRender() override;
};

}  // namespace tessarine_studio
