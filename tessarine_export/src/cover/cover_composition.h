#pragma once

// The stored form of a print cover: paper and bleed of the wrap, the front, back and spine
// surfaces with their colours and full-surface pictures, and text and picture elements placed on
// them as fractions of each surface's trim box. Books keep it as JSON text; every reader ends by
// validating, so a composition outside an edit always keeps its rules.

#include "cover/print_cover_geometry.h"

#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_export::cover {

enum class CoverSurface { front, back, spine };
enum class CoverElementType { text, image };
enum class CoverImageFit { cover, contain };
enum class CoverTextAlignment { left, center, right };
enum class CoverPageCountMode { automatic, manual };

std::string surfaceName(CoverSurface surface);

struct CoverSurfaceStyle {
    std::string background = "#FFFFFF";
    std::optional<std::string> assetId;
    PrintCoverCrop crop;

    static CoverSurfaceStyle fromJson(const Json& object);
    Json toJson() const;
    Json toSpineJson() const;
    CoverSurfaceStyle validated() const;
    friend bool operator==(const CoverSurfaceStyle&, const CoverSurfaceStyle&) = default;
};

// One text or picture on a surface. The fields of the other kind keep their defaults.
struct CoverElement {
    std::string id;
    CoverElementType type = CoverElementType::text;
    CoverSurface surface = CoverSurface::front;
    int sortOrder = 0;
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;
    double rotationDegrees = 0;
    double opacity = 1;
    bool locked = false;
    // text
    std::string text;
    std::string fontKey = "liberationSerif";
    double fontSizePt = 12;
    double lineHeight = 1.2;
    double letterSpacingPt = 0;
    bool bold = false;
    bool italic = false;
    std::string color = "#000000";
    CoverTextAlignment alignment = CoverTextAlignment::center;
    // image
    std::string assetId;
    PrintCoverCrop crop;
    CoverImageFit fit = CoverImageFit::cover;
    std::optional<std::string> altTextOverride;

    static CoverElement fromJson(const Json& object);
    Json toJson() const;
    CoverElement validated() const;
    friend bool operator==(const CoverElement&, const CoverElement&) = default;
};

struct CoverPaginationCache {
    std::string inputFingerprint;
    int pageCount = 1;
    QDateTime calculatedAt;

    static CoverPaginationCache fromJson(const Json& object);
    Json toJson() const;
    CoverPaginationCache validated() const;
    friend bool operator==(const CoverPaginationCache&, const CoverPaginationCache&) = default;
};

struct ProseCoverPagination {
    CoverPageCountMode mode = CoverPageCountMode::automatic;
    std::optional<std::string> draftId;
    std::optional<int> manualPageCount;
    std::optional<CoverPaginationCache> lastCalculated;

    static ProseCoverPagination fromJson(const Json& object);
    Json toJson() const;
    ProseCoverPagination validated() const;
    friend bool operator==(const ProseCoverPagination&, const ProseCoverPagination&) = default;
};

struct CoverComposition {
    PrintCoverPaperPreset paperPreset = PrintCoverPaperPreset::kdpWhite;
    std::optional<double> customCaliperPtPerPage;
    double bleedPt = 9;
    double safeMarginPt = 18;
    CoverSurfaceStyle front;
    CoverSurfaceStyle back;
    CoverSurfaceStyle spine;
    std::vector<CoverElement> elements;
    bool showBarcodeGuide = true;
    std::optional<ProseCoverPagination> prosePagination;

    // Either stored version; the first is migrated. Fails with CoverArgumentError.
    static CoverComposition fromJson(const Json& object);
    Json toJson() const;
    CoverComposition validated() const;
    // The pictures the cover uses, each once, in first-seen order: surfaces, then elements.
    std::vector<std::string> assetIds() const;
    const CoverSurfaceStyle& surface(CoverSurface which) const;
    // The wrap's paper and bleed in the form the geometry takes.
    LegacyPrintCover wrapSettings() const;
    friend bool operator==(const CoverComposition&, const CoverComposition&) = default;
};

// The id a migrated spine line gets: four rounds of 32-bit FNV-1a over the text, in UUID shape.
std::string stableUuid(const std::string& text);
// Compact JSON with every object's keys sorted by character code.
std::string canonicalJson(const Json& value);

}  // namespace tessarine_export::cover
