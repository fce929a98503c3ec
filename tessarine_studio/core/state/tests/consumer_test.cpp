/*
 * Checks when a ProviderConsumer renders and how long its watches and subscriptions last. Each
 * test changes int notifiers in a container of its own, then calls drainEvents() to let the
 * scheduled renders run. Counts taken before and after draining tell deferred work from immediate
 * work.
 */
#include "core/state/consumer.h"
#include "core/state/tests/test_async.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using testing::drainEvents;
using ::testing::ElementsAre;

// Starts at 0 and exposes setState() so that a test can publish any value.
class ValueNotifier : public Notifier<int> {
public:
    int build() override { return 0; }
    void set(int v) { setState(v); }
};
const NotifierProvider<ValueNotifier> firstProvider{"firstProvider"};
const NotifierProvider<ValueNotifier> secondProvider{"secondProvider"};
const NotifierProvider<ValueNotifier> switchProvider{"switchProvider"};

TEST(ProviderConsumerTest, TwoChangesInOneTurnRenderOnce) {
    ProviderContainer c;
    std::vector<int> shown;
    ProviderConsumer consumer(
        c, [&](ConsumerRef& ref) { shown.push_back(ref.watch(firstProvider) + ref.watch(secondProvider)); });
    consumer.render();
    c.read(firstProvider.notifier()).set(1);
    c.read(secondProvider.notifier()).set(10);
    EXPECT_EQ(consumer.renderCount(), 1) << "nothing renders inside the change itself";
    drainEvents();
    EXPECT_EQ(consumer.renderCount(), 2);
    // The sums are 0 + 0 and 1 + 10. A render for each change would have shown 1 in between.
    EXPECT_THAT(shown, ElementsAre(0, 11));
}

TEST(ProviderConsumerTest, OnlyWhatTheLastRenderWatchedTriggersARender) {
    ProviderContainer c;
    ProviderConsumer consumer(c, [&](ConsumerRef& ref) {
        // The first render watches the switch and firstProvider; after the switch becomes 1, the
        // next watches the switch and secondProvider.
        if (ref.watch(switchProvider) == 0) ref.watch(firstProvider);
        else ref.watch(secondProvider);
    });
    consumer.render();
    c.read(switchProvider.notifier()).set(1);
    drainEvents();
    ASSERT_EQ(consumer.renderCount(), 2);
    c.read(firstProvider.notifier()).set(5);  // no longer watched
    drainEvents();
    EXPECT_EQ(consumer.renderCount(), 2);
    c.read(secondProvider.notifier()).set(5);
    drainEvents();
    EXPECT_EQ(consumer.renderCount(), 3);
}

TEST(ProviderConsumerTest, OwnsItsListenSubscriptionsUntilItGoes) {
    ProviderContainer c;
    std::vector<int> heard;
    {
        ProviderConsumer consumer(c, [](ConsumerRef&) {});
        consumer.listen(firstProvider, [&](const int*, const int& next) { heard.push_back(next); });
        consumer.render();
        consumer.render();  // renders do not end the consumer's own subscriptions
        // Heard without draining: listeners are called inside set(), unlike renders.
        c.read(firstProvider.notifier()).set(3);
    }
    // The consumer was destroyed at the end of the block, so 4 must not be heard.
    c.read(firstProvider.notifier()).set(4);
    EXPECT_THAT(heard, ElementsAre(3));
}

TEST(ProviderConsumerTest, AFailingRenderIsReportedAndTheConsumerGoesOn) {
    ProviderContainer c;
    int attempts = 0;
    ProviderConsumer consumer(c, [&](ConsumerRef& ref) {
        ++attempts;
        // The watch comes before the throw, so the failed render still depends on firstProvider
        // and the change to 2 can trigger another.
        if (ref.watch(firstProvider) == 1) throw std::runtime_error("bad value");
    });
    consumer.render();
    c.read(firstProvider.notifier()).set(1);
    drainEvents();
    c.read(firstProvider.notifier()).set(2);
    drainEvents();
    // One attempt each for the values 0, 1 and 2.
    EXPECT_EQ(attempts, 3);
}

}  // namespace
}  // namespace tessarine_studio
