// The Cover Designer as the author drives it with keys and pointer: the Classic starter with the
// title and pen name and nothing to undo, a drag that snaps to the centre line as one undo step,
// Backspace kept by a focused text field, the template gallery's Full-Bleed Artwork, a crop typed
// in the inspector, and the apply that validates before it answers.

#include "features/covers/cover_composer_canvas.h"
#include "features/covers/cover_composer_controller.h"
#include "features/covers/cover_composer_dialog.h"
#include "features/covers/cover_element_inspector.h"

#include "ui/components/dialogs/tessarine_dialog.h"

#include "test_wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

namespace cover = tessarine_export::cover;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

// The one name fills two fields: asset("gulls.png") has the original file name gulls.png and the
// storage path files/gulls.png. The id is not set here, so it is whatever the record's own
// construction gives it.
tessarine_client::IllustrationAsset asset(const char* name) {
    tessarine_client::IllustrationAsset a;
    a.originalFileName = name;
    a.storagePath = std::string("files/") + name;
    a.altText = "A harbour at dusk";
    return a;
}

// The picture shows the widget as it is painted at the moment of the call, so the tests drain
// events before a shot that has to show a change. The folder is made first because QPixmap::save
// does not create missing folders.
void saveShot(QWidget& widget, const QString& name) {
    const QDir out(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    out.mkpath(QStringLiteral("."));
    widget.grab().save(out.filePath(name + QStringLiteral(".png")));
}

// Each test calls open() itself, since the input differs from test to test. The tests then work
// through two routes: find() for widgets as the author sees them, and content for the controller,
// canvas and inspector behind them.
class CoverComposerDialogTest : public ::testing::Test {
protected:
    // The defaults describe a book with no stored design and a cached count. The ASSERT at the end
    // returns from open() alone and not from the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE; without that a test would go on with a window that never appeared.
    void open(std::optional<cover::CoverComposition> composition = std::nullopt,
              std::optional<bool> removable = std::nullopt,
              CoverPaginationStatus status = {CoverPaginationStatusKind::cached, 176, std::nullopt}) {
        CoverComposerInput input;
        input.composition = std::move(composition);
        input.removable = removable;
        // 432 by 648 points is 6 by 9 inches, at 72 points to the inch.
        input.trimWidthPt = 432;
        input.trimHeightPt = 648;
        input.pageCount = 176;
        input.assets = {asset("harbour.png"), asset("gulls.png")};
        input.title = "Harbour Lights";
        input.creator = "Mira Solen";
        // The status is passed apart from pageCount, which stays 176 even when a test gives a
        // status of 180 pages or of a count still running.
        input.paginationStatus = status;
        // create() returns the frame and sets content through the out-pointer. The dialog gets the
        // same shared result the fixture holds, so the answer can be read here once it is written.
        frame = CoverComposerDialog::create(std::move(input), result, &content);
        frame->resize(1400, 900);
        frame->show();
        frame->layoutFor(QSize(1400, 900));
        // Keyboard focus and widget geometry mean little before the window is on screen, so the
        // tests start from an exposed one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        drainEvents();
    }
    // Deleting a null pointer does nothing, so a test that has already deleted the frame and set
    // it to null ends here without harm.
    void TearDown() override { delete frame; }

    // Gives the first front element whose text contains "Harbour" in any letter case, so a title
    // set in capitals is found too, or null. The pointer leads into the controller's composition:
    // copy the element, or ask again, once the composition may have changed.
    const cover::CoverElement* titleElement() const {
        for (const auto& e : content->controller().composition().elements)
            if (e.surface == cover::CoverSurface::front && QString::fromStdString(e.text).contains(QStringLiteral("Harbour"), Qt::CaseInsensitive))
                return &e;
        return nullptr;
    }
    // Searches the whole tree below the frame by object name and widget class together. A widget
    // that has the name but is of another class gives null, just like a missing one.
    template <typename W>
    W* find(const QString& name) const {
        return frame->findChild<W*>(name);
    }

    // Two levels: the shared pointer is set from the start, while the optional inside stays empty
    // until the dialog answers. Tests ask result->has_value() to learn whether it has.
    std::shared_ptr<std::optional<CoverComposerEditResult>> result = std::make_shared<std::optional<CoverComposerEditResult>>();
    // A plain owning pointer: whoever deletes the frame before TearDown has to set this to null.
    TessarineDialog* frame = nullptr;
    CoverComposerDialog* content = nullptr;
};

// No composition is passed at all, which is a different case from passing an empty one: here the
// designer lays out a starter from the title and creator of the input.
TEST_F(CoverComposerDialogTest, ABlankCoverOpensOnClassicWithTitleAndPenName) {
    ASSERT_NO_FATAL_FAILURE(open());
    const auto& c = content->controller().composition();
    ASSERT_NE(titleElement(), nullptr);
    bool creator = false;
    // The pen name may stand on any surface, while titleElement() looks at the front alone.
    for (const auto& e : c.elements) creator = creator || QString::fromStdString(e.text).contains(QStringLiteral("Mira Solen"), Qt::CaseInsensitive);
    EXPECT_TRUE(creator);
    EXPECT_TRUE(content->controller().starterTemplate());
    auto* undo = find<QToolButton>(QStringLiteral("cover-undo-button"));
    ASSERT_TRUE(undo);
    // Laying out the starter must not count as an edit, or the first undo would take the author to
    // a cover they never saw.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(content->removeButton(), nullptr);  // nothing stored to remove
    auto* banner = find<QWidget>(QStringLiteral("cover-pagination-banner"));
    ASSERT_TRUE(banner);
    // The text is read as a property by name, so this check needs no more than a QWidget.
    EXPECT_EQ(banner->property("text").toString(), QStringLiteral("176 pages · cached"));
    saveShot(*frame, QStringLiteral("designer_classic"));
}

// The banner's mark is drawn from the studio's icons, never a glyph of whichever font is installed.
TEST_F(CoverComposerDialogTest, ThePaginationBannerShowsABookIconOrARunningIndicator) {
    // The mismatch case carries two counts: 180 is the one in use and comes first in the label,
    // 176 is the automatic one in brackets. The calculating case has no count yet, so its 0 must
    // not show up in the label.
    const struct {
        CoverPaginationStatus status;
        QString label;
        bool running;
    } cases[] = {
        {{CoverPaginationStatusKind::cached, 176, std::nullopt}, QStringLiteral("176 pages · cached"), false},
        {{CoverPaginationStatusKind::mismatch, 180, 176}, QStringLiteral("180 pages · manual (automatic: 176)"), false},
        {{CoverPaginationStatusKind::calculating, 0, std::nullopt}, QStringLiteral("Calculating interior pages…"), true},
    };
    for (const auto& c : cases) {
        // The status goes in with the input, so each case needs a designer of its own.
        ASSERT_NO_FATAL_FAILURE(open(std::nullopt, std::nullopt, c.status));
        auto* label = find<QLabel>(QStringLiteral("cover-pagination-banner"));
        ASSERT_TRUE(label) << c.label.toStdString();
        EXPECT_EQ(label->text(), c.label);
        auto* icon = find<QLabel>(QStringLiteral("cover-pagination-icon"));
        auto* progress = find<QProgressBar>(QStringLiteral("cover-pagination-progress"));
        // Icon and progress bar exclude each other: the one that does not apply must be absent
        // from the tree, not just hidden, since find() would return a hidden widget as well.
        EXPECT_EQ(progress != nullptr, c.running) << c.label.toStdString();
        EXPECT_EQ(icon != nullptr, !c.running) << c.label.toStdString();
        if (icon) {
            EXPECT_FALSE(icon->pixmap().isNull());
        }
        if (progress) {
            EXPECT_EQ(progress->maximum(), 0);  // no end known: it keeps running
        }
        if (c.running) saveShot(*frame, QStringLiteral("designer_calculating"));
        // open() overwrites frame, so the window of this pass has to go first. Setting the pointer
        // to null keeps TearDown from deleting it twice after the last pass.
        delete frame;
        frame = nullptr;
    }
}

// The menu's arrow has its own room beside the label.
TEST_F(CoverComposerDialogTest, AddArtworkLeavesRoomForItsMenuArrow) {
    ASSERT_NO_FATAL_FAILURE(open());
    auto* add = find<QToolButton>(QStringLiteral("cover-add-artwork"));
    ASSERT_TRUE(add);
    ASSERT_TRUE(add->isEnabled());
    // The style is asked how much the label needs by itself. The option names no menu, so the size
    // covers text and margins without the arrow, whose width is added separately below.
    QStyleOptionToolButton option;
    // initFrom() copies what all widgets share, such as state, palette and font metrics. Text and
    // button style belong to the tool button option and are set by hand.
    option.initFrom(add);
    option.text = add->text();
    option.toolButtonStyle = add->toolButtonStyle();
    const QSize label = add->style()->sizeFromContents(QStyle::CT_ToolButton, &option,
                                                       QSize(add->fontMetrics().horizontalAdvance(add->text()),
                                                             add->fontMetrics().height()),
                                                       add);
    const int arrow = add->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, add);
    // With a label of 120 pixels and an arrow of 12, the button must be at least 132 wide;
    // anything less would draw the arrow over the text.
    EXPECT_GE(add->width(), label.width() + arrow);
    saveShot(*add, QStringLiteral("designer_add_artwork"));
}

