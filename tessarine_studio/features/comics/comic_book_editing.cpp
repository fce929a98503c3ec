/*
 * Reworks comic book pages in memory: the layering of elements, the panel they belong to, their
 * reading order, the assets they show, and whole page copies. The functions take their input by
 * const reference and return changed copies, so the caller's data stays as it was and the caller
 * decides what to do with the result. Layers are sorted by layerOrder(), and edits that drop
 * elements or free them from a panel finish with renumberElementsByLayer(), which closes the gaps.
 * Asset edits read each payload they need as a JSON object and throw when it is something else.
 */
#include "features/comics/comic_book_editing.h"

#include "protocol/errors.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

namespace {

// Positions of the elements by (sortOrder, id text), equal keys in their given order.
std::vector<std::size_t> layerOrder(const RecordList<ComicElement>& elements) {
    // The id texts are built once up front, since the comparison below would otherwise build two
    // strings each time sort orders tie.
    std::vector<std::string> ids;
    ids.reserve(elements.size());
    for (const auto& e : elements) ids.push_back(e.id.toString());
    std::vector<std::size_t> order(elements.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts positions, not records. Sort orders 2, 1, 2 with ids b, z, a give the positions 1, 2,
    // 0: the lowest layer first, then the tie settled by id.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (elements[a].sortOrder != elements[b].sortOrder) return elements[a].sortOrder < elements[b].sortOrder;
        return ids[a] < ids[b];
    });
    return order;
}

// Text such as [1] is valid JSON but has no keys. Rejecting it here lets the callers look up and
// assign "assetId" without checking the kind of value again.
Json payloadObject(const std::string& text) {
    Json payload = tessarine_client::parseJson(text);
    if (!payload.is_object()) throw tessarine_client::FormatError("payload must be a JSON object.");
    return payload;
}

// A missing or non-string "assetId" counts as no reference. The string test has to come before
// get_ref, which throws on other types. Ids are compared as text, in the form toString() gives.
bool showsAsset(const ComicElement& element, const Json& payload, const std::string& assetId) {
    if (element.type != "artwork") return false;
    const auto it = payload.find("assetId");
    return it != payload.end() && it->is_string() && it->get_ref<const std::string&>() == assetId;
}

}  // namespace

// Layers 3, 7, 7 become 0, 1, 2. The reading order is set to the same number, so a reading order
// that differed from the layers is lost; moveElementLayer() leaves it alone.
RecordList<ComicElement> renumberElementsByLayer(const RecordList<ComicElement>& elements) {
    RecordList<ComicElement> out;
    out.reserve(elements.size());
    std::int64_t position = 0;
    for (std::size_t i : layerOrder(elements)) {
        ComicElement copy = elements[i];
        copy.sortOrder = position;
        copy.readingOrder = position;
        ++position;
        out.push_back(std::move(copy));
    }
    return out;
}

// The position counts in the list with the element already taken out. For layers A, B, C, moving A
// to 2 leaves B, C and inserts behind them: B, C, A. A position of 9 ends there too, and -1 puts
// the element at the bottom.
RecordList<ComicElement> ComicBookEditing::moveElementLayer(const RecordList<ComicElement>& elements,
                                                            const UuidValue& elementId, std::int64_t position) {
    std::vector<std::size_t> order = layerOrder(elements);
    const auto found = std::find_if(order.begin(), order.end(), [&](std::size_t i) { return elements[i].id == elementId; });
    RecordList<ComicElement> out;
    out.reserve(elements.size());
    // An unknown id is not an error: the elements come back sorted by layer, with their sort
    // orders untouched, gaps included.
    if (found == order.end()) {
        for (std::size_t i : order) out.push_back(elements[i]);
        return out;
    }
    // The value is taken out first because erase() invalidates the iterator.
    const std::size_t moved = *found;
    order.erase(found);
    // The size is read after the erase, so the upper bound means behind the last remaining
    // element.
    const auto target = static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(order.size())));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(target), moved);
    std::int64_t layer = 0;
    for (std::size_t i : order) {
        ComicElement copy = elements[i];
        copy.sortOrder = layer++;
        out.push_back(std::move(copy));
    }
    return out;
}

// Goes by way of the page: out of the old panel's coordinates first, then into the new panel's.
NormalizedRect reparentFrame(const NormalizedRect& frame, const NormalizedRect& from, const NormalizedRect& to) {
    return frame.toParent(from).fromParent(to);
}

