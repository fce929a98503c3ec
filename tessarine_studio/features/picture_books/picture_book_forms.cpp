/*
 * Turns the text typed into the picture book forms into checked records, and does the zoom
 * arithmetic for the canvas and for crops. Input passes through trimming and strict decimal
 * parsing before any range test, and inches become points, 72 to the inch, only once all tests
 * have passed. Invalid input is reported in the return value and no partly filled document comes
 * out. The functions share no state beyond the constant preset table.
 */
#include "features/picture_books/picture_book_forms.h"

#include "features/picture_books/picture_book_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessarine_studio {

namespace {

// The result is a view into the caller's text, so that text must outlive it; the form checks copy
// it into a string at once.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

const std::array<PictureBookPresetInfo, 5>& pictureBookPresets() {
    // The order must match the `PictureBookPreset` enum, because entries are found by casting the
    // enum value to an index.
    static const std::array<PictureBookPresetInfo, 5> presets{{
        {PictureBookPreset::square, "Square \u00B7 8 \u00D7 8 in", 8.0, 8.0},
        {PictureBookPreset::portrait, "Portrait \u00B7 8 \u00D7 10 in", 8.0, 10.0},
        {PictureBookPreset::landscape, "Landscape \u00B7 10 \u00D7 8 in", 10.0, 8.0},
        {PictureBookPreset::letter, "US Letter \u00B7 8.5 \u00D7 11 in", 8.5, 11.0},
        {PictureBookPreset::custom, "Custom size", std::nullopt, std::nullopt},
    }};
    return presets;
}

const PictureBookPresetInfo& pictureBookPresetInfo(PictureBookPreset preset) {
    return pictureBookPresets()[static_cast<std::size_t>(preset)];
}

std::string formatInches(double inches) {
    // The size limit keeps the cast to `long long` in range; larger whole numbers take the general
    // path below.
    if (std::isfinite(inches) && inches == std::trunc(inches) && std::fabs(inches) < 1e15)
        return std::to_string(static_cast<long long>(inches));
    char buffer[64];
    // Without a precision, `to_chars` writes the shortest text that reads back as the same double,
    // whatever the locale. That always fits in 64 characters, so the error code is not tested.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, inches);
    return std::string(buffer, result.ptr);
}

std::string formatInchesFixed(double points) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", points / 72.0);
    return buffer;
}

std::optional<double> parseDecimal(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    // `from_chars` does not accept a leading plus, so it is dropped here. A lone "+" leaves an
    // empty text, which then fails to parse.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used: "8in" stops after the 8 and is refused. "inf" and "nan" do
    // parse, and only the finite test turns them away.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<tessarine_client::PictureBookDocument> applyPictureBookSettings(
    const tessarine_client::PictureBookDocument& document, const PictureBookSettingsInput& input) {
    const std::string title(trimmed(input.title));
    const std::string background(trimmed(input.background));
    const auto width = parseDecimal(input.trimWidth);
    const auto height = parseDecimal(input.trimHeight);
    const auto bleed = parseDecimal(input.bleed);
    const auto margin = parseDecimal(input.safeMargin);
    if (title.empty() || !width || !height || !bleed || !margin) return std::nullopt;
    if (*width <= 0 || *height <= 0 || *bleed < 0 || *margin < 0) return std::nullopt;
    // Margins on both sides must leave some room across the shorter side: on an 8 by 10 page 4
    // inches is refused and 3.9 accepted.
    if (*margin >= std::min(*width, *height) / 2) return std::nullopt;
    if (!isHexColor(background)) return std::nullopt;
    auto out = document;
    out.title = title;
    out.trimWidthPt = *width * 72;
    out.trimHeightPt = *height * 72;
    out.bleedPt = *bleed * 72;
    out.safeMarginPt = *margin * 72;
    out.defaultBackground = background;
    return out;
}

NewPictureBookCheck checkNewPictureBook(const tessarine_client::UuidValue& projectId, const NewPictureBookInput& input,
                                        const tessarine_client::DateTime& now) {
    NewPictureBookCheck check;
    const std::string title(trimmed(input.title));
    if (title.empty()) {
        // Kept apart from the error text so that the dialog can ignore the attempt without a
        // message.
        check.blankTitle = true;
        return check;
    }
    const auto width = parseDecimal(input.width);
    const auto height = parseDecimal(input.height);
    const auto bleed = parseDecimal(input.bleed);
    const auto margin = parseDecimal(input.safeMargin);
    // Bleed and margin may be zero, but the page's sides may not.
    if (!width || !height || !bleed || !margin || *width <= 0 || *height <= 0 || *bleed < 0 || *margin < 0) {
        check.error = kNewPictureBookDimensionsError;
        return check;
    }
    tessarine_client::PictureBookDocument document;
    document.projectId = projectId;
    document.title = title;
    document.trimWidthPt = *width * 72;
    document.trimHeightPt = *height * 72;
    document.bleedPt = *bleed * 72;
    document.safeMarginPt = *margin * 72;
    document.createdAt = now.toUtc();
    check.document = std::move(document);
    return check;
}

CanvasView zoomCanvasView(const CanvasView& view, double factor) {
    // A scale of zero or below counts as 1, which keeps the division below valid.
    const double current = view.scale > 0 ? view.scale : 1;
    const double target = std::clamp(current * factor, kCanvasMinScale, kCanvasMaxScale);
    // The pan follows the change really made, not the one asked for: scale 3 with factor 2 stops
    // at 4, so a pan of 30 becomes 40 rather than 60.
    const double ratio = target / current;
    return {target, view.panX * ratio, view.panY * ratio};
}

NormalizedCrop cropAtZoom(const NormalizedCrop& crop, double zoom) {
    const double z = zoom > 0 && std::isfinite(zoom) ? zoom : 1;
    const double side = 1 / z;
    // The centre is kept and the side replaced: x 0.25 and width 0.5 at zoom 4 give side 0.25 and
    // x 0.375. The final clamp may shift a window near the edge.
    return NormalizedCrop{crop.x + crop.width / 2 - side / 2, crop.y + crop.height / 2 - side / 2, side, side}.clamp();
}

double cropZoomOf(const NormalizedCrop& crop) {
    const double width = crop.clamp().width;
    return std::clamp(1 / width, 1.0, 4.0);
}

}  // namespace tessarine_studio
