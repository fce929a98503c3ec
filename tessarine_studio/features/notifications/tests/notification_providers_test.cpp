// The author's notification list, its pushes, the event hook, the live stream (back-off, the
// author it follows, closing when the profile goes), the preferences and the row's time text.

#include "notification_test_support.h"

#include "features/notifications/notification_list_model.h"
#include "features/notifications/notification_preferences.h"

#include "core/registry/registries.h"
#include "core/registry/tests/circle_kind.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_studio::testing {
namespace {

using namespace tessarine_client;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Stands in for a real app event: the test picks the component and both texts, so the hook's
// filter and the mapping to title and body can be checked without any studio feature firing.
class NotifyTestEvent final : public AppEvent {
public:
    // Leaving sub out gives a null QString, which the filter test relies on to get a notification
    // without a body.
    NotifyTestEvent(EventComponent component, QString text, QString sub = {})
        : AppEvent(component), text_(std::move(text)), sub_(std::move(sub)) {}
    QString toString() const override { return text_; }
    QString subDescription() const override { return sub_; }

private:
    QString text_;
    QString sub_;
};

// Serves the plain TEST cases. Inside a TEST_F the fixture's static member of the same name hides
// this one, so a change here does not reach those tests.
std::vector<std::string> titlesOf(const NotificationList& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.title);
    return out;
}

// The current time is passed in as a number, so no case depends on the machine's clock.
TEST(NotificationTimeText, AgesAndDates) {
    const DateTime created = DateTime::utc(2025, 11, 3, 10, 0, 0);
    const std::int64_t at = created.microsecondsSinceEpoch();
    // One second in microseconds, the unit that formatNotificationTime takes for the current time.
    constexpr std::int64_t s = 1'000'000;
    struct Case {
        std::int64_t age;
        const char* text;
    };
    // The ages sit on both sides of each switch. Units round down: 23 h 59 min is still "23h ago"
    // and 6 d 23 h is still "6d ago". At exactly seven days the text becomes the creation date,
    // day first: the current time is then 10 November, yet the row says 3/11/2025.
    for (const Case& c : std::vector<Case>{{-3600 * s, "Just now"},  // a clock behind the server's
                                           {0, "Just now"},
                                           {59 * s, "Just now"},
                                           {60 * s, "1m ago"},
                                           {5 * 60 * s, "5m ago"},
                                           {(23 * 3600 + 59 * 60) * s, "23h ago"},
                                           {24 * 3600 * s, "1d ago"},
                                           {(6 * 86400 + 23 * 3600) * s, "6d ago"},
                                           {7 * 86400 * s, "3/11/2025"}})
        EXPECT_EQ(formatNotificationTime(created, at + c.age), QString::fromLatin1(c.text)) << c.age / s;
}

// withPushed returns an optional: a new list when the notification belongs on top, and nothing
// when the list is to stay as it is.
TEST(NotificationPush, OnTopOnlyForTheListsAuthorAndOnce) {
    const NotificationList list{notificationOf(idOf(1), kAuthorA, "one")};
    struct Case {
        const char* name;
        AppNotification pushed;
        std::optional<UuidValue> listAuthor;
        bool added;
    };
    // Only the first case passes all conditions. The second carries a new title under a listed id,
    // which shows that duplicates are found by id and not by content. The last has an author on
    // the notification but none for the list, and that is refused too.
    for (const Case& c : std::vector<Case>{
             {"new for the author", notificationOf(idOf(2), kAuthorA, "two"), kAuthorA, true},
             {"already listed", notificationOf(idOf(1), kAuthorA, "one again"), kAuthorA, false},
             {"another author's", notificationOf(idOf(3), kAuthorB, "theirs"), kAuthorA, false},
             {"list of nobody", notificationOf(idOf(4), kAuthorA, "four"), std::nullopt, false},
         }) {
        const auto next = withPushed(list, c.pushed, c.listAuthor);
        EXPECT_EQ(next.has_value(), c.added) << c.name;
        if (next) {
            EXPECT_EQ(next->front().id, c.pushed.id) << c.name;
        }
    }
}

