#pragma once

// The comic studio's changes to its records, as stateless operations that take records or layout
// values and return new ones; inputs are never changed.

#include "features/comics/comic_layout.h"

#include "protocol/definitions/comic_book_records.h"

#include <cstdint>
#include <optional>

namespace tessarine_studio {

struct ComicNextElementOrders {
    std::int64_t readingOrder = 0;
    std::int64_t sortOrder = 0;
};

struct ComicBookEditing {
    using Spreads = tessarine_client::RecordList<tessarine_client::ComicBookSpread>;
    using Elements = tessarine_client::RecordList<tessarine_client::ComicElement>;

    // The page's elements by layer with the element moved to `position` (limited to the list),
    // sort orders renumbered 0, 1, ...; an unknown id gives the sorted list unchanged.
    static Elements moveElementLayer(const Elements& elements, const tessarine_client::UuidValue& elementId,
                                     std::int64_t position);

    // The element with its new owner (none: the page) and its frame in the new owner's space.
    static ComicElementData reparentElementOwner(const ComicElementData& element, const ComicPanelData* currentOwner,
                                                 const ComicPanelData* newOwner);

    // A copy of the page with the reading orders the page data carries.
    static tessarine_client::ComicBookPage applyReadingOrder(const tessarine_client::ComicBookPage& page,
                                                             const ComicPageData& wanted);

    static ComicNextElementOrders nextElementOrders(const Elements& elements);

    // Artwork elements showing the illustration. Fails with "payload must be a JSON object.".
    static int countAssetReferences(const Spreads& spreads, const tessarine_client::UuidValue& assetId);

    // The illustration replaced by another, or its artwork dropped when there is none; every
    // page's elements renumbered by layer. Fails with "payload must be a JSON object.".
    static Spreads replaceAssetReferences(const Spreads& spreads, const tessarine_client::UuidValue& assetId,
                                          const std::optional<tessarine_client::UuidValue>& replacement);

    // The panel's elements moved onto the page, frames taken out to the page.
    static Elements detachPanelElements(const Elements& elements, const NormalizedRect& panelFrame,
                                        const tessarine_client::UuidValue& panelId);

    // A new page with new ids for the page, its panels and elements; elements follow their panel.
    static tessarine_client::ComicBookPage duplicatePage(const tessarine_client::ComicBookPage& page,
                                                         std::int64_t sortOrder,
                                                         const tessarine_client::UuidValue& spreadId);
};

// A frame inside `from`, expressed inside `to` (both given in the same space).
NormalizedRect reparentFrame(const NormalizedRect& frame, const NormalizedRect& from, const NormalizedRect& to);

// A deep copy of the spreads sharing no record with its source; missing lists become empty.
tessarine_client::RecordList<tessarine_client::ComicBookSpread> copySpreads(
    const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads);

// The elements by sort order, equal sort orders by id text (so that equal books save equal
// texts), each given sortOrder and readingOrder equal to its position.
tessarine_client::RecordList<tessarine_client::ComicElement> renumberElementsByLayer(
    const tessarine_client::RecordList<tessarine_client::ComicElement>& elements);

}  // namespace tessarine_studio
