/*
 * Drives the inspector, the thumbnail rail and the canvas as widgets, with Qt mouse and key
 * events, and checks what they report and what they paint. The widgets report edits through
 * callbacks; the tests play the studio by storing the changed record and handing it back through
 * setElement or setBook, sometimes in the middle of a drag. The inspector tests read labels,
 * readouts and sliders, while the rail and the canvas are also compared pixel by pixel with a
 * newly made widget given the same data. That comparison shows whether anything they keep between
 * paints has gone stale.
 */
#include "features/fixed_layout/tests/image_difference.h"
#include "features/picture_books/picture_book_inspector.h"
#include "features/picture_books/spread_thumbnail_rail.h"
#include "features/picture_books/picture_book_canvas.h"
#include "features/picture_books/tests/picture_book_test_records.h"

#include "ui/components/real_slider.h"

#include "test_wait.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

namespace tessarine_studio {
namespace {

using namespace test_records;
using tessarine_client::PictureBookPageElement;

// Searches the whole widget tree, and hidden children count as well, so a match proves that the
// text exists, not that it can be seen.
QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>()) out << label->text();
    for (auto* button : root->findChildren<QPushButton*>()) out << button->text();
    return out;
}

// Counts gestures and keeps the reported records in order, so a test can check both how often the
// inspector spoke and what it said last.
struct InspectorProbe {
    std::vector<PictureBookPageElement> changes;
    std::vector<std::string> textChanges;
    int gestures = 0;
    int gestureEnds = 0;
    // The callbacks capture this and write to the members above. Declared last, the inspector is
    // destroyed first, so a callback fired during its destruction still finds them alive.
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
    // Three stored values lie outside what the controls offer: size 150 reads as 96.0 pt, the 270
    // degrees below as 180, and the alignment "middle" as Left. The limits apply to the display
    // alone, since no change may be reported for merely opening the element.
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
    // A control that does not apply to the element is absent, and the lookup then gives null
    // rather than a disabled slider.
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
    // The record's crop runs from 0 to 1 both ways, the whole picture, which reads as zoom 1.0
    // with no offset.
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Crop zoom")), QStringLiteral("1.0\u00D7"));
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Crop horizontal")), QStringLiteral("0%"));
    EXPECT_FALSE(probe.inspector.slider(QStringLiteral("Font size")));
}

// The handle's centre of a slider, in its own coordinates.
QPoint handleOf(QSlider* slider) {
    // QSlider's own initStyleOption is protected, so the option is filled by hand. The style then
    // works out the handle from range and position, which keeps the press on target whatever style
    // is running.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// Reads the width from the stored JSON, so a test compares the record itself and not a widget's
// idea of it.
double widthOf(const PictureBookPageElement& e) { return PictureBookElementData::fromRecord(e).frame.width; }

TEST(PictureBookInspector, ASliderDragIsOneGesture) {
    InspectorProbe probe;
    probe.inspector.resize(320, 900);
    probe.inspector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe.inspector));
    probe.inspector.setElement(textElement(1, 0));  // width 0.5
    RealSlider* width = probe.inspector.slider(QStringLiteral("Width"));
    ASSERT_TRUE(width);
    const QPoint from = handleOf(width);
    // The press must land on the handle: on the groove a style may page or jump the slider instead
    // of starting a drag.
    QTest::mousePress(width, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i) {
        // Positions are counted from the press, not from the handle's current place: step 3 is 30
        // pixels to the left and step 8 is 80, where the button is released.
        const QPointF at = QPointF(from) + QPointF(-10.0 * i, 0);
        // A drag's move names no button as its cause but the left one as held; without the held
        // button the slider would not take it for a drag.
        QMouseEvent move(QEvent::MouseMove, at, width->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(width, &move);
        // The studio hands each change back while the handle is held: the slider stays put.
        if (!probe.changes.empty()) probe.inspector.setElement(probe.changes.back());
    }
    QTest::mouseRelease(width, Qt::LeftButton, {}, from + QPoint(-80, 0));
    // Eight moves with records handed back in between still make one start and one end. Were
    // setElement to close the gesture for an element with the same id, the counts would rise.
    EXPECT_EQ(probe.gestures, 1);
    EXPECT_EQ(probe.gestureEnds, 1);
    // At least two reports show that the width is followed during the drag and not only on
    // release.
    ASSERT_GE(probe.changes.size(), 2u);
    EXPECT_LT(widthOf(probe.changes.back()), 0.5);
    // Record and slider must agree to 1e-9, so the slider may not show a rounded neighbour of the
    // stored width. The slider is looked up again because elements have been set since.
    EXPECT_NEAR(widthOf(probe.changes.back()), probe.inspector.slider(QStringLiteral("Width"))->realValue(), 1e-9);
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Width")),
              PictureBookInspector::formatReadout(widthOf(probe.changes.back()), QStringLiteral("%")));
}

