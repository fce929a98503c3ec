#pragma once

// A comic's or picture book's print cover as its record stores it (the JSON text of a cover
// design), and what the cover checks and the wrap writer need of the book to render it.

#include "cover/cover_render.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"
#include "protocol/definitions/picture_book_records.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <unordered_map>

namespace tessarine_studio {

struct FixedLayoutPrintCoverValue {
    tessarine_export::cover::CoverComposition composition;

    // The validated design as compact JSON; fails with the validation's CoverArgumentError.
    std::string toJsonString() const;
    // None for none or blank text. Fails with std::invalid_argument for text that is no JSON
    // ("The stored print cover is not valid JSON.") or no object ("Print-cover settings must be an
    // object."), and with CoverArgumentError for a design that breaks its rules. Version 1 is
    // migrated.
    static std::optional<FixedLayoutPrintCoverValue> fromJsonString(const std::optional<std::string>& text);
};

using FixedLayoutAssetBytes = std::unordered_map<std::string, QByteArray>;
using FixedLayoutAssets = tessarine_client::RecordList<tessarine_client::IllustrationAsset>;

// The pages over all spreads; a spread without a page list counts none.
int comicBookPageCount(const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads);
int pictureBookPageCount(const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads);

// None when the book has no print cover. Only the pictures the design uses are listed, with the
// bytes fetched for them. Fails as fromJsonString does.
std::optional<tessarine_export::cover::CoverRenderDocument> comicBookCoverRenderDocument(
    const FixedLayoutAssetBytes& assetBytes, const FixedLayoutAssets& assets,
    const tessarine_client::ComicBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads);
// The same for a picture book, always left to right.
std::optional<tessarine_export::cover::CoverRenderDocument> pictureBookCoverRenderDocument(
    const FixedLayoutAssetBytes& assetBytes, const FixedLayoutAssets& assets,
    const tessarine_client::PictureBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads);

}  // namespace tessarine_studio