// NotificationList behaves as a value although copies share rows. The test pins down both halves:
// sharing where a push extends a list, and no visible change in the list that was pushed onto.
TEST(NotificationListValue, APushSharesTheRowsAndLeavesOlderCopiesAsTheyWere) {
    const NotificationList loaded{notificationOf(idOf(2), kAuthorA, "two"), notificationOf(idOf(1), kAuthorA, "one", true)};
    // withFront leaves its object alone and returns the longer list, so the result has to be used.
    const NotificationList pushed = loaded.withFront(notificationOf(idOf(3), kAuthorA, "three"));
    EXPECT_EQ(titlesOf(pushed), (std::vector<std::string>{"three", "two", "one"}));
    // The rows below the new one are the very rows of the list pushed onto, not copies.
    EXPECT_EQ(&pushed[1], &loaded[0]);
    // Comparing addresses rather than contents is what proves the sharing; equal copies would pass
    // a comparison of titles.
    EXPECT_EQ(&pushed[2], &loaded[1]);
    // The answer is how many rows were put on top, here 1. It works in one direction only: the
    // shorter list is not built on the longer one, so the reverse question gives nothing.
    EXPECT_EQ(pushed.addedOnTopOf(loaded), std::optional<std::size_t>(1));
    EXPECT_EQ(loaded.addedOnTopOf(pushed), std::nullopt);
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(pushed.contains(UuidValue::parse(idOf(3))));
    EXPECT_FALSE(loaded.contains(UuidValue::parse(idOf(3))));
    // "two" is unread and "one" is read, which makes 1. The unread "three" lifts the pushed list
    // to 2 while this count stays.
    EXPECT_EQ(loaded.unread(), 1);
    EXPECT_EQ(pushed.unread(), 2);

    // A push onto the older copy makes rows of its own: the newer list keeps what it showed.
    const NotificationList branch = loaded.withFront(notificationOf(idOf(4), kAuthorA, "four", true));
    EXPECT_EQ(titlesOf(branch), (std::vector<std::string>{"four", "two", "one"}));
    EXPECT_EQ(titlesOf(pushed), (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_FALSE(branch.contains(UuidValue::parse(idOf(3))));
    // "four" arrives already read, so the branch keeps the count of 1 that it started from.
    EXPECT_EQ(branch.unread(), 1);
    // The branch shows the titles of the older list under its new row, yet the answer is empty:
    // shared rows decide, not equal contents. Code that treats a push as a small change must
    // therefore also cope with getting no answer.
    EXPECT_EQ(branch.addedOnTopOf(loaded), std::nullopt);
    // A list loaded anew shares nothing with the one before.
    const NotificationList reloaded{notificationOf(idOf(2), kAuthorA, "two"), notificationOf(idOf(1), kAuthorA, "one", true)};
    // Same ids, titles and read flags as before, but separately built rows, so this counts as a
    // different list.
    EXPECT_EQ(reloaded.addedOnTopOf(loaded), std::nullopt);
    EXPECT_TRUE(NotificationList().empty());
    // An empty list has to answer without a front row or any storage to look at.
    EXPECT_EQ(NotificationList().unread(), 0);
}

// notificationFromEvent both filters by component and fills in the notification. For a component
// that is not kept it returns an empty optional.
TEST(NotificationHookFilter, OnlyTaskAndCollaborationEvents) {
    const auto author = profileOf(kAuthorA);
    struct Case {
        EventComponent component;
        bool kept;
    };
    for (const Case& c : std::vector<Case>{{EventComponent::task, true},
                                           {EventComponent::collaboration, true},
                                           {EventComponent::scene, false},
                                           {EventComponent::project, false},
                                           {EventComponent::backup, false}}) {
        const NotifyTestEvent event(c.component, QStringLiteral("Invited \"Bo\" to \"Dune\""), QStringLiteral("Dune"));
        const auto n = notificationFromEvent(event, author);
        // An ASSERT, because the lines below dereference the optional; with an EXPECT a wrongly
        // dropped event would lead to reading an empty one.
        ASSERT_EQ(n.has_value(), c.kept) << static_cast<int>(c.component);
        // Reached with an empty optional only for the components that are meant to be dropped.
        if (!n) continue;
        EXPECT_EQ(n->authorId, kAuthorA);
        EXPECT_EQ(n->title, "Invited \"Bo\" to \"Dune\"");
        EXPECT_EQ(n->body, std::optional<std::string>("Dune"));
        EXPECT_FALSE(n->isRead);
        // The time is the event's own, not the moment of conversion, so a late conversion does not
        // shift the row's age.
        EXPECT_EQ(n->createdAt, event.timestamp());
    }
    // No second line: no body.
    EXPECT_FALSE(notificationFromEvent(NotifyTestEvent(EventComponent::task, QStringLiteral("Created task \"x\"")), author)
                     ->body.has_value());
}

// Covers the request that loads the list, pushes onto the loaded list, and what a reload does to
// those pushes.
TEST_F(NotificationFixture, ListLoadsTheAuthorsAndTakesPushesOnTop) {
    std::vector<AppNotification> served;
    for (int i = 0; i < 20; ++i) served.push_back(notificationOf(idOf(i), kAuthorA, "n" + std::to_string(i)));
    serveList(served);
    startSignedIn();
    const auto list = loadedList();
    ASSERT_TRUE(list.hasValue());
    EXPECT_EQ(list.requireValue().size(), 20u);
    // Exactly one request is expected, so that calls[0] is certainly the load whose arguments are
    // checked next.
    const auto calls = server.calls("notifications.getNotifications");
    ASSERT_EQ(calls.size(), 1u);
    const Json args = parseJson(calls[0].body);
    EXPECT_EQ(args["authorProfileId"], kAuthorA.toString());
    EXPECT_EQ(args["limit"], 20);

    auto& notifier = container().read(notificationsProvider.notifier());
    // The ids 100 to 120 make 21 pushes, clear of the served ids 0 to 19. The next two pushes must
    // change nothing: one repeats id 120, the other belongs to another author.
    for (int i = 100; i < 121; ++i) notifier.addPushed(notificationOf(idOf(i), kAuthorA, "p" + std::to_string(i)));
    notifier.addPushed(notificationOf(idOf(120), kAuthorA, "duplicate"));
    notifier.addPushed(notificationOf(idOf(200), kAuthorB, "someone else's"));
    const auto& shown = container().read(notificationsProvider).requireValue();
    // 20 loaded rows and 21 accepted pushes make 41. The limit of 20 applies to the request and
    // does not trim the list afterwards.
    EXPECT_EQ(shown.size(), 41u);
    EXPECT_EQ(shown.front().title, "p120");
    // notificationOf makes unread rows unless told otherwise, so every row counts.
    EXPECT_EQ(unreadCount(shown), 41);

    // While it reloads a push is dropped; the reload brings the server's list back.
    container().invalidate(notificationsProvider);
    // Pushed straight after the invalidation, before anything waits for the new load. Had the push
    // been kept, the next count would be 21.
    notifier.addPushed(notificationOf(idOf(300), kAuthorA, "during the reload"));
    EXPECT_EQ(loadedList().requireValue().size(), 20u);
}

TEST_F(NotificationFixture, WithoutAProfileTheListIsEmptyAndNothingIsAsked) {
    // Done before the start, so the very first profile load already fails.
    signed_->author.reset();
    startSignedIn();
    const auto list = loadedList();
    // A missing profile must surface as an empty list with a value, not as an error, even though
    // the profile provider itself throws.
    ASSERT_TRUE(list.hasValue());
    EXPECT_TRUE(list.requireValue().empty());
    EXPECT_TRUE(server.calls("notifications.getNotifications").empty());
}

// Each action is followed by an invalidation of the list, which the number of list requests makes
// visible.
TEST_F(NotificationFixture, ActionsCallTheServerAndReload) {
    serveList({notificationOf(idOf(1), kAuthorA, "one")});
    // These calls return nothing, so a JSON null is a complete answer.
    for (const char* route : {"notifications.markAsRead", "notifications.markAllAsRead",
                              "notifications.deleteNotification", "notifications.deleteAllNotifications"})
        server.on(route, "null");
    startSignedIn();
    // The first of the two loads counted below. The listener inside loadedList is gone when it
    // returns, which leaves the list unwatched while the actions run.
    loadedList();
    NotificationActions actions(container());
    EXPECT_TRUE(finishVoid(actions.markAsRead(UuidValue::parse(idOf(1)))).value);
    EXPECT_TRUE(finishVoid(actions.markAllAsRead()).value);
    EXPECT_TRUE(finishVoid(actions.deleteNotification(UuidValue::parse(idOf(1)))).value);
    EXPECT_TRUE(finishVoid(actions.deleteAll()).value);
    // Watches the list again and thereby triggers the second load; four invalidations without a
    // watcher cost one request, not four.
    loadedList();
    EXPECT_EQ(parseJson(server.calls("notifications.markAllAsRead").at(0).body)["authorProfileId"], kAuthorA.toString());
    EXPECT_EQ(parseJson(server.calls("notifications.deleteAllNotifications").at(0).body)["authorProfileId"],
              kAuthorA.toString());
    // Nothing watched the list meanwhile: the invalidations came to one load.
    EXPECT_EQ(server.calls("notifications.getNotifications").size(), 2u);

    // A failure is swallowed: the action still completes.
    server.on("notifications.markAsRead", R"({"message":"down"})", 500);
    EXPECT_TRUE(finishVoid(actions.markAsRead(UuidValue::parse(idOf(1)))).value);
}

// The hook is installed by setupNotifications and removed again in the fixture's TearDown.
TEST_F(NotificationFixture, TheHookStoresTaskAndCollaborationEventsOnly) {
    serveList({});
    // The reply has to be a notification that parses. Its title "x" differs from the fired ones,
    // so the request checked at the end cannot be confused with it.
    server.onJson("notifications.createNotification", notificationOf(idOf(9), kAuthorA, "x").toJson());
    startSignedIn();
    loadedList();
    // Fired before the hook is installed: nothing.
    AppEvent::fire(container(), std::make_shared<NotifyTestEvent>(EventComponent::task, QStringLiteral("early")));
    setupNotifications(container());
    // Fired before the task event on purpose: if the filter let it through, it would add a second
    // request or be the first one.
    AppEvent::fire(container(), std::make_shared<NotifyTestEvent>(EventComponent::scene, QStringLiteral("Edited scene")));
    AppEvent::fire(container(), std::make_shared<NotifyTestEvent>(EventComponent::task, QStringLiteral("Created task \"Plan\"")));
    // Firing does not wait for the server, so the test has to.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !server.calls("notifications.createNotification").empty(); }));
    // Gives an unwanted second request the chance to arrive before the calls are counted.
    tessarine_testing::drainEvents();
    const auto calls = server.calls("notifications.createNotification");
    ASSERT_EQ(calls.size(), 1u);
    // The title tells which of the three events got through; a count of 1 alone could also be the
    // early one.
    EXPECT_EQ(parseJson(calls[0].body)["notification"]["title"], "Created task \"Plan\"");
}

TEST_F(NotificationFixture, StreamBacksOffAndStartsAgainAfterARecord) {
    serveList({});
    startSignedIn();
    // Reading the provider is what opens the stream; the returned value is not needed.
    container().read(notificationStreamProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !streams->streams.empty(); }));
    // The fake keeps the id it was opened with in projectId; for this stream that is the author's
    // id.
    EXPECT_EQ(streams->last()->projectId, std::optional<UuidValue>(kAuthorA));
    // The fake clock drives the keep-alive and the reconnects, so no real time has to pass.
    clock->tickKeepAlive();
    EXPECT_THAT(streams->last()->sent, ElementsAre("ping"));

    std::vector<std::chrono::milliseconds> delays;
    // Each round breaks the newest stream, notes the wait that was scheduled, then fires it, which
    // opens the next stream. No record arrives in between, so the failures count as consecutive.
    for (int i = 0; i < 7; ++i) {
        streams->last()->fail("gone");
        const auto delay = clock->pendingReconnect();
        ASSERT_TRUE(delay);
        delays.push_back(*delay);
        ASSERT_TRUE(clock->fireReconnect());
    }
    // The wait doubles from 1 s to 16 s; the next step would be 32 s and is capped at 30 s, where
    // it stays.
    EXPECT_THAT(delays, ElementsAre(1s, 2s, 4s, 8s, 16s, 30s, 30s));
    // The list must have finished loading first, since a push that arrives during a load is
    // dropped.
    loadedList();
    streams->last()->push(notificationOf(idOf(5), kAuthorA, "pushed"));
    streams->last()->push(notificationOf(idOf(6), kAuthorB, "another author's"));
    tessarine_testing::drainEvents();
    // Both records came over the stream, but the other author's is refused by the list.
    EXPECT_EQ(titlesOf(container().read(notificationsProvider).requireValue()), (std::vector<std::string>{"pushed"}));
    streams->last()->end();
    // A record came through since the last failure, so the wait is back at 1 s instead of 30 s. An
    // orderly end schedules a reconnect just as a failure does.
    EXPECT_EQ(clock->pendingReconnect(), std::optional<std::chrono::milliseconds>(1s));
}

