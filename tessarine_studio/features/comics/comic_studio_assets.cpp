// The comic studio state's illustration changes: re-pointing or removing an illustration's
// artwork, and forgetting a deleted illustration in the undo history.

#include "features/comics/comic_book_editing.h"
#include "features/comics/comic_studio_state.h"

namespace tessarine_studio {

using tessarine_client::UuidValue;

void ComicStudioState::replaceAssetReferences(const UuidValue& assetId, const std::optional<UuidValue>& replacement) {
    checkpoint();
    auto replaced = ComicBookEditing::replaceAssetReferences(spreads_.toRecords(), assetId, replacement);
    spreads_ = ComicBookSpreads::fromRecords(std::move(replaced));
    selectedElementId_.reset();
    changed();
}

void ComicStudioState::forgetAsset(const UuidValue& assetId, const std::optional<UuidValue>& replacement) {
    history_.transformAll([&](const ComicBookSpreads& snapshot) {
        try {
            return ComicBookSpreads::fromRecords(
                ComicBookEditing::replaceAssetReferences(snapshot.toRecords(), assetId, replacement));
        } catch (const std::exception&) {
            // A step whose payloads cannot be read is kept as it was.
            return snapshot;
        }
    });
}

}  // namespace tessarine_studio
