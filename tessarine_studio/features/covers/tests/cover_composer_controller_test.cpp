// The designer's editing model: gestures become one undo step, discrete changes one each, the
// history keeps 50 steps, stacking orders stay contiguous, and duplicates land beside their
// original without leaving the surface.

#include "features/covers/cover_composer_controller.h"

#include "cover/cover_errors.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tessarine_studio {
namespace {

namespace cover = tessarine_export::cover;
using cover::CoverElement;
using cover::CoverSurface;

// Pads to twelve digits, so idOf(1) ends in 000000000001. The 36 characters and the terminator fit
// in the 40-byte buffer.
std::string idOf(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

// The defaults leave room on all sides, so a test sets x and width only when the edges of the
// surface matter.
CoverElement text(int n, CoverSurface surface, int sortOrder, double x = 0.1, double width = 0.2) {
    CoverElement e;
    e.id = idOf(n);
    e.surface = surface;
    e.sortOrder = sortOrder;
    e.x = x;
    e.y = 0.1;
    e.width = width;
    e.height = 0.2;
    e.text = "Layer " + std::to_string(n);
    return e;
}

class ControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<CoverComposerController> make(std::vector<CoverElement> elements, bool starter = false) {
        cover::CoverComposition c;
        c.elements = std::move(elements);
        // New ids start at 100, clear of the small numbers the tests give their own elements. The
        // callbacks capture the fixture, which outlives the controllers held in test bodies.
        auto controller = std::make_unique<CoverComposerController>(c, starter, [this] { return idOf(100 + next++); });
        QObject::connect(controller.get(), &CoverComposerController::changed, [this] { ++notifications; });
        return controller;
    }
    int next = 0;
    int notifications = 0;
};

TEST_F(ControllerTest, AGestureOfContinuousChangesIsOneUndoStep) {
    auto c = make({text(1, CoverSurface::front, 0)});
    const auto before = c->composition();
    // Passing false keeps the gesture open. The element is read again each time because every
    // update replaces the composition's state.
    for (double x : {0.2, 0.3, 0.4}) {
        CoverElement e = *c->element(idOf(1));
        e.x = x;
        c->updateElement(e, false);
    }
    EXPECT_TRUE(c->canUndo());  // the open gesture counts before any history entry
    // The three changes are not in the history yet; commitGesture folds them into one entry that
    // leads back to the state before the first.
    EXPECT_EQ(c->undoDepth(), 0u);
    c->commitGesture();
    EXPECT_EQ(c->undoDepth(), 1u);
    c->undo();
    EXPECT_EQ(c->composition(), before);
    EXPECT_FALSE(c->canUndo());
    EXPECT_TRUE(c->canRedo());
}

TEST_F(ControllerTest, AContinuousChangeThenADiscreteOneAreTwoSteps) {
    auto c = make({text(1, CoverSurface::front, 0)});
    const auto before = c->composition();
    CoverElement e = *c->element(idOf(1));
    e.x = 0.5;
    c->updateElement(e, false);
    const auto dragged = c->composition();
    // A discrete change first closes the open gesture and then records its own step, so the drag
    // and the lock can be undone one at a time.
    c->toggleLock(idOf(1));
    EXPECT_EQ(c->undoDepth(), 2u);
    c->undo();
    EXPECT_EQ(c->composition(), dragged);
    c->undo();
    EXPECT_EQ(c->composition(), before);
}

TEST_F(ControllerTest, UndoWithAnOpenGestureReturnsToBeforeItInOneCall) {
    auto c = make({text(1, CoverSurface::front, 0)});
    const auto before = c->composition();
    CoverElement e = *c->element(idOf(1));
    e.y = 0.6;
    c->updateElement(e, false);
    // There is no commitGesture before this: undo itself must deal with the open gesture, or it
    // would find an empty history and leave the element at 0.6.
    c->undo();
    EXPECT_EQ(c->composition(), before);
}

TEST_F(ControllerTest, AnEqualCompositionChangesNothingAndATemplateAlwaysAddsAStep) {
    auto c = make({}, true);
    // Counts from here on, so that anything signalled during setup does not matter.
    notifications = 0;
    c->updateComposition(c->composition());
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(c->canUndo());
    EXPECT_TRUE(c->starterTemplate());
    // The template equals the current composition, yet it still adds a step and ends the starter
    // state, unlike the equal update above.
    c->applyTemplate(c->composition());
    EXPECT_EQ(c->undoDepth(), 1u);
    EXPECT_FALSE(c->starterTemplate());
}

TEST_F(ControllerTest, TheHistoryKeepsFiftySteps) {
    auto c = make({text(1, CoverSurface::front, 0)});
    for (int i = 0; i < 51; ++i) c->toggleLock(idOf(1));
    EXPECT_EQ(c->undoDepth(), 50u);
    for (int i = 0; i < 50; ++i) c->undo();
    EXPECT_FALSE(c->canUndo());
    // The oldest state (unlocked) fell out: fifty undos from 51 toggles leave it locked.
    EXPECT_TRUE(c->element(idOf(1))->locked);
}

// An id that is not in the composition is ignored, so the selection cannot point at a missing
// element. Only an empty value clears it.
TEST_F(ControllerTest, SelectingAnUnknownIdKeepsTheSelection) {
    auto c = make({text(1, CoverSurface::front, 0)});
    c->selectElement(idOf(1));
    c->selectElement(idOf(77));
    EXPECT_EQ(c->selectedId(), idOf(1));
    c->selectElement(std::nullopt);
    EXPECT_FALSE(c->selectedId());
}

TEST_F(ControllerTest, AddingAndRemovingKeepOrdersContiguous) {
    auto c = make({text(1, CoverSurface::front, 0), text(2, CoverSurface::front, 1), text(3, CoverSurface::front, 2)});
    c->addText(CoverSurface::front);
    // This points at the controller's own element, so it is read before the removal below changes
    // the list.
    const CoverElement* added = c->selectedElement();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->sortOrder, 3);
    EXPECT_EQ(added->text, "Text");
    EXPECT_EQ(added->fontSizePt, 24);
    c->selectElement(idOf(2));
    // Taking out order 1 leaves 0, 2 and 3, which must be renumbered to 0, 1 and 2.
    c->removeSelected();
    std::vector<int> orders;
    for (const auto& e : c->elementsFor(CoverSurface::front)) orders.push_back(e.sortOrder);
    EXPECT_EQ(orders, (std::vector<int>{0, 1, 2}));
    EXPECT_NO_THROW(c->composition().validated());
}