// The prose flow always hands in a design (a fresh one for a book without): it says whether one is
// stored, and only then is there a cover to remove.
TEST_F(CoverComposerDialogTest, RemoveCoverIsOfferedOnlyForAStoredDesign) {
    // An unset flag is a case of its own beside true and false: with a design handed in, it counts
    // as stored. The first test shows the other side, where neither flag nor design is given and
    // no button appears.
    struct Case {
        std::optional<bool> removable;
        bool offered;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{true, true}, Case{false, false}}) {
        ASSERT_NO_FATAL_FAILURE(open(cover::CoverComposition{}, c.removable));
        // On a failure the case is printed as -1 for unset, 1 for true and 0 for false.
        EXPECT_EQ(content->removeButton() != nullptr, c.offered) << (c.removable ? int(*c.removable) : -1);
        // The accessor and the widget tree have to agree: a button built but not reported, or the
        // reverse, fails here.
        EXPECT_EQ(find<QPushButton>(QStringLiteral("cover-remove-button")) != nullptr, c.offered);
        delete frame;
        frame = nullptr;
    }
}

TEST_F(CoverComposerDialogTest, DraggingTheTitleToTheCentreSnapsAndIsOneUndoStep) {
    ASSERT_NO_FATAL_FAILURE(open());
    CoverComposerCanvas* canvas = content->canvas();
    // A copy, not the pointer: the drag changes the element in place, and the state from before is
    // needed at the end to check the undo.
    const cover::CoverElement before = *titleElement();
    const QPointF start = canvas->toView(canvas->elementBox(before).center());
    // Aim a little off the surface's centre line: the drag snaps the title's centre onto it.
    const auto g = canvas->geometry();
    const double centreX = g.frontRect.x + g.frontRect.width / 2;
    // Dividing by the scale keeps the miss at two view pixels whatever the zoom: at scale 0.5 the
    // offset is 4 units on the cover, and 4 × 0.5 = 2 pixels. The extra 40 downward makes it a
    // real move in height too, so the test sees that snapping sideways leaves y free.
    const QPointF target = canvas->toView(QPointF(centreX + 2 / canvas->scale(), canvas->elementBox(before).center().y() + 40));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start.toPoint());
    for (int step = 1; step <= 6; ++step) {
        // The steps run from 1/6 to 6/6 of the way, so the last move lands on the target itself
        // before the button is released.
        const QPointF at = start + (target - start) * (step / 6.0);
        // A move is caused by no button, hence NoButton, but the next argument says the left one
        // is still held. That is what makes it a drag and not a hover.
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, target.toPoint());
    drainEvents();
    const cover::CoverElement* moved = titleElement();
    ASSERT_NE(moved, nullptr);
    // x and width are fractions of the surface, so a centred title has its middle at 0.5. The
    // narrow tolerance proves the snap: two pixels off the line would miss it by far more than
    // 1e-9.
    EXPECT_NEAR(moved->x + moved->width / 2, 0.5, 1e-9);
    EXPECT_NE(moved->y, before.y);
    // Six moves, one step: the gesture as a whole is what can be undone.
    EXPECT_EQ(content->controller().undoDepth(), 1u);
    saveShot(*frame, QStringLiteral("designer_dragged_title"));
    content->controller().undo();
    // The whole element is compared, so undo must bring back all its fields and not just the
    // position. It is looked up again because the earlier pointer may no longer hold.
    EXPECT_EQ(*titleElement(), before);
}

