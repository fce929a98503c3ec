#pragma once

// How the picture book writers read the records: the book's pages in reading order, elements by
// layer, and the geometry and payload JSON texts read leniently.

#include "fixed_layout/comic_book_models.h"
#include "fixed_layout/picture_book_pdf_generator.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace tessarine_export::fixed_layout::detail {

using Json = nlohmann::ordered_json;

struct PictureBookPageRef {
    int spreadIndex = 0;
    int pageIndex = 0;  // through the whole book
    const tessarine_client::PictureBookPage* page = nullptr;
};

// Spreads by sort order, each spread's pages by sort order (both stable).
std::vector<PictureBookPageRef> pictureBookPages(const PictureBookSpreadList& spreads);
// The page's elements by sort order (stable).
std::vector<const tessarine_client::PictureBookPageElement*> elementsByLayer(const tessarine_client::PictureBookPage& page);

// A JSON object text as an object; anything else, JSON or not, an empty object.
Json objectOf(std::string_view text);
// The member when the value is an object holding it, else null.
const Json& memberOf(const Json& object, const char* key);
// A JSON number as a double; anything else the fallback.
double numberOr(const Json& object, const char* key, double fallback);
// A text member, or the fallback for anything else.
std::string textOr(const Json& object, const char* key, const char* fallback);
// A nested object, or an empty one.
Json nestedObject(const Json& object, const char* key);

// The asset records by id text; the last record of an id wins.
std::unordered_map<std::string, const tessarine_client::IllustrationAsset*> assetIndex(const PictureBookAssets& assets);

}  // namespace tessarine_export::fixed_layout::detail

namespace tessarine_export::fixed_layout::detail {

// The print checks, with the digital cover's bytes (when given) decoded in the same batch as the
// placed pictures: `coverReadable` says whether they decode.
std::vector<PictureBookPreflightIssue> printChecks(const PictureBookAssetBytes& assetBytes,
                                                   const PictureBookAssets& assets,
                                                   const tessarine_client::PictureBookDocument& document,
                                                   const PictureBookSpreadList& spreads,
                                                   const QByteArray* coverBytes = nullptr,
                                                   bool* coverReadable = nullptr);

}  // namespace tessarine_export::fixed_layout::detail
