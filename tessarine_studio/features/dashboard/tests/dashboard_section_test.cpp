// The dashboard and the activity log section on canned data: the greeting, the cards a
// moderator gets and where they lead, the sidebar's twenty and its link, and the log's counts,
// chips, search and empty or failed states.

#include "features/dashboard/activity_log_section.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_section.h"
#include "features/social/social_widgets.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/tests/studio_test_support.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/discussion_and_favourite_records.h"
#include "protocol/definitions/notification_and_activity_records.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tessarine_studio::dashboard_section_test {

using namespace tessarine_studio::testing;
using tessarine_client::ActivityLog;
using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::EventComponent;
using tessarine_testing::waitUntil;

// The pen name is stored exactly as given, blanks included, so a test can reach the greeting's
// fallback by passing spaces.
AuthorProfile author(bool moderator, const char* penName) {
    AuthorProfile p;
    p.id = tessarine_client::UuidValue::parse("aa000000-0000-4000-8000-0000000000b1");
    p.authUserId = kUserId;
    p.penName = std::string(penName);
    p.isModerator = moderator;
    return p;
}

// Entries differ only in the number in their description: n = 3 gives "S0", "S1" and "S2". They
// share one timestamp, 26 hours before the clock that begin() sets, so nothing here tests ordering
// by time.
std::vector<ActivityLog> activities(int n, EventComponent component = EventComponent::scene) {
    std::vector<ActivityLog> out;
    for (int i = 0; i < n; ++i) {
        ActivityLog a;
        a.component = component;
        a.description = "Created scene \"S" + std::to_string(i) + "\"";
        a.timestamp = DateTime::utc(2026, 3, 1, 10);
        out.push_back(a);
    }
    return out;
}

class DashboardSectionTest : public StudioFixture {
protected:
    // Call this once at the top of a test, before building a section: the sections take
    // container(), and the canned replies and overrides have to be in place when they first load.
    // With logFails set, the log argument is ignored.
    void begin(AuthorProfile me, std::vector<ActivityLog> log, bool logFails = false) {
        server.onJson("task.getTasks", Json::array());
        server.onJson("discussion.getMyPosts", Json::array());
        // One post waits for moderation and no comment does, which is where the "1" on the Posts
        // Pending card comes from.
        tessarine_client::DiscussionPost waiting;
        waiting.authorId = tessarine_client::UuidValue::random();
        waiting.title = "Waiting";
        waiting.body = "Body";
        server.onJson("discussion.getPendingPosts", jsonList(std::vector<tessarine_client::DiscussionPost>{waiting}));
        server.onJson("discussion.getPendingComments", Json::array());
        // A board with points but no entries: the Total Points card can be filled while Active
        // Quests has nothing to hint at.
        server.on("quest.getQuestBoard", R"({"questLevel":1,"questPoints":40,"nextLevelAt":100,"entries":[]})");
        // The profile, the projects and the word goals come from values instead of the server, and
        // the clock stands still at noon on 2 March 2026, so results do not depend on the day the
        // tests run.
        std::vector<Override> overrides = {
            authorProfileProvider.overrideWithValue(me),
            projectFullListProvider.overrideWithValue({}),
            authorWordGoalHistoryProvider.overrideWithValue({}),
            dashboardNowProvider.overrideWithValue([] { return DateTime::utc(2026, 3, 2, 12); }),
        };
        if (logFails) {
            // The co_return is never reached, but it makes the lambda a coroutine. The exception
            // is then kept in the returned task and surfaces where the task is awaited, as a
            // failed load would, instead of escaping from the call itself.
            overrides.push_back(authorActivityLogProvider.overrideWith([](Ref) -> QCoro::Task<std::vector<ActivityLog>> {
                throw std::runtime_error("down");
                co_return std::vector<ActivityLog>{};
            }));
        } else {
            overrides.push_back(authorActivityLogProvider.overrideWithValue(std::move(log)));
        }
        start(true, true, std::move(overrides));
        // Sections are children of this window, so they only become visible, and can be clicked
        // like real ones, once it is shown.
        window.resize(1280, 900);
        window.show();
    }
    // The fixture owns the window and each test's section is a local child of it. The section is
    // destroyed first, at the end of the test body, and takes itself out of the window's children,
    // so it is not deleted twice.
    QWidget window;
};

