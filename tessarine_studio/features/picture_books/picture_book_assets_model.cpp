// The picture book studio model's illustration changes: placing pictures, re-pointing or removing
// a picture's placements, and forgetting a deleted picture in the undo history.

#include "features/picture_books/picture_book_studio_model.h"

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

// Puts the picture on the selected page and selects the new element. Without a spread or page it
// returns false before checkpoint(), so a refused call adds no undo step.
bool PictureBookStudioModel::insertIllustration(const UuidValue& assetId, const DateTime& now) {
    Spread* spread = mutableSelectedSpread();
    Page* page = spread ? mutablePageOf(*spread) : nullptr;
    if (!page) return false;
    const UuidValue elementId = UuidValue::random();
    checkpoint();
    // A page whose element list is unset starts from an empty one.
    page->elements = PictureBookEditing::insertIllustration(assetId, now, elementId,
                                                            page->elements.value_or(PictureBookElements{}), page->id);
    pageId_ = page->id;
    elementId_ = elementId;
    markDirty();
    return true;
}

void PictureBookStudioModel::replaceAssetReferences(const UuidValue& assetId, const std::optional<UuidValue>& replacement) {
    checkpoint();
    spreads_ = PictureBookEditing::replaceAssetReferences(spreads_, assetId, replacement);
    // The selected element may have been one of the removed placements, so the selection is
    // repaired once spreads_ holds the new list.
    repairSelection();
    markDirty();
}

// Rewrites the snapshots in history_ and leaves spreads_ alone, so a snapshot restored later
// already carries the replacement. It takes no checkpoint of its own.
void PictureBookStudioModel::forgetAsset(const UuidValue& assetId, const std::optional<UuidValue>& replacement) {
    history_.transformAll([&](const PictureBookSpreads& snapshot) {
        return PictureBookEditing::replaceAssetReferences(snapshot, assetId, replacement);
    });
}

// Two pairs naming one page put two pictures on it; a pair whose page is not found adds nothing to
// the count. One checkpoint covers the whole batch.
int PictureBookStudioModel::placeIllustrations(const std::vector<std::pair<UuidValue, UuidValue>>& placements,
                                               const DateTime& now) {
    int placed = 0;
    checkpoint();
    for (const auto& [pageId, assetId] : placements) {
        for (auto& spread : spreads_) {
            if (!spread.pages) continue;
            for (auto& page : *spread.pages) {
                if (page.id != pageId) continue;
                page.elements = PictureBookEditing::insertIllustration(
                    assetId, now, UuidValue::random(), page.elements.value_or(PictureBookElements{}), page.id);
                ++placed;
            }
        }
    }
    if (pageId_) {
        const Page* selected = findPage(*pageId_);
        // Selects the last element in the selected page's list, or none when that page is gone or
        // empty.
        elementId_ = selected && selected->elements && !selected->elements->empty()
                         ? std::optional(selected->elements->back().id)
                         : std::nullopt;
    }
    markDirty();
    return placed;
}

const PictureBookStudioModel::Page* PictureBookStudioModel::findPage(const UuidValue& pageId) const {
    for (const auto& spread : spreads_) {
        if (!spread.pages) continue;
        for (const auto& page : *spread.pages)
            if (page.id == pageId) return &page;
    }
    return nullptr;
}

}  // namespace tessarine_studio