// Moving a layer changes nothing the layers list shows: its rows stay; a lock shows as an icon.
TEST_F(CoverComposerDialogTest, TheLayerRowsStayThroughADragAndShowALockIcon) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string id = titleElement()->id;
    const QString rowName = QStringLiteral("cover-layer-") + QString::fromStdString(id);
    // A QPointer turns null by itself when its widget is destroyed. That is how the loop notices
    // rows that were rebuilt, even if a new row of the same name took their place.
    QPointer<QToolButton> row = find<QToolButton>(rowName);
    ASSERT_TRUE(row);
    for (int step = 1; step <= 3; ++step) {
        // The element is copied, moved by a hundredth of the surface's width and handed back, as
        // in a drag that is still going on; commitGesture() ends it after the loop.
        cover::CoverElement moved = *content->controller().element(id);
        moved.x += 0.01;
        content->controller().updateElement(moved, false);
        // Drained inside the loop, so that a rebuild put off to the event loop would have happened
        // before the row is checked.
        drainEvents();
        EXPECT_TRUE(row) << "the rows were built again after move " << step;
    }
    content->controller().commitGesture();
    content->controller().toggleLock(id);
    drainEvents();
    // A lock does change what the row shows, so the old widget may be gone and is looked up
    // afresh.
    row = find<QToolButton>(rowName);
    ASSERT_TRUE(row);
    auto* lock = row->findChild<QLabel*>(QStringLiteral("cover-layer-locked"));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->pixmap().isNull());
    // The lock is told by the icon alone; the row's text stays the layer's own.
    EXPECT_EQ(row->text(), QStringLiteral("Harbour Lights"));
    saveShot(*frame, QStringLiteral("designer_locked_layer"));
}

