// The bell with its badge, the panel under it (states, a click that marks read, a click outside
// that closes it) and the preferences tab (a choice sent, a failed one reverted with a message).

#include "notification_test_support.h"

#include "features/notifications/notification_bell.h"
#include "features/notifications/notification_preferences.h"
#include "features/notifications/notification_settings_tab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace tessarine_studio::testing {
namespace {

// A press and release of the left button, as a hand on the mouse gives them.
inline void clickInPanel(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
    // A null widget fails here and returns before it is dereferenced, so a search that found
    // nothing can be passed in directly.
    ASSERT_TRUE(widget);
    // Without a point the click lands in the middle: a 100 by 40 widget is hit at (50, 20). A
    // given point is in the widget's own coordinates, as the row clicks below use it.
    const QPointF local = at ? QPointF(*at) : QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    // The two button arguments differ on purpose: the press has the left button changed and held,
    // the release has it changed and no longer held.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

using namespace tessarine_client;

TEST(NotificationBadge, Texts) {
    struct Case {
        int unread;
        const char* text;
    };
    // 99 and 100 are the two sides of the cap: 99 still shows as a number, 100 is the first to
    // show as "99+". Zero gives an empty text.
    for (const Case& c : std::vector<Case>{{0, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {250, "99+"}})
        EXPECT_EQ(notificationBadgeText(c.unread), QString::fromLatin1(c.text)) << c.unread;
}

// Counts the model's own signals, so the test sees how a new list was applied and not just what
// the rows are afterwards.
TEST(NotificationRows, PushesInsertAtTheTopAndAReloadResets) {
    NotificationListModel model([] { return std::int64_t{0}; });
    int inserted = 0;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        // A push goes to the front, so the inserted range has to start at row 0; for one new row
        // first and last are both 0, which adds 1.
        EXPECT_EQ(first, 0);
        inserted += last - first + 1;
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    const NotificationList loaded{notificationOf(idOf(1), kAuthorA, "one")};
    model.setList(loaded);
    EXPECT_EQ(resets, 1);
    NotificationList list = loaded;
    // Three rounds, each setting a list one longer than the last, with the new entry in front: the
    // rows end as n4, n3, n2, one.
    for (int i = 2; i <= 4; ++i) {
        list = list.withFront(notificationOf(idOf(i), kAuthorA, "n" + std::to_string(i)));
        model.setList(list);
    }
    model.setList(list);  // the same rows again: nothing to tell
    // Three inserts and still the one reset of the first load. Had each push reset the model, this
    // would read 0 inserts and 4 resets, and a view would lose its scroll position and selection.
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(0, 0).data(NotificationListModel::TitleRole).toString(), QStringLiteral("n4"));
    EXPECT_EQ(model.index(3, 0).data(NotificationListModel::TitleRole).toString(), QStringLiteral("one"));
    // Loaded again (after a mark, say): one reset, whatever it holds.
    model.setList(NotificationList{notificationOf(idOf(1), kAuthorA, "one", true)});
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(model.rowCount(), 1);
}

// Puts a bell in a real window over the fixture's container. The window belongs to this derived
// class, so it is destroyed, with the bell in it, before the members of NotificationFixture.
class BellFixture : public NotificationFixture {
protected:
    // The tests sign in before they call this. The stretch and the top alignment put the bell in
    // the upper right corner, which leaves room below it for the panel and a free area for the
    // click outside.
    NotificationBell* showBell() {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* row = new QHBoxLayout(window.get());
        row->addStretch(1);
        auto* bell = new NotificationBell(container(), window.get());
        row->addWidget(bell, 0, Qt::AlignTop);
        window->show();
        // Lets the pending show and layout events run, so that the bell has its final place before
        // a test clicks it or measures from it.
        tessarine_testing::drainEvents();
        return bell;
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(BellFixture, BadgeCountsUnreadAndThePanelShowsTheList) {
    // One unread and one read entry: the badge must say 1 while the panel has 2 rows.
    serveList({notificationOf(idOf(1), kAuthorA, "Unread one"), notificationOf(idOf(2), kAuthorA, "Read one", true)});
    server.on("notifications.markAsRead", "null");
    startSignedIn();
    NotificationBell* bell = showBell();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return bell->unread() == 1; }));
    EXPECT_EQ(bell->badgeText(), QStringLiteral("1"));
    EXPECT_EQ(bell->toolTip(), QStringLiteral("Notifications"));

    clickInPanel(bell);
    NotificationPanel* panel = bell->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return panel->shownState() == QStringLiteral("list"); }));
    EXPECT_EQ(panel->model()->rowCount(), 2);
    EXPECT_EQ(panel->width(), NotificationPanel::kWidth);
    // Under the bell, its right edge on the bell's.
    const QPoint bellInWindow = bell->mapTo(window.get(), QPoint(0, 0));
    // The panel starts 6 pixels below the bell's lower edge. Both positions are mapped to the
    // window, since the two widgets need not share a parent.
    EXPECT_EQ(panel->mapTo(window.get(), QPoint(0, 0)).y(), bellInWindow.y() + bell->height() + 6);
    EXPECT_EQ(panel->mapTo(window.get(), QPoint(panel->width(), 0)).x(), bellInWindow.x() + bell->width());
    // Titles are plain text; tooltips escape them.
    EXPECT_EQ(panel->model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Unread one"));

    // A click on a read row does nothing, on an unread one marks it read.
    NotificationListView* list = panel->listView();
    // An item view takes its mouse events on the viewport, and visualRect gives the row in
    // viewport coordinates, so the click goes there and not to the view itself.
    clickInPanel(list->viewport(), list->visualRect(panel->model()->index(1, 0)).center());
    // Gives a request that was wrongly sent the chance to show up before the log is checked for
    // being empty.
    tessarine_testing::drainEvents();
    EXPECT_TRUE(server.calls("notifications.markAsRead").empty());
    clickInPanel(list->viewport(), list->visualRect(panel->model()->index(0, 0)).center());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !server.calls("notifications.markAsRead").empty(); }));
    EXPECT_EQ(parseJson(server.calls("notifications.markAsRead")[0].body)["notificationId"], idOf(1));
    EXPECT_NE(bell->panel(), nullptr);  // actions leave the panel open

    // A push shows at the top of the open panel at once.
    // Once the reload after the mark is in.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        // The first call is the load, the second the reload that follows the mark. A push added
        // while that reload is still running would make the row count taken below unreliable.
        return server.calls("notifications.getNotifications").size() >= 2 &&
               !container().read(notificationsProvider).isLoading();
    }));
    tessarine_testing::drainEvents();
    const int before = panel->model()->rowCount();
    container().read(notificationsProvider.notifier()).addPushed(notificationOf(idOf(3), kAuthorA, "Pushed"));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return panel->model()->rowCount() == before + 1; }));
    // The pushed entry and the first one, which the served list still gives as unread after the
    // reload.
    EXPECT_EQ(bell->badgeText(), QStringLiteral("2"));
    EXPECT_EQ(panel->model()->index(0, 0).data(NotificationListModel::TitleRole).toString(), QStringLiteral("Pushed"));

    // A click outside closes it.
    clickInPanel(window.get()->findChild<QWidget*>(QStringLiteral("notificationOverlay")), QPoint(10, 600));
    // The bell gives up its panel on closing, so the panel pointer from above is not used after
    // this point.
    EXPECT_EQ(bell->panel(), nullptr);
}

