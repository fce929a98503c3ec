/*
 * Runs a ProviderContainer against small providers, many of which count their builds and disposals
 * in the current test's Probe. A test sets an input in the probe, reads or listens through a
 * container, invalidates, and compares counters and recorded values. An invalidated provider with
 * a listener rebuilds on a later event loop turn, so drainEvents() stands before checks that
 * depend on it, while a plain read brings a provider up to date at once. Async builds stay
 * suspended until the test completes the Completer they wait on. The last test needs no container
 * and checks how AsyncValue picks a branch.
 */
#include "core/state/provider.h"
#include "core/state/tests/test_async.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <QUuid>

#include "protocol/uuid_value.h"

#include <map>
#include <string>

namespace tessarine_studio {
namespace {

using testing::Completer;
using testing::drainEvents;
using ::testing::ElementsAre;

// Build counters and hand-completed results the providers below report to. Every test resets
// them; providers are globals, as in the app.
struct Probe {
    // Looking up an absent key yields 0 but also inserts it, so a test that checks builds.empty()
    // must not index the map first.
    std::map<std::string, int> builds;
    std::map<std::string, int> disposals;
    // baseProvider copies this when it builds and does not watch it, so a new number shows only
    // after an invalidation and a rebuild.
    int base = 1;
    // Indexing creates the completer on demand, so the build or the test may be first to touch a
    // number. accountNameProvider shares the map with an offset of 100: its first build waits on
    // 101.
    std::map<int, Completer<QString>> pending;  // per build number of slowProvider
    // One completer serves all builds of profileProvider. For a second build to wait, a test must
    // assign a fresh one before that build starts.
    Completer<int> profile;
    // Indexed from 0 while builds are counted from 1, so sinks[0] belongs to build 1.
    std::vector<StreamSink<int>> sinks;  // per build of ticksProvider
};
// The provider callbacks dereference this without a check, so providers that use it may be built
// or disposed only while a ContainerTest is running.
Probe* probe = nullptr;

const ProviderTag kUserData{"userData"};

const Provider<int> baseProvider{"baseProvider",
                                 [](Ref ref) {
                                     ++probe->builds["base"];
                                     // Registered again by every build, so the counter rises once
                                     // per build that has ended, not once per provider.
                                     ref.onDispose([] { ++probe->disposals["base"]; });
                                     return probe->base;
                                 },
                                 {kUserData}};

const Provider<int> doubledProvider{"doubledProvider", [](Ref ref) {
                                        ++probe->builds["doubled"];
                                        // watch() both reads the value and records the dependency,
                                        // so a rebuilt base marks this provider for a rebuild:
                                        // base 10 gives 20.
                                        return ref.watch(baseProvider) * 2;
                                    }};

// The control for the tag test: a synchronous provider like baseProvider, but without the tag, so
// a tag invalidation must leave its count alone.
const Provider<int> untaggedProvider{"untaggedProvider", [](Ref) {
                                         ++probe->builds["untagged"];
                                         return 7;
                                     }};

const ProviderFamily<QString, int> labelProvider{"labelProvider", [](Ref, int n) {
                                                     // The argument is part of the counter key ("label1",
                                                     // "label2"), which lets a test tell the rebuild of
                                                     // one member from that of another.
                                                     ++probe->builds["label" + std::to_string(n)];
                                                     return QStringLiteral("label %1").arg(n);
                                                 }};

// Keyed by an id or none, as the scene and project families are.
const ProviderFamily<QString, std::optional<tessarine_client::UuidValue>> sceneTitleProvider{
    "sceneTitleProvider", [](Ref, std::optional<tessarine_client::UuidValue> id) {
        // All arguments share this counter, so it tells how many distinct members were built.
        ++probe->builds["sceneTitle"];
        return id ? QString::fromStdString(id->toString()) : QStringLiteral("none");
    }};
const ProviderFamily<int, QUuid> quuidProvider{"quuidProvider", [](Ref, QUuid) { return 1; }};

// Each build waits for the completer registered under its build number.
const FutureProvider<QString> slowProvider{"slowProvider", [](Ref ref) -> QCoro::Task<QString> {
                                               // Taken before the first suspension, so this build
                                               // keeps waiting on its own completer even after a
                                               // later build has raised the counter.
                                               const int n = ++probe->builds["slow"];
                                               ref.onDispose([] { ++probe->disposals["slow"]; });
                                               co_return co_await probe->pending[n].task();
                                           }};

// As slowProvider, and tagged with the user's data.
const FutureProvider<QString> accountNameProvider{"accountNameProvider", [](Ref) -> QCoro::Task<QString> {
                                                      const int n = ++probe->builds["account"];
                                                      co_return co_await probe->pending[100 + n].task();
                                                  },
                                                  {kUserData}};

const FutureProvider<int> profileProvider{"profileProvider", [](Ref) -> QCoro::Task<int> {
                                              ++probe->builds["profile"];
                                              co_return co_await probe->profile.task();
                                          }};

// Waits for the profile's data; rebuilt only when the profile starts a new build.
const FutureProvider<int> activityProvider{"activityProvider", [](Ref ref) -> QCoro::Task<int> {
                                               // Counted ahead of the await, so the number means
                                               // builds started, whether or not they finished.
                                               ++probe->builds["activity"];
                                               const int id = co_await ref.watch(profileProvider.future());
                                               co_return id * 10;
                                           }};

// Has no usable build of its own: reading it in a container without an override throws
// ProviderStateError.
const Provider<int> serviceProvider{"serviceProvider", Provider<int>::mustOverride("serviceProvider")};

// build() supplies the starting state and runs again after an invalidation, on the same object.
// The setters go through setState(), which is what notifies listeners.
class CounterNotifier : public Notifier<int> {
public:
    int build() override {
        ++probe->builds["counter"];
        return 0;
    }
    void increment() { setState(state() + 1); }
    void set(int v) { setState(v); }
};
const NotifierProvider<CounterNotifier> counterProvider{"counterProvider"};

// The family argument arrives through the constructor and prefixes the state, so a mix-up between
// members would be visible: "a" starts as "a:none" and select("p3") makes it "a:p3".
class SelectionNotifier : public Notifier<QString> {
public:
    explicit SelectionNotifier(QString book) : book_(std::move(book)) {}
    QString build() override { return book_ + QStringLiteral(":none"); }
    void select(const QString& page) { setState(book_ + QLatin1Char(':') + page); }

private:
    QString book_;
};
const NotifierProviderFamily<SelectionNotifier, QString> selectionProvider{"selectionProvider"};

// Dropped once nothing watches it: each notifier counts its own disposal.
class RoomNotifier : public Notifier<int> {
public:
    explicit RoomNotifier(QString room) : room_(std::move(room)) {}
    int build() override {
        ++probe->builds["room"];
        ref().onDispose([] { ++probe->disposals["room"]; });
        return 0;
    }
    void bump() { setState(state() + 1); }

private:
    QString room_;
};
// The trailing true sets this family apart from selectionProvider: a member is dropped, state and
// notifier together, after its last listener has gone.
const NotifierProviderFamily<RoomNotifier, QString> roomProvider{"roomProvider", {}, true};

const StreamProvider<int> ticksProvider{"ticksProvider", [](Ref ref, StreamSink<int> sink) {
                                            ++probe->builds["ticks"];
                                            // Keeping the sink lets a test publish after the build
                                            // function has returned, and also through a sink whose
                                            // build has been replaced.
                                            probe->sinks.push_back(sink);
                                            ref.onDispose([] { ++probe->disposals["ticks"]; });
                                            // Published during the build itself and marked with
                                            // its number: build 1 gives 100, build 2 gives 200.
                                            sink.add(probe->builds["ticks"] * 100);
                                        }};

// cycleA names cycleB before its definition. The lambdas run only on a read, so the order in which
// the two globals are initialised does not matter.
extern const Provider<int> cycleB;
const Provider<int> cycleA{"cycleA", [](Ref ref) { return ref.watch(cycleB) + 1; }};
const Provider<int> cycleB{"cycleB", [](Ref ref) { return ref.watch(cycleA) + 1; }};

// GoogleTest creates a new fixture for every test, so the counters start empty. Containers are
// locals of the test bodies and are destroyed before TearDown() clears the pointer, which their
// dispose callbacks still need.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { probe = &probe_; }
    void TearDown() override { probe = nullptr; }
    Probe probe_;
};

TEST_F(ContainerTest, BuildsOnFirstReadAndKeepsTheValue) {
    ProviderContainer c({serviceProvider.overrideWithValue(1)});
    EXPECT_EQ(probe_.builds["base"], 0);
    EXPECT_EQ(c.read(baseProvider), 1);
    // Neither a changed input nor a passing event loop turn causes a rebuild without an
    // invalidation, so the value stays 1 and the count stays 1.
    probe_.base = 2;
    EXPECT_EQ(c.read(baseProvider), 1);
    drainEvents();
    EXPECT_EQ(c.read(baseProvider), 1);
    EXPECT_EQ(probe_.builds["base"], 1);
}

TEST_F(ContainerTest, UnwatchedProviderRebuildsLazilyOnItsNextRead) {
    ProviderContainer c;
    c.read(baseProvider);
    probe_.base = 5;
    c.invalidate(baseProvider);
    drainEvents();
    EXPECT_EQ(probe_.builds["base"], 1) << "nobody listens: nothing rebuilds on its own";
    // This read does the rebuild that the invalidation only marked as due.
    EXPECT_EQ(c.read(baseProvider), 5);
    EXPECT_EQ(probe_.builds["base"], 2);
}

TEST_F(ContainerTest, ListenedProviderRebuildsOnTheNextTurnOnce) {
    ProviderContainer c;
    std::vector<std::pair<int, int>> seen;  // (prev or -1, next)
    auto sub =
        c.listen(baseProvider, [&](const int* prev, const int& next) { seen.emplace_back(prev ? *prev : -1, next); });
    probe_.base = 3;
    c.invalidate(baseProvider);
    c.invalidate(baseProvider);  // two invalidations in one turn: one rebuild
    // Invalidating must not rebuild or notify from inside the call; the work waits for the event
    // loop.
    EXPECT_TRUE(seen.empty());
    drainEvents();
    EXPECT_EQ(probe_.builds["base"], 2);
    // Without fireImmediately the starting value 1 is not reported by itself. It appears only as
    // the previous value of the first change.
    EXPECT_THAT(seen, ElementsAre(std::pair(1, 3)));
}

TEST_F(ContainerTest, InvalidatingANeverBuiltProviderDoesNothing) {
    ProviderContainer c;
    c.invalidate(baseProvider);
    c.invalidate(labelProvider);
    drainEvents();
    EXPECT_TRUE(probe_.builds.empty());
}

TEST_F(ContainerTest, WatcherRebuildsWhenWhatItWatchesChanges) {
    ProviderContainer c;
    // The callback is empty because the listener serves only to keep doubledProvider active, so it
    // rebuilds during the drain and not on the next read.
    auto sub = c.listen(doubledProvider, [](const int*, const int&) {});
    EXPECT_EQ(c.read(doubledProvider), 2);
    probe_.base = 10;
    c.invalidate(baseProvider);
    drainEvents();
    EXPECT_EQ(c.read(doubledProvider), 20);
    EXPECT_EQ(probe_.builds["doubled"], 2);
}

TEST_F(ContainerTest, UnwatchedDependentIsStaleUntilReadThenCatchesUp) {
    ProviderContainer c;
    EXPECT_EQ(c.read(doubledProvider), 2);
    probe_.base = 4;
    c.invalidate(baseProvider);
    drainEvents();  // base has a dependent, so it rebuilds and marks doubled dirty
    EXPECT_EQ(probe_.builds["doubled"], 1);
    // Now the dirty dependent is built again, from base 4 to 8.
    EXPECT_EQ(c.read(doubledProvider), 8);
}

TEST_F(ContainerTest, FamilyKeepsOneValuePerArgumentAndInvalidatesOneOrAll) {
    ProviderContainer c;
    EXPECT_EQ(c.read(labelProvider(1)), QStringLiteral("label 1"));
    EXPECT_EQ(c.read(labelProvider(2)), QStringLiteral("label 2"));
    c.read(labelProvider(1));
    EXPECT_EQ(probe_.builds["label1"], 1);

    c.invalidate(labelProvider(1));
    c.read(labelProvider(1));
    c.read(labelProvider(2));
    EXPECT_EQ(probe_.builds["label1"], 2);
    EXPECT_EQ(probe_.builds["label2"], 1);

    c.invalidate(labelProvider);  // the whole family
    c.read(labelProvider(1));
    c.read(labelProvider(2));
    // Member 1 was built by its first read, after its own invalidation and after the family's.
    // Member 2 was not touched by the second of these, hence 3 against 2.
    EXPECT_EQ(probe_.builds["label1"], 3);
    EXPECT_EQ(probe_.builds["label2"], 2);
}

TEST_F(ContainerTest, FamilyArgumentsMayBeNoneOrQtValues) {
    ProviderContainer c;
    const auto id = tessarine_client::UuidValue::parse("8c6a9c57-2f0e-4a39-9d0b-6f2d1f4f7a10");
    EXPECT_EQ(c.read(sceneTitleProvider(std::nullopt)), QStringLiteral("none"));
    EXPECT_EQ(c.read(sceneTitleProvider(id)), QStringLiteral("8c6a9c57-2f0e-4a39-9d0b-6f2d1f4f7a10"));
    c.read(sceneTitleProvider(std::nullopt));
    // A separately parsed but equal id must find the same member, so keys compare by value. Four
    // reads therefore build twice: once for none and once for the id.
    c.read(sceneTitleProvider(tessarine_client::UuidValue::parse(id.toString())));
    EXPECT_EQ(probe_.builds["sceneTitle"], 2);
    EXPECT_EQ(c.read(quuidProvider(QUuid::createUuid())), 1);
}

TEST_F(ContainerTest, FutureProviderGoesLoadingThenDataAndKeepsDataWhileRefreshing) {
    ProviderContainer c;
    // Each entry joins the phase to the value visible at that moment: "loading:-" has nothing to
    // show, "loading:one" still shows the earlier result.
    std::vector<std::string> states;
    auto sub = c.listen(
        slowProvider,
        [&](const AsyncValue<QString>*, const AsyncValue<QString>& v) {
            states.push_back((v.isLoading() ? "loading:" : "data:") +
                             (v.hasValue() ? v.valueOrNull()->toStdString() : std::string("-")));
        },
        true);
    EXPECT_THAT(states, ElementsAre("loading:-"));
    // Must come before the invalidation takes effect: once build 2 has started, the result of
    // build 1 would be discarded.
    probe_.pending[1].complete(QStringLiteral("one"));
    c.invalidate(slowProvider);
    drainEvents();
    const auto refreshing = c.read(slowProvider);
    EXPECT_TRUE(refreshing.isRefreshing());
    EXPECT_EQ(*refreshing.valueOrNull(), QStringLiteral("one"));
    // No drain follows, because completing resumes the waiting build and the listener has been
    // called by the time this returns.
    probe_.pending[2].complete(QStringLiteral("two"));
    EXPECT_THAT(states, ElementsAre("loading:-", "data:one", "loading:one", "data:two"));
}

// A reset, unlike an invalidation, shows nothing of the earlier value while the new one loads:
// after a sign-in the last author's data must not stand on screen.
TEST_F(ContainerTest, AResetTagRebuildsFromNothingWhereAnInvalidationKeepsTheData) {
    ProviderContainer c;
    std::vector<std::string> states;
    auto sub = c.listen(
        accountNameProvider,
        [&](const AsyncValue<QString>*, const AsyncValue<QString>& v) {
            states.push_back((v.isLoading() ? "loading:" : "data:") +
                             (v.hasValue() ? v.valueOrNull()->toStdString() : std::string("-")));
        },
        true);
    // The first account build waits on 100 + 1; the rebuilds below wait on 102 and 103.
    probe_.pending[101].complete(QStringLiteral("ana"));
    c.invalidateTagged(kUserData);
    drainEvents();
    probe_.pending[102].complete(QStringLiteral("ana again"));
    c.resetTagged(kUserData);
    drainEvents();
    // The reset has started build 3 with no value, whereas the invalidation before it went through
    // "loading:ana".
    EXPECT_FALSE(c.read(accountNameProvider).hasValue());
    probe_.pending[103].complete(QStringLiteral("bo"));
    EXPECT_THAT(states, ElementsAre("loading:-", "data:ana", "loading:ana", "data:ana again", "loading:-", "data:bo"));
    // Only once: the next invalidation keeps the new value again.
    c.invalidateTagged(kUserData);
    drainEvents();
    // Build 4 waits on completer 104, which stays open, so "bo" here is the value kept during a
    // refresh.
    EXPECT_EQ(*c.read(accountNameProvider).valueOrNull(), QStringLiteral("bo"));
}

TEST_F(ContainerTest, FailureKeepsThePreviousDataBesideTheError) {
    ProviderContainer c;
    c.read(slowProvider);
    probe_.pending[1].complete(QStringLiteral("one"));
    c.invalidate(slowProvider);
    // With no listener it is this read that starts build 2, so a build is waiting on completer 2
    // when the failure arrives.
    c.read(slowProvider);
    probe_.pending[2].fail("server down");
    const auto v = c.read(slowProvider);
    EXPECT_FALSE(v.isLoading());
    EXPECT_TRUE(v.hasError());
    EXPECT_EQ(v.errorMessage(), QStringLiteral("server down"));
    ASSERT_NE(v.valueOrNull(), nullptr);
    EXPECT_EQ(*v.valueOrNull(), QStringLiteral("one"));
}

TEST_F(ContainerTest, LaterRebuildWinsOverAnEarlierOneStillInFlight) {
    struct Case {
        const char* name;
        bool laterFinishesFirst;
    };
    for (const Case& k : {Case{"later first", true}, Case{"earlier first", false}}) {
        SCOPED_TRACE(k.name);
        // Restarts the build numbers for the second case, so completers 1 and 2 again match builds
        // 1 and 2. It has to precede the listen() that starts build 1.
        probe_ = Probe();
        ProviderContainer c;
        std::vector<QString> published;
        auto sub = c.listen(slowProvider, [&](const AsyncValue<QString>*, const AsyncValue<QString>& v) {
            if (!v.isLoading()) published.push_back(*v.valueOrNull());
        });
        c.invalidate(slowProvider);
        drainEvents();  // build 2 starts while build 1 is still waiting
        ASSERT_EQ(probe_.builds["slow"], 2);
        if (k.laterFinishesFirst) {
            probe_.pending[2].complete(QStringLiteral("new"));
            probe_.pending[1].complete(QStringLiteral("old"));
        } else {
            probe_.pending[1].complete(QStringLiteral("old"));
            probe_.pending[2].complete(QStringLiteral("new"));
        }
        // The finishing order does not matter: build 1 stopped being the current one when build 2
        // started, so "old" is dropped whether it arrives before or after "new".
        EXPECT_THAT(published, ElementsAre(QStringLiteral("new")));
        EXPECT_EQ(*c.read(slowProvider).valueOrNull(), QStringLiteral("new"));
    }
}

TEST_F(ContainerTest, StaleBuildFindsItsRefUnmountedAfterAwait) {
    std::vector<bool> mountedAfterAwait;  // per build, in build order
    std::vector<bool> refThrew;
    Completer<int> gate;
    int builds = 0;
    // The build captures locals of this test by reference. The container lives in an inner block
    // so that it goes away before the provider, the gate and the vectors.
    const FutureProvider<int> probeRef{"probeRef", [&](Ref ref) -> QCoro::Task<int> {
                                           const int n = builds++;
                                           const int v = co_await gate.task();
                                           // The two builds may resume in either order, so each
                                           // sizes the vectors before indexing. Resizing again to
                                           // 2 keeps what the other one stored.
                                           mountedAfterAwait.resize(2);
                                           refThrew.resize(2);
                                           mountedAfterAwait[n] = ref.mounted();
                                           try {
                                               // A ref whose build has been replaced refuses reads
                                               // by throwing. Catching it here lets the stale build
                                               // run to its normal end with the outcome recorded.
                                               ref.read(baseProvider);
                                           } catch (const ProviderStateError&) {
                                               refThrew[n] = true;
                                           }
                                           co_return v;
                                       }};
    {
        ProviderContainer c;
        c.read(probeRef);
        c.invalidate(probeRef);
        c.read(probeRef);  // second build also waits on the gate
        // Both builds wait on the same gate, so this one call releases the stale one and the
        // current one.
        gate.complete(1);
        EXPECT_THAT(mountedAfterAwait, ElementsAre(false, true));
        EXPECT_THAT(refThrew, ElementsAre(true, false));
    }
}

TEST_F(ContainerTest, OnDisposeRunsBeforeEachRebuildAndWhenTheContainerGoes) {
    {
        ProviderContainer c;
        c.read(baseProvider);
        EXPECT_EQ(probe_.disposals["base"], 0);
        c.invalidate(baseProvider);
        EXPECT_EQ(probe_.disposals["base"], 0) << "disposal waits for the rebuild";
        c.read(baseProvider);
        EXPECT_EQ(probe_.disposals["base"], 1);
    }
    // Two builds, two disposals: the rebuild ended the first, and the container's destruction at
    // the end of the block ended the second.
    EXPECT_EQ(probe_.disposals["base"], 2);
}

TEST_F(ContainerTest, ContainerGoingAwayWhileABuildIsInFlightIgnoresItsCompletion) {
    std::vector<std::string> seen;
    ProviderSubscription sub;  // outlives the container: closing it later is harmless
    {
        ProviderContainer c;
        sub = c.listen(
            slowProvider,
            [&](const AsyncValue<QString>*, const AsyncValue<QString>& v) {
                seen.push_back(v.isLoading() ? "loading" : "data");
            },
            true);
    }
    // The build is resumed with no container left to publish to, so the listener must not hear of
    // it.
    probe_.pending[1].complete(QStringLiteral("late"));
    EXPECT_THAT(seen, ElementsAre("loading"));
    EXPECT_FALSE(sub.isActive());
    sub.close();
    // The one disposal came from the container's destruction; closing the dead subscription adds
    // none.
    EXPECT_EQ(probe_.disposals["slow"], 1);
}

TEST_F(ContainerTest, ListenFiresForEveryPublicationAndStopsWhenClosed) {
    ProviderContainer c;
    std::vector<std::pair<int, int>> seen;
    auto listening = c.listen(
        counterProvider, [&](const int* prev, const int& next) { seen.emplace_back(prev ? *prev : -1, next); },
        /*fireImmediately=*/true);
    auto& counter = c.read(counterProvider.notifier());
    counter.set(5);
    counter.set(5);  // an equal assignment still notifies
    counter.increment();
    listening.close();
    // The state still moves from 6 to 7, as the last check shows, but the closed listener records
    // nothing.
    counter.increment();
    // The first pair comes from the immediate call, which passes a null previous value, recorded
    // as -1.
    EXPECT_THAT(seen, ElementsAre(std::pair(-1, 0), std::pair(0, 5), std::pair(5, 5), std::pair(5, 6)));
    EXPECT_EQ(c.read(counterProvider), 7);
}

TEST_F(ContainerTest, InvalidatedNotifierReturnsToItsBuiltState) {
    ProviderContainer c;
    auto& counter = c.read(counterProvider.notifier());
    counter.set(9);
    c.invalidate(counterProvider);
    // The read runs build() again on the existing notifier, which discards the 9. References to
    // the notifier taken earlier therefore stay usable across an invalidation.
    EXPECT_EQ(c.read(counterProvider), 0);
    EXPECT_EQ(&c.read(counterProvider.notifier()), &counter) << "the notifier object stays";
    EXPECT_EQ(probe_.builds["counter"], 2);
}

TEST_F(ContainerTest, NotifierFamilyHasOneNotifierPerArgument) {
    ProviderContainer c;
    c.read(selectionProvider(QStringLiteral("a")).notifier()).select(QStringLiteral("p3"));
    EXPECT_EQ(c.read(selectionProvider(QStringLiteral("a"))), QStringLiteral("a:p3"));
    EXPECT_EQ(c.read(selectionProvider(QStringLiteral("b"))), QStringLiteral("b:none"));
}

TEST_F(ContainerTest, OverridesReplaceBuildsPerContainer) {
    // Derives from CounterNotifier because the override has to supply a notifier of the provider's
    // own type.
    class FakeCounter : public CounterNotifier {
    public:
        int build() override { return 42; }
    };
    // A second container without overrides, alive beside the other one, shows that an override
    // does not leak through the global provider objects.
    ProviderContainer plain;
    try {
        plain.read(serviceProvider);
        ADD_FAILURE() << "an un-overridden service must fail";
    } catch (const ProviderStateError& e) {
        EXPECT_STREQ(e.what(), "serviceProvider must be overridden");
    }

    ProviderContainer c({
        serviceProvider.overrideWithValue(11),
        slowProvider.overrideWithValue(QStringLiteral("cached")),
        labelProvider.overrideWith([](Ref, int n) { return QStringLiteral("fake %1").arg(n); }),
        counterProvider.overrideWith([] { return std::make_unique<FakeCounter>(); }),
    });
    EXPECT_EQ(c.read(serviceProvider), 11);
    // The override has data at once; no completer was completed for it.
    EXPECT_EQ(*c.read(slowProvider).valueOrNull(), QStringLiteral("cached"));
    EXPECT_EQ(c.read(labelProvider(3)), QStringLiteral("fake 3"));
    EXPECT_EQ(c.read(counterProvider), 42);
    EXPECT_EQ(plain.read(labelProvider(3)), QStringLiteral("label 3"));
}

TEST_F(ContainerTest, TagsInvalidateEveryMemberThatCarriesThem) {
    ProviderContainer c;
    c.read(baseProvider);
    c.read(untaggedProvider);
    c.invalidateTagged(kUserData);
    c.read(baseProvider);
    c.read(untaggedProvider);
    EXPECT_EQ(probe_.builds["base"], 2);
    EXPECT_EQ(probe_.builds["untagged"], 1);
}

TEST_F(ContainerTest, WatchingAFutureRebuildsOnNewBuildsOnly) {
    ProviderContainer c;
    // Keeps activityProvider active, so a new profile build restarts it during the drain.
    auto sub = c.listen(activityProvider, [](const AsyncValue<int>*, const AsyncValue<int>&) {});
    EXPECT_TRUE(c.read(activityProvider).isLoading());
    probe_.profile.complete(4);
    drainEvents();
    EXPECT_EQ(*c.read(activityProvider).valueOrNull(), 40);
    EXPECT_EQ(probe_.builds["activity"], 1) << "the profile's data alone rebuilds nothing";

    // The old completer already holds 4 and would let the new build finish without waiting, so it
    // is replaced before the invalidation.
    probe_.profile = Completer<int>();
    c.invalidate(profileProvider);
    drainEvents();
    EXPECT_EQ(probe_.builds["activity"], 2);
    // Rebuilt because something it watches changed, it counts as reloading. A provider that is
    // itself invalidated counts as refreshing, as slowProvider does in an earlier test.
    EXPECT_TRUE(c.read(activityProvider).isReloading());
    probe_.profile.complete(5);
    EXPECT_EQ(*c.read(activityProvider).valueOrNull(), 50);
}

TEST_F(ContainerTest, FutureOfAFailedProviderRaisesItsError) {
    ProviderContainer c;
    bool failed = false;
    // The coroutine uses the lambda's captures after it resumes, so the lambda must be a named
    // local that outlives the wait, not a temporary.
    auto waiter = [&]() -> QCoro::Task<void> {
        try {
            co_await c.read(slowProvider.future());
        } catch (const std::runtime_error& e) {
            failed = QString::fromUtf8(e.what()) == QStringLiteral("offline");
        }
    };
    // A QCoro task starts running when called, so slowProvider is already built and waiting on
    // completer 1 when the next line fails it.
    auto task = waiter();
    probe_.pending[1].fail("offline");
    EXPECT_TRUE(failed);
}

TEST_F(ContainerTest, ContainerGoingAwayWakesWaitersWithAnError) {
    bool woke = false;
    // The container is destroyed while this coroutine is suspended, so nothing after the await may
    // touch c.
    auto waiter = [&](ProviderContainer& c) -> QCoro::Task<void> {
        try {
            co_await c.read(slowProvider.future());
        } catch (const ProviderStateError&) {
            woke = true;
        }
    };
    {
        ProviderContainer c;
        // Declared after the container, so the task object is destroyed first. The coroutine lives
        // on without it and is woken with ProviderStateError as the container goes.
        auto task = waiter(c);
        EXPECT_FALSE(woke);
    }
    EXPECT_TRUE(woke);
}

TEST_F(ContainerTest, CircularDependencyFailsWithAClearError) {
    ProviderContainer c;
    try {
        c.read(cycleA);
        ADD_FAILURE() << "a cycle must fail";
    } catch (const ProviderStateError& e) {
        // The chain is cycleA, cycleB, cycleA; the message names the provider that was entered a
        // second time.
        EXPECT_THAT(e.what(), ::testing::HasSubstr("circular dependency on provider cycleA"));
    }
}

TEST_F(ContainerTest, StreamProviderPublishesEachValueAndDropsStaleSinks) {
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(
        ticksProvider,
        [&](const AsyncValue<int>*, const AsyncValue<int>& v) {
            // Leaves out loading states, since one that still carries the earlier value would
            // otherwise add that value to the list again.
            if (v.hasValue() && !v.isLoading()) seen.push_back(*v.valueOrNull());
        },
        true);
    probe_.sinks[0].add(101);
    c.invalidate(ticksProvider);
    drainEvents();
    probe_.sinks[0].add(102);  // the first build's sink is stale now
    probe_.sinks[1].add(201);
    EXPECT_FALSE(probe_.sinks[0].alive());
    // 100 and 200 were published by the builds themselves, 101 and 201 by the test. 102 is missing
    // because its sink belonged to the replaced build.
    EXPECT_THAT(seen, ElementsAre(100, 101, 200, 201));
    EXPECT_EQ(probe_.disposals["ticks"], 1);
}

TEST_F(ContainerTest, AnAutoDisposedFamilyMemberGoesOnceNothingWatchesItAndComesBackFresh) {
    ProviderContainer c;
    auto first = c.listen(roomProvider(QStringLiteral("guild")), [](const int*, const int&) {});
    // Marks this instance: a later 1 means the member was kept, a 0 means it was built anew.
    c.read(roomProvider(QStringLiteral("guild")).notifier()).bump();
    EXPECT_EQ(c.read(roomProvider(QStringLiteral("guild"))), 1);
    // Dropped and taken again within one turn: kept.
    first.close();
    auto second = c.listen(roomProvider(QStringLiteral("guild")), [](const int*, const int&) {});
    // Dropping is decided on a later turn, so the drain has to follow the second listen() to show
    // that the earlier close no longer counts.
    drainEvents();
    EXPECT_EQ(probe->disposals["room"], 0);
    EXPECT_EQ(c.read(roomProvider(QStringLiteral("guild"))), 1);

    second.close();
    drainEvents();
    EXPECT_EQ(probe->disposals["room"], 1);
    EXPECT_EQ(c.read(roomProvider(QStringLiteral("guild"))), 0) << "a new notifier with a new state";
    EXPECT_EQ(probe->builds["room"], 2);
    // Other families keep their members as ever.
    {
        // The inner block ends this subscription's lifetime before the drain, giving the member
        // the same chance to be dropped that the room had.
        auto watch = c.listen(selectionProvider(QStringLiteral("b")), [](const QString*, const QString&) {});
        c.read(selectionProvider(QStringLiteral("b")).notifier()).select(QStringLiteral("p1"));
    }
    drainEvents();
    EXPECT_EQ(c.read(selectionProvider(QStringLiteral("b"))), QStringLiteral("b:p1"));
}

TEST(AsyncValueTest, WhenPicksTheBranchAScreenShows) {
    const auto data = AsyncValue<int>::data(3);
    // Built on top of data, so it carries the error and the earlier 3 together.
    const auto failed = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("x")), data);
    struct Case {
        const char* name;
        AsyncValue<int> value;
        std::string expected;
    };
    // An error wins over the data kept beside it, and a refresh leaves the earlier branch on show,
    // be it data or error. A reload goes back to the loading branch even though the value 3 is
    // still held.
    const Case cases[] = {
        {"loading", AsyncValue<int>::loading(), "loading"},
        {"data", data, "data 3"},
        {"error keeps data but shows the error", failed, "error"},
        {"refreshing keeps showing data", data.asLoading(false), "data 3"},
        {"reloading shows loading", data.asLoading(true), "loading"},
        {"refreshing after an error shows the error", failed.asLoading(false), "error"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The three callbacks return the same type, std::string, so that when() has a single
        // result type.
        const std::string shown = k.value.when([](int v) { return "data " + std::to_string(v); },
                                               [](const std::exception_ptr&) { return std::string("error"); },
                                               [] { return std::string("loading"); });
        EXPECT_EQ(shown, k.expected);
    }
}

}  // namespace
}  // namespace tessarine_studio
