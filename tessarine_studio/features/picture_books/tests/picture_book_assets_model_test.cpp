/*
 * Runs PictureBookStudioModel through the changes that place, replace or delete pictures, and
 * follows each one through undo. Every test builds a fresh model from the same book and spreads,
 * so no state passes between tests. Results are read mostly by counting the references to an asset
 * id across model.spreads(), which looks at the whole book and not at one page. Deleting a picture
 * takes two calls in order: replaceAssetReferences changes the live spreads, then forgetAsset
 * cleans the history.
 */
#include "features/picture_books/picture_book_studio_model.h"
#include "features/picture_books/tests/picture_book_test_records.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace test_records;
using tessarine_client::DateTime;
using tessarine_client::PictureBookDocument;

PictureBookDocument assetsBook() {
    PictureBookDocument d;
    d.id = uuid(1000);
    d.title = "Moon";
    d.trimWidthPt = 792;
    d.trimHeightPt = 576;
    d.updatedAt = DateTime::utc(2026, 1, 1);
    return d;
}

// Picture 77 placed twice on the first page and once on another.
PictureBookSpreads placedThreeTimes() {
    // Picture 88 also stands once on page 21, so replacing 77 by 88 must give 1 + 3 = 4
    // references.
    return {spread(10, 0, {page(11, 0, {imageElement(1, 0, 77), textElement(2, 1), imageElement(3, 2, 77)}), page(12, 1)}),
            spread(20, 1, {page(21, 0, {imageElement(4, 0, 77), imageElement(5, 1, 88)})})};
}

DateTime later() { return DateTime::utc(2026, 2, 2); }

TEST(PictureBookAssetsModel, AnInsertedPictureIsOneUndoStepAndSelected) {
    PictureBookStudioModel model(assetsBook(), placedThreeTimes());
    ASSERT_TRUE(model.insertIllustration(uuid(99), later()));
    EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(99)), 1);
    // Insertion moves the selection to the new element, so the asset id is read back through the
    // selection and not by position.
    ASSERT_TRUE(model.selectedElement());
    EXPECT_EQ(pictureBookAssetIdOf(*model.selectedElement()), uuid(99).toString());
    EXPECT_TRUE(model.dirty());
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(99)), 0);
    // With no spreads there is no page to take the picture, and the call reports false.
    PictureBookStudioModel empty(assetsBook(), {});
    EXPECT_FALSE(empty.insertIllustration(uuid(99), later()));
}

TEST(PictureBookAssetsModel, UndoAfterADeletedPictureNeverBringsItBack) {
    const struct {
        const char* name;
        std::optional<int> replacement;
    } cases[] = {{"removed", std::nullopt}, {"replaced", 88}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBookStudioModel model(assetsBook(), placedThreeTimes());
        // Picture 66 is in neither the book nor the deletion, so its count shows whether the older
        // step still works after the history has been rewritten.
        model.insertIllustration(uuid(66), later());  // an earlier step that must survive
        const auto replacement = c.replacement ? std::optional(uuid(*c.replacement)) : std::nullopt;
        ASSERT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(77)), 3);
        model.replaceAssetReferences(uuid(77), replacement);
        EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(77)), 0);
        // Needs the same replacement as the call before it, so that the stored states agree with
        // the live book.
        model.forgetAsset(uuid(77), replacement);
        // Read after forgetAsset: the insertion and the replacement make 2 steps, and forgetting
        // adds or drops none.
        const std::size_t depth = model.undoDepth();
        ASSERT_TRUE(model.undo());
        // The step is still there, but it no longer restores the deleted picture.
        EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(77)), 0);
        // The stored state before the replacement is rewritten as well, so undo still shows 88
        // four times, or once when 77 was simply removed.
        EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(88)), c.replacement ? 4 : 1);
        EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(66)), 1);
        ASSERT_TRUE(model.undo());
        EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(66)), 0);
        EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(77)), 0);
        EXPECT_EQ(depth, 2u);
        // Redo must not bring 77 back either, so both steps are replayed before counting again.
        ASSERT_TRUE(model.redo());
        ASSERT_TRUE(model.redo());
        EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(77)), 0);
    }
}

TEST(PictureBookAssetsModel, ABatchPlacesOnLivingPagesOnlyAsOneStep) {
    PictureBookStudioModel model(assetsBook(), placedThreeTimes());
    // Page 12 is selected first because the selection afterwards depends on it: the last picture
    // placed is 103 on page 21, yet 101 on page 12 ends up selected.
    model.selectPageById(uuid(12));
    // Page 404 is not in the book, so its pair is skipped without failing the batch, and the
    // result counts the 2 placed.
    const int placed = model.placeIllustrations(
        {{uuid(12), uuid(101)}, {uuid(404), uuid(102)}, {uuid(21), uuid(103)}}, later());
    EXPECT_EQ(placed, 2);
    EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(101)), 1);
    EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(102)), 0);
    EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(103)), 1);
    // The selected page's new picture is selected.
    ASSERT_TRUE(model.selectedElement());
    EXPECT_EQ(pictureBookAssetIdOf(*model.selectedElement()), uuid(101).toString());
    EXPECT_EQ(model.findPage(uuid(404)), nullptr);
    ASSERT_NE(model.findPage(uuid(21)), nullptr);
    // One undo takes back both pictures, though they lie on different spreads.
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(101)), 0);
    EXPECT_EQ(PictureBookEditing::countAssetReferences(model.spreads(), uuid(103)), 0);
}

}  // namespace
}  // namespace tessarine_studio