// No press or release frames a key step, so the start and the end of the gesture must both come
// from the single key, with one change between them.
TEST(PictureBookInspector, AKeyStepOnASliderIsAGestureOfItsOwn) {
    InspectorProbe probe;
    probe.inspector.resize(320, 900);
    probe.inspector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe.inspector));
    probe.inspector.setElement(textElement(1, 0));
    RealSlider* rotation = probe.inspector.slider(QStringLiteral("Rotation"));
    ASSERT_TRUE(rotation);
    rotation->setFocus();
    QTest::keyClick(rotation, Qt::Key_Right);
    EXPECT_EQ(probe.gestures, 1);
    EXPECT_EQ(probe.gestureEnds, 1);
    ASSERT_EQ(probe.changes.size(), 1u);
    EXPECT_GT(PictureBookElementData::fromRecord(probe.changes.back()).rotationDegrees, 0);
}

TEST(PictureBookInspector, ThePositionRangesFollowTheSize) {
    InspectorProbe probe;
    auto element = textElement(1, 0);  // x 0.1, width 0.5
    probe.inspector.setElement(element);
    // The upper end is what the width leaves free: 1 - 0.5 = 0.5 here, and 1 - 0.8 = 0.2 further
    // down, so the element cannot be pushed off the page.
    EXPECT_DOUBLE_EQ(probe.inspector.slider(QStringLiteral("Horizontal position"))->upper(), 0.5);
    // QSlider stores whole steps, so the value read back may be rounded a little; the bound itself
    // is compared more strictly.
    EXPECT_NEAR(probe.inspector.slider(QStringLiteral("Horizontal position"))->realValue(), 0.1, 1e-4);
    element.geometryJson = R"({"x":0.1,"y":0.1,"width":0.8,"height":0.2,"rotationDegrees":0.0})";
    probe.inspector.setElement(element);
    RealSlider* x = probe.inspector.slider(QStringLiteral("Horizontal position"));
    EXPECT_NEAR(x->upper(), 0.2, 1e-12);
    EXPECT_NEAR(x->realValue(), 0.1, 1e-4);
    // A full-width element keeps a usable slider at its minimum.
    element.geometryJson = R"({"x":0,"y":0,"width":1,"height":0.2,"rotationDegrees":0.0})";
    probe.inspector.setElement(element);
    // The free space is 1 - 1 = 0, and an empty range would leave nothing to divide by or drag
    // along, so the upper end stops at 0.001.
    EXPECT_NEAR(probe.inspector.slider(QStringLiteral("Horizontal position"))->upper(), 0.001, 1e-12);
    // A QSlider emits valueChanged when code alters its value or a new range cuts it. Those
    // signals must not come back as edits or gestures of the author.
    EXPECT_TRUE(probe.changes.empty());
    EXPECT_EQ(probe.gestures, 0);
}

TEST(PictureBookInspector, AnIllustrationWithoutAStoredCropShowsTheWholePicture) {
    InspectorProbe probe;
    auto image = imageElement(2, 0, 77);
    // The payload names its asset but has no crop key, which must read the same as a crop of the
    // whole picture.
    image.payloadJson = R"({"assetId":")" + uuid(77).toString() + R"("})";
    probe.inspector.setElement(image);
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Crop zoom")), QStringLiteral("1.0\u00D7"));
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Crop horizontal")), QStringLiteral("0%"));
    EXPECT_EQ(probe.inspector.readout(QStringLiteral("Crop vertical")), QStringLiteral("0%"));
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
    // Each key reports its text at once, yet all three belong to the gesture opened by the first,
    // so one undo step can cover the burst.
    EXPECT_EQ(probe.textChanges.size(), 3u);
    // The new element has id 3 instead of 1. Setting a record with an unchanged id, as the slider
    // drag does, leaves the gesture open.
    probe.inspector.setElement(textElement(3, 1));  // another selection ends the burst
    EXPECT_EQ(probe.gestureEnds, 1);
    // The window is declared after the probe and destroyed before it, and a QWidget deletes its
    // children. Still parented, the inspector would be deleted there and again as a member of the
    // probe.
    probe.inspector.setParent(nullptr);
}

