/*
 * Drives a real DockArea inside a shown window and checks it against the WorkspaceController it
 * displays. Tabs are opened through the controller, the area builds its group views from the
 * controller's layout, and drops, tab bar signals and maximising travel back into that layout.
 * Content widgets come from a factory that counts builds per tab id, so a test can tell a moved
 * widget from a rebuilt one. Views are read after pending events have been drained, and views or
 * bars are looked up again by tab id after a change.
 */
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/tests/test_tab_kinds.h"

#include "core/preferences/preference_store.h"
#include "features/workspace/workspace_controller.h"

#include <gtest/gtest.h>
#include <test_wait.h>

#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tessarine_studio;

namespace {

// Where the screenshots go: the test's build folder.
void saveDockShot(QWidget& widget, const char* name) {
    // QPixmap::save does not create folders, so the path has to exist first; mkpath also succeeds
    // when it already does.
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    EXPECT_TRUE(widget.grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name))));
}

class DockAreaTest : public ::testing::Test {
protected:
    // The factory is set before the area exists, so content is counted from the first build. The
    // window must be shown because isVisible() is true only when all ancestors are visible too. No
    // Qt layout manages the area, so its geometry is set by hand.
    DockAreaTest() {
        controller.setContentFactory([this](const WorkspaceTab& tab) {
            // Ids join kind and key, as in "scene:c". A missing key starts at 0, so the first
            // build leaves 1.
            ++built[tab.id()];
            auto* label = new QLabel(tab.title());
            label->setObjectName(tab.id());
            label->setAlignment(Qt::AlignCenter);
            return TabContent{label, nullptr};
        });
        window.resize(1000, 640);
        area = new DockArea(controller, &window);
        area->setGeometry(window.rect());
        window.show();
    }
    // Leaves one group holding scene:a, scene:b, scene:c and chapter:k at indexes 0 to 3, with
    // chapter:k shown because it was opened last. The tests rely on this order for jumpTo() and
    // for tab bar indexes.
    void openFour() {
        for (const char* id : {"a", "b", "c"})
            controller.openTab(WorkspaceTab(QStringLiteral("scene"), QString::fromLatin1(id),
                                            QStringLiteral("Scene ") + QString::fromLatin1(id).toUpper()));
        controller.openTab(WorkspaceTab(QStringLiteral("chapter"), QStringLiteral("k"), QStringLiteral("Chapter One")));
        tessarine_testing::drainEvents();
    }
    // Three pixels inside the area's right side at half height, in the area's own coordinates; at
    // 1000 by 640 that is (997, 320).
    QPoint rightEdge() const { return QPoint(area->width() - 3, area->height() / 2); }

    // Declared before the window because members are destroyed in reverse: the window takes its
    // child area with it while the controller that area refers to still exists.
    WorkspaceController controller{WorkspaceLayoutStore(nullptr, workspace_testing::testTabKinds())};
    std::map<QString, int> built;
    QWidget window;
    DockArea* area = nullptr;
};

}  // namespace

TEST_F(DockAreaTest, DraggingToTheRightEdgeAndBackMovesTheSameContentWidget) {
    openFour();
    ASSERT_EQ(area->groupCount(), 1);
    controller.jumpTo(2);
    tessarine_testing::drainEvents();
    QWidget* content = controller.contentFor(QStringLiteral("scene:c"));
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->isVisible());

    ASSERT_TRUE(area->dropTab(QStringLiteral("scene:c"), rightEdge()));
    tessarine_testing::drainEvents();
    EXPECT_EQ(area->groupCount(), 2);
    EXPECT_EQ(controller.contentFor(QStringLiteral("scene:c")), content);
    // The pointer comparison and the build count together show that the drop moved the widget
    // instead of building a new one.
    EXPECT_EQ(built[QStringLiteral("scene:c")], 1);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(area->groupViewFor(QStringLiteral("scene:c")), area->groupViewFor(QStringLiteral("scene:c")));
    EXPECT_NE(area->groupViewFor(QStringLiteral("scene:c")), area->groupViewFor(QStringLiteral("scene:a")));
    saveDockShot(window, "workspace_two_groups");

    // Back onto the first group's tab bar.
    QTabBar* bar = area->tabBarFor(QStringLiteral("scene:a"));
    // Drop points are in the area's coordinates, so the bar's centre has to be mapped out of its
    // own.
    const QPoint onBar = bar->mapTo(area, bar->rect().center());
    ASSERT_TRUE(area->dropTab(QStringLiteral("scene:c"), onBar));
    tessarine_testing::drainEvents();
    // The right group lost its only tab, so it disappears and the row around it collapses to the
    // one group left.
    EXPECT_EQ(area->groupCount(), 1);
    EXPECT_EQ(controller.contentFor(QStringLiteral("scene:c")), content);
    EXPECT_EQ(built[QStringLiteral("scene:c")], 1);
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:c"));
}