TEST_F(NotificationFixture, StreamFollowsTheProfileAndClosesWhenItGoes) {
    serveList({});
    startSignedIn();
    container().read(notificationStreamProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return streams->streams.size() == 1; }));

    // The same author again: the stream stays.
    container().invalidate(authorProfileProvider);
    (void)finish(container().read(authorProfileProvider.future()));
    // Lets a wrongly opened second stream show up before the count.
    tessarine_testing::drainEvents();
    EXPECT_EQ(streams->streams.size(), 1u);

    // Signed out: closed, and nothing reconnects.
    signed_->author.reset();
    // Changing the signed-in author alone has no effect: the profile provider reads it again only
    // when it is invalidated.
    container().invalidate(authorProfileProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return streams->last()->cancelled(); }));
    EXPECT_TRUE(streams->last()->sinkClosed);
    // A reconnect left pending here would reopen the stream for an author who has gone.
    EXPECT_FALSE(clock->pendingReconnect());
    // The notifier has to forget the author as well as close the stream.
    EXPECT_FALSE(container().read(notificationStreamProvider.notifier()).authorId());

    // In as someone else: a stream for them.
    signed_->author = kAuthorB;
    container().invalidate(authorProfileProvider);
    // Counts streams ever opened: the closed one of the first author stays in the list, so the new
    // one is the second.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return streams->streams.size() == 2; }));
    EXPECT_EQ(streams->last()->projectId, std::optional<UuidValue>(kAuthorB));
}