TEST(PictureBookInspector, AnUnreadableElementKeepsItsLayerButtons) {
    InspectorProbe probe;
    auto broken = textElement(1, 2);
    // This is valid JSON but an array where an object is expected, so no frame can be read from
    // it. The layer still can: sortOrder 2 shows as "Layer 3", and the author can move or remove
    // the element.
    broken.geometryJson = "[1]";
    probe.inspector.setElement(broken);
    const QStringList shown = texts(probe.inspector.content());
    for (const char* label : {"Layer 3", "Backward", "Forward", "Remove from page"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(label))) << label;
    EXPECT_FALSE(probe.inspector.slider(QStringLiteral("Width")));
}

// The unit picks the format: a percentage is scaled by 100 and, like degrees, shown whole, so
// -12.4 becomes -12; points and zoom keep one decimal.
TEST(PictureBookInspector, Readouts) {
    EXPECT_EQ(PictureBookInspector::formatReadout(0.35, QStringLiteral("%")), QStringLiteral("35%"));
    EXPECT_EQ(PictureBookInspector::formatReadout(-12.4, QStringLiteral("\u00B0")), QStringLiteral("-12\u00B0"));
    EXPECT_EQ(PictureBookInspector::formatReadout(18, QStringLiteral(" pt")), QStringLiteral("18.0 pt"));
    EXPECT_EQ(PictureBookInspector::formatReadout(1.5, QStringLiteral("\u00D7")), QStringLiteral("1.5\u00D7"));
}

