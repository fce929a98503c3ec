/*
 * Checks event delivery at two levels: a ZenBus by itself, and AppEvent::fire, which reaches
 * appEventBus, then providers tagged kActivityLogTag, then the notification hook. Listeners write
 * what they hear into locals of the test, and because delivery is synchronous the expectations can
 * follow fire() directly. Each subscription is held in a named variable, since destroying one
 * cancels it. The fixture resets the build counter and the hook, which outlive a single test.
 */
#include "core/events/app_events.h"
#include "core/state/provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

using ::testing::ElementsAre;

TEST(ZenBusTest, DeliversSynchronouslyInsideFire) {
    ZenBus<int> bus;
    std::vector<int> heard;
    auto sub = bus.listen([&](const int& e) { heard.push_back(e); });
    bus.fire(1);
    EXPECT_THAT(heard, ElementsAre(1));  // before anything else ran
}

TEST(ZenBusTest, LateListenerHearsNothingFiredBeforeIt) {
    ZenBus<int> bus;
    bus.fire(1);
    std::vector<int> heard;
    auto sub = bus.listen([&](const int& e) { heard.push_back(e); });
    EXPECT_TRUE(heard.empty());
    bus.fire(2);
    EXPECT_THAT(heard, ElementsAre(2));
}

TEST(ZenBusTest, SameEventFiredTwiceIsDeliveredTwiceWithConsecutiveNumbers) {
    ZenBus<AppEventPtr> bus;
    bus.fire(std::make_shared<SceneCommentCreatedEvent>());
    const AppEventPtr event = std::make_shared<SceneCommentResolvedEvent>();
    // The sequence is read inside the callback: fire() counts up before it delivers, so a listener
    // sees the number of the event it is handling. The unheard first event took 1, leaving 2 and 3
    // for the same pointer fired twice.
    std::vector<std::pair<const AppEvent*, std::uint64_t>> heard;
    auto sub = bus.listen([&](const AppEventPtr& e) { heard.emplace_back(e.get(), bus.sequence()); });
    bus.fire(event);
    bus.fire(event);
    EXPECT_THAT(heard, ElementsAre(std::pair(event.get(), 2u), std::pair(event.get(), 3u)));
}

TEST(ZenBusTest, CancelStopsDeliveryAtOnceAndLeavesOthersAlone) {
    ZenBus<int> bus;
    std::vector<std::string> heard;
    // Declared before the first listener, whose callback captures it by reference, and filled in
    // only after that listener is subscribed.
    ZenBusSubscription<int> second;
    auto first = bus.listen([&](const int& e) {
        heard.push_back("first " + std::to_string(e));
        // fire() walks a copy of the listener list, so the second listener is still in it for
        // event 2. The cleared alive flag is what skips it, hence no "second 2".
        if (e == 2) second.cancel();  // cancelled in the middle of a delivery
    });
    second = bus.listen([&](const int& e) { heard.push_back("second " + std::to_string(e)); });
    auto third = bus.listen([&](const int& e) { heard.push_back("third " + std::to_string(e)); });
    bus.fire(1);
    bus.fire(2);
    bus.fire(3);
    EXPECT_FALSE(second.isActive());
    EXPECT_THAT(heard, ElementsAre("first 1", "second 1", "third 1", "first 2", "third 2", "first 3", "third 3"));
    EXPECT_EQ(bus.listenerCount(), 2u);
}

TEST(ZenBusTest, AFailingListenerDoesNotStopTheOthersOrTheFirer) {
    ZenBus<int> bus;
    int heard = 0;
    // Subscribed ahead of the good listener, so that one is reached only if fire() carries on past
    // the exception.
    auto bad = bus.listen([](const int&) { throw std::runtime_error("listener broke"); });
    auto good = bus.listen([&](const int&) { ++heard; });
    EXPECT_NO_THROW(bus.fire(1));
    EXPECT_EQ(heard, 1);
}

TEST(ZenBusTest, SubscriptionOutlivingItsBusIsHarmless) {
    ZenBusSubscription<int> sub;
    {
        ZenBus<int> bus;
        sub = bus.listen([](const int&) {});
    }
    // The bus held the only lasting shared_ptr to the listener, so the weak_ptr no longer locks
    // and cancel() returns without touching the bus.
    sub.cancel();
    EXPECT_FALSE(sub.isActive());
}

int activityLogBuilds = 0;
// Each build returns the next count, so the value read tells how often the provider was built
// since SetUp.
const Provider<int> activityLogProbe{"activityLogProbe", [](Ref) { return ++activityLogBuilds; }, {kActivityLogTag}};

class AppEventFireTest : public ::testing::Test {
protected:
    void SetUp() override { activityLogBuilds = 0; }
    // Hooks set by the tests capture their locals by reference, so none may stay installed for the
    // next test.
    void TearDown() override { setNotificationHook({}); }
    ProviderContainer container_;
};

TEST_F(AppEventFireTest, BusThenActivityLogThenNotificationHook) {
    // Makes build 1 before the event. The bus listener still reads 1 and the hook reads 2, which
    // places the invalidation between them.
    container_.read(activityLogProbe);
    std::vector<std::string> steps;
    const AppEventPtr event = std::make_shared<ProjectCreatedEvent>(tessarine_client::Json{{"name", "Edit"}});
    auto sub = appEventBus.listen([&](const AppEventPtr& e) {
        steps.push_back("bus " + e->toString().toStdString() + " log build " +
                        std::to_string(container_.read(activityLogProbe)));
    });
    setNotificationHook([&](const AppEventPtr& e) {
        EXPECT_EQ(e.get(), event.get());
        steps.push_back("hook log build " + std::to_string(container_.read(activityLogProbe)));
    });
    AppEvent::fire(container_, event);
    EXPECT_THAT(steps, ElementsAre("bus Created project \"Edit\" log build 1", "hook log build 2"));
}

TEST_F(AppEventFireTest, DirectBusFireSkipsTheHookAndTheActivityLog) {
    container_.read(activityLogProbe);
    int hooked = 0;
    setNotificationHook([&](const AppEventPtr&) { ++hooked; });
    appEventBus.fire(std::make_shared<ProjectEditedEvent>(tessarine_client::Json::object()));
    EXPECT_EQ(hooked, 0);
    EXPECT_EQ(container_.read(activityLogProbe), 1);
}

TEST_F(AppEventFireTest, WithoutAHookFiringStillReachesTheBus) {
    int heard = 0;
    auto sub = appEventBus.listen([&](const AppEventPtr&) { ++heard; });
    AppEvent::fire(container_, std::make_shared<SceneCommentCreatedEvent>());
    EXPECT_EQ(heard, 1);
}

const FutureProvider<int> firingProvider{"firingProvider", [](Ref ref) -> QCoro::Task<int> {
                                             // Fires before any suspension point, so the event has
                                             // been heard by the time read() returns.
                                             AppEvent::fire(ref, std::make_shared<SprintCompletedEvent>(25, 300));
                                             co_return 1;
                                         }};

TEST_F(AppEventFireTest, ProvidersFireThroughTheirRef) {
    std::vector<QString> heard;
    auto sub = appEventBus.listen([&](const AppEventPtr& e) { heard.push_back(e->toString()); });
    container_.read(firingProvider);
    EXPECT_THAT(heard, ElementsAre(QStringLiteral("Finished a 25-min writing sprint (300 words)")));
}

}  // namespace
}  // namespace tessarine_studio