TEST_F(NotificationFixture, AnotherAuthorNeverSeesThePreviousList) {
    serveList({notificationOf(idOf(1), kAuthorA, "Ana's")});
    startSignedIn();
    EXPECT_EQ(titlesOf(loadedList().requireValue()), (std::vector<std::string>{"Ana's"}));
    auto& c = container();
    // Keeps the list watched through both changes of author, so that it follows them as it would
    // with a visible list.
    const auto held = c.listen(notificationsProvider, [](const auto*, const auto&) {});
    // Signed out: the list empties.
    signed_->author.reset();
    c.invalidate(authorProfileProvider);
    // All three conditions matter: a provider that is reloading may still carry the previous
    // value.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        const auto v = c.read(notificationsProvider);
        return !v.isLoading() && v.hasValue() && v.requireValue().empty();
    }));
    // In as Bo: from here on Ana's never shows.
    const auto sub = c.listen(notificationsProvider, [](const auto*, const auto& next) {
        // Looks at whatever value a state carries, whether or not it is still loading. That is how
        // a previous author's rows could slip through during the switch.
        if (const auto* list = next.valueOrNull()) {
            for (const auto& n : *list) EXPECT_NE(n.title, "Ana's");
        }
    });
    signed_->author = kAuthorB;
    // The reply is replaced before the invalidation, so the reload cannot pick up the old rows.
    serveList({notificationOf(idOf(2), kAuthorB, "Bo's")});
    c.invalidate(authorProfileProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        const auto v = c.read(notificationsProvider);
        return !v.isLoading() && v.hasValue() && titlesOf(v.requireValue()) == std::vector<std::string>{"Bo's"};
    }));
    // The last request is the one made after the switch, and it must ask for the new author.
    EXPECT_EQ(parseJson(server.calls("notifications.getNotifications").back().body)["authorProfileId"],
              kAuthorB.toString());
}

