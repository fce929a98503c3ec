#pragma once

// The one input of the fixed-layout writers: a comic (or a picture book converted for EPUB)
// with its pages, panels, elements and images decoded from the records and filled with
// defaults. Plain immutable values; frames are fractions of their owner, lengths in points.

#include "protocol/date_time.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_export::fixed_layout {

using Json = nlohmann::ordered_json;

enum class ComicBookExportElementType { artwork, balloon, caption, soundEffect, text };

struct ComicBookExportAsset {
    std::string id;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::optional<std::string> altText;
    std::optional<QByteArray> bytes;  // none when the image could not be fetched
};

struct ComicBookExportPanel {
    std::string id;
    std::int64_t sortOrder = 0;
    std::int64_t readingOrder = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double borderWidth = 2;
    double gutter = 8;
    double rotationDegrees = 0;
    std::string borderColor = "#000000";
    double cornerRadius = 0;
    bool clipContent = true;
    std::optional<std::string> backgroundColor;
};

struct ComicBookExportElement {
    std::string id;
    std::optional<std::string> panelId;  // none: on the page
    ComicBookExportElementType type = ComicBookExportElementType::text;
    std::int64_t sortOrder = 0;
    std::int64_t readingOrder = 0;
    // Not clamped: the writers bound frames and crops themselves.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<std::string> assetId;
    std::optional<std::string> text;
    std::optional<double> tailX;  // none: the writer's own tail
    std::optional<double> tailY;
    double fontSize = 18;
    std::string shape = "speech";
    double rotationDegrees = 0;
    bool bold = false;
    bool italic = false;
    std::string alignment = "center";
    std::string fill = "#FFFFFF";
    std::string outline = "#000000";
    double outlineWidth = 1.5;
    std::string color = "#000000";
    double cropX = 0;
    double cropY = 0;
    double cropWidth = 1;
    double cropHeight = 1;
};

struct ComicBookExportPage {
    std::string id;
    std::optional<std::string> backgroundColor;
    std::vector<ComicBookExportPanel> panels;
    std::vector<ComicBookExportElement> elements;  // every element of the page, in panels or not
};

struct ComicBookExportDocument {
    std::string id;
    std::string title;
    std::string language;
    std::optional<std::string> creator;
    std::optional<std::string> publisher;
    std::optional<std::string> isbn;
    std::optional<tessarine_client::DateTime> publicationDate;
    std::optional<std::string> coverAssetId;
    std::optional<std::string> accessibilitySummary;  // none: the writer's own summary
    double pageWidthPt = 0;  // the trim size
    double pageHeightPt = 0;
    double bleedPt = 0;
    double safeMarginPt = 0;
    std::string readingDirection = "leftToRight";
    std::vector<ComicBookExportPage> pages;  // in book order
    std::vector<ComicBookExportAsset> assets;
};

// An element's payload object without the story-assist link "sourceRef"; a fresh empty object for
// malformed JSON or a value that is not an object.
Json decodeElementPayload(std::string_view payloadJson);

}  // namespace tessarine_export::fixed_layout