// One open panel goes through both states: first an empty answer, then a failed one to the same
// request.
TEST_F(BellFixture, EmptyAndFailedLists) {
    serveList({});
    startSignedIn();
    NotificationBell* bell = showBell();
    clickInPanel(bell);
    NotificationPanel* panel = bell->panel();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return panel->shownState() == QStringLiteral("empty"); }));
    EXPECT_EQ(panel->stateText(), QStringLiteral("No notifications yet"));
    EXPECT_EQ(bell->badgeText(), QString());

    server.on("notifications.getNotifications", R"({"message":"down"})", 500);
    // Changing the server's answer does nothing by itself; the invalidation makes the provider
    // load again and meet the 500.
    container().invalidate(notificationsProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return panel->shownState() == QStringLiteral("error"); }));
    EXPECT_EQ(panel->stateText(), QStringLiteral("Could not load notifications."));
    // A failed load counts as nothing unread, not as an unknown number.
    EXPECT_EQ(bell->unread(), 0);
}

TEST_F(NotificationFixture, SettingsTabSendsAChoiceAndRevertsAFailedOne) {
    // With no preference stored, each group falls back to both channels, which the loop below
    // checks group by group.
    server.onJson("notificationPreferences.getPreferences", Json::array());
    server.onJson("notificationPreferences.setPreference",
                  Json{{"__className__", "UserNotificationPreference"},
                       {"id", idOf(50)},
                       {"authorId", kAuthorA.toString()},
                       {"eventGroup", "backup"},
                       {"channel", "email"}});
    startSignedIn();
    NotificationSettingsTab tab(container());
    tab.show();
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return tab.shownChannel(NotificationEventGroup::backup) == NotificationChannel::both; }));
    for (NotificationEventGroup g : kNotificationGroups) EXPECT_EQ(tab.shownChannel(g), NotificationChannel::both);

    clickInPanel(tab.segment(NotificationEventGroup::backup, NotificationChannel::email));
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return !server.calls("notificationPreferences.setPreference").empty(); }));
    // The request names the group under "group", while the answer served above calls it
    // "eventGroup".
    const Json sent = parseJson(server.calls("notificationPreferences.setPreference")[0].body);
    EXPECT_EQ(sent["group"], "backup");
    EXPECT_EQ(sent["channel"], "email");
    EXPECT_EQ(tab.shownChannel(NotificationEventGroup::backup), NotificationChannel::email);

    // From here on the same call fails, so the choice of none is shown and then has to be taken
    // back.
    server.on("notificationPreferences.setPreference", R"({"message":"server down"})", 500);
    clickInPanel(tab.segment(NotificationEventGroup::backup, NotificationChannel::none));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !tab.messageText().isEmpty(); }));
    EXPECT_TRUE(tab.messageText().startsWith(QStringLiteral("Could not save notification setting: ")));
    // Back to email, the last choice that was saved, and not to the initial both. It has its own
    // wait because the message and the revert need not come in the same turn of the event loop.
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return tab.shownChannel(NotificationEventGroup::backup) == NotificationChannel::email; }));
}

}  // namespace
}  // namespace tessarine_studio::testing