TEST_F(DockAreaTest, TheDropZoneShowsWhereATabWouldGo) {
    openFour();
    ASSERT_TRUE(area->dropTab(QStringLiteral("chapter:k"), rightEdge()));
    tessarine_testing::drainEvents();
    QWidget* left = area->groupViewFor(QStringLiteral("scene:a"));
    const QRect box(left->mapTo(area, QPoint()), left->size());
    // The lower quarter of the left group's body: a split below it.
    const QPoint below(box.center().x(), box.bottom() - 60);
    // Asking for the target leaves the layout alone, so the same point can serve for the preview
    // and later for the real drop.
    const DockArea::DropTarget target = area->dropTargetAt(below, QStringLiteral("chapter:k"));
    EXPECT_EQ(target.kind, DockArea::DropTarget::Kind::edge);
    EXPECT_EQ(target.edge, DockEdge::bottom);
    EXPECT_TRUE(box.contains(target.zone));
    area->showDropZone(below, QStringLiteral("chapter:k"));
    EXPECT_TRUE(area->isDropZoneShown());
    saveDockShot(window, "workspace_drop_zone");
    area->hideDropZone();
    EXPECT_FALSE(area->isDropZoneShown());
    // The middle of a group: into it.
    EXPECT_EQ(area->dropTargetAt(box.center(), QStringLiteral("chapter:k")).kind, DockArea::DropTarget::Kind::into);
    // A tab alone in its group has nowhere to go in it.
    QWidget* right = area->groupViewFor(QStringLiteral("chapter:k"));
    const QPoint mid = right->mapTo(area, right->rect().center());
    EXPECT_EQ(area->dropTargetAt(mid, QStringLiteral("chapter:k")).kind, DockArea::DropTarget::Kind::none);
    EXPECT_FALSE(area->dropTab(QStringLiteral("chapter:k"), mid));

    ASSERT_TRUE(area->dropTab(QStringLiteral("chapter:k"), below));
    tessarine_testing::drainEvents();
    EXPECT_EQ(area->groupCount(), 2);
    // The split at the start made a row of two groups. Moving chapter:k out empties the right one,
    // the row goes, and the drop below the remaining group makes a column the root.
    EXPECT_EQ(controller.layout().root()->type, DockAreaType::column);
}

TEST_F(DockAreaTest, MaximisingShowsOneGroupAndKeepsTheOthersAlive) {
    openFour();
    // Shows scene:a, so its content gets built and is what the first group displays once chapter:k
    // has left; otherwise the visibility checks below would test nothing.
    controller.jumpTo(0);
    tessarine_testing::drainEvents();
    QWidget* first = controller.contentFor(QStringLiteral("scene:a"));
    area->dropTab(QStringLiteral("chapter:k"), rightEdge());
    tessarine_testing::drainEvents();
    area->toggleMaximized(QStringLiteral("chapter:k"));
    tessarine_testing::drainEvents();
    // Counts the groups on display: the other one is still in the layout and returns on the second
    // toggle.
    EXPECT_EQ(area->groupCount(), 1);
    EXPECT_TRUE(controller.layout().maximizedArea());
    EXPECT_FALSE(first->isVisible());
    area->toggleMaximized(QStringLiteral("chapter:k"));
    tessarine_testing::drainEvents();
    EXPECT_EQ(area->groupCount(), 2);
    EXPECT_EQ(controller.contentFor(QStringLiteral("scene:a")), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(built[QStringLiteral("scene:a")], 1);
}

TEST_F(DockAreaTest, TheCloseButtonClosesAndSelectingATabMakesItActive) {
    openFour();
    QTabBar* bar = area->tabBarFor(QStringLiteral("scene:a"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->count(), 4);
    EXPECT_EQ(bar->tabText(3), QStringLiteral("Chapter One"));
    EXPECT_FALSE(bar->tabIcon(0).isNull());
    bar->setCurrentIndex(1);
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:b"));
    // Emitting the signal stands in for a click on the close button of the tab at index 1,
    // scene:b.
    Q_EMIT bar->tabCloseRequested(1);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !controller.isTabOpen(QStringLiteral("scene:b")); }));
    EXPECT_EQ(area->tabBarFor(QStringLiteral("scene:a"))->count(), 3);
    // The active tab becomes the one shown before scene:b, not its neighbour scene:c.
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("chapter:k"));
}

