/*
 * Drives the reading order panel with real mouse events and looks at the page it hands back. A
 * test builds a page, shows the panel, drags a row in one of its two lists and waits for the
 * callback, whose page carries the new numbers. The panel has to be exposed before a drag, because
 * the rows' places on screen are taken from the shown view. Two tests also save a picture of the
 * panel.
 */
#include "features/comics/comic_reading_order_panel.h"

#include "test_wait.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

// mkpath() makes missing parent folders and is content with a folder that exists. Without it,
// saving into a missing folder would fail.
QString screenshotPath(const QString& name) {
    const QString folder = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Needs a count of at least 1, as the balloon goes into panel 0. The page's own text has reading
// order 0 and the balloon 1, so a list of both shows the text first although the two have
// different owners.
ComicPageData pageOfPanels(int count) {
    ComicPageData page;
    page.id = "page";
    for (int i = 0; i < count; ++i) {
        ComicPanelData panel;
        panel.id = "panel-" + std::to_string(i);
        panel.sortOrder = i;
        panel.readingOrder = i;
        page.panels.push_back(panel);
    }
    ComicElementData balloon;
    balloon.id = "balloon";
    balloon.type = ComicElementType::balloon;
    balloon.text = "Where were you when the lights went out over the harbour?";
    balloon.panelId = "panel-0";
    balloon.readingOrder = 1;
    page.panels[0].elements.push_back(balloon);
    ComicElementData text;
    text.id = "text";
    text.type = ComicElementType::text;
    text.readingOrder = 0;
    page.elements.push_back(text);
    return page;
}

std::vector<QString> rowTitles(QListView* view) {
    std::vector<QString> out;
    for (int r = 0; r < view->model()->rowCount(); ++r) out.push_back(view->model()->index(r, 0).data().toString());
    return out;
}

// Lets go 8 pixels above the middle of the target row, in its upper half, so the drop counts as
// before that row. The pointer passes the halfway point first, so the view sees it travel while
// the button is down.
void dragRow(QListView* view, int from, int to) {
    const QPoint start = view->visualRect(view->model()->index(from, 0)).center();
    const QPoint end = view->visualRect(view->model()->index(to, 0)).center() - QPoint(0, 8);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(view->viewport(), (start + end) / 2);
    QTest::mouseMove(view->viewport(), end);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, end);
}

TEST(ComicReadingOrderPanel, DraggingTheLastPanelToTheTopRenumbersThePanels) {
    const int n = 5;
    std::optional<ComicPageData> changed;
    ComicReadingOrderPanel* panelPtr = nullptr;
    // The callback needs the panel it is being handed to, which does not exist yet. It goes
    // through panelPtr, which is set right after the construction and before a drag can call back.
    ComicReadingOrderPanel panel(pageOfPanels(n), [&](const ComicPageData& page) {
        changed = page;
        panelPtr->setPage(page);  // the owner rebuilds the panel from the updated page
    });
    panelPtr = &panel;
    panel.resize(300, 560);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QListView* list = panel.panelList();
    ASSERT_EQ(list->model()->rowCount(), n);
    EXPECT_EQ(list->model()->index(n - 1, 0).data(ComicReadingOrderPanel::kKeyRole).toString(),
              QStringLiteral("comic-order-panel-panel-4"));

    dragRow(list, n - 1, 0);

    // The change may arrive after the release has been handled, so the test waits for it and does
    // not read it at once.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return changed.has_value(); }));
    std::vector<std::int64_t> orders;
    for (const auto& p : changed->panels) orders.push_back(p.readingOrder);
    // Row 4 moved to the front gives the row order 4, 0, 1, 2, 3. Panel 0 now stands at place 1,
    // panel 3 at place 4 and panel 4 at place 0.
    EXPECT_EQ(orders, (std::vector<std::int64_t>{1, 2, 3, 4, 0}));  // by sort order: the last reads first
    for (int i = 0; i < n; ++i) EXPECT_EQ(changed->panels[static_cast<std::size_t>(i)].sortOrder, i);
    // Titles follow the sort order, so the moved row keeps "Panel 5".
    const auto titles = rowTitles(list);
    EXPECT_EQ(titles.front(), QStringLiteral("Panel 5"));
    EXPECT_EQ(titles[1], QStringLiteral("Panel 1"));
    EXPECT_EQ(titles.back(), QStringLiteral("Panel 4"));
    EXPECT_EQ(changed->elements[0].readingOrder, 0);  // elements are not touched

    // The element list reads the page's and the panels' elements together; long labels are cut.
    const auto elements = rowTitles(panel.elementList());
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0], QStringLiteral("Page text"));
    // 32 characters of the text are kept, up to the "w" of "went", and the ellipsis follows them.
    EXPECT_EQ(elements[1], QStringLiteral("Balloon: Where were you when the lights w") + QChar(0x2026));
    EXPECT_EQ(panel.elementList()->model()->index(1, 0).data(ComicReadingOrderPanel::kSubtitleRole).toString(),
              QStringLiteral("Panel 1"));
    tessarine_testing::drainEvents();
    ASSERT_TRUE(panel.grab().save(screenshotPath(QStringLiteral("order_panel_after_drag.png"))));
}

TEST(ComicReadingOrderPanel, DraggingAnElementRenumbersAllElements) {
    std::optional<ComicPageData> changed;
    // The callback only stores the page and does not set it on the panel again, so this test sees
    // the renumbering alone.
    ComicReadingOrderPanel panel(pageOfPanels(2), [&](const ComicPageData& page) { changed = page; });
    panel.resize(300, 480);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    dragRow(panel.elementList(), 1, 0);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return changed.has_value(); }));
    EXPECT_EQ(changed->panels[0].elements[0].readingOrder, 0);
    EXPECT_EQ(changed->elements[0].readingOrder, 1);
    // A press and release on one row is no move.
    changed.reset();
    dragRow(panel.elementList(), 0, 0);
    tessarine_testing::drainEvents();
    // Events are drained first. Without that, a late callback would come after this line and the
    // check would pass too early.
    EXPECT_FALSE(changed.has_value());
}

TEST(ComicReadingOrderPanel, AnEmptyPageSaysSo) {
    ComicReadingOrderPanel panel(ComicPageData{}, nullptr);
    panel.resize(300, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // findChildren() returns hidden labels too, so only the visible ones are collected. A message
    // that exists but is not shown does not count.
    std::vector<QString> shown;
    for (auto* label : panel.findChildren<QLabel*>())
        if (label->isVisible()) shown.push_back(label->text());
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("No panels on this page.")), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("No readable elements on this page.")), shown.end());
    EXPECT_FALSE(panel.panelList()->isVisible());
    ASSERT_TRUE(panel.grab().save(screenshotPath(QStringLiteral("order_panel_empty.png"))));
}

}  // namespace
}  // namespace tessarine_studio