TEST_F(CoverComposerDialogTest, BackspaceInAFocusedFieldKeepsTheLayer) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The inspector's text field belongs to the selected layer, so the title is selected before
    // the field is asked for.
    content->controller().selectElement(titleElement()->id);
    drainEvents();
    ASSERT_TRUE(content->inspector());
    QPlainTextEdit* text = content->inspector()->textContent();
    ASSERT_TRUE(text);
    const std::size_t count = content->controller().composition().elements.size();
    text->setFocus();
    // Focus arrives through the event loop. Keys sent before that would not test who gets them.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == text; }));
    // The cursor goes to the end first: at the start of the text Backspace has nothing to delete.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Backspace);
    drainEvents();
    EXPECT_EQ(content->controller().composition().elements.size(), count);
    saveShot(*frame, QStringLiteral("designer_text_inspector"));
    // On the canvas the same key deletes the layer.
    content->canvas()->setFocus();
    // The title is still the selected layer, so the count drops by exactly one.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == content->canvas(); }));
    QTest::keyClick(content->canvas(), Qt::Key_Backspace);
    drainEvents();
    EXPECT_EQ(content->controller().composition().elements.size(), count - 1);
}

TEST_F(CoverComposerDialogTest, FullBleedArtworkFromTheGalleryThenACropTypedInTheInspector) {
    ASSERT_NO_FATAL_FAILURE(open());
    QTest::mouseClick(find<QToolButton>(QStringLiteral("cover-open-templates-button")), Qt::LeftButton);
    // Both conditions are waited for, because the next line clicks the card without testing the
    // pointer.
    ASSERT_TRUE(waitUntil([&] { return content->galleryShown() && find<QPushButton>(QStringLiteral("cover-template-card-fullBleedArtwork")); }));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cover-template-card-fullBleedArtwork")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QComboBox>(QStringLiteral("cover-template-artwork-selector")) != nullptr; }));
    drainEvents();
    // Each card is as tall as what it holds: its name, description and picker show whole.
    int cards = 0;
    for (auto* card : frame->findChildren<QPushButton*>()) {
        if (!card->objectName().startsWith(QStringLiteral("cover-template-card-"))) continue;
        ++cards;
        // A widget's geometry is given in its parent's coordinates, so only direct children can be
        // held against the card's own rectangle.
        for (auto* part : card->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(card->rect().contains(part->geometry()))
                << card->objectName().toStdString() << " cuts " << part->metaObject()->className();
    }
    // The count also guards the loop above: with no cards found it would pass without checking
    // anything.
    EXPECT_EQ(cards, 5);
    saveShot(*frame, QStringLiteral("designer_gallery"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cover-apply-template-button")), Qt::LeftButton);
    // The untouched starter is replaced without a question.
    ASSERT_TRUE(waitUntil([&] { return !content->galleryShown(); }));
    const auto& c = content->controller().composition();
    const std::string harbour = asset("harbour.png").id.toString();
    const cover::CoverElement* art = nullptr;
    for (const auto& e : c.elements)
        if (e.type == cover::CoverElementType::image) art = &e;
    // The template may put the artwork in an image layer or on the front surface itself; the test
    // accepts either.
    const bool onSurface = c.front.assetId.has_value();
    ASSERT_TRUE(art || onSurface);
    // Replacing every layer is one undo step, and the starter before it was none.
    EXPECT_EQ(content->controller().undoDepth(), 1u);

    // Back art: an artwork layer on the back, cropped to half its width and locked.
    content->controller().addImage(cover::CoverSurface::back, asset("gulls.png"));
    drainEvents();
    auto* width = find<QLineEdit>(QStringLiteral("cover-crop-width-field"));
    ASSERT_TRUE(width);
    width->setFocus();
    // With the old value selected, typing replaces it. Otherwise 0.5 would be inserted into the
    // number already there.
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("0.5"));
    // Return commits the typed value to the layer.
    QTest::keyClick(width, Qt::Key_Return);
    drainEvents();
    EXPECT_DOUBLE_EQ(content->controller().selectedElement()->crop.width, 0.5);
    saveShot(*frame, QStringLiteral("designer_artwork_inspector"));
    content->controller().toggleLock(content->controller().selectedElement()->id);
    drainEvents();
    EXPECT_TRUE(content->controller().selectedElement()->locked);

    QTest::mouseClick(content->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    // The first star opens the shared pointer, the second the optional, which leaves the variant.
    // get_if gives null if the dialog answered with anything other than an apply.
    const auto* applied = std::get_if<ApplyCoverComposerEditResult>(&**result);
    ASSERT_TRUE(applied);
    // Validating again must change nothing, which shows that the composition handed out is already
    // in its validated form.
    EXPECT_EQ(applied->composition, applied->composition.validated());
}

TEST_F(CoverComposerDialogTest, AnEmptyTextKeepsTheDesignerOpenWithItsMessage) {
    ASSERT_NO_FATAL_FAILURE(open());
    content->controller().selectElement(titleElement()->id);
    drainEvents();
    QPlainTextEdit* text = content->inspector()->textContent();
    text->setFocus();
    text->selectAll();
    // Delete with everything selected empties the text but leaves the layer, which is the state
    // Apply has to refuse.
    QTest::keyClick(text, Qt::Key_Delete);
    drainEvents();
    QTest::mouseClick(content->applyButton(), Qt::LeftButton);
    drainEvents();
    // Events were drained after the click, so an answer that came through the event loop would be
    // visible by now.
    EXPECT_FALSE(result->has_value());
    auto* message = find<QWidget>(QStringLiteral("cover-text-content-message"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("Enter text for this layer."));
    // The click was on the Apply button, yet the focus is in the text field, where the author can
    // type at once.
    EXPECT_EQ(QApplication::focusWidget(), text);
}

}  // namespace
}  // namespace tessarine_studio