// An element's frame is relative to its panel, or to the page when the owner is null, so a change
// of owner has to convert the frame to keep the element in place. The caller must pass the true
// current owner: element.panelId is not consulted.
ComicElementData ComicBookEditing::reparentElementOwner(const ComicElementData& element,
                                                        const ComicPanelData* currentOwner,
                                                        const ComicPanelData* newOwner) {
    const std::optional<std::string> from = currentOwner ? std::optional(currentOwner->id) : std::nullopt;
    const std::optional<std::string> to = newOwner ? std::optional(newOwner->id) : std::nullopt;
    // Owners are compared by id, so two separate copies of the same panel count as no change, as
    // do two null owners.
    if (from == to) return element;
    NormalizedRect frame;
    // The owners differ at this point, so at most one is null and newOwner can be dereferenced in
    // this branch.
    if (!currentOwner)
        frame = element.frame.fromParent(newOwner->frame);
    else if (!newOwner)
        frame = element.frame.toParent(currentOwner->frame);
    else
        frame = reparentFrame(element.frame, currentOwner->frame, newOwner->frame);
    if (newOwner) return element.copyWith({.panelId = newOwner->id, .frame = frame});
    // Removal needs the explicit flag; leaving panelId out is how a change of the frame alone is
    // written.
    return element.copyWith({.clearPanelId = true, .frame = frame});
}

// Takes nothing but the reading orders from the wanted page. Records it does not mention keep
// their own order, and wanted ids that the page lacks are ignored.
ComicBookPage ComicBookEditing::applyReadingOrder(const ComicBookPage& page, const ComicPageData& wanted) {
    std::unordered_map<std::string, std::int64_t> panelOrders;
    std::unordered_map<std::string, std::int64_t> elementOrders;
    for (const auto& panel : wanted.panels) panelOrders[panel.id] = panel.readingOrder;
    for (const auto& element : wanted.elements) elementOrders[element.id] = element.readingOrder;
    // The wanted page nests elements inside panels while the record keeps them in one flat list,
    // so both sources feed one map. Should an id occur in both, the panel's entry wins because it
    // is written last.
    for (const auto& panel : wanted.panels)
        for (const auto& element : panel.elements) elementOrders[element.id] = element.readingOrder;
    ComicBookPage out = page;
    if (out.panels)
        for (auto& panel : *out.panels)
            if (const auto it = panelOrders.find(panel.id.toString()); it != panelOrders.end())
                panel.readingOrder = it->second;
    if (out.elements)
        for (auto& element : *out.elements)
            if (const auto it = elementOrders.find(element.id.toString()); it != elementOrders.end())
                element.readingOrder = it->second;
    return out;
}

// Gives one more than the highest order in use, separately for reading and layers, without filling
// gaps. An empty list returns the starting values of ComicNextElementOrders.
ComicNextElementOrders ComicBookEditing::nextElementOrders(const RecordList<ComicElement>& elements) {
    ComicNextElementOrders next;
    for (const auto& e : elements) {
        if (e.readingOrder >= next.readingOrder) next.readingOrder = e.readingOrder + 1;
        if (e.sortOrder >= next.sortOrder) next.sortOrder = e.sortOrder + 1;
    }
    return next;
}

// Counts elements, not pages: an asset shown twice on one page adds two. Spreads without pages and
// pages without elements add nothing.
int ComicBookEditing::countAssetReferences(const RecordList<ComicBookSpread>& spreads, const UuidValue& assetId) {
    const std::string id = assetId.toString();
    int count = 0;
    for (const auto& spread : spreads) {
        if (!spread.pages) continue;
        for (const auto& page : *spread.pages) {
            if (!page.elements) continue;
            for (const auto& element : *page.elements) {
                // Checked before parsing, so a malformed payload on another type of element cannot
                // make the count throw.
                if (element.type != "artwork") continue;
                if (showsAsset(element, payloadObject(element.payloadJson), id)) ++count;
            }
        }
    }
    return count;
}

// With a replacement the matching elements point to the new asset; without one they are removed.
RecordList<ComicBookSpread> ComicBookEditing::replaceAssetReferences(const RecordList<ComicBookSpread>& spreads,
                                                                     const UuidValue& assetId,
                                                                     const std::optional<UuidValue>& replacement) {
    const std::string id = assetId.toString();
    const std::optional<std::string> replacementId =
        replacement ? std::optional(replacement->toString()) : std::nullopt;
    // The copy also fills in absent page and element lists, which the loops below dereference
    // unchecked.
    RecordList<ComicBookSpread> out = copySpreads(spreads);
    for (auto& spread : out) {
        for (auto& page : *spread.pages) {
            RecordList<ComicElement> kept;
            kept.reserve(page.elements->size());
            for (auto& element : *page.elements) {
                // Unlike the count, this parses the payload of each element whatever its type. A
                // malformed one throws, and since only the copy was being changed, the input is
                // unaffected.
                Json payload = payloadObject(element.payloadJson);
                if (!showsAsset(element, payload, id)) {
                    kept.push_back(std::move(element));
                    continue;
                }
                // Not adding the element to the kept list is what removes it.
                if (!replacementId) continue;
                payload["assetId"] = *replacementId;  // in place: the key keeps its position
                element.payloadJson = tessarine_client::dumpJson(payload);
                kept.push_back(std::move(element));
            }
            // Runs for each page, with or without a match, so sort and reading orders are
            // rewritten from 0 even where no element changed.
            page.elements = renumberElementsByLayer(kept);
        }
    }
    return out;
}

