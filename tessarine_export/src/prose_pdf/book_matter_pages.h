#pragma once

#include "protocol/records.h"

#include <vector>

namespace tessarine_export {

// A book's front and back matter pages, each side in reading order.
struct BookMatterPageSections {
    std::vector<tessarine_client::FrontMatterPage> front;
    std::vector<tessarine_client::FrontMatterPage> back;
};

// Sorts by placement (front first), sort order, creation time and id text; does not look at
// isEnabled: callers pass only the pages they want.
BookMatterPageSections splitBookMatterPages(const std::vector<tessarine_client::FrontMatterPage>& pages);

}  // namespace tessarine_export
