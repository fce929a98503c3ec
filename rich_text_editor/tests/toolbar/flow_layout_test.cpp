#include "toolbar/flow_layout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

using rich_text_editor::FlowLayout;

namespace {

// A host holding fixed-size boxes in a flow; the boxes' places are read after a layout pass.
struct Flow {
    QWidget host;
    FlowLayout* layout;
    std::vector<QWidget*> boxes;

    Flow(int spacing, int runSpacing, FlowLayout::Runs runs, const std::vector<QSize>& sizes) {
        layout = new FlowLayout(&host, spacing, runSpacing, runs);
        for (const QSize& size : sizes) {
            auto* box = new QWidget(&host);
            box->setFixedSize(size);
            layout->addWidget(box);
            boxes.push_back(box);
        }
    }
    // Lays the boxes out in the width, as a parent layout would.
    void layOut(int width) { layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width))); }
    QPoint at(std::size_t i) const { return boxes[i]->geometry().topLeft(); }
};

struct Case {
    const char* what;
    FlowLayout::Runs runs;
    int spacing;
    int runSpacing;
    std::vector<QSize> sizes;
    int width;
    std::vector<QPoint> places;
    int height;
    int rows;
};

class FlowLayoutCases : public ::testing::TestWithParam<Case> {};

TEST_P(FlowLayoutCases, PlacesEachBox) {
    const Case& c = GetParam();
    Flow flow(c.spacing, c.runSpacing, c.runs, c.sizes);
    EXPECT_EQ(flow.layout->heightForWidth(c.width), c.height);
    EXPECT_EQ(flow.layout->rowsAt(c.width), c.rows);
    flow.layOut(c.width);
    for (std::size_t i = 0; i < c.places.size(); ++i) EXPECT_EQ(flow.at(i), c.places[i]) << "box " << i;
}

const QSize card(100, 40);

INSTANTIATE_TEST_SUITE_P(
    Runs, FlowLayoutCases,
    ::testing::Values(
        // Cards from the left: three fit in 320 (100 + 10 + 100 + 10 + 100), the fourth wraps.
        Case{"fromStartWraps", FlowLayout::Runs::fromStart, 10, -1, {card, card, card, card}, 320,
             {{0, 0}, {110, 0}, {220, 0}, {0, 50}}, 90, 2},
        // One pixel less and the third wraps too.
        Case{"fromStartOnePixelShort", FlowLayout::Runs::fromStart, 10, -1, {card, card, card}, 319,
             {{0, 0}, {110, 0}, {0, 50}}, 90, 2},
        // Items of a row sit at its top; the next row starts below the tallest.
        Case{"fromStartTopAligned", FlowLayout::Runs::fromStart, 8, -1, {QSize(50, 20), QSize(50, 60), QSize(50, 20)},
             110, {{0, 0}, {58, 0}, {0, 68}}, 88, 2},
        // An item wider than the row still takes a row of its own.
        Case{"fromStartTooWide", FlowLayout::Runs::fromStart, 10, -1, {QSize(500, 30), card}, 200,
             {{0, 0}, {0, 40}}, 80, 2},
        // The toolbar: each run centred along the row, its items centred down it, rows 4 apart.
        Case{"centred", FlowLayout::Runs::centred, 4, 4, {QSize(30, 20), QSize(30, 30), QSize(30, 20)}, 80,
             {{8, 5}, {42, 0}, {25, 34}}, 54, 2},
        // Rows further apart than the items.
        Case{"runSpacing", FlowLayout::Runs::fromStart, 4, 12, {card, card}, 150, {{0, 0}, {0, 52}}, 92, 2},
        Case{"empty", FlowLayout::Runs::fromStart, 10, -1, {}, 300, {}, 0, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(FlowLayout, HiddenItemsTakeNoRoom) {
    Flow flow(10, -1, FlowLayout::Runs::fromStart, {card, card, card});
    flow.boxes[1]->hide();
    EXPECT_EQ(flow.layout->rowsAt(210), 1);
    flow.layOut(210);
    EXPECT_EQ(flow.at(2), QPoint(110, 0));
    flow.boxes[0]->hide();
    flow.boxes[2]->hide();
    EXPECT_EQ(flow.layout->rowsAt(210), 0);
    EXPECT_EQ(flow.layout->heightForWidth(210), 0);
}

TEST(FlowLayout, MarginsFrameTheRows) {
    Flow flow(10, -1, FlowLayout::Runs::fromStart, {card, card});
    flow.layout->setContentsMargins(5, 7, 5, 3);
    // 210 less the side margins leaves 200: the second card wraps.
    EXPECT_EQ(flow.layout->heightForWidth(210), 7 + 40 + 10 + 40 + 3);
    flow.layOut(210);
    EXPECT_EQ(flow.at(0), QPoint(5, 7));
    EXPECT_EQ(flow.at(1), QPoint(5, 57));
}

TEST(FlowLayout, CentredAsksForOneRunFromStartForTheWidestItem) {
    const std::vector<QSize> sizes{QSize(30, 20), QSize(50, 30)};
    Flow centred(4, 4, FlowLayout::Runs::centred, sizes);
    EXPECT_EQ(centred.layout->sizeHint(), QSize(84, 30));
    Flow fromStart(4, 4, FlowLayout::Runs::fromStart, sizes);
    EXPECT_EQ(fromStart.layout->sizeHint(), QSize(50, 30));
    EXPECT_EQ(fromStart.layout->minimumSize(), QSize(50, 30));
}

TEST(FlowLayout, TakenItemsLeaveTheFlow) {
    Flow flow(10, -1, FlowLayout::Runs::fromStart, {card, card});
    EXPECT_EQ(flow.layout->count(), 2);
    delete flow.layout->takeAt(0);
    EXPECT_EQ(flow.layout->count(), 1);
    EXPECT_EQ(flow.layout->takeAt(5), nullptr);
    EXPECT_EQ(flow.layout->itemAt(-1), nullptr);
    flow.layOut(300);
    EXPECT_EQ(flow.at(1), QPoint(0, 0));
}

}  // namespace
