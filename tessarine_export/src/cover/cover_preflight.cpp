/*
 * Examines a cover before export and collects what it finds as errors, which the PDF writer
 * refuses to go past, and warnings, which it lets through. The run validates a copy of the
 * composition first and stops there if that fails, because the later checks rely on validated
 * values. It then goes through page count, geometry, surfaces, elements, manual pagination and
 * barcode, so issues come out in that order. The quarter-turn test and the document's geometry
 * also live here and are shared with the writer, which keeps the checks and the printed page in
 * agreement.
 */
#include "cover/cover_errors.h"
#include "cover/cover_image.h"
#include "cover/cover_render.h"
#include "cover/cover_text_layout.h"

#include "pdf/font_bytes_loader.h"

#include <cmath>
#include <map>

namespace tessarine_export::cover {

namespace {

// Text of nothing but whitespace comes back empty, so blank alt text or a blank ISBN counts as
// missing.
std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t\r\n\f\v") - begin + 1);
}

// Gathers the issues of one run and stamps each with the id of the document. An issue without a
// surface concerns the cover as a whole.
struct Run {
    std::string owner;
    std::vector<CoverCompositionIssue> issues;
    void add(const char* code, PrintCoverIssueSeverity severity, const char* message,
             std::optional<CoverSurface> surface = std::nullopt, std::optional<std::string> element = std::nullopt) {
        issues.push_back({code, severity, message, owner, surface, std::move(element)});
    }

    // The frame is in points. Missing or unreadable artwork ends the check after one error, since
    // neither its resolution nor its alt text is worth reporting then.
    void checkImage(const PrintCoverAsset* asset, const PrintCoverCrop& crop, const std::optional<std::string>& element,
                    const std::optional<std::string>& altText, CoverSurface surface, double frameWidth,
                    double frameHeight) {
        if (!asset || !asset->bytes || asset->bytes->isEmpty()) {
            add("missing_image_asset", PrintCoverIssueSeverity::error, "Cover artwork is unavailable.", surface,
                element);
            return;
        }
        // The header gives the size; a small decode proves the pixels can be read, as the writer reads
        // them, without holding a large picture in memory.
        const QSize size = coverImageSize(*asset->bytes);
        if (!size.isValid() || decodeCoverImage(*asset->bytes, crop, QSize(256, 256)).isNull()) {
            add("corrupt_image_asset", PrintCoverIssueSeverity::error, "Cover artwork is corrupt or unsupported.",
                surface, element);
            return;
        }
        // A frame without width, such as a spine whose geometry failed, has no resolution to
        // measure and would divide by zero.
        if (frameWidth > 0 && frameHeight > 0) {
            // A picture 3000 pixels wide with a crop width of 0.5 puts 1500 pixels across a frame
            // of 432 points, or 6 inches. That is 250 DPI and brings the warning; one axis below
            // 300 is enough.
            const double dpiX = size.width() * crop.width / (frameWidth / 72.0);
            const double dpiY = size.height() * crop.height / (frameHeight / 72.0);
            if (dpiX < 300 || dpiY < 300)
                add("low_image_resolution", PrintCoverIssueSeverity::warning,
                    "Cover artwork is below 300 effective DPI.", surface, element);
        }
        if (!altText || trimmed(*altText).empty())
            add("missing_image_alt_text", PrintCoverIssueSeverity::warning, "Meaningful cover artwork needs alt text.",
                surface, element);
    }
};

}  // namespace

// True for 90, 270 and their negatives: 270 leaves 90 after division by 180, while 0 and 180 leave
// 0. The tolerance absorbs rounding in stored angles.
bool isQuarterTurn(double degrees) { return std::abs(std::fmod(std::abs(degrees), 180.0) - 90.0) <= 1e-6; }

// Calculated afresh at each call from the current fields. It can throw on unusable input, so
// callers that must go on catch that.
PrintCoverGeometry CoverRenderDocument::geometry() const {
    return PrintCoverGeometry::calculate(pageCount, readingDirection, composition.wrapSettings(), trimWidthPt,
                                         trimHeightPt);
}

