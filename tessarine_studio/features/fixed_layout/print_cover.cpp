/*
 * Turns the stored cover text of a comic or picture book into the document a cover is rendered
 * from. The text is decoded first; without a cover design nothing is built. Otherwise one shared
 * template copies the book's fields, counts its pages and picks out the assets the design names.
 * Encoding and decoding are left to the cover library, whose failures pass through to the caller.
 */
#include "features/fixed_layout/print_cover.h"

#include "cover/prose_print_export.h"

#include <algorithm>

namespace tessarine_studio {

using tessarine_export::cover::CoverRenderDocument;
using tessarine_export::cover::PrintCoverAsset;
using tessarine_export::cover::PrintCoverReadingDirection;

std::string FixedLayoutPrintCoverValue::toJsonString() const {
    return tessarine_export::cover::ProseCoverService::encodeComposition(composition);
}

std::optional<FixedLayoutPrintCoverValue> FixedLayoutPrintCoverValue::fromJsonString(
    const std::optional<std::string>& text) {
    // The message passed in is the one used for JSON that is not an object; it reaches the caller
    // as the exception text.
    auto composition =
        tessarine_export::cover::ProseCoverService::decodeComposition(text, "Print-cover settings must be an object.");
    if (!composition) return std::nullopt;
    return FixedLayoutPrintCoverValue{std::move(*composition)};
}

namespace {

// One template serves both spread types, which need only an optional page list. The count is of
// pages present, so spreads of 2 and 1 pages and one without a list give 3.
template <typename Spreads>
int pageCount(const Spreads& spreads) {
    int n = 0;
    for (const auto& s : spreads)
        if (s.pages) n += int(s.pages->size());
    return n;
}

// Fills in the composition and the pictures it uses, in the library's order.
template <typename Document>
CoverRenderDocument build(const FixedLayoutAssetBytes& assetBytes, const FixedLayoutAssets& assets,
                          const Document& d, FixedLayoutPrintCoverValue cover, int pages,
                          PrintCoverReadingDirection direction) {
    CoverRenderDocument out;
    out.id = d.id.toString();
    out.title = d.title;
    out.creator = d.creator;
    out.isbn = d.isbn;
    out.trimWidthPt = d.trimWidthPt;
    out.trimHeightPt = d.trimHeightPt;
    out.pageCount = pages;
    out.readingDirection = direction;
    // From here on the design must be read from the output, since the cover passed in has been
    // moved from.
    out.composition = std::move(cover.composition);
    const std::vector<std::string> used = out.composition.assetIds();
    for (const auto& a : assets) {
        const std::string id = a.id.toString();
        // Walking the library instead of the used ids lists a picture once even if the design uses
        // it twice. An id the library lacks is simply not listed.
        if (std::find(used.begin(), used.end(), id) == used.end()) continue;
        PrintCoverAsset asset{id, a.altText, std::nullopt};
        // A picture whose bytes were not supplied stays in the list with no bytes, so it can be
        // told apart from one the design does not use.
        if (const auto it = assetBytes.find(id); it != assetBytes.end()) asset.bytes = it->second;
        out.assets.push_back(std::move(asset));
    }
    return out;
}

}  // namespace

int comicBookPageCount(const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads) {
    return pageCount(spreads);
}

int pictureBookPageCount(const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads) {
    return pageCount(spreads);
}

std::optional<CoverRenderDocument> comicBookCoverRenderDocument(
    const FixedLayoutAssetBytes& assetBytes, const FixedLayoutAssets& assets,
    const tessarine_client::ComicBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads) {
    auto cover = FixedLayoutPrintCoverValue::fromJsonString(document.printCoverJson);
    if (!cover) return std::nullopt;
    // The match is exact; any other stored text reads left to right.
    const auto direction = document.readingDirection == "rightToLeft" ? PrintCoverReadingDirection::rightToLeft
                                                                      : PrintCoverReadingDirection::leftToRight;
    return build(assetBytes, assets, document, std::move(*cover), pageCount(spreads), direction);
}

std::optional<CoverRenderDocument> pictureBookCoverRenderDocument(
    const FixedLayoutAssetBytes& assetBytes, const FixedLayoutAssets& assets,
    const tessarine_client::PictureBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads) {
    auto cover = FixedLayoutPrintCoverValue::fromJsonString(document.printCoverJson);
    if (!cover) return std::nullopt;
    return build(assetBytes, assets, document, std::move(*cover), pageCount(spreads),
                 PrintCoverReadingDirection::leftToRight);
}

}  // namespace tessarine_studio
