// The history panel's tiles built over several turns, and the rounded panel drawn from its cached
// corners against the same shape drawn whole.
#include "features/tools/history_panel.h"
#include "features/tools/tool_widgets.h"

#include "test_wait.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessarine_studio::tools {
namespace history_panel_ui {
namespace {

using tessarine_testing::waitUntil;

// A tile of a fixed height that tells which entry it was made for, with one lit-only action.
class PlainTile final : public HoverTile {
public:
    PlainTile(std::size_t index, QWidget* parent)
        : HoverTile(QColor(0x63, 0x66, 0xF1), parent), index(index), action(new QToolButton(this)) {
        addAction(action);
    }
    QSize sizeHint() const override { return {300, 100}; }
    std::size_t index;
    QToolButton* action;
};

QStringList idsOf(int count, const QString& prefix = QStringLiteral("e")) {
    QStringList ids;
    for (int i = 0; i < count; ++i) ids << prefix + QString::number(i);
    return ids;
}

struct Panel {
    QWidget window;
    HistoryPanel* panel;
    int made = 0;
    Panel() : panel(new HistoryPanel(QColor(0x63, 0x66, 0xF1), {}, &window)) {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(600, 500);
        panel->setGeometry(window.rect());
        window.show();
        panel->setEntries({}, {}, false, false);
        QApplication::processEvents();
    }
    HistoryPanel::TileMaker maker() {
        return [this](std::size_t i, QWidget* parent) -> HoverTile* {
            ++made;
            return new PlainTile(i, parent);
        };
    }
};

TEST(HistoryPanelTest, BuildsTheTilesThatShowFirstAndTheRestOverLaterTurns) {
    Panel f;
    f.panel->setEntries(idsOf(60), f.maker(), false, false);
    // A view's worth at once, not the whole history.
    const qsizetype first = f.panel->tiles().size();
    EXPECT_GE(first, 4);
    EXPECT_LT(first, 20);
    EXPECT_TRUE(f.panel->isBuilding());
    ASSERT_TRUE(waitUntil([&] { return !f.panel->isBuilding(); }));
    const QList<HoverTile*> tiles = f.panel->tiles();
    ASSERT_EQ(tiles.size(), 60);
    for (qsizetype i = 0; i < tiles.size(); ++i) EXPECT_EQ(static_cast<PlainTile*>(tiles[i])->index, std::size_t(i));
    EXPECT_EQ(f.made, 60);
    // The same entries again: nothing is made anew.
    f.panel->setEntries(idsOf(60), f.maker(), false, false);
    EXPECT_EQ(f.made, 60);
}

TEST(HistoryPanelTest, TilesBuiltLaterTakeTheNarrowWindowsActions) {
    Panel f;
    const auto actionsShown = [&] {
        int shown = 0;
        for (HoverTile* tile : f.panel->tiles()) shown += static_cast<PlainTile*>(tile)->action->isHidden() ? 0 : 1;
        return shown;
    };
    f.panel->setEntries(idsOf(30), f.maker(), false, true);
    ASSERT_TRUE(waitUntil([&] { return !f.panel->isBuilding(); }));
    EXPECT_EQ(actionsShown(), 30);  // a narrow window shows them without the pointer
    // New entries on a wide window, turned narrow while their tiles still come: all follow.
    f.panel->setEntries(idsOf(30, QStringLiteral("n")), f.maker(), false, false);
    ASSERT_TRUE(f.panel->isBuilding());
    EXPECT_EQ(actionsShown(), 0);
    f.panel->setEntries(idsOf(30, QStringLiteral("n")), f.maker(), false, true);
    ASSERT_TRUE(waitUntil([&] { return !f.panel->isBuilding(); }));
    EXPECT_EQ(f.panel->tiles().size(), 30);
    EXPECT_EQ(actionsShown(), 30);
}

TEST(HistoryPanelTest, ChangedEntriesStopTheOldMaker) {
    Panel f;
    int oldMade = 0;
    bool reachedPastTheEnd = false;
    auto entries = std::make_shared<int>(60);
    f.panel->setEntries(idsOf(60), [&, entries](std::size_t i, QWidget* parent) -> HoverTile* {
        ++oldMade;
        if (int(i) >= *entries) reachedPastTheEnd = true;
        return new PlainTile(i, parent);
    }, false, false);
    ASSERT_TRUE(f.panel->isBuilding());
    // The history shrinks while its tiles are still coming; a load is under way.
    *entries = 0;
    f.panel->setEntries({}, f.maker(), true, false);
    EXPECT_TRUE(f.panel->showsSpinner());
    EXPECT_FALSE(f.panel->isBuilding());
    const int before = oldMade;
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(oldMade, before);
    // The new entries are built by the new maker alone.
    f.panel->setEntries(idsOf(3, QStringLiteral("x")), f.maker(), false, false);
    ASSERT_TRUE(waitUntil([&] { return !f.panel->isBuilding() && f.panel->tiles().size() == 3; }));
    EXPECT_EQ(oldMade, before);
    EXPECT_EQ(f.made, 3);
    EXPECT_FALSE(reachedPastTheEnd);
}

TEST(HistoryPanelTest, ALoadOfTheSameEntriesFinishesTheTilesWithTheNewMaker) {
    Panel f;
    f.panel->setEntries(idsOf(40), f.maker(), false, false);
    const qsizetype first = f.panel->tiles().size();
    // Reloading with the same entries: the spinner, then the list goes on where it was.
    f.panel->setEntries(idsOf(40), f.maker(), true, false);
    f.panel->setEntries(idsOf(40), f.maker(), false, false);
    ASSERT_TRUE(waitUntil([&] { return !f.panel->isBuilding(); }));
    EXPECT_GT(f.panel->tiles().size(), first);
    EXPECT_EQ(f.panel->tiles().size(), 40);
    EXPECT_EQ(f.made, 40);
}

// The largest difference of any channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                              std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
        }
    }
    return worst;
}