TEST_F(ControllerTest, SpineTextRunsAlongTheSpineAndSpineArtworkIsRefused) {
    auto c = make({});
    c->addText(CoverSurface::spine);
    EXPECT_EQ(c->selectedElement()->rotationDegrees, 90);
    EXPECT_EQ(c->selectedElement()->width, 0.9);
    const auto before = c->composition();
    tessarine_client::IllustrationAsset asset;
    // The refusal must come before any change, so a caller that catches the error still has the
    // same composition.
    EXPECT_THROW(c->addImage(CoverSurface::spine, asset), cover::CoverArgumentError);
    EXPECT_EQ(c->composition(), before);
    asset.altText = "Harbour at dusk";
    c->addImage(CoverSurface::front, asset);
    EXPECT_EQ(c->selectedElement()->assetId, asset.id.toString());
    EXPECT_EQ(c->selectedElement()->altTextOverride, std::optional<std::string>("Harbour at dusk"));
}

TEST_F(ControllerTest, MovingPastTheEndsOfTheStackChangesNothing) {
    auto c = make({text(1, CoverSurface::front, 0), text(2, CoverSurface::front, 1)});
    c->moveElement(idOf(2), 1);
    c->moveElement(idOf(1), -1);
    // Moving the top layer up or the bottom one down must record nothing; otherwise the user would
    // meet undo steps with no visible effect.
    EXPECT_FALSE(c->canUndo());
    // A valid move swaps the orders of the two neighbours, so they stay contiguous, and selects
    // the moved element.
    c->moveElement(idOf(1), 1);
    EXPECT_EQ(c->element(idOf(1))->sortOrder, 1);
    EXPECT_EQ(c->element(idOf(2))->sortOrder, 0);
    EXPECT_EQ(c->selectedId(), idOf(1));
}

TEST_F(ControllerTest, DuplicatesLandBesideTheOriginalWithinTheSurface) {
    struct Case {
        double x;
        double width;
        double expected;
    };
    // A copy is shifted by 0.02, so 0.3 becomes 0.32. From 0.95 the shift gives 0.97, which is
    // held to 1 - 0.1 = 0.9. A frame 1.5 wide cannot fit at all, so its copy keeps x at 0.2.
    for (const Case& k : {Case{0.3, 0.1, 0.32}, Case{0.95, 0.1, 0.9}, Case{0.2, 1.5, 0.2}}) {
        auto c = make({text(1, CoverSurface::front, 0, k.x, k.width)});
        c->selectElement(idOf(1));
        c->duplicateSelected();
        const CoverElement* copy = c->selectedElement();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->id, idOf(1));
        EXPECT_NEAR(copy->x, k.expected, 1e-12) << "x " << k.x << " width " << k.width;
        EXPECT_EQ(copy->sortOrder, 1);
        EXPECT_EQ(copy->text, "Layer 1");
    }
}

TEST_F(ControllerTest, UndoingAnAddClearsTheSelection) {
    auto c = make({});
    c->addText(CoverSurface::back);
    ASSERT_TRUE(c->selectedId());
    // Undo removes the element that was just added and selected, so the selection must go with it
    // or it would name an id that no longer exists.
    c->undo();
    EXPECT_TRUE(c->composition().elements.empty());
    EXPECT_FALSE(c->selectedId());
}

}  // namespace
}  // namespace tessarine_studio
