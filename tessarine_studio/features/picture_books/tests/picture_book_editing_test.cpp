/*
 * Checks the PictureBookEditing functions, which take spreads or elements and return changed
 * copies, leaving the input alone. Page removal, picture insertion and asset replacement share one
 * rule: after an edit, sort orders run from 0 without gaps in the order of the result. Spread
 * labels follow from the kind of change and the number of pages left. Payloads and geometry are
 * stored as JSON text, so several tests compare exact strings, including key order.
 */
#include "features/picture_books/picture_book_layout.h"
#include "features/picture_books/tests/picture_book_test_records.h"

#include "protocol/json.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace test_records;
using tessarine_client::parseJson;

// Gives "id@sortOrder" for each page, so one comparison covers identity, position and numbering.
// The spread must have a page list, because it is dereferenced unchecked.
std::vector<std::string> pageIds(const tessarine_client::PictureBookSpread& s) {
    std::vector<std::string> out;
    for (const auto& p : *s.pages) out.push_back(p.id.toString() + "@" + std::to_string(p.sortOrder));
    return out;
}

TEST(PictureBookRemovePage, RenumbersAndRelabelsEverySpread) {
    // Stored out of order; the middle spread holds 2 pages but was labelled "custom".
    const PictureBookSpreads spreads{spread(30, 7, {page(31, 0)}),
                                     spread(10, 1, {page(11, 0), page(12, 1), page(13, 2)}, "custom"),
                                     spread(20, 4, {page(21, 0), page(22, 1)}, "custom")};
    // Stored orders 7, 1 and 4 sort to spreads 10, 20, 30 and are renumbered 0, 1, 2. Spread 10
    // keeps pages 11 and 13, and two pages make it "facing".
    const auto out = PictureBookEditing::removePage(spreads, uuid(12));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].id, uuid(10));
    EXPECT_EQ(out[0].sortOrder, 0);
    EXPECT_EQ(out[0].layout, "facing");
    EXPECT_EQ(pageIds(out[0]), (std::vector<std::string>{uuid(11).toString() + "@0", uuid(13).toString() + "@1"}));
    EXPECT_EQ(out[1].id, uuid(20));
    EXPECT_EQ(out[1].sortOrder, 1);
    EXPECT_EQ(out[1].layout, "facing");  // relabelled though it did not hold the page
    // Spread 30 holds one page and comes last.
    EXPECT_EQ(out[2].layout, "single");
    EXPECT_EQ(out[2].sortOrder, 2);
    // The input is left as it was.
    EXPECT_EQ(spreads[1].pages->size(), 3u);
}

TEST(PictureBookRemovePage, DropsASpreadLeftEmptyAndClosesTheGap) {
    // Removing page 11 empties spread 10, so it is dropped and spread 20 moves from order 1 to 0.
    const PictureBookSpreads spreads{spread(10, 0, {page(11, 0)}), spread(20, 1, {page(21, 0), page(22, 1), page(23, 2), page(24, 3)}),
                                     spread(30, 2, {})};
    const auto out = PictureBookEditing::removePage(spreads, uuid(11));
    ASSERT_EQ(out.size(), 1u);  // the spread that held no pages goes too
    EXPECT_EQ(out[0].id, uuid(20));
    EXPECT_EQ(out[0].sortOrder, 0);
    // Four pages fit neither "single" nor "facing".
    EXPECT_EQ(out[0].layout, "custom");
}

// An empty layout means that no label applies, as when removePage leaves 0 pages and the spread
// goes away.
struct LayoutCase {
    PictureBookLayoutChange change;
    std::size_t pages;
    std::optional<std::string> layout;
};

class SpreadLayoutLabels : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SpreadLayoutLabels, FollowTheOperation) {
    const auto& c = GetParam();
    EXPECT_EQ(pictureBookSpreadLayout(c.change, c.pages), c.layout)
        << static_cast<int>(c.change) << " with " << c.pages;
}

using C = PictureBookLayoutChange;
// The same count can give different labels: 3 pages are "single" after addSpread but "custom"
// after addPage, and 1 page is "custom" after addPage but "single" after a deletion. With 0 pages,
// deleteSelectedPage still answers "custom" where removePage answers nothing. Merging these
// branches would change the stored labels.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadLayoutLabels,
    ::testing::Values(LayoutCase{C::addSpread, 1, "single"}, LayoutCase{C::addSpread, 2, "facing"},
                      LayoutCase{C::addSpread, 3, "single"}, LayoutCase{C::addPage, 1, "custom"},
                      LayoutCase{C::addPage, 2, "facing"}, LayoutCase{C::addPage, 3, "custom"},
                      LayoutCase{C::deleteSelectedPage, 0, "custom"}, LayoutCase{C::deleteSelectedPage, 1, "single"},
                      LayoutCase{C::deleteSelectedPage, 2, "facing"}, LayoutCase{C::deleteSelectedPage, 3, "custom"},
                      LayoutCase{C::removePage, 0, std::nullopt}, LayoutCase{C::removePage, 1, "single"},
                      LayoutCase{C::removePage, 2, "facing"}, LayoutCase{C::removePage, 5, "custom"}));