// A cover's thumbnail is made at twice its size, for sharp screens; on a screen of scale 1 it is
// scaled down smoothly, not by dropping every other pixel column.
TEST(CoverHistoryTileTest, AThumbnailMadeForSharpScreensDrawsSmoothlyAtScaleOne) {
    QImage stripes(160, 160, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y) stripes.setPixel(x, y, x % 2 ? 0xFFFFFFFF : 0xFF000000);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        stripes.save(&buffer, "PNG");
    }
    auto entries = std::make_shared<std::vector<cover_art::CoverArtGeneratorHistory>>(1);
    (*entries)[0].imageSize = "Square";
    (*entries)[0].imageBase64 = png.toBase64().toStdString();
    CoverThumbnails thumbnails;
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* tile = new CoverHistoryTile(entries, 0, QColor(0x63, 0x66, 0xF1), thumbnails, {}, {}, &window);
    tile->resize(tile->sizeHint());
    window.resize(tile->sizeHint());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return tile->hasThumbnail(); }));
    ASSERT_EQ(tile->devicePixelRatioF(), 1.0);
    const QImage shown = tile->grab().toImage();
    // The middle of the thumbnail: 12 in from the left, 10 down, 80 by 80.
    for (const QPoint at : {QPoint(12 + 40, 10 + 40), QPoint(12 + 41, 10 + 20), QPoint(12 + 20, 10 + 61)}) {
        const int grey = qGray(shown.pixel(at));
        EXPECT_GT(grey, 60) << at.x() << "," << at.y() << " drawn as a black column";
        EXPECT_LT(grey, 195) << at.x() << "," << at.y() << " drawn as a white column";
    }
}

TEST(RoundedPanelTest, LooksAsTheShapeDrawnWhole) {
    struct Case {
        QSize size;
        int radius;
        qreal ratio;
        QColor fill;
        QColor border;
    };
    const Case cases[] = {
        {{420, 130}, 10, 1, QColor(20, 20, 40, 8), QColor(20, 20, 40, 20)},
        {{420, 130}, 10, 2, QColor(20, 20, 40, 8), QColor(0x63, 0x66, 0xF1, 115)},
        {{360, 240}, 12, 1, QColor(Qt::white), QColor(20, 20, 40, 26)},
        {{360, 240}, 12, 2, QColor(0xF7, 0xF7, 0xFC), QColor(20, 20, 40, 26)},
        {{30, 30}, 12, 1, QColor(Qt::white), QColor(20, 20, 40, 26)},  // smaller than its corners
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.size.width()).arg(c.size.height()).arg(c.ratio).toStdString());
        const auto canvas = [&] {
            QImage image(c.size * c.ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(QColor(230, 235, 240));
            return image;
        };
        QImage whole = canvas();
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(c.fill);
            p.setPen(QPen(c.border, 1));
            p.drawRoundedRect(QRectF(QPointF(), QSizeF(c.size)).adjusted(0.5, 0.5, -0.5, -0.5), c.radius, c.radius);
        }
        // Twice: the second from the kept corners.
        for (int turn = 0; turn < 2; ++turn) {
            QImage pieced = canvas();
            {
                QPainter p(&pieced);
                drawRoundedPanel(p, QRect(QPoint(), c.size), c.radius, c.fill, c.border);
            }
            EXPECT_LE(largestDifference(whole, pieced), 1);
        }
    }
}

TEST(RoundedPanelTest, FollowsThePaintersOffset) {
    QImage whole(200, 120, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    QImage pieced = whole;
    const QColor fill(20, 20, 40, 8), border(20, 20, 40, 20);
    {
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill);
        p.setPen(QPen(border, 1));
        p.drawRoundedRect(QRectF(30, 20, 150, 80).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    {
        QPainter p(&pieced);
        p.translate(30, 20);
        drawRoundedPanel(p, QRect(0, 0, 150, 80), 10, fill, border);
    }
    EXPECT_LE(largestDifference(whole, pieced), 1);
}

}  // namespace
}  // namespace history_panel_ui
}  // namespace tessarine_studio::tools
