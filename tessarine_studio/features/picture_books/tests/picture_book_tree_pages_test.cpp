/*
 * Checks the functions that order, append and remove pages on one small book whose spreads and
 * pages are deliberately stored out of order. The functions return new spreads together with a
 * page to select or number, and the removal test feeds each result into the next call.
 */
#include "features/picture_books/picture_book_tree_pages.h"
#include "features/picture_books/tests/picture_book_test_records.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace test_records;

PictureBookSpreads book() {
    // Spread 20 comes first in the vector but second by sortOrder, and its page 22 precedes page
    // 21. Reading in vector order would give 22, 21, 11 instead of 11, 21, 22.
    return {spread(20, 1, {page(22, 1), page(21, 0)}, "facing"), spread(10, 0, {page(11, 0)})};
}

TEST(PictureBookTreePages, PagesInBookOrder) {
    EXPECT_EQ(pictureBookPagesInOrder(book()), (std::vector{uuid(11), uuid(21), uuid(22)}));
}

TEST(PictureBookTreePages, AppendingAddsAOnePageSpreadAtTheEnd) {
    tessarine_client::PictureBookDocument document;
    document.id = uuid(1000);
    document.defaultBackground = "#FAFAFA";
    const auto added = appendOnePageSpread(book(), document, tessarine_client::DateTime::utc(2026, 1, 1));
    ASSERT_EQ(added.spreads.size(), 3u);
    const auto& last = added.spreads[2];
    EXPECT_EQ(last.sortOrder, 2);
    EXPECT_EQ(last.layout, "single");
    EXPECT_EQ(last.documentId, document.id);
    ASSERT_EQ(last.pages->size(), 1u);
    EXPECT_EQ((*last.pages)[0].id, added.pageId);
    EXPECT_EQ((*last.pages)[0].backgroundColor, "#FAFAFA");
    // The book already has three pages, so the added one is number 4, while its spread gets
    // sortOrder 2, counted from zero. An empty book gives 1 and 0.
    EXPECT_EQ(added.pageNumber, 4);
    const auto first = appendOnePageSpread({}, document, tessarine_client::DateTime::utc(2026, 1, 1));
    EXPECT_EQ(first.pageNumber, 1);
    EXPECT_EQ(first.spreads[0].sortOrder, 0);
}

TEST(PictureBookTreePages, RemovingSelectsTheNextThenTheLastThenNone) {
    auto removed = removePictureBookPage(book(), uuid(21));  // the middle of three
    EXPECT_EQ(removed.selectPageId, uuid(22));
    EXPECT_EQ(removed.spreads[1].layout, "single");
    // Page 22 has no successor, so the selection falls back to page 11, and the spread left
    // without pages goes too.
    removed = removePictureBookPage(removed.spreads, uuid(22));
    EXPECT_EQ(removed.selectPageId, uuid(11));
    EXPECT_EQ(removed.spreads.size(), 1u);
    removed = removePictureBookPage(removed.spreads, uuid(11));
    EXPECT_FALSE(removed.selectPageId);
    EXPECT_TRUE(removed.spreads.empty());
}

}  // namespace
}  // namespace tessarine_studio
