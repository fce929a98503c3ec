#pragma once

// What it takes to check and draw one print cover, the checks before it is written (preflight),
// and the writer of the full wrap as a one-page PDF.

#include "cover/cover_composition.h"

#include <QByteArray>

#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::cover {

// A picture a cover may use: its id, its alternative text and its bytes (none when the download
// failed).
struct PrintCoverAsset {
    std::string assetId;
    std::optional<std::string> altText;
    std::optional<QByteArray> bytes;
};

struct CoverRenderDocument {
    std::string id;
    std::string title;
    std::optional<std::string> creator;
    std::optional<std::string> isbn;
    double trimWidthPt = 0;
    double trimHeightPt = 0;
    int pageCount = 0;
    PrintCoverReadingDirection readingDirection = PrintCoverReadingDirection::leftToRight;
    CoverComposition composition;
    std::vector<PrintCoverAsset> assets;
    // The file's creation date; the wall clock when none.
    std::optional<QDateTime> created;

    // Fails with the geometry's CoverArgumentError.
    PrintCoverGeometry geometry() const;
    double surfaceWidthPt(CoverSurface surface) const;
};

enum class PrintCoverIssueSeverity { error, warning };

struct CoverCompositionIssue {
    std::string code;
    PrintCoverIssueSeverity severity = PrintCoverIssueSeverity::warning;
    std::string message;
    std::string ownerId;
    std::optional<CoverSurface> surface;
    std::optional<std::string> elementId;

    Json toJson() const;
};

struct CoverCompositionPreflight {
    // Every finding, in the order the checks make them; never throws for bad content.
    static std::vector<CoverCompositionIssue> run(const CoverRenderDocument& document);
    // The estimate the text check makes: longest line by character count, lines by line feeds.
    static bool textOverflows(const CoverElement& element, double availableWidth, double availableHeight);
};

bool isQuarterTurn(double degrees);

struct CoverCompositionPdfGenerator {
    // One page of the full wrap, bleed included. Fails with CoverStateError "Cover export has
    // blocking preflight issues." when the preflight finds an error.
    static QByteArray generateWrap(const CoverRenderDocument& document, const FontBytesLoader& fonts);
    // The part of a picture a crop keeps, as PNG; CoverStateError "Cover artwork is corrupt." when
    // the bytes are no picture.
    static QByteArray croppedBytes(const QByteArray& bytes, const PrintCoverCrop& crop);
};

}  // namespace tessarine_export::cover
