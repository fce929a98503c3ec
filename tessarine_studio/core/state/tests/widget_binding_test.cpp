/*
 * Checks when a binding renders: once in its constructor, then once for a turn of the event loop
 * however many watched titles changed, and not again after its widget is gone. Titles change
 * through the notifiers, and drainEvents() then lets the scheduled render run. The two providers
 * share a notifier class but hold separate titles.
 */
#include "core/state/widget_binding.h"
#include "core/state/tests/test_async.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

namespace tessarine_studio {
namespace {

using testing::drainEvents;

class TitleNotifier : public Notifier<QString> {
public:
    QString build() override { return QStringLiteral("Untitled"); }
    void rename(const QString& title) { setState(title); }
};
const NotifierProvider<TitleNotifier> titleProvider{"titleProvider"};
const NotifierProvider<TitleNotifier> subtitleProvider{"subtitleProvider"};

TEST(WidgetBindingTest, WatchingWidgetRendersAtOnceThenOnceForTwoChangesInOneTurn) {
    // Declared before the label, so it outlives the label and the binding that the label owns.
    ProviderContainer c;
    QLabel label;
    auto* binding = new WidgetBinding(&label, c, [&label](ConsumerRef& ref) {
        label.setText(ref.watch(titleProvider) + QStringLiteral(" / ") + ref.watch(subtitleProvider));
    });
    EXPECT_EQ(binding->renderCount(), 1);
    EXPECT_EQ(label.text(), QStringLiteral("Untitled / Untitled"));

    c.read(titleProvider.notifier()).rename(QStringLiteral("Dune"));
    c.read(subtitleProvider.notifier()).rename(QStringLiteral("Book One"));
    EXPECT_EQ(label.text(), QStringLiteral("Untitled / Untitled"));
    drainEvents();
    EXPECT_EQ(binding->renderCount(), 2);
    EXPECT_EQ(label.text(), QStringLiteral("Dune / Book One"));
}

TEST(WidgetBindingTest, BindingEndsWithItsWidget) {
    ProviderContainer c;
    int renders = 0;
    auto* label = new QLabel;
    QPointer<WidgetBinding> binding = new WidgetBinding(label, c, [&](ConsumerRef& ref) {
        ref.watch(titleProvider);
        ++renders;
    });
    // Leaves a render pending when the label goes; if it still ran, renders would reach 2.
    c.read(titleProvider.notifier()).rename(QStringLiteral("A"));
    delete label;  // before the scheduled render runs
    drainEvents();
    EXPECT_TRUE(binding.isNull());
    c.read(titleProvider.notifier()).rename(QStringLiteral("B"));
    drainEvents();
    EXPECT_EQ(renders, 1);
}

}  // namespace
}  // namespace tessarine_studio