TEST_F(DockAreaTest, ARestoreBuildsAHiddenTabWhenItIsFirstShown) {
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
    WorkspaceLayoutSnapshot snapshot;
    // Four areas: group 1 refers to items 2, 3 and 4, and each item's 6 is the length of an id
    // such as "memo:1". The strict reader rejects a string whose count, numbering or lengths
    // disagree.
    snapshot.layout = QStringLiteral("V1:4:1(T;0;;;F;2,3,4),2(I;6;memo:1;;F),3(I;6;memo:2;;F),4(I;6;memo:3;;F)");
    for (const char* id : {"1", "2", "3"})
        snapshot.tabs.push_back(WorkspaceTab(QStringLiteral("memo"), QString::fromLatin1(id), QString::fromLatin1(id)));
    WorkspaceLayoutStore(&prefs, workspace_testing::testTabKinds()).save(QStringLiteral("p"), snapshot);
    WorkspaceController restored{WorkspaceLayoutStore(&prefs, workspace_testing::testTabKinds())};
    std::map<QString, int> counts;
    restored.setContentFactory([&](const WorkspaceTab& tab) {
        ++counts[tab.id()];
        return TabContent{new QLabel(tab.title()), nullptr};
    });
    restored.restoreProject(QStringLiteral("p"));
    DockArea view(restored, &window);
    view.setGeometry(window.rect());
    view.show();
    tessarine_testing::drainEvents();
    // Comparing the whole map also proves that memo:2 and memo:3 were not built.
    EXPECT_EQ(counts, (std::map<QString, int>{{QStringLiteral("memo:1"), 1}}));
    EXPECT_EQ(restored.activeTabId(), QStringLiteral("memo:1"));
    restored.jumpTo(2);
    tessarine_testing::drainEvents();
    EXPECT_EQ(counts[QStringLiteral("memo:3")], 1);
    // Uses count() because operator[] would insert the missing key.
    EXPECT_EQ(counts.count(QStringLiteral("memo:2")), 0u);
}

TEST_F(DockAreaTest, TheOverflowListAppearsWhenTabsDoNotFit) {
    openFour();
    auto* overflow =
        area->groupViewFor(QStringLiteral("scene:a"))->findChild<QToolButton*>(QStringLiteral("dockOverflow"));
    ASSERT_TRUE(overflow);
    EXPECT_FALSE(overflow->isVisible());
    for (int i = 0; i < 12; ++i)
        controller.openTab(WorkspaceTab(QStringLiteral("memo"), QStringLiteral("n%1").arg(i),
                                        QStringLiteral("A note with a long title %1").arg(i)));
    // With the four already open there are now 16 tabs, and the window is halved to 500 pixels.
    window.resize(500, 400);
    area->setGeometry(window.rect());
    tessarine_testing::drainEvents();
    overflow = area->groupViewFor(QStringLiteral("scene:a"))->findChild<QToolButton*>(QStringLiteral("dockOverflow"));
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return overflow->isVisible(); }));
}

TEST_F(DockAreaTest, ManyTabsKeepTheirWholeLabelsAndTheBarScrolls) {
    const QStringList titles{QStringLiteral("Harbour"),      QStringLiteral("Market"),       QStringLiteral("Lighthouse"),
                             QStringLiteral("Salt & Iron"),  QStringLiteral("Tide Tables"),  QStringLiteral("Ports"),
                             QStringLiteral("The Crossing"), QStringLiteral("Storm Season"), QStringLiteral("Landfall")};
    for (int i = 0; i < int(titles.size()); ++i)
        controller.openTab(WorkspaceTab(QStringLiteral("memo"), QStringLiteral("t%1").arg(i), titles[i]));
    tessarine_testing::drainEvents();
    QTabBar* bar = area->tabBarFor(QStringLiteral("memo:t0"));
    ASSERT_TRUE(bar);
    // Has to stop the test on a mismatch, since the loop uses bar positions as indexes into
    // titles.
    ASSERT_EQ(bar->count(), titles.size());
    for (int i = 0; i < bar->count(); ++i) {
        // "&" stays itself: doubled for the bar, which would take it as a shortcut mark.
        EXPECT_EQ(bar->tabText(i), QString(titles[i]).replace(u'&', QStringLiteral("&&")));
        EXPECT_EQ(bar->tabToolTip(i), titles[i]);
    }
    // A title longer than a tab may grow is cut, with the whole of it in the tooltip.
    const QString longTitle = QStringLiteral("Corkboard \u2014 A draft whose name goes on and on past any tab");
    controller.openTab(WorkspaceTab(QStringLiteral("pinBoard"), QStringLiteral("d"), longTitle));
    tessarine_testing::drainEvents();
    bar = area->tabBarFor(QStringLiteral("pinBoard:d"));
    ASSERT_TRUE(bar);
    const int last = bar->count() - 1;
    // 0x2026 is the single ellipsis character; the label is printed if the check fails.
    EXPECT_TRUE(bar->tabText(last).endsWith(QChar(0x2026))) << bar->tabText(last).toStdString();
    EXPECT_EQ(bar->tabToolTip(last), longTitle);
    saveDockShot(window, "dock_many_tabs");
}

TEST_F(DockAreaTest, AReloadBuildsTheShownTabAnew) {
    openFour();
    QWidget* before = controller.contentFor(QStringLiteral("chapter:k"));
    // QPointer turns null when the widget is destroyed, whereas the raw pointer would dangle.
    QPointer<QWidget> watch = before;
    controller.bumpReload(QStringLiteral("chapter:k"));
    tessarine_testing::drainEvents();
    // One build from opening the tabs and one from the reload.
    EXPECT_EQ(built[QStringLiteral("chapter:k")], 2);
    QWidget* after = controller.contentFor(QStringLiteral("chapter:k"));
    EXPECT_NE(after, nullptr);
    EXPECT_TRUE(after->isVisible());
    // Waits, because the old widget may be deleted later than the new one appears.
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return watch.isNull(); }));
}
