/*
 * Links a consumer to its widget through the QObject parent, which widget() casts back.
 */
#include "core/state/widget_binding.h"

#include <QWidget>

namespace tessarine_studio {

WidgetBinding::WidgetBinding(QWidget* widget, ProviderContainer& container, RenderFn render)
    : ProviderConsumer(container, std::move(render), widget) {
    // Qualified because the parameter render hides the method.
    ProviderConsumer::render();
}

QWidget* WidgetBinding::widget() const { return static_cast<QWidget*>(parent()); }

void WidgetBinding::afterRender() { widget()->update(); }

}  // namespace tessarine_studio