TEST(PictureBookInsertIllustration, EqualSortOrdersGoByIdTextAndTheImageGoesOnTop) {
    // Both elements have order 5 and are stored as 9, 3. The tie is broken by id, so 3 comes first
    // whatever the storage order.
    const PictureBookElements elements{textElement(9, 5), textElement(3, 5)};
    const auto created = tessarine_client::DateTime::utc(2026, 1, 2);
    const auto out = PictureBookEditing::insertIllustration(uuid(77), created, uuid(50), elements, uuid(100));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].id, uuid(3));
    EXPECT_EQ(out[0].sortOrder, 0);
    EXPECT_EQ(out[1].id, uuid(9));
    EXPECT_EQ(out[1].sortOrder, 1);
    EXPECT_EQ(out[2].id, uuid(50));
    EXPECT_EQ(out[2].sortOrder, 2);
    EXPECT_EQ(out[2].type, "image");
    EXPECT_EQ(out[2].pageId, uuid(100));
    EXPECT_EQ(out[2].createdAt, created);
    // Exact text: a new picture covers the middle 80 percent of the page, unrotated, and numbers
    // keep their decimal point.
    EXPECT_EQ(out[2].geometryJson, R"({"x":0.1,"y":0.1,"width":0.8,"height":0.8,"rotationDegrees":0.0})");
    // The crop starts as the full picture, in fractions of its width and height.
    EXPECT_EQ(out[2].payloadJson, R"({"assetId":")" + uuid(77).toString() +
                                      R"(","crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0}})");
    EXPECT_EQ(elements[0].sortOrder, 5);  // input untouched
}

TEST(PictureBookInsertIllustration, MakesAnIdWhenNoneIsGiven) {
    // Without a given id each call must make its own, or two insertions would produce elements
    // that cannot be told apart.
    const auto a = PictureBookEditing::insertIllustration(uuid(77), {}, std::nullopt, {}, uuid(100));
    const auto b = PictureBookEditing::insertIllustration(uuid(77), {}, std::nullopt, {}, uuid(100));
    EXPECT_NE(a[0].id, b[0].id);
}

// Page 11 mixes two readable images of 77 and one of 88 with three elements that must be passed
// over: an image whose payload is not JSON, one whose payload is an array, and a text that names
// 77. Page 21 adds a third readable image of 77.
PictureBookSpreads assetBook() {
    auto broken = imageElement(4, 3, 77);
    broken.payloadJson = "not json";
    auto notObject = imageElement(5, 4, 77);
    notObject.payloadJson = "[]";
    auto textWithAsset = textElement(6, 5);
    textWithAsset.payloadJson = R"({"assetId":")" + uuid(77).toString() + R"("})";
    return {spread(10, 0, {page(11, 0, {imageElement(1, 0, 77), imageElement(2, 2, 88), imageElement(3, 6, 77), broken,
                                        notObject, textWithAsset})}),
            spread(20, 1, {page(21, 0, {imageElement(7, 0, 77)})})};
}

TEST(PictureBookAssetReferences, CountsOnlyReadableImages) {
    // Elements 1, 3 and 7 count. The text does not, although its payload holds the same assetId.
    EXPECT_EQ(PictureBookEditing::countAssetReferences(assetBook(), uuid(77)), 3);
    EXPECT_EQ(PictureBookEditing::countAssetReferences(assetBook(), uuid(88)), 1);
    EXPECT_EQ(PictureBookEditing::countAssetReferences(assetBook(), uuid(99)), 0);
}

TEST(PictureBookAssetReferences, RemovingClosesTheGaps) {
    // An empty replacement deletes the elements: 1 and 3 leave page 11, and the other four are
    // renumbered 0 to 3.
    const auto out = PictureBookEditing::replaceAssetReferences(assetBook(), uuid(77), std::nullopt);
    const auto& elements = *(*out[0].pages)[0].elements;
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].id, uuid(2));
    EXPECT_EQ(elements[1].id, uuid(4));  // unreadable payloads stay as they are
    EXPECT_EQ(elements[2].id, uuid(5));
    EXPECT_EQ(elements[3].id, uuid(6));
    for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(elements[i].sortOrder, static_cast<std::int64_t>(i));
    // Page 21 loses its only element but stays in the book, unlike a spread that loses its last
    // page.
    EXPECT_TRUE((*out[1].pages)[0].elements->empty());
}

TEST(PictureBookAssetReferences, ReplacingKeepsKeyOrderAndPosition) {
    const auto out = PictureBookEditing::replaceAssetReferences(assetBook(), uuid(77), uuid(99));
    const auto& elements = *(*out[0].pages)[0].elements;
    ASSERT_EQ(elements.size(), 6u);
    // Only the id changes; the crop and the key order stay, so the text is otherwise identical.
    EXPECT_EQ(elements[0].payloadJson, R"({"assetId":")" + uuid(99).toString() +
                                           R"(","crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0}})");
    EXPECT_EQ(PictureBookEditing::countAssetReferences(out, uuid(99)), 3);
    EXPECT_EQ(PictureBookEditing::countAssetReferences(out, uuid(77)), 0);
}

TEST(PictureBookAssetReferences, ASpreadWithoutPagesGetsAnEmptyList) {
    auto s = spread(10, 0, {});
    // An absent page list differs from an empty one. The edit turns the first into the second, so
    // the result can be dereferenced.
    s.pages.reset();
    const auto out = PictureBookEditing::replaceAssetReferences({s}, uuid(1), std::nullopt);
    ASSERT_TRUE(out[0].pages);
    EXPECT_TRUE(out[0].pages->empty());
}

TEST(PictureBookSpreadCopies, ShareNothingWithTheSource) {
    PictureBookSpreads spreads{spread(10, 0, {page(11, 0, {textElement(1, 0)})})};
    // The change below is made at the deepest level, in an element of a page of a spread, so a
    // copy that shared any list on the way would alter the source.
    auto copy = copyPictureBookSpreads(spreads);
    (*(*copy[0].pages)[0].elements)[0].geometryJson = "{}";
    EXPECT_NE((*(*spreads[0].pages)[0].elements)[0].geometryJson, "{}");
}

}  // namespace
}  // namespace tessarine_studio