TEST_F(DashboardSectionTest, AModeratorSeesTheQueuesCardsWhichOpenTheModerationTab) {
    begin(author(true, "Mara"), activities(25));
    DashboardSection dash(container(), &window);
    dash.resize(window.size());
    dash.show();
    // Cards appear once their data has loaded, so wait for one that only a moderator gets before
    // looking at the others.
    ASSERT_TRUE(waitUntil([&] { return dash.card(QStringLiteral("Posts Pending")) != nullptr; }));
    EXPECT_EQ(dash.greeting()->text(), QStringLiteral("Welcome back, Mara. Here's a snapshot of your writing."));
    // Five is the three cards any author gets plus the two Pending ones. A duplicated card would
    // raise the count as well.
    QStringList community;
    for (StatCard* c : dash.cards())
        if (c->label().contains(QStringLiteral("Pending")) || c->label() == QStringLiteral("Discussion Posts") ||
            c->label() == QStringLiteral("Comments") || c->label() == QStringLiteral("Upvotes Received"))
            community << c->label();
    EXPECT_EQ(community.size(), 5);
    // The card can exist before its figure has arrived, so the value gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return dash.card(QStringLiteral("Posts Pending"))->value() == QStringLiteral("1"); }));
    // The project list is empty, so there are no scenes to divide by; the hint must still read as
    // zero.
    EXPECT_EQ(dash.card(QStringLiteral("Words Written"))->hint(), QStringLiteral("~0 per scene"));
    ASSERT_TRUE(waitUntil([&] { return dash.card(QStringLiteral("Total Points")) != nullptr; }));
    EXPECT_EQ(dash.card(QStringLiteral("Active Quests"))->hint(), QString());
    EXPECT_EQ(dash.activityLines().size(), 20) << "the first twenty of twenty-five";

    // Both providers are read straight after the click with no wait, so the handler has to set the
    // tab and the section before it returns.
    QTest::mouseClick(dash.card(QStringLiteral("Posts Pending")), Qt::LeftButton);
    EXPECT_EQ(container().read(socialSubSectionProvider), SocialSubSection::moderation);
    EXPECT_EQ(container().read(requestedSectionProvider), std::optional<TessarineSection>(TessarineSection::social));
    // The requested section still holds social from the click before, so this check passes only if
    // the link really changes it.
    QTest::mouseClick(dash.viewAllLink(), Qt::LeftButton);
    EXPECT_EQ(container().read(requestedSectionProvider), std::optional<TessarineSection>(TessarineSection::activityLog));
}

TEST_F(DashboardSectionTest, AnAuthorSeesThreeCommunityCardsAndABlankPenNameIsAuthor) {
    begin(author(false, "  "), {}, true);
    DashboardSection dash(container(), &window);
    dash.resize(window.size());
    dash.show();
    // Waiting for the end of loading matters here: the checks below are for missing cards, and
    // they would pass too early on a half-filled dashboard.
    ASSERT_TRUE(waitUntil([&] { return dash.card(QStringLiteral("Discussion Posts")) && !dash.isLoading(); }));
    EXPECT_EQ(dash.greeting()->text(), QStringLiteral("Welcome back, Author. Here's a snapshot of your writing."));
    EXPECT_FALSE(dash.card(QStringLiteral("Posts Pending")));
    EXPECT_FALSE(dash.card(QStringLiteral("Comments Pending")));
    // Hiding the cards is not enough: an ordinary author's dashboard must not even ask for the
    // moderation queue.
    EXPECT_EQ(server.calls("discussion.getPendingPosts").size(), 0u);
    bool failed = false;
    // The sidebar's text has no full stop, unlike the log page's message for the same failure, so
    // the two are compared separately.
    for (auto* l : dash.findChildren<QLabel*>()) failed = failed || l->text() == QStringLiteral("Could not load activity");
    EXPECT_TRUE(failed);
}