// ---- preferences --------------------------------------------------------------------------------

UserNotificationPreference storedPreference(NotificationEventGroup group, NotificationChannel channel) {
    UserNotificationPreference p;
    p.authorId = kAuthorA;
    p.eventGroup = group;
    p.channel = channel;
    return p;
}

TEST(NotificationPreferencesMerge, EveryGroupOnceLaterEntriesWin) {
    using G = NotificationEventGroup;
    using C = NotificationChannel;
    struct Case {
        const char* name;
        std::vector<UserNotificationPreference> stored;
        NotificationPreferenceMap expected;
    };
    // A group without a stored entry counts as set to both channels, and the result holds all four
    // groups whatever was stored.
    const NotificationPreferenceMap allBoth{
        {G::teamMembership, C::both}, {G::bookCollaboration, C::both}, {G::taskAssignment, C::both}, {G::backup, C::both}};
    // Builds an expected map from the defaults with one group changed, which also checks that the
    // other three stay as they were.
    auto with = [&](G g, C c) {
        auto m = allBoth;
        m[g] = c;
        return m;
    };
    for (const Case& c : std::vector<Case>{
             {"nothing stored", {}, allBoth},
             {"backup by e-mail", {storedPreference(G::backup, C::email)}, with(G::backup, C::email)},
             {"two for one group", {storedPreference(G::backup, C::email), storedPreference(G::backup, C::none)},
              with(G::backup, C::none)},
         })
        EXPECT_EQ(mergeNotificationPreferences(c.stored), c.expected) << c.name;
}

