#pragma once

// The decoded form of a comic's records: geometry, panel style and element content are JSON
// texts in the records, read here into immutable values and written back key for key, so that
// keys this model does not know (a script line link, a source reference) survive every edit.

#include "features/fixed_layout/normalized_rect.h"

#include "protocol/date_time.h"
#include "protocol/json.h"
#include "protocol/record_support.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_client {
struct ComicBookDocument;
struct ComicBookSpread;
struct ComicBookPage;
struct ComicPanel;
struct ComicElement;
}  // namespace tessarine_client

namespace tessarine_studio {

// Which stored numbers were JSON integers, so that a value written back unchanged keeps its kind
// ("x":0 stays 0, not 0.0). Not part of a value's equality.
struct ComicNumberKinds {
    std::uint16_t integers = 0;
    void note(int slot, const tessarine_client::Json& stored) {
        if (stored.is_number_integer()) integers |= static_cast<std::uint16_t>(1u << slot);
    }
    void forget(int slot) { integers &= static_cast<std::uint16_t>(~(1u << slot)); }
    // The value as JSON: an integer when it was one and still is whole, else a real.
    tessarine_client::Json write(int slot, double value) const;
};

enum class ComicElementType { artwork, balloon, caption, soundEffect, text };
enum class ComicBalloonShape { speech, thought, whisper, shout };

// "artwork", "balloon", "caption", "sfx", "text".
std::string_view comicElementStorageName(ComicElementType type);
std::optional<ComicElementType> comicElementTypeFromStorage(std::string_view name);
std::string_view comicBalloonShapeName(ComicBalloonShape shape);

// Value equality of JSON that ignores key order and takes 2 == 2.0.
bool comicJsonDeepEquals(const tessarine_client::Json& a, const tessarine_client::Json& b);

struct ComicPanelStyle {
    std::string borderColor = "#000000";
    double borderWidth = 2;
    double cornerRadius = 0;
    double gutter = 8;
    bool clipContent = true;
    std::optional<std::string> backgroundColor;
    tessarine_client::Json extras = tessarine_client::Json::object();  // other keys, in stored order
    ComicNumberKinds numberKinds;

    static ComicPanelStyle fromJson(const tessarine_client::Json& map);
    tessarine_client::Json toJson() const;

    struct Changes {
        std::optional<std::string> borderColor;
        std::optional<double> borderWidth;
        std::optional<double> cornerRadius;
        std::optional<double> gutter;
        std::optional<bool> clipContent;
        std::optional<std::string> backgroundColor;
        bool clearBackgroundColor = false;
    };
    ComicPanelStyle copyWith(const Changes& changes) const;

    friend bool operator==(const ComicPanelStyle& a, const ComicPanelStyle& b);
};

// The stored fields of one element record.
struct ComicElementStorage {
    std::string_view geometryJson;
    std::string id;
    std::optional<std::string> panelId;
    std::string_view payloadJson;
    std::int64_t readingOrder = 0;
    std::int64_t sortOrder = 0;
    std::string_view type;
};

struct ComicElementData {
    std::string id;
    std::optional<std::string> panelId;  // none: on the page
    ComicElementType type = ComicElementType::text;
    std::int64_t sortOrder = 0;
    std::int64_t readingOrder = 0;
    NormalizedRect frame;  // in the panel's space when panelId is set, else the page's
    double rotationDegrees = 0;
    std::optional<std::string> assetId;  // artwork
    std::optional<NormalizedCrop> crop;  // artwork
    std::optional<ComicBalloonShape> shape;  // balloon
    std::optional<std::string> text;  // balloon, caption, sound effect
    std::optional<std::string> delta;  // text
    std::optional<double> tailX;  // balloon
    std::optional<double> tailY;
    tessarine_client::Json style = tessarine_client::Json::object();
    std::string color = "#000000";
    std::string alignment = "left";
    tessarine_client::Json extras = tessarine_client::Json::object();
    ComicNumberKinds numberKinds;

    // Fails with the JSON reader's error, "geometry must be a JSON object.", "payload must be a
    // JSON object." or "Unsupported comic element type: <name>".
    static ComicElementData fromStorage(const ComicElementStorage& stored);
    static ComicElementData fromRecord(const tessarine_client::ComicElement& record);

    // The payload object to store: the extras in their order, then the kind's own keys.
    tessarine_client::Json payloadJson() const;
    // The geometry object to store: the frame, then "rotationDegrees".
    tessarine_client::Json geometryJson() const;

    struct Changes {
        std::optional<std::string> panelId;
        bool clearPanelId = false;
        std::optional<std::int64_t> sortOrder;
        std::optional<std::int64_t> readingOrder;
        std::optional<NormalizedRect> frame;
        std::optional<double> rotationDegrees;
        std::optional<std::string> assetId;
        std::optional<NormalizedCrop> crop;
        std::optional<tessarine_client::Json> style;
        std::optional<std::string> text;
        std::optional<std::string> delta;
        std::optional<ComicBalloonShape> shape;
        std::optional<double> tailX;
        std::optional<double> tailY;
        std::optional<std::string> color;
        std::optional<std::string> alignment;
    };
    ComicElementData copyWith(const Changes& changes) const;

    friend bool operator==(const ComicElementData& a, const ComicElementData& b);
};

struct ComicPanelData {
    std::string id;
    std::int64_t sortOrder = 0;
    std::int64_t readingOrder = 0;
    NormalizedRect frame;
    double rotationDegrees = 0;
    ComicPanelStyle style;
    std::vector<ComicElementData> elements;  // the page's elements in this panel, in record order
    ComicNumberKinds numberKinds;

    struct Changes {
        std::optional<std::string> id;
        std::optional<std::int64_t> sortOrder;
        std::optional<std::int64_t> readingOrder;
        std::optional<NormalizedRect> frame;
        std::optional<double> rotationDegrees;
        std::optional<ComicPanelStyle> style;
        std::optional<std::vector<ComicElementData>> elements;
    };
    ComicPanelData copyWith(const Changes& changes) const;
    // The geometry object to store: the frame, then "rotationDegrees".
    tessarine_client::Json geometryJson() const;
};

struct ComicPageData {
    std::string id;
    std::int64_t sortOrder = 0;
    std::string backgroundColor;
    tessarine_client::DateTime createdAt;
    std::optional<tessarine_client::DateTime> updatedAt;
    std::vector<ComicPanelData> panels;
    std::vector<ComicElementData> elements;  // on the page itself

    // Fails like the element reader, and with "panel geometry must be a JSON object." or
    // "panel style must be a JSON object.".
    static ComicPageData fromStorage(const tessarine_client::ComicBookPage& page);
};

struct ComicSpreadData {
    std::string id;
    std::int64_t sortOrder = 0;
    std::vector<ComicPageData> pages;

    static ComicSpreadData fromStorage(const tessarine_client::ComicBookSpread& spread);
};

struct ComicBookLayout {
    std::string id;
    std::string title;
    std::vector<ComicSpreadData> spreads;

    static ComicBookLayout fromStorage(const tessarine_client::ComicBookDocument& document,
                                       const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads);
};

// The payload of a new element made from a line of script. Artwork fails with the argument
// error "Artwork is not a script line.".
tessarine_client::Json comicScriptLinePayload(ComicElementType type, std::string_view text,
                                              const std::optional<std::string>& scriptLineId);

// A geometry object: the frame's four values, then "rotationDegrees" (0 when not finite).
tessarine_client::Json comicGeometryJson(const NormalizedRect& frame, double rotationDegrees,
                                         const ComicNumberKinds& kinds = {});

}  // namespace tessarine_studio
