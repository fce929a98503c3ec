/*
 * Sorts small keys instead of the pages themselves, then copies each page once into the front or
 * back list, so both come out in reading order.
 */
#include "book/book_matter_pages.h"

#include <algorithm>
#include <tuple>

namespace tessarine_export {

BookMatterPageSections splitBookMatterPages(const std::vector<tessarine_client::FrontMatterPage>& pages) {
    struct Key {
        int placement;
        std::int64_t sortOrder;
        std::int64_t created;
        std::string id;
        // Leads back to the page once the keys have moved; it takes no part in the comparison.
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& p = pages[i];
        // The id text is built once here rather than in every comparison.
        keys.push_back(
            {static_cast<int>(p.placement), p.sortOrder, p.createdAt.microsecondsSinceEpoch(), p.id.toString(), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::tie(a.placement, a.sortOrder, a.created, a.id) <
               std::tie(b.placement, b.sortOrder, b.created, b.id);
    });
    BookMatterPageSections out;
    for (const Key& k : keys) {
        (pages[k.index].placement == tessarine_client::BookMatterPlacement::front ? out.front : out.back)
            .push_back(pages[k.index]);
    }
    return out;
}

}  // namespace tessarine_export
