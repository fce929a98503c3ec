/*
 * Orders a book's matter pages and divides them into front and back, sorting pointers so that no
 * page is copied until its place is known.
 */
#include "prose_pdf/book_matter_pages.h"

#include <algorithm>

namespace tessarine_export {

BookMatterPageSections splitBookMatterPages(const std::vector<tessarine_client::FrontMatterPage>& pages) {
    using tessarine_client::BookMatterPlacement;
    std::vector<const tessarine_client::FrontMatterPage*> sorted;
    sorted.reserve(pages.size());
    for (const auto& p : pages) sorted.push_back(&p);
    // Being stable, the sort leaves pages that tie on all four keys in input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        if (a->placement != b->placement) return int(a->placement) < int(b->placement);
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        if (a->createdAt != b->createdAt) return a->createdAt < b->createdAt;
        return a->id.toString() < b->id.toString();
    });
    BookMatterPageSections out;
    // A placement other than front goes to the back.
    for (const auto* p : sorted) (p->placement == BookMatterPlacement::front ? out.front : out.back).push_back(*p);
    return out;
}

}  // namespace tessarine_export
