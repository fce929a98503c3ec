/*
 * Drives the illustration browser as a real widget and checks what it shows and which actions it
 * calls. A probe supplies the actions and writes each call into a list, so a test can click and
 * then compare the calls with their assets and order. Tests about geometry or painting size and
 * show the widget first, because the list view's rectangles depend on its layout; the others work
 * on a browser that is never shown. Pictures come from a callback, which some tests leave empty
 * and others replace with a fixed or failing one.
 */
#include "features/illustrations/illustration_asset_browser.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "test_wait.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::IllustrationAsset;

// Assets differ by name and age alone. The time is given in seconds and stored in microseconds, so
// 10 becomes 10,000,000.
IllustrationAsset asset(const char* name, std::int64_t secondsAfterEpoch) {
    IllustrationAsset a;
    a.originalFileName = name;
    a.pixelWidth = 64;
    a.pixelHeight = 48;
    a.storagePath = std::string("files/") + name;
    a.createdAt = DateTime::fromMicrosecondsSinceEpoch(secondsAfterEpoch * 1'000'000);
    return a;
}

// Records calls as texts such as "insert a.png". The actions hold a pointer to the probe, so it
// must outlive the browser; the tests ensure this by declaring it first.
struct BrowserProbe {
    std::vector<std::string> calls;
    IllustrationAssetBrowser::Actions actions(bool withAi) {
        IllustrationAssetBrowser::Actions a;
        a.upload = [this] { calls.push_back("upload"); };
        a.insert = [this](const IllustrationAsset& x) { calls.push_back("insert " + x.originalFileName); };
        a.remove = [this](const IllustrationAsset& x) { calls.push_back("delete " + x.originalFileName); };
        a.editAltText = [this](const IllustrationAsset& x) { calls.push_back("alt " + x.originalFileName); };
        // Without AI these three stay unset, and the browser is expected to leave out their
        // buttons.
        if (withAi) {
            a.generate = [this] { calls.push_back("generate"); };
            a.illustrateThisPage = [this] { calls.push_back("page"); };
            a.generateAllPages = [this] { calls.push_back("all"); };
        }
        return a;
    }
};

// Looks up each known tooltip and keeps those with a button. The result follows this list's order,
// so it says nothing about the order on screen.
QStringList headerTooltips(const IllustrationAssetBrowser& browser) {
    QStringList out;
    for (const char* tip : {"Generate with AI", "Illustrate this page", "Generate all pages", "Upload illustration"})
        if (browser.headerButton(QString::fromLatin1(tip))) out << QString::fromLatin1(tip);
    return out;
}

TEST(IllustrationAssetBrowser, TheComicsLibraryHasNoAiButtonsThePictureBooksHasAll) {
    BrowserProbe probe;
    IllustrationAssetBrowser comic(probe.actions(false), {});
    EXPECT_EQ(headerTooltips(comic), QStringList{QStringLiteral("Upload illustration")});
    IllustrationAssetBrowser book(probe.actions(true), {});
    EXPECT_EQ(headerTooltips(book).size(), 4);
    // The recorded order below comes from this click order, which shows that each button is wired
    // to its own action.
    for (const char* tip : {"Generate with AI", "Illustrate this page", "Generate all pages", "Upload illustration"})
        book.headerButton(QString::fromLatin1(tip))->click();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"generate", "page", "all", "upload"}));
}

// The lightest colour an icon is drawn in.
QColor inkOf(const QIcon& icon) {
    const QImage image = icon.pixmap(20, 20).toImage();
    // With no opaque pixel the answer stays black, lightness 0, so an empty icon fails the checks
    // below instead of slipping through.
    QColor lightest(Qt::black);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Faint pixels at the smoothed edges are skipped; what counts is the ink that is
            // nearly opaque.
            if (c.alpha() > 200 && c.lightness() > lightest.lightness()) lightest = c;
        }
    return lightest;
}

TEST(IllustrationAssetBrowser, HeaderIconsAreLightForTheDarkRailWhateverThePalette) {
    BrowserProbe probe;
    IllustrationAssetBrowser browser(probe.actions(true), {});
    for (const char* tip : {"Generate with AI", "Illustrate this page", "Generate all pages", "Upload illustration"})
        EXPECT_GT(inkOf(browser.headerButton(QString::fromLatin1(tip))->icon()).lightness(), 200) << tip;
    // The upload button is measured again in its busy state, as its icon must stay light there
    // too.
    browser.setUploading(true);
    EXPECT_GT(inkOf(browser.headerButton(QStringLiteral("Upload illustration"))->icon()).lightness(), 200);
}

