#pragma once

// The decoded form of a picture book element (an illustration or a text block): its geometry and
// content are JSON texts in the record, read here into an immutable value and written back by
// the editing operations, which keep every payload key they do not know (story notes, sources).

#include "features/fixed_layout/normalized_rect.h"

#include "protocol/date_time.h"
#include "protocol/definitions/picture_book_records.h"
#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine_studio {

using PictureBookSpreads = tessarine_client::RecordList<tessarine_client::PictureBookSpread>;
using PictureBookElements = tessarine_client::RecordList<tessarine_client::PictureBookPageElement>;

// The JSON object of a stored text; FormatError "<label> must be a JSON object." for any other
// value, the reader's FormatError for text that is no JSON.
tessarine_client::Json pictureBookJsonObject(std::string_view text, std::string_view label);

// Deep equality of two JSON objects: key order ignored, numbers by value (18 == 18.0).
bool pictureBookMapEquals(const tessarine_client::Json& a, const tessarine_client::Json& b);

struct PictureBookElementData {
    std::string id;
    std::string type;  // "image" or "text"
    std::int64_t sortOrder = 0;
    NormalizedRect frame;
    double rotationDegrees = 0;
    std::optional<std::string> assetId;  // illustrations only
    std::optional<NormalizedCrop> crop;  // illustrations only
    std::optional<std::string> delta;    // text blocks only
    tessarine_client::Json style = tessarine_client::Json::object();
    std::string color = "#000000";
    std::string alignment = "left";

    // FormatError for malformed or non-object JSON, an unknown type, or a text entry stored as
    // another kind of value.
    static PictureBookElementData fromStorage(std::string_view id, std::string_view type, std::int64_t sortOrder,
                                              std::string_view geometryJson, std::string_view payloadJson);
    static PictureBookElementData fromRecord(const tessarine_client::PictureBookPageElement& element);

    friend bool operator==(const PictureBookElementData& a, const PictureBookElementData& b);
    std::size_t hash() const;
};

// How a spread's layout label follows from its page count after each kind of change.
enum class PictureBookLayoutChange { addSpread, addPage, deleteSelectedPage, removePage };
// The label, or none where the change leaves no spread ("removePage" of the last page).
std::optional<std::string> pictureBookSpreadLayout(PictureBookLayoutChange change, std::size_t pageCount);

struct PictureBookEditing {
    using PageElement = tessarine_client::PictureBookPageElement;

    // The frame clamped, the rotation 0 when not finite; other geometry keys dropped.
    static PageElement setFrame(const PageElement& element, const NormalizedRect& frame, double rotationDegrees);
    // Illustrations only: ArgumentError "Must be an image.".
    static PageElement setCrop(const PageElement& element, const NormalizedCrop& crop);
    struct TextStyle {
        std::optional<double> fontSize;
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<std::string> color;      // taken only as "#RRGGBB"
        std::optional<std::string> alignment;  // taken only as left, center, right, justify
    };
    // Text blocks only: ArgumentError "Must be text.".
    static PageElement setTextStyle(const PageElement& element, const TextStyle& style);
    // The delta replaced by one plain run of `text` and a line break; other payload keys kept.
    static PageElement setPlainText(const PageElement& element, const std::string& text);

    // Every spread renumbered and relabelled; spreads left without pages dropped.
    static PictureBookSpreads removePage(const PictureBookSpreads& spreads, const tessarine_client::UuidValue& pageId);
    // The page's elements by layer (ties by id text), renumbered, with a new whole-page image.
    static PictureBookElements insertIllustration(const tessarine_client::UuidValue& assetId,
                                                  const tessarine_client::DateTime& createdAt,
                                                  const std::optional<tessarine_client::UuidValue>& elementId,
                                                  const PictureBookElements& elements,
                                                  const tessarine_client::UuidValue& pageId);
    static int countAssetReferences(const PictureBookSpreads& spreads, const tessarine_client::UuidValue& assetId);
    // Matching images point at the replacement, or are dropped when there is none; every page's
    // elements renumbered by layer.
    static PictureBookSpreads replaceAssetReferences(const PictureBookSpreads& spreads,
                                                     const tessarine_client::UuidValue& assetId,
                                                     const std::optional<tessarine_client::UuidValue>& replacement);
};

// The asset an image element shows; none for text blocks and for payloads that cannot be read.
std::optional<std::string> pictureBookAssetIdOf(const tessarine_client::PictureBookPageElement& element);

// A deep copy sharing no record with the source; missing page and element lists stay missing.
PictureBookSpreads copyPictureBookSpreads(const PictureBookSpreads& spreads);
// The spreads by sort order (stable).
PictureBookSpreads sortedPictureBookSpreads(PictureBookSpreads spreads);
// The elements by layer, ties by id text.
PictureBookElements sortedPictureBookElements(PictureBookElements elements);

// Delta JSON text of one insert of `text` followed by a line break.
std::string pictureBookPlainDelta(const std::string& text);
// The joined text inserts of a Delta; text that is no JSON list comes back as it stands.
std::string pictureBookPlainText(std::string_view deltaText);
// The text block's story text without trailing white space; empty when it cannot be read.
std::string pictureBookStoryText(const tessarine_client::PictureBookPageElement& element);

// 0xRRGGBB of a colour read leniently (the first "#" removed anywhere, six hex digits), white
// for anything else.
std::uint32_t pictureBookParseColor(std::string_view text);
// 0xRRGGBB only for exactly "#RRGGBB".
std::optional<std::uint32_t> pictureBookThumbnailColor(const std::optional<std::string>& text);
bool isHexColor(std::string_view text);

}  // namespace tessarine_studio
