/*
 * Works on copies of a book's spreads and leaves the ones passed in unchanged. One function
 * flattens the spreads into a list of page ids; the other two build a changed copy and use that
 * list to number an added page or to choose the neighbour of a removed one.
 */
#include "features/picture_books/picture_book_tree_pages.h"

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::UuidValue;

std::vector<UuidValue> pictureBookPagesInOrder(const PictureBookSpreads& spreads) {
    std::vector<UuidValue> out;
    for (const auto& spread : sortedPictureBookSpreads(spreads)) {
        if (!spread.pages) continue;
        std::vector<const tessarine_client::PictureBookPage*> pages;
        for (const auto& page : *spread.pages) pages.push_back(&page);
        std::stable_sort(pages.begin(), pages.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        for (const auto* page : pages) out.push_back(page->id);
    }
    return out;
}

PictureBookPageAdded appendOnePageSpread(const PictureBookSpreads& spreads,
                                         const tessarine_client::PictureBookDocument& document,
                                         const tessarine_client::DateTime& now) {
    PictureBookPageAdded out;
    out.spreads = sortedPictureBookSpreads(spreads);
    tessarine_client::PictureBookSpread spread;
    spread.documentId = document.id;
    // One past the highest order, not the count, so gaps do no harm: orders 0, 1, 5 give 6.
    spread.sortOrder = out.spreads.empty() ? 0 : out.spreads.back().sortOrder + 1;
    spread.layout = *pictureBookSpreadLayout(PictureBookLayoutChange::addSpread, 1);
    spread.createdAt = now;
    tessarine_client::PictureBookPage page;
    page.spreadId = spread.id;
    page.sortOrder = 0;
    page.backgroundColor = document.defaultBackground;
    page.createdAt = now;
    // Read before the page is moved into the spread.
    out.pageId = page.id;
    spread.pages.emplace();
    spread.pages->push_back(std::move(page));
    out.spreads.push_back(std::move(spread));
    out.pageNumber = static_cast<int>(pictureBookPagesInOrder(out.spreads).size());
    return out;
}

PictureBookPageRemoved removePictureBookPage(const PictureBookSpreads& spreads, const UuidValue& pageId) {
    const auto before = pictureBookPagesInOrder(spreads);
    const auto at = std::find(before.begin(), before.end(), pageId);
    PictureBookPageRemoved out;
    out.spreads = PictureBookEditing::removePage(spreads, pageId);
    const auto after = pictureBookPagesInOrder(out.spreads);
    if (!after.empty()) {
        // Removing B from A, B, C gives i = 1 and selects C; removing C gives i = 2, cut to 1, and
        // selects B. An id that is not in the book gives i = before.size(), so the last page is
        // selected.
        const auto i = static_cast<std::size_t>(at - before.begin());
        out.selectPageId = after[std::min(i, after.size() - 1)];
    }
    return out;
}

}  // namespace tessarine_studio