double CoverRenderDocument::surfaceWidthPt(CoverSurface surface) const {
    // Front and back take the trim width directly, so only the spine depends on a geometry that
    // can fail.
    return surface == CoverSurface::spine ? geometry().spineWidthPt : trimWidthPt;
}

Json CoverCompositionIssue::toJson() const {
    Json j = Json::object();
    j["code"] = code;
    j["severity"] = severity == PrintCoverIssueSeverity::error ? "error" : "warning";
    j["message"] = message;
    j["ownerId"] = ownerId;
    // Both optional keys are always written, as null when unset, so a reader finds the same keys
    // in every issue.
    j["surface"] = surface ? Json(surfaceName(*surface)) : Json(nullptr);
    j["elementId"] = elementId ? Json(*elementId) : Json(nullptr);
    return j;
}

std::vector<CoverCompositionIssue> CoverCompositionPreflight::run(const CoverRenderDocument& document) {
    return run(document, RootBundleFontLoader());
}

std::vector<CoverCompositionIssue> CoverCompositionPreflight::run(const CoverRenderDocument& input,
                                                                  const FontBytesLoader& fonts) {
    Run run{input.id, {}};
    // Work goes on with this copy, whose composition is replaced by its validated form; the
    // caller's document stays as it was.
    CoverRenderDocument document = input;
    try {
        document.composition = input.composition.validated();
    } catch (const std::exception&) {
        run.add("invalid_composition", PrintCoverIssueSeverity::error, "The cover composition is invalid.");
        return run.issues;
    }
    const CoverComposition& c = document.composition;
    // Zero pages or fewer is an error, 1 to 23 a warning, and 24 passes.
    if (document.pageCount <= 0)
        run.add("no_interior_pages", PrintCoverIssueSeverity::error,
                "Add at least one interior page before exporting a print cover.");
    else if (document.pageCount < 24)
        run.add("low_page_count", PrintCoverIssueSeverity::warning,
                "Most paperback printers require at least 24 interior pages.");

    // Without a geometry the spine has no width; its checks then see none.
    double spineWidth = 0;
    try {
        const PrintCoverGeometry g = document.geometry();
        spineWidth = g.spineWidthPt;
        // The finite tests are needed because NaN would pass the comparisons with zero. Throwing
        // sends bad numbers to the same handler as a failed calculation, so either case adds one
        // issue and the run continues.
        if (!std::isfinite(g.totalWidthPt) || !std::isfinite(g.totalHeightPt) || !std::isfinite(g.spineWidthPt) ||
            g.totalWidthPt <= 0 || g.totalHeightPt <= 0 || g.spineWidthPt < 0)
            throw std::invalid_argument("geometry");
    } catch (const std::exception&) {
        run.add("invalid_cover_geometry", PrintCoverIssueSeverity::error, "Print-cover dimensions are invalid.");
    }
    // Uses the spine width found above rather than surfaceWidthPt(), which would calculate the
    // geometry again and could throw outside the try block.
    const auto widthOf = [&](CoverSurface s) { return s == CoverSurface::spine ? spineWidth : document.trimWidthPt; };
    const double H = document.trimHeightPt;
    const double s = c.safeMarginPt;

    std::map<std::string, const PrintCoverAsset*> assets;
    for (const auto& a : document.assets) assets[a.assetId] = &a;
    const auto assetFor = [&](const std::string& id) -> const PrintCoverAsset* {
        const auto it = assets.find(id);
        return it == assets.end() ? nullptr : it->second;
    };
    const auto hasElements = [&](CoverSurface which) {
        return std::any_of(c.elements.begin(), c.elements.end(),
                           [&](const CoverElement& e) { return e.surface == which; });
    };

    // Only front and back are reported as empty; a bare spine passes without a warning.
    for (CoverSurface which : {CoverSurface::front, CoverSurface::back, CoverSurface::spine}) {
        const CoverSurfaceStyle& style = c.surface(which);
        if (which == CoverSurface::front && !style.assetId && !hasElements(which))
            run.add("empty_front_surface", PrintCoverIssueSeverity::warning,
                    "The front cover contains only its background color.", which);
        if (which == CoverSurface::back && !style.assetId && !hasElements(which))
            run.add("empty_back_surface", PrintCoverIssueSeverity::warning,
                    "The back cover contains only its background color.", which);
        if (style.assetId) {
            const PrintCoverAsset* asset = assetFor(*style.assetId);
            run.checkImage(asset, style.crop, std::nullopt, asset ? asset->altText : std::nullopt, which,
                           widthOf(which), H);
            // Added whenever a surface has a picture set, with no measuring: a picture over the
            // full surface always reaches past the margin.
            run.add("image_crosses_safe_area", PrintCoverIssueSeverity::warning,
                    "Full-surface artwork crosses the safe-area boundary.", which);
        }
    }

    for (const CoverElement& e : c.elements) {
        const double Ws = widthOf(e.surface);
        // On a surface 432 points wide with a margin of 18, an x of 0.04 lies at 17.28 and
        // crosses, while exactly 18 does not. On a spine narrower than two margins every element
        // crosses.
        const bool crosses =
            e.x * Ws < s || e.y * H < s || (e.x + e.width) * Ws > Ws - s || (e.y + e.height) * H > H - s;
        const bool image = e.type == CoverElementType::image;
        if (crosses)
            run.add(image ? "image_crosses_safe_area" : "text_crosses_safe_area", PrintCoverIssueSeverity::warning,
                    "The element crosses the safe-area boundary.", e.surface, e.id);
        if (image) {
            const PrintCoverAsset* asset = assetFor(e.assetId);
            // When an override is set, the asset's own alt text is not looked at.
            const auto alt = e.altTextOverride ? e.altTextOverride : (asset ? asset->altText : std::nullopt);
            run.checkImage(asset, e.crop, e.id, alt, e.surface, e.width * Ws, e.height * H);
            continue;
        }
        const bool turned = isQuarterTurn(e.rotationDegrees);
        // Swaps the sides as the writer's element() does: a turned box 20 wide and 400 high offers
        // its text 400 by 20. The two must change together, or text that passes here could
        // overflow on the page.
        const double availableWidth = turned ? e.height * H : e.width * Ws;
        const double availableHeight = turned ? e.width * Ws : e.height * H;
        // Measured as the writer sets it: the face, the wrapping width and the line height.
        if (coverTextOverflows(e, *coverFace(e, fonts), availableWidth, availableHeight))
            run.add("text_overflow", PrintCoverIssueSeverity::error, "Text does not fit inside its frame.", e.surface,
                    e.id);
        // Only text gets this far, as pictures have left the loop by now. Custom paper is exempt;
        // with a preset, 79 pages brings the warning and 80 does not.
        if (e.surface == CoverSurface::spine && c.paperPreset != PrintCoverPaperPreset::custom &&
            document.pageCount <= 79)
            run.add("kdp_spine_text_page_count", PrintCoverIssueSeverity::warning,
                    "KDP does not print spine text on books below 80 pages.", e.surface, e.id);
    }

    // Needs a stored calculation to compare with. A manual mode whose count is unset also differs
    // from it and is reported.
    if (c.prosePagination && c.prosePagination->mode == CoverPageCountMode::manual &&
        c.prosePagination->lastCalculated &&
        c.prosePagination->manualPageCount != std::optional<int>(c.prosePagination->lastCalculated->pageCount))
        run.add("manual_page_count_mismatch", PrintCoverIssueSeverity::warning,
                "The manual page count differs from current automatic pagination.");

    if (c.showBarcodeGuide && trimmed(document.isbn.value_or(std::string())).empty())
        run.add("missing_barcode_isbn", PrintCoverIssueSeverity::warning,
                "The barcode guide is enabled, but the publication has no ISBN.", CoverSurface::back);
    return run.issues;
}

}  // namespace tessarine_export::cover
