/*
 * Checks the pure functions that turn trim sizes, pointer positions and drags into canvas
 * geometry. Three units meet here: trim sizes in points, scene pixels on a page 520 high, and
 * element frames as fractions of the page. Results that divide or rotate are compared with a
 * tolerance.
 */
#include "features/picture_books/picture_book_canvas_geometry.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

TEST(PictureBookCanvasGeometry, PagesAre520HighInTheTrimsProportions) {
    EXPECT_EQ(pictureBookPageSize(576, 576), QSizeF(520, 520));
    // The width follows the trim's ratio: 520 * 576 / 720 = 416.
    EXPECT_EQ(pictureBookPageSize(576, 720), QSizeF(416, 520));
    EXPECT_EQ(pictureBookPageSize(720, 576), QSizeF(650, 520));
    // A trim without a size falls back to a square page, so nothing divides by zero.
    EXPECT_EQ(pictureBookPageSize(0, 0), QSizeF(520, 520));
    const QSizeF page(416, 520);
    // Pages stand 2 pixels apart inside a 72-pixel border, so the second begins at 72 + 416 + 2.
    EXPECT_EQ(pictureBookPageRect(page, 1), QRectF(72 + 418, 72, 416, 520));
    // The width is 2 * 416 + 2 plus both borders, 978; the height is 520 + 144.
    EXPECT_EQ(pictureBookSceneSize(page, 2), QSizeF(144 + 834, 664));
}

TEST(PictureBookCanvasGeometry, SafeInsetAndTextPoints) {
    const QPointF inset = pictureBookSafeInset(36, 576, 576);
    EXPECT_DOUBLE_EQ(inset.x() * 520, 32.5);
    // 400 / 576 is about 0.69, but the inset stops at 0.49 so that opposite margins cannot meet.
    EXPECT_DOUBLE_EQ(pictureBookSafeInset(400, 576, 576).x(), 0.49);
    EXPECT_EQ(pictureBookSafeInset(0, 576, 576), QPointF());
    // 24 points on an 8-inch-high page (576 pt) are 21.67 pixels of the 520-pixel page.
    EXPECT_NEAR(24 * pictureBookPixelsPerPoint(576), 21.6667, 1e-3);
}

TEST(PictureBookCanvasGeometry, BoxCoordinatesTurnWithTheElement) {
    const QRectF box(100, 100, 200, 100);
    EXPECT_EQ(pictureBookToBox(QPointF(110, 120), box, 0), QPointF(10, 20));
    const QPointF turned = pictureBookToBox(QPointF(200, 50), box, 90);  // above the centre
    EXPECT_NEAR(turned.x(), 0, 1e-9);  // 100 to the left of the centre in the box's own axes
    EXPECT_NEAR(turned.y(), 50, 1e-9);
}

TEST(PictureBookCanvasGeometry, WhereADragStartsDecidesWhatItDoes) {
    const QSizeF box(300, 200);
    EXPECT_EQ(pictureBookDragAt({150, 10}, box, true), PictureBookDrag::rotate);
    // The rotate spot at the top centre counts only on a selected element.
    EXPECT_EQ(pictureBookDragAt({150, 10}, box, false), PictureBookDrag::move);  // unselected: moves
    EXPECT_EQ(pictureBookDragAt({290, 190}, box, true), PictureBookDrag::resize);
    EXPECT_EQ(pictureBookDragAt({150, 100}, box, true), PictureBookDrag::move);
    EXPECT_EQ(pictureBookDragAt({10, 10}, box, true), PictureBookDrag::move);
}

TEST(PictureBookCanvasGeometry, RotationResizeAndMoveClamp) {
    const PictureBookFrameChange start{{0.8, 0.1, 0.1, 0.1}, 0};
    // A drag of 40 gives 30 degrees; 300 would give 225 at that rate and stops at 180.
    EXPECT_DOUBLE_EQ(pictureBookRotated(start, 40).rotationDegrees, 30);
    EXPECT_DOUBLE_EQ(pictureBookRotated(start, 300).rotationDegrees, 180);
    // The limit applies to the sum: 270 + 30 ends at 180.
    EXPECT_DOUBLE_EQ(pictureBookRotated({start.frame, 270}, 40).rotationDegrees, 180);
    const QSizeF page(520, 520);
    EXPECT_DOUBLE_EQ(pictureBookResized(start, {520, 0}, page).frame.width, 0.2);  // at most to the edge
    EXPECT_DOUBLE_EQ(pictureBookResized(start, {-520, -520}, page).frame.height, 0.01);
    // 52 pixels are 0.1 of the page, so x becomes exactly 0.9. The full-page drag down would put y
    // at 1.1 and is held at 1 - 0.1.
    const auto moved = pictureBookMoved(start, {52, 520}, page);
    EXPECT_DOUBLE_EQ(moved.frame.x, 0.9);
    EXPECT_DOUBLE_EQ(moved.frame.y, 0.9);
}

}  // namespace
}  // namespace tessarine_studio