// Turns a panel's elements into page elements, so the panel can go without taking them along.
RecordList<ComicElement> ComicBookEditing::detachPanelElements(const RecordList<ComicElement>& elements,
                                                               const NormalizedRect& panelFrame,
                                                               const UuidValue& panelId) {
    RecordList<ComicElement> moved;
    moved.reserve(elements.size());
    for (const auto& element : elements) {
        // An element without a panel compares unequal to the id as well, so it passes through
        // unchanged like those of other panels.
        if (element.panelId != panelId) {
            moved.push_back(element);
            continue;
        }
        const ComicElementData data = ComicElementData::fromRecord(element);
        // Converted to page coordinates first and clamped afterwards; clamping before would limit
        // the frame to the panel instead of the page.
        const ComicElementData onPage = data.copyWith({.frame = data.frame.toParent(panelFrame).clamp()});
        // Starts from an empty record so that panelId stays unset. Fields are carried over one by
        // one, so a field added to ComicElement has to be added here too.
        ComicElement record;
        record.id = element.id;
        record.pageId = element.pageId;
        record.type = element.type;
        record.sortOrder = element.sortOrder;
        record.readingOrder = element.readingOrder;
        record.createdAt = element.createdAt;
        record.updatedAt = element.updatedAt;
        record.geometryJson = tessarine_client::dumpJson(onPage.geometryJson());
        record.payloadJson = tessarine_client::dumpJson(onPage.payloadJson());
        moved.push_back(std::move(record));
    }
    return renumberElementsByLayer(moved);
}

// The copy gets new ids for the page, its panels and its elements, while the caller chooses its
// place through the sort order and spread.
ComicBookPage ComicBookEditing::duplicatePage(const ComicBookPage& source, std::int64_t sortOrder,
                                              const UuidValue& spreadId) {
    const auto now = tessarine_client::DateTime::now().toUtc();
    ComicBookPage page;
    page.id = UuidValue::random();
    page.spreadId = spreadId;
    page.sortOrder = sortOrder;
    page.backgroundColor = source.backgroundColor;
    page.createdAt = now;
    page.panels.emplace();
    page.elements.emplace();
    // Maps old panel ids to new ones. Panels must be copied before elements, or there would be
    // nothing to look up.
    std::unordered_map<UuidValue, UuidValue> panelIds;
    if (source.panels) {
        for (const auto& old : *source.panels) {
            ComicPanel panel;
            panel.id = UuidValue::random();
            panel.pageId = page.id;
            panel.sortOrder = old.sortOrder;
            panel.readingOrder = old.readingOrder;
            panel.geometryJson = old.geometryJson;
            panel.styleJson = old.styleJson;
            panel.createdAt = now;
            panelIds[old.id] = panel.id;
            page.panels->push_back(std::move(panel));
        }
    }
    if (source.elements) {
        for (const auto& old : *source.elements) {
            ComicElement element;
            element.id = UuidValue::random();
            element.pageId = page.id;
            // Points the element at the copied panel. An id that is not among the source's panels
            // leaves panelId unset, so the copy never refers to a panel of another page.
            if (old.panelId)
                if (const auto it = panelIds.find(*old.panelId); it != panelIds.end()) element.panelId = it->second;
            element.type = old.type;
            element.sortOrder = old.sortOrder;
            element.readingOrder = old.readingOrder;
            element.geometryJson = old.geometryJson;
            // The payload text is copied unchanged, so an artwork element on the new page refers
            // to the same asset and countAssetReferences() counts it again.
            element.payloadJson = old.payloadJson;
            element.createdAt = now;
            page.elements->push_back(std::move(element));
        }
    }
    return page;
}

// Absent lists become empty ones in the copy, so callers can dereference pages, panels and
// elements without checking.
RecordList<ComicBookSpread> copySpreads(const RecordList<ComicBookSpread>& spreads) {
    RecordList<ComicBookSpread> out = spreads;  // a deep copy: lists own their records
    for (auto& spread : out) {
        if (!spread.pages) spread.pages.emplace();
        for (auto& page : *spread.pages) {
            if (!page.panels) page.panels.emplace();
            if (!page.elements) page.elements.emplace();
        }
    }
    return out;
}

}  // namespace tessarine_studio