TEST(IllustrationAssetBrowser, NewestFirstWhateverTheOrderGiven) {
    BrowserProbe probe;
    IllustrationAssetBrowser browser(probe.actions(false), {});
    // Given as 10, 30, 20, they must be shown as 30, 20, 10.
    browser.setAssets({asset("old.png", 10), asset("newest.png", 30), asset("middle.png", 20)});
    ASSERT_EQ(browser.shownAssets().size(), 3u);
    EXPECT_EQ(browser.shownAssets()[0].originalFileName, "newest.png");
    EXPECT_EQ(browser.shownAssets()[1].originalFileName, "middle.png");
    EXPECT_EQ(browser.shownAssets()[2].originalFileName, "old.png");
    EXPECT_EQ(browser.tiles()->model()->rowCount(), 3);
    // Equal times keep the order given; a new list replaces the rows.
    browser.setAssets({asset("first.png", 5), asset("second.png", 5), asset("later.png", 6)});
    // Three rows, not six: setAssets replaces the list and does not add to it.
    ASSERT_EQ(browser.tiles()->model()->rowCount(), 3);
    EXPECT_EQ(browser.shownAssets()[0].originalFileName, "later.png");
    EXPECT_EQ(browser.shownAssets()[1].originalFileName, "first.png");
    EXPECT_EQ(browser.shownAssets()[2].originalFileName, "second.png");
    // The model's rows must follow the same order as shownAssets(), or a click would reach the
    // wrong asset.
    EXPECT_EQ(browser.tiles()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("first.png"));
}

TEST(IllustrationAssetBrowser, UploadingDisablesTheHeaderButtonButNotTheEmptyStatesButton) {
    BrowserProbe probe;
    IllustrationAssetBrowser browser(probe.actions(false), {});
    browser.setUploading(true);
    EXPECT_FALSE(browser.headerButton(QStringLiteral("Upload illustration"))->isEnabled());
    // The empty state's button still calls the upload action during an upload, so whoever supplies
    // that action has to expect a second call.
    EXPECT_TRUE(browser.emptyUploadButton()->isEnabled());
    browser.emptyUploadButton()->click();
    EXPECT_EQ(probe.calls, std::vector<std::string>{"upload"});
    browser.setUploading(false);
    EXPECT_TRUE(browser.headerButton(QStringLiteral("Upload illustration"))->isEnabled());
    browser.setErrorText(QStringLiteral("Upload failed: too big"));
    // isHidden() reads the label's own flag. isVisible() would be false here in either case, since
    // the browser itself is never shown.
    EXPECT_FALSE(browser.errorLabel()->isHidden());
    EXPECT_EQ(browser.errorLabel()->text(), QStringLiteral("Upload failed: too big"));
    browser.setErrorText(std::nullopt);
    EXPECT_TRUE(browser.errorLabel()->isHidden());
}

TEST(IllustrationAssetBrowser, ATilesButtonsAndItsPictureCallTheirActionsWithItsAsset) {
    BrowserProbe probe;
    IllustrationAssetBrowser browser(probe.actions(false), {});
    browser.resize(360, 600);
    // b.png is newer and takes row 0, so row 1, clicked below, is a.png.
    browser.setAssets({asset("a.png", 10), asset("b.png", 20)});
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    QListView* list = browser.tiles();
    const QModelIndex second = list->model()->index(1, 0);
    // A cell includes a gap of 10 pixels at its right and bottom; taking it off leaves the painted
    // tile, which tileButtonRect expects.
    const QRect tile = list->visualRect(second).adjusted(0, 0, -10, -10);
    // A point on the picture, away from both buttons, means insert.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tile.topLeft() + QPoint(30, 30));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(tile, IllustrationAssetBrowser::TileButton::altText).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(tile, IllustrationAssetBrowser::TileButton::remove).center());
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"insert a.png", "alt a.png", "delete a.png"}));
}