TEST_F(DashboardSectionTest, TheLogCountsFiltersAndSaysWhenNothingShows) {
    // Three scene entries and two book entries make the total of five that the count lines refer
    // to.
    std::vector<ActivityLog> log = activities(3);
    auto books = activities(2, EventComponent::book);
    books[0].description = "Edited book \"Arrival\"";
    books[1].description = "Created book \"Tide\"";
    // "Saga" stands in this sub-description and in no description, so the search below finds its
    // one entry only if it covers sub-descriptions and ignores case.
    books[1].subDescription = std::string("in Saga");
    log.insert(log.end(), books.begin(), books.end());
    begin(author(false, "Mara"), log);
    ActivityLogSection section(container(), &window);
    section.resize(window.size());
    section.show();
    ASSERT_TRUE(waitUntil([&] { return section.countLine()->text() == QStringLiteral("Showing 5 of 5 entries"); }));
    QTest::keyClicks(section.searchField(), QStringLiteral("saga"));
    EXPECT_EQ(section.countLine()->text(), QStringLiteral("Showing 1 of 5 entries"));
    // Empty the search first, so that the chip counts that follow are taken over the whole log.
    section.searchField()->clear();
    FilterChipBar* chips = section.chips();
    // A chip's position is its component's enum value plus one, so position 0 belongs to no
    // component.
    const int scene = static_cast<int>(EventComponent::scene) + 1;
    const int book = static_cast<int>(EventComponent::book) + 1;
    EXPECT_EQ(chips->chipText(scene), QStringLiteral("Scene"));
    // The bar is a single widget, so a chip is hit by aiming at the centre of its rectangle.
    QTest::mouseClick(chips, Qt::LeftButton, Qt::NoModifier, chips->chipRect(scene).center());
    EXPECT_EQ(section.countLine()->text(), QStringLiteral("Showing 3 of 5 entries"));
    // Choosing a second chip replaces the first: the count is the 2 books, not all 5 entries.
    QTest::mouseClick(chips, Qt::LeftButton, Qt::NoModifier, chips->chipRect(book).center());
    EXPECT_EQ(section.filter(), std::optional<EventComponent>(EventComponent::book));
    EXPECT_EQ(section.countLine()->text(), QStringLiteral("Showing 2 of 5 entries"));
    QTest::mouseClick(chips, Qt::LeftButton, Qt::NoModifier, chips->chipRect(book).center());
    EXPECT_FALSE(section.filter().has_value()) << "the chosen chip again is All";
    // No chip is chosen by now, so the search alone empties the list. The message must differ from
    // the one for a log that has no entries at all.
    QTest::keyClicks(section.searchField(), QStringLiteral("no such thing"));
    EXPECT_EQ(section.listMessage(), QStringLiteral("No results for the current search or filter."));
    QTest::mouseClick(section.backButton(), Qt::LeftButton);
    EXPECT_EQ(container().read(requestedSectionProvider), std::optional<TessarineSection>(TessarineSection::dashboard));
}

// A log that loads with nothing in it is not a failure: the count line still appears, with zeros,
// next to its own message.
TEST_F(DashboardSectionTest, AnEmptyLogAndAFailedOne) {
    begin(author(false, "Mara"), {});
    ActivityLogSection empty(container(), &window);
    empty.show();
    ASSERT_TRUE(waitUntil([&] { return empty.countLine()->text() == QStringLiteral("Showing 0 of 0 entries"); }));
    EXPECT_EQ(empty.listMessage(), QStringLiteral("No activity recorded yet."));
}

// The failure is shown as the page's message, not as the list message used for an empty log.
TEST_F(DashboardSectionTest, AFailedLogSaysSo) {
    begin(author(false, "Mara"), {}, true);
    ActivityLogSection failed(container(), &window);
    failed.show();
    ASSERT_TRUE(waitUntil([&] { return failed.page()->message() == QStringLiteral("Could not load activity."); }));
}

}  // namespace tessarine_studio::dashboard_section_test