TEST(SpreadThumbnailRail, ListsSpreadsByOrderWithTheirCounts) {
    auto absent = spread(40, 3, {}, "facing");
    // Absent pages differ from an empty list. The empty spread 20 counts "0 pages", while this one
    // falls back on its layout, where facing means two.
    absent.pages.reset();
    const PictureBookSpreads spreads{spread(30, 2, {page(31, 0), page(32, 1), page(33, 2), page(34, 3), page(35, 4)}, "custom"),
                                     spread(10, 0, {page(11, 0)}), spread(20, 1, {}), absent};
    SpreadThumbnailRail rail({});
    rail.resize(224, 600);
    rail.setSpreads(spreads, uuid(10), nullptr);
    ASSERT_EQ(rail.rowCount(), 4);
    // The rows follow sortOrder, not the vector: spread 30 is passed first but is row 2. With an
    // index, rowCount gives the caption of that card instead of the number of rows.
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
    // visualRect answers in the viewport's coordinates, and an item view takes its mouse events
    // there, so the click goes to the viewport and not to the list.
    const QRect second = rail.list()->visualRect(rail.list()->model()->index(1, 0));
    QTest::mouseClick(rail.list()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(chosen, uuid(20));
    QTest::mouseClick(rail.addButton(), Qt::LeftButton);
    EXPECT_EQ(added, 1);
}

// Cards keep their miniatures and copy them as the list scrolls: after every kind of change the
// rail shows what a rail made afresh shows, and a picture that loads after its card was drawn
// appears in it.
TEST(SpreadThumbnailRail, KeptMiniaturesShowWhatAFreshRailPaints) {
    PictureBookAssetIndex assets;
    tessarine_client::IllustrationAsset asset;
    asset.id = uuid(90);
    asset.storagePath = "files/sky";
    assets.insert(QString::fromStdString(asset.id.toString()), asset);
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x2B, 0x4C, 0x7E));
    // Two halves of different colour make a shifted or wrongly cropped picture differ in its
    // pixels; a plain fill could hide that.
    QPainter(&picture).fillRect(150, 0, 150, 200, QColor(0xF6, 0xE2, 0x7F));
    bool loaded = false;
    // Reads loaded by reference, so flipping the flag later serves the kept rail and the fresh
    // ones alike. Until then a null image stands for a picture still on its way.
    const auto lookup = [&](const tessarine_client::IllustrationAsset&, bool*) { return loaded ? picture : QImage(); };
    PictureBookSpreads spreads;
    // Steps of ten keep the ids apart: spread 3 is 130, its pages 131 and 134, its elements 132,
    // 133 and 135. The asset's 90 lies below them all.
    for (int s = 0; s < 12; ++s)
        spreads.push_back(spread(100 + 10 * s, s,
                                 {page(101 + 10 * s, 0, {imageElement(102 + 10 * s, 0, 90), textElement(103 + 10 * s, 1)}),
                                  page(104 + 10 * s, 1, {textElement(105 + 10 * s, 0, "#AA0000")})},
                                 "facing"));
    const auto made = [&] {
        auto rail = std::make_unique<SpreadThumbnailRail>(SpreadThumbnailRail::Callbacks{});
        rail->setImageLookup(lookup);
        rail->resize(224, 600);
        // The rail still counts as shown and gets laid out and painted, but no window appears on
        // the screen.
        rail->setAttribute(Qt::WA_DontShowOnScreen);
        rail->show();
        return rail;
    };
    // Laid out by the event loop, as before a paint on screen.
    const auto shows = [&](SpreadThumbnailRail& rail, const std::optional<tessarine_client::UuidValue>& selected) {
        rail.setSpreads(spreads, selected, &assets);
        tessarine_testing::drainEvents();
    };
    // The miniatures of the cards in sight (how wide the cards are comes and goes with the
    // list's scroll bars, which follow its layout's timing).
    const auto cards = [](SpreadThumbnailRail& shown) {
        return shown.list()->viewport()->grab().toImage().copy(0, 0, 110, 420);
    };
    // A rail that was never given spreads serves as the baseline, proving that the later pictures
    // hold cards and not just background.
    const QImage blank = [&] {
        auto empty = made();
        tessarine_testing::drainEvents();
        return cards(*empty);
    }();
    std::optional<tessarine_client::UuidValue> selected = uuid(100);
    auto rail = made();
    shows(*rail, selected);
    const QImage loading = cards(*rail);
    EXPECT_GT(tessarine_testing::largestDifference(loading, blank), 100);  // the cards are there
    const auto fresh = [&] {
        auto other = made();
        shows(*other, selected);
        // Scrolling must wait until the spreads are laid out: before that the scroll bar has no
        // range and would cut the value to 0, and the two rails would show different cards.
        other->list()->verticalScrollBar()->setValue(rail->list()->verticalScrollBar()->value());
        return cards(*other);
    };
    // Edits the record in place, so its ids, and those of its page and spread, stay the same. A
    // miniature recognised by id alone would therefore be stale.
    const auto moved = [&](int s) {
        auto& element = (*(*spreads[static_cast<std::size_t>(s)].pages)[0].elements)[0];
        element.geometryJson = R"({"x":0.4,"y":0.3,"width":0.5,"height":0.5,"rotationDegrees":0.0})";
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on one another, so their order matters: the picture stays loaded and the
    // list scrolled for those that follow. The last one swaps two sortOrder values but not the
    // vector entries, so only the shown order changes.
    const std::vector<Step> steps = {
        {"the picture loaded", [&] { loaded = true; }},
        {"a picture moved", [&] { moved(0); }},
        {"another spread selected", [&] { selected = uuid(110); }},
        {"scrolled to later cards", [&] { rail->list()->verticalScrollBar()->setValue(300); }},
        {"a later picture moved", [&] { moved(5); }},
        {"the asset gone", [&] { assets.clear(); }},
        {"spreads reordered", [&] { std::swap(spreads[4].sortOrder, spreads[5].sortOrder); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        shows(*rail, selected);
        EXPECT_EQ(tessarine_testing::largestDifference(cards(*rail), fresh()), 0);
        if (std::string_view(step.what) == "the picture loaded") {
            // Equality with a fresh rail would also hold if both went on showing the placeholder,
            // so this step must differ visibly from the loading state too.
            EXPECT_GT(tessarine_testing::largestDifference(cards(*rail), loading), 100);
        }
    }
}

// ---- the canvas's view of the spread ----------------------------------------------------------------

// Whether every page of the shown spread lies inside the canvas.
bool pagesInside(const PictureBookCanvas& canvas, int pages) {
    // With this factor 402 * half is half a page's width in view pixels. At scale 1 a page reaches
    // 201 to either side of its centre and 260 up and down. The width is 520 * 612 / 792 = 401.8
    // rounded up, which the one pixel of slack below allows for.
    const double half = 0.5 * canvas.scale();
    for (int i = 0; i < pages; ++i) {
        const auto centre = canvas.pageCentreInView(i);
        if (!centre) return false;
        // A page is 520 high and as wide as the trim gives (8.5 x 11 in: about 402).
        const QRectF page(centre->x() - 402 * half, centre->y() - 520 * half, 402 * 2 * half, 520 * 2 * half);
        if (!QRectF(QPointF(0, 0), QSizeF(canvas.size())).adjusted(-1, -1, 1, 1).contains(page)) return false;
    }
    return true;
}

TEST(PictureBookCanvasView, AWideSpreadIsShownWholeAndANarrowOneAtItsNaturalSize) {
    tessarine_client::PictureBookDocument book;
    book.trimWidthPt = 612;
    book.trimHeightPt = 792;
    PictureBookCanvas canvas({});
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const auto one = spread(10, 0, {page(11, 0)});
    canvas.setBook(book, &one, nullptr, std::nullopt, std::nullopt, true);
    EXPECT_DOUBLE_EQ(canvas.scale(), 1.0);
    EXPECT_EQ(canvas.translation(), QPointF());
    // Three pages do not fit at their natural size: zoomed out until they do.
    const auto three = spread(20, 1, {page(21, 0), page(22, 1), page(23, 2)});
    canvas.setBook(book, &three, nullptr, std::nullopt, std::nullopt, true);
    // Three pages need at least 3 * 402 = 1206 pixels at scale 1, more than the canvas's 900.
    EXPECT_LT(canvas.scale(), 1.0);
    EXPECT_TRUE(pagesInside(canvas, 3));
    // And again when the view narrows, or when a page is added to the shown spread.
    canvas.resize(700, 700);
    EXPECT_TRUE(pagesInside(canvas, 3));
    // The id is still 20, so this is the same spread grown by a page. It is fitted again because
    // the author has not zoomed yet.
    const auto four = spread(20, 1, {page(21, 0), page(22, 1), page(23, 2), page(24, 3)});
    canvas.setBook(book, &four, nullptr, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(pagesInside(canvas, 4));
    // The author's zoom stays while the spread is the same; another spread is placed anew.
    canvas.zoomBy(2);
    const double zoomed = canvas.scale();
    EXPECT_FALSE(canvas.followsSpread());
    canvas.setBook(book, &three, nullptr, std::nullopt, std::nullopt, true);
    canvas.resize(720, 700);
    EXPECT_DOUBLE_EQ(canvas.scale(), zoomed);
    canvas.setBook(book, &one, nullptr, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(canvas.followsSpread());
    EXPECT_DOUBLE_EQ(canvas.scale(), 1.0);
}

// A facing spread: a picture under a text block on the first page, a text on the second; the
// canvas hands every change back as the studio does, with the book given again.
struct DraggedSpread {
    tessarine_client::PictureBookDocument book;
    tessarine_client::PictureBookSpread shown;
    PictureBookAssetIndex assets;
    QImage picture{400, 300, QImage::Format_RGB32};
    // The canvas is declared last and so destroyed first, while the book, spread, assets and
    // picture it was given are still alive. The callback captures this, so the struct must stay
    // where it was made.
    PictureBookCanvas canvas{{.elementChanged = [this](const PictureBookPageElement& e) { change(e); }}};

    DraggedSpread() {
        book.trimWidthPt = 576;
        book.trimHeightPt = 576;
        book.safeMarginPt = 36;
        // The text lies over the picture's lower half, clear of its rotation handle.
        auto text = textElement(4, 1, "#AA2200");
        // The picture spans 0.1 to 0.9 of the page, so its centre is at 0.5, and the text starts
        // at 0.55. A press on the centre is 0.05 * 520 = 26 units above the text and takes hold of
        // the picture.
        text.geometryJson = R"({"x":0.1,"y":0.55,"width":0.5,"height":0.2,"rotationDegrees":0.0})";
        shown = spread(1, 0, {page(2, 0, {imageElement(3, 0, 50), text}), page(5, 1, {textElement(6, 0)})}, "facing");
        tessarine_client::IllustrationAsset asset;
        asset.id = uuid(50);
        asset.originalFileName = "moon.png";
        assets.insert(QString::fromStdString(asset.id.toString()), asset);
        picture.fill(QColor(0x2B, 0x4C, 0x7E));
        QPainter painter(&picture);
        painter.fillRect(QRect(40, 30, 200, 120), QColor(0xF6, 0xE2, 0x7F));
        // Otherwise the painter would stay active on the picture until the constructor ends, while
        // the canvas is already being set up with it.
        painter.end();
        setUp(canvas);
        canvas.show();
    }
    // Both the dragged canvas and the fresh one pass through here, so size, picture and selection
    // agree and only the drag's history can make their images differ.
    void setUp(PictureBookCanvas& c) {
        c.setImageLookup([this](const tessarine_client::IllustrationAsset&, bool*) { return picture; });
        c.resize(1000, 700);
        give(c);
    }
    void give(PictureBookCanvas& c) {
        c.setBook(book, &shown, &assets, (*shown.pages)[0].id, uuid(3), true);
    }
    // Runs inside the canvas's own callback: the record is replaced by id, then the book is set
    // again while the mouse is still down, so setBook must not break off the drag.
    void change(const PictureBookPageElement& e) {
        for (auto& p : *shown.pages)
            for (auto& element : *p.elements)
                if (element.id == e.id) element = e;
        give(canvas);
    }
    // Paints the current records on a canvas that has seen no drag and reports nothing, so it
    // shows what the data alone calls for.
    QImage fresh() {
        PictureBookCanvas other({});
        other.setAttribute(Qt::WA_DontShowOnScreen);
        setUp(other);
        other.show();
        return other.grab().toImage();
    }
};

TEST(PictureBookCanvasView, EveryFrameOfAMoveOrATurnLooksAsAFreshCanvasPaintsIt) {
    for (const bool turn : {false, true}) {
        SCOPED_TRACE(turn ? "turn" : "move");
        DraggedSpread s;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.canvas));
        const auto centre = s.canvas.elementCentreInView(uuid(3));
        ASSERT_TRUE(centre);
        // The picture is 0.8 of the 520-point page high; its rotation handle sits on its top edge.
        QPointF at = turn ? *centre - QPointF(0, 0.4 * 520 * s.canvas.scale() - 10) : *centre;
        const QImage before = s.canvas.grab().toImage();
        QTest::mousePress(&s.canvas, Qt::LeftButton, {}, at.toPoint());
        // The later frames reuse what the first kept; a change to another element mid-drag (the
        // text's colour) shows at once.
        const std::vector<std::function<void()>> steps = {[] {}, [] {}, [&] {
            auto& text = (*(*s.shown.pages)[0].elements)[1];
            // Only the payload is taken from the new record; position, order and id of the text
            // remain as they were.
            text.payloadJson = textElement(4, 1, "#0022AA").payloadJson;
            // This edit does not come from the canvas, so no callback passes it on and the book
            // has to be given by hand. The fourth step then checks that the new colour lasts into
            // the next frame.
            s.give(s.canvas);
        }, [] {}};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            at += QPointF(12, 6);
            QMouseEvent move(QEvent::MouseMove, at, s.canvas.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&s.canvas, &move);
            steps[i]();
            const QImage frame = s.canvas.grab().toImage();
            // A difference of up to 2 is allowed while the drag draws from kept parts; after the
            // release the image must match exactly.
            EXPECT_LE(tessarine_testing::largestDifference(frame, s.fresh()), 2);
            // Guards against a press that missed: if nothing moved, the frame would match the
            // fresh canvas just as well.
            EXPECT_GT(tessarine_testing::largestDifference(frame, before), 100);
        }
        QTest::mouseRelease(&s.canvas, Qt::LeftButton, {}, at.toPoint());
        EXPECT_EQ(tessarine_testing::largestDifference(s.canvas.grab().toImage(), s.fresh()), 0);
    }
}

}  // namespace
}  // namespace tessarine_studio