// Two columns of tiles at any width the library is given, the tiles widening or narrowing to fill
// the row; with enough of them to scroll, the scroll bar takes no column away.
TEST(IllustrationAssetBrowser, TilesStandInTwoColumnsAtAnyWidth) {
    // Pairs of width and tile count: 3 tiles fit without scrolling at these sizes, and 24 call for
    // the scroll bar.
    const struct {
        int width;
        std::size_t assets;
    } cases[] = {
        {200, 3},   // narrower than the rail
        {288, 3},   // the rail panel at the smaller interface scale
        {320, 3},   // the studios' rail panel
        {320, 24},  // the same, scrolling
        {368, 24},  // the rail panel at the larger interface scale
        {700, 24},
    };
    for (const auto& c : cases) {
        BrowserProbe probe;
        IllustrationAssetBrowser browser(probe.actions(false), {});
        browser.resize(c.width, 600);
        std::vector<IllustrationAsset> assets;
        for (std::size_t i = 0; i < c.assets; ++i) assets.push_back(asset("picture.png", std::int64_t(i)));
        browser.setAssets(assets);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        QListView* list = browser.tiles();
        // The list may lay out its items after the window is exposed, so the rectangles are read
        // once the first one is valid.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] {
            return list->visualRect(list->model()->index(0, 0)).isValid();
        }));
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRect second = list->visualRect(list->model()->index(1, 0));
        const QRect third = list->visualRect(list->model()->index(2, 0));
        // Second beside the first and third back at the left edge, one row down: together these
        // prove exactly two columns.
        EXPECT_EQ(second.top(), first.top()) << c.width << " wide, " << c.assets << " tiles";
        EXPECT_GT(second.left(), first.right()) << c.width;
        EXPECT_EQ(third.left(), first.left()) << c.width;
        EXPECT_GT(third.top(), first.bottom()) << c.width;
        const QRect tile = first.adjusted(0, 0, -10, -10);
        // Width to height without the gap: a tile 140 wide would be about 179 high.
        EXPECT_NEAR(double(tile.width()) / tile.height(), 0.78, 0.01) << c.width;
        // The row fills the width the list keeps beside room for its scroll bar.
        const int room = list->maximumViewportSize().width() -
                         list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
        EXPECT_LE(second.right(), list->viewport()->width()) << c.width;
        // `room` takes the bar's width off whether or not a bar is shown, so short and long lists
        // are held to the same measure. The row may fall up to 4 pixels short of it.
        EXPECT_GE(second.right(), room - 4) << c.width;
    }
}

// The picture fills its part of the tile to the edges, rounded at the top corners: a copy below the
// corners and a curved strip above them meet without a seam.
TEST(IllustrationAssetBrowser, APictureFillsTheTopOfItsTileUpToTheRoundedCorners) {
    BrowserProbe probe;
    // One flat colour keeps its value however the picture is scaled or cropped, which allows exact
    // pixel comparisons.
    QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x2B, 0x4C, 0x7E));
    IllustrationAssetBrowser browser(probe.actions(false),
                                     [&picture](const IllustrationAsset&, bool*) { return picture; });
    browser.resize(360, 500);
    browser.setAssets({asset("river.png", 10)});
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    QListView* tiles = browser.tiles();
    const QImage shown = tiles->viewport()->grab().toImage();
    const QRect tile = tiles->visualRect(tiles->model()->index(0, 0)).adjusted(0, 0, -10, -10);
    // The lowest 44 pixels of the tile belong to its caption.
    const int pictureBottom = tile.bottom() - 44;
    // The points test the top edge, rows 9 and 10 on either side of the seam, the left and right
    // edges, and the last row of the picture.
    for (const QPoint at : {QPoint(tile.center().x(), tile.top()), QPoint(tile.center().x(), tile.top() + 9),
                            QPoint(tile.center().x(), tile.top() + 10), QPoint(tile.left(), tile.center().y()),
                            QPoint(tile.right(), tile.top() + 20), QPoint(tile.center().x(), pictureBottom)})
        EXPECT_EQ(shown.pixelColor(at).rgb(), picture.pixelColor(0, 0).rgb()) << at.x() << "," << at.y();
    // The corner itself lies outside the rounded tile.
    EXPECT_NE(shown.pixelColor(tile.topLeft()).rgb(), picture.pixelColor(0, 0).rgb());
    EXPECT_NE(shown.pixelColor(tile.center().x(), pictureBottom + 2).rgb(), picture.pixelColor(0, 0).rgb());
}

TEST(IllustrationAssetBrowser, APictureThatCannotBeHadShowsTheTileAllTheSame) {
    BrowserProbe probe;
    int asked = 0;
    IllustrationAssetBrowser browser(probe.actions(false), [&asked](const IllustrationAsset&, bool* failed) {
        ++asked;
        // The browser may ask without wanting to know about failure, so the pointer is tested
        // before it is written.
        if (failed) *failed = true;
        return QImage();
    });
    browser.resize(360, 400);
    browser.setAssets({asset("broken.png", 10)});
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    // Forces a paint, which is when the picture is asked for. Repaints may ask again, so the count
    // is checked as above 0 and not as exactly 1.
    browser.grab();
    EXPECT_GT(asked, 0);
    EXPECT_EQ(browser.tiles()->model()->rowCount(), 1);
}

}  // namespace
}  // namespace tessarine_studio
