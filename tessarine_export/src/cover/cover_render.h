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
    // Every finding, in the order the checks make them; never throws for bad content. Text is
    // measured with the faces `fonts` loads, as the PDF writer sets it (a font file that cannot be
    // loaded fails with the loader's error).
    static std::vector<CoverCompositionIssue> run(const CoverRenderDocument& document, const FontBytesLoader& fonts);
    // With the fonts packaged with the application.
    static std::vector<CoverCompositionIssue> run(const CoverRenderDocument& document);
};

bool isQuarterTurn(double degrees);

// The cover PDFs. Pure work on their arguments: they may run on a worker thread. Elements are
// turned as the designer's canvas shows them (positive angles clockwise).
struct CoverCompositionPdfGenerator {
    // One page of the full wrap, bleed included (TrimBox inset by it, BleedBox the whole page).
    // Fails with CoverStateError "Cover export has blocking preflight issues." when the preflight
    // finds an error.
    static QByteArray generateWrap(const CoverRenderDocument& document, const FontBytesLoader& fonts);
    // One surface at its trim size, without bleed. Fails with CoverStateError "Cover surface has
    // blocking preflight issues." when an error names no surface or this one, and "Cover surface
    // has invalid dimensions." when the surface has no width.
    static QByteArray generateSurface(const CoverRenderDocument& document, CoverSurface surface,
                                      const FontBytesLoader& fonts);
    // With the fonts packaged with the application.
    static QByteArray generateSurface(const CoverRenderDocument& document, CoverSurface surface);
};

}  // namespace tessarine_export::cover
