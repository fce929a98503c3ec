#pragma once

// The project tree's page commands on a picture book's spreads: append a one-page spread, and
// remove a page with the page to select afterwards.

#include "features/picture_books/picture_book_layout.h"

#include <optional>

namespace tessarine_studio {

struct PictureBookPageAdded {
    PictureBookSpreads spreads;
    tessarine_client::UuidValue pageId;
    int pageNumber = 0;  // counted from 1 over the book
};
PictureBookPageAdded appendOnePageSpread(const PictureBookSpreads& spreads,
                                         const tessarine_client::PictureBookDocument& document,
                                         const tessarine_client::DateTime& now);

struct PictureBookPageRemoved {
    PictureBookSpreads spreads;
    // The page that took the removed one's place in book order, else the new last; none when
    // the book has no page left.
    std::optional<tessarine_client::UuidValue> selectPageId;
};
PictureBookPageRemoved removePictureBookPage(const PictureBookSpreads& spreads, const tessarine_client::UuidValue& pageId);

// The pages in book order: spreads, then pages, by sort order.
std::vector<tessarine_client::UuidValue> pictureBookPagesInOrder(const PictureBookSpreads& spreads);

}  // namespace tessarine_studio
