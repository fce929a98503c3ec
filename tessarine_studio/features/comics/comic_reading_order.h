#pragma once

// What the reading-order panel lists and how a drag renumbers it (no widgets): panels and
// elements in reading order, their titles, and the page data with the wanted reading orders.

#include "features/comics/comic_layout.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessarine_studio {

struct ComicReadingOrderRow {
    std::string key;  // "comic-order-panel-<id>" or "comic-order-element-<id>"
    std::string id;
    std::string title;
    std::string subtitle;  // elements only: "Page" or "Panel <n>"

    bool operator==(const ComicReadingOrderRow&) const = default;
};

// The page's panels by reading order, equal values by id.
std::vector<ComicReadingOrderRow> comicOrderPanelRows(const ComicPageData& page);
// The page's own elements and those of its panels, together by reading order, equal values by id.
std::vector<ComicReadingOrderRow> comicOrderElementRows(const ComicPageData& page);
// "Artwork", "Balloon: <text>", "Caption: <text>", "Sound effect: <text>" or "Page text"; 45
// characters or more are cut to 41 and "…".
std::string comicElementOrderLabel(const ComicElementData& element);

// The page with the panel at `from` of the panel rows moved to `to`, panels renumbered 0..n-1.
ComicPageData reorderComicPanels(const ComicPageData& page, std::size_t from, std::size_t to);
// The page with the element at `from` of the element rows moved to `to`, all its elements (on
// the page and in panels) renumbered 0..n-1 together.
ComicPageData reorderComicElements(const ComicPageData& page, std::size_t from, std::size_t to);

}  // namespace tessarine_studio