// White text is used on dark accents and a dark text on light ones. The comparison asks only
// whether the text is white, so the exact dark shade is free to change.
TEST(NotificationPreferencesLook, SegmentTextByAccentLuminance) {
    struct Case {
        QColor accent;
        bool darkText;
    };
    for (const Case& c : std::vector<Case>{{QColor(Qt::white), true},
                                           {QColor(0xFFF5E663), true},
                                           {QColor(0xFF6366F1), false},
                                           {QColor(Qt::black), false}})
        EXPECT_EQ(selectedSegmentTextColor(c.accent) != QColor(Qt::white), c.darkText) << c.accent.name().toStdString();
    // White and black are the two ends of the luminance scale; the tolerance allows for
    // floating-point rounding.
    EXPECT_NEAR(relativeLuminance(Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(relativeLuminance(Qt::black), 0.0, 1e-9);
}

// A choice is shown before the server confirms it and is taken back when the server refuses it.
TEST_F(NotificationFixture, AFailedPreferenceGoesBackUnlessANewerChoiceFollowed) {
    server.onJson("notificationPreferences.getPreferences",
                  jsonList(std::vector{storedPreference(NotificationEventGroup::backup, NotificationChannel::email)}));
    server.on("notificationPreferences.setPreference", R"({"message":"server down"})", 500);
    startSignedIn();
    auto& c = container();
    // Held to the end of the test, so that the provider stays watched while choices are made and
    // undone.
    const auto sub = c.listen(notificationPreferencesProvider, [](const auto*, const auto&) {});
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        const auto v = c.read(notificationPreferencesProvider);
        return !v.isLoading() && v.hasValue() && !v.requireValue().empty();
    }));
    auto& notifier = c.read(notificationPreferencesProvider.notifier());
    // The task is kept and finished later, which leaves a moment to look at the value in between.
    auto failing = notifier.setPreference(NotificationEventGroup::backup, NotificationChannel::none);
    // Shown at once, before the server answers.
    EXPECT_EQ(c.read(notificationPreferencesProvider).requireValue().at(NotificationEventGroup::backup),
              NotificationChannel::none);
    const auto error = finish(std::move(failing));
    // The outer optional says that the task delivered a result, the inner one that this result is
    // an error text. Both must be set before the text is read.
    ASSERT_TRUE(error.value && *error.value);
    EXPECT_FALSE((*error.value)->isEmpty());
    // Back to the stored email, not to the default of both: the value before the choice is what is
    // restored.
    EXPECT_EQ(c.read(notificationPreferencesProvider).requireValue().at(NotificationEventGroup::backup),
              NotificationChannel::email);

    // Two choices in a row, both failing: the later one stays shown.
    auto first = notifier.setPreference(NotificationEventGroup::teamMembership, NotificationChannel::inApp);
    auto second = notifier.setPreference(NotificationEventGroup::teamMembership, NotificationChannel::email);
    (void)finish(std::move(first));
    (void)finish(std::move(second));
    EXPECT_EQ(c.read(notificationPreferencesProvider).requireValue().at(NotificationEventGroup::teamMembership),
              NotificationChannel::both);
}

// A kind in the registries takes precedence over the built-in look for the component it answers
// to.
TEST(NotificationLook, AComponentLooksAsTheKindThatAnswersToItSaysElseAsTheListsOwn) {
    Registries none;
    EXPECT_EQ(componentLook(none, EventComponent::collaboration).icon, QStringLiteral("people"));
    EXPECT_EQ(componentLook(none, EventComponent::collaboration).colour, QColor(0xFF5C8A64));
    EXPECT_EQ(componentLook(none, EventComponent::server).icon, QStringLiteral("cloud"));

    Registries registered;
    // From here on a registered kind answers for collaboration, so the same component gives
    // another icon and colour than with the empty registries.
    testing::addCircleKind(registered, EventComponent::collaboration);
    EXPECT_EQ(componentLook(registered, EventComponent::collaboration).icon, QStringLiteral("circle_notice"));
    EXPECT_EQ(componentLook(registered, EventComponent::collaboration).colour, QColor::fromRgba(0xFF654321));
    // The fallback is decided for each component: one registered kind does not switch off the
    // built-in looks of the others.
    EXPECT_EQ(componentLook(registered, EventComponent::book).icon, QStringLiteral("book"));
}

}  // namespace
}  // namespace tessarine_studio::testing
