/*
 * Builds the rows of the two reading-order lists and applies a move in them to a copy of the page.
 * Rows and moves both start from panelsInReadingOrder or elementsInReadingOrder, so a row's index
 * in a list is also the index the reorder function expects for the same page. A move shifts one
 * pointer in that sorted list, notes each id's new position in a map and writes the positions into
 * the copy.
 */
#include "features/comics/comic_reading_order.h"

#include <QString>

#include <algorithm>
#include <unordered_map>

namespace tessarine_studio {

namespace {

// T needs a readingOrder and an id. The id settles ties, so items that share a reading order get
// the same places whatever order the page stores them in.
template <typename T>
void sortByReadingOrder(std::vector<const T*>& items) {
    std::stable_sort(items.begin(), items.end(), [](const T* a, const T* b) {
        if (a->readingOrder != b->readingOrder) return a->readingOrder < b->readingOrder;
        return a->id < b->id;
    });
}

// The pointers lead into the page's own panels, so the page must outlive the list and stay
// unchanged while it is used.
std::vector<const ComicPanelData*> panelsInReadingOrder(const ComicPageData& page) {
    std::vector<const ComicPanelData*> panels;
    for (const auto& panel : page.panels) panels.push_back(&panel);
    sortByReadingOrder(panels);
    return panels;
}

std::vector<const ComicElementData*> elementsInReadingOrder(const ComicPageData& page) {
    std::vector<const ComicElementData*> elements;
    for (const auto& element : page.elements) elements.push_back(&element);
    for (const auto& panel : page.panels)
        for (const auto& element : panel.elements) elements.push_back(&element);
    sortByReadingOrder(elements);
    return elements;
}

// The target counts places after the item has been taken out: in A B C D, from 0 to 2 gives B C A
// D. A target past the end puts the item last, and a start past the end leaves the list as it is.
template <typename T>
std::vector<const T*> moved(std::vector<const T*> items, std::size_t from, std::size_t to) {
    if (from >= items.size()) return items;
    const T* item = items[from];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(to, items.size())), item);
    return items;
}

std::string withText(const char* prefix, const std::optional<std::string>& text) {
    return std::string(prefix) + text.value_or("");
}

}  // namespace

std::string comicElementOrderLabel(const ComicElementData& element) {
    std::string label;
    switch (element.type) {
        case ComicElementType::artwork: label = "Artwork"; break;
        case ComicElementType::balloon: label = withText("Balloon: ", element.text); break;
        case ComicElementType::caption: label = withText("Caption: ", element.text); break;
        case ComicElementType::soundEffect: label = withText("Sound effect: ", element.text); break;
        case ComicElementType::text: label = "Page text"; break;
    }
    // Counted in characters, so that a cut never splits one.
    const std::u32string characters = QString::fromStdString(label).toStdU32String();
    // A label of 44 characters stays whole; one of 45 becomes 41 characters and the ellipsis, 42
    // in all.
    if (characters.size() < 45) return label;
    return QString::fromStdU32String(characters.substr(0, 41)).toStdString() + "\u2026";
}

std::vector<ComicReadingOrderRow> comicOrderPanelRows(const ComicPageData& page) {
    std::vector<ComicReadingOrderRow> rows;
    for (const ComicPanelData* panel : panelsInReadingOrder(page))
        rows.push_back({"comic-order-panel-" + panel->id, panel->id, "Panel " + std::to_string(panel->sortOrder + 1), {}});
    return rows;
}

std::vector<ComicReadingOrderRow> comicOrderElementRows(const ComicPageData& page) {
    std::unordered_map<std::string, std::int64_t> panelNumbers;
    for (const auto& panel : page.panels) panelNumbers[panel.id] = panel.sortOrder + 1;
    std::vector<ComicReadingOrderRow> rows;
    for (const ComicElementData* element : elementsInReadingOrder(page)) {
        std::string subtitle = "Page";
        if (element->panelId) {
            const auto it = panelNumbers.find(*element->panelId);
            // An element whose panelId names no panel on this page reads Panel 0.
            subtitle = "Panel " + std::to_string(it == panelNumbers.end() ? 0 : it->second);
        }
        rows.push_back({"comic-order-element-" + element->id, element->id, comicElementOrderLabel(*element),
                        std::move(subtitle)});
    }
    return rows;
}

ComicPageData reorderComicPanels(const ComicPageData& page, std::size_t from, std::size_t to) {
    std::unordered_map<std::string, std::int64_t> orders;
    std::int64_t position = 0;
    // Each panel of the page gets an entry, even when from is out of range and nothing moves, so
    // the at() below finds its id.
    for (const ComicPanelData* panel : moved(panelsInReadingOrder(page), from, to)) orders[panel->id] = position++;
    ComicPageData out = page;
    // Panels by sort order, equal values by id, so that equal pages give equal data.
    std::stable_sort(out.panels.begin(), out.panels.end(), [](const ComicPanelData& a, const ComicPanelData& b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return a.id < b.id;
    });
    for (auto& panel : out.panels) panel.readingOrder = orders.at(panel.id);
    return out;
}

ComicPageData reorderComicElements(const ComicPageData& page, std::size_t from, std::size_t to) {
    std::unordered_map<std::string, std::int64_t> orders;
    std::int64_t position = 0;
    for (const ComicElementData* element : moved(elementsInReadingOrder(page), from, to))
        orders[element->id] = position++;
    ComicPageData out = page;
    const auto renumber = [&](ComicElementData& element) {
        // The map holds page elements and panel elements in one numbering, so both loops below
        // draw from it: a page element may get 0, one in a panel 1 and the next page element 2.
        if (const auto it = orders.find(element.id); it != orders.end()) element.readingOrder = it->second;
    };
    for (auto& element : out.elements) renumber(element);
    for (auto& panel : out.panels)
        for (auto& element : panel.elements) renumber(element);
    return out;
}

}  // namespace tessarine_studio
