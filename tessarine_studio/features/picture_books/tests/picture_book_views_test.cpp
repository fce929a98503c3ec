#include "features/picture_books/picture_book_inspector.h"
#include "features/picture_books/spread_thumbnail_rail.h"
#include "features/picture_books/tests/picture_book_test_records.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace test_records;
using tessarine_client::PictureBookPageElement;

QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>()) out << label->text();
    for (auto* button : root->findChildren<QPushButton*>()) out << button->text();
    return out;
}

struct InspectorProbe {
    std::vector<PictureBookPageElement> changes;
    std::vector<std::string> textChanges;
    int gestures = 0;
    int gestureEnds = 0;
    PictureBookInspector inspector{{.elementChanged = [this](const PictureBookPageElement& e) { changes.push_back(e); },
                                    .textChanged = [this](const std::string& t) { textChanges.push_back(t); },
                                    .gestureStarted = [this] { ++gestures; },
                                    .gestureEnded = [this] { ++gestureEnds; }}};
};

TEST(PictureBookInspector, NothingSelected) {
    InspectorProbe probe;
    probe.inspector.setElement(std::nullopt);
    EXPECT_TRUE(texts(probe.inspector.content()).contains(QStringLiteral("Select an illustration or text block to edit its layer.")));
}

TEST(PictureBookInspector, ATextBlockShowsItsStoryAndStyleButNoCrop) {
    InspectorProbe probe;
    auto text = textElement(1, 0);
    text.payloadJson = R"({"delta":"[{\"insert\":\"Hello\\n\"}]","style":{"fontSize":150},"alignment":"middle"})";
    text.geometryJson = R"({"x":0,"y":0,"width":1,"height":0.2,"rotationDegrees":270})";
    probe.inspector.setElement(text);
    const QStringList shown = texts(probe.inspector.content());
    EXPECT_TRUE(shown.contains(QStringLiteral("Text block")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Layer 1")));
    ASSERT_TRUE(probe.inspector.storyText());
    EXPECT_EQ(probe.inspector.storyText()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Font size")), QStringLiteral("96.0 pt"));
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Rotation")), QStringLiteral("180\u00B0"));
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Horizontal position")), QStringLiteral("0%"));
    EXPECT_FALSE(probe.inspector.slider(QStringLiteral("Crop zoom")));
    auto* alignment = probe.inspector.content()->findChild<QComboBox*>();
    ASSERT_TRUE(alignment);
    EXPECT_EQ(alignment->currentText(), QStringLiteral("Left"));
    EXPECT_TRUE(probe.changes.empty());  // showing changes nothing
}

TEST(PictureBookInspector, AnIllustrationShowsItsCropAndNoText) {
    InspectorProbe probe;
    probe.inspector.setElement(imageElement(2, 0, 77));
    EXPECT_TRUE(texts(probe.inspector.content()).contains(QStringLiteral("Illustration")));
    EXPECT_FALSE(probe.inspector.storyText());
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Crop zoom")), QStringLiteral("1.0\u00D7"));
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Crop horizontal")), QStringLiteral("0%"));
    EXPECT_FALSE(probe.inspector.slider(QStringLiteral("Font size")));
}

TEST(PictureBookInspector, ASliderDragIsOneGesture) {
    InspectorProbe probe;
    probe.inspector.setElement(imageElement(2, 0, 77));
    QSlider* width = probe.inspector.slider(QStringLiteral("Width"));
    ASSERT_TRUE(width);
    width->setSliderDown(true);  // pressed: the gesture starts
    for (int v : {100, 200, 300}) width->setValue(v);
    width->setSliderDown(false);  // released: it ends
    EXPECT_EQ(probe.gestures, 1);
    EXPECT_EQ(probe.gestureEnds, 1);
    ASSERT_EQ(probe.changes.size(), 3u);
    EXPECT_NEAR(PictureBookElementData::fromRecord(probe.changes.back()).frame.width, 0.01 + 0.99 * 0.3, 1e-9);
}

TEST(PictureBookInspector, TypingIsOneBurstUntilFocusLeaves) {
    InspectorProbe probe;
    QWidget window;
    probe.inspector.setParent(&window);
    window.show();
    probe.inspector.setElement(textElement(1, 0));
    QPlainTextEdit* story = probe.inspector.storyText();
    story->setFocus();
    QTest::keyClicks(story, QStringLiteral("abc"));
    EXPECT_EQ(probe.gestures, 1);
    EXPECT_EQ(probe.textChanges.size(), 3u);
    probe.inspector.setElement(textElement(3, 1));  // another selection ends the burst
    EXPECT_EQ(probe.gestureEnds, 1);
    probe.inspector.setParent(nullptr);
}

TEST(PictureBookInspector, AnUnreadableElementKeepsItsLayerButtons) {
    InspectorProbe probe;
    auto broken = textElement(1, 2);
    broken.geometryJson = "[1]";
    probe.inspector.setElement(broken);
    const QStringList shown = texts(probe.inspector.content());
    for (const char* label : {"Layer 3", "Backward", "Forward", "Remove from page"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(label))) << label;
    EXPECT_FALSE(probe.inspector.slider(QStringLiteral("Width")));
}

TEST(PictureBookInspector, Readouts) {
    EXPECT_EQ(PictureBookInspector::formatReadout(0.35, QStringLiteral("%")), QStringLiteral("35%"));
    EXPECT_EQ(PictureBookInspector::formatReadout(-12.4, QStringLiteral("\u00B0")), QStringLiteral("-12\u00B0"));
    EXPECT_EQ(PictureBookInspector::formatReadout(18, QStringLiteral(" pt")), QStringLiteral("18.0 pt"));
    EXPECT_EQ(PictureBookInspector::formatReadout(1.5, QStringLiteral("\u00D7")), QStringLiteral("1.5\u00D7"));
}

TEST(SpreadThumbnailRail, ListsSpreadsByOrderWithTheirCounts) {
    auto absent = spread(40, 3, {}, "facing");
    absent.pages.reset();
    const PictureBookSpreads spreads{spread(30, 2, {page(31, 0), page(32, 1), page(33, 2), page(34, 3), page(35, 4)}, "custom"),
                                     spread(10, 0, {page(11, 0)}), spread(20, 1, {}), absent};
    SpreadThumbnailRail rail({});
    rail.resize(224, 600);
    rail.setSpreads(spreads, uuid(10), nullptr);
    ASSERT_EQ(rail.rowCount(), 4);
    EXPECT_EQ(rail.rowTitle(0), QStringLiteral("Spread 1"));
    EXPECT_EQ(rail.rowCount(0), QStringLiteral("1 page"));
    EXPECT_EQ(rail.rowCount(1), QStringLiteral("0 pages"));
    EXPECT_EQ(rail.rowCount(2), QStringLiteral("5 pages"));
    EXPECT_EQ(rail.rowCount(3), QStringLiteral("2 pages"));
    EXPECT_TRUE(texts(&rail).contains(QStringLiteral("PAGES")));
    EXPECT_TRUE(texts(&rail).contains(QStringLiteral("Add spread")));
}

TEST(SpreadThumbnailRail, TappingACardSelectsItsSpread) {
    std::optional<tessarine_client::UuidValue> chosen;
    int added = 0;
    SpreadThumbnailRail rail({.select = [&](const tessarine_client::UuidValue& id) { chosen = id; }, .add = [&] { ++added; }});
    rail.resize(224, 600);
    rail.show();
    rail.setSpreads({spread(10, 0, {page(11, 0)}), spread(20, 1, {page(21, 0)})}, uuid(10), nullptr);
    const QRect second = rail.list()->visualRect(rail.list()->model()->index(1, 0));
    QTest::mouseClick(rail.list()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(chosen, uuid(20));
    QTest::mouseClick(rail.addButton(), Qt::LeftButton);
    EXPECT_EQ(added, 1);
}

}  // namespace
}  // namespace tessarine_studio
