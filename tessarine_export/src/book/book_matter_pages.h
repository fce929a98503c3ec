#pragma once

// A book's front and back matter pages in reading order, split by placement.

#include "protocol/definitions/books_and_book_matter.h"

#include <vector>

namespace tessarine_export {

struct BookMatterPageSections {
    std::vector<tessarine_client::FrontMatterPage> front;
    std::vector<tessarine_client::FrontMatterPage> back;
};

// Sorted by placement, sortOrder, createdAt and id text; `isEnabled` is not looked at.
BookMatterPageSections splitBookMatterPages(const std::vector<tessarine_client::FrontMatterPage>& pages);

}  // namespace tessarine_export
