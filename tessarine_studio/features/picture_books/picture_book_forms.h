#pragma once

// The picture book's dialogs and studio controls as values: page-size presets, inches shown and
// parsed, the settings and new-book checks, and the zoom and crop-zoom arithmetic.

#include "features/fixed_layout/normalized_rect.h"

#include "protocol/definitions/picture_book_records.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine_studio {

enum class PictureBookPreset { square, portrait, landscape, letter, custom };

struct PictureBookPresetInfo {
    PictureBookPreset preset;
    const char* label;
    std::optional<double> widthInches;
    std::optional<double> heightInches;
};

// In menu order.
const std::array<PictureBookPresetInfo, 5>& pictureBookPresets();
const PictureBookPresetInfo& pictureBookPresetInfo(PictureBookPreset preset);

// "8", "10", "8.5": no fractional part as an integer, else the shortest decimal form.
std::string formatInches(double inches);
// Points as inches with exactly three decimals: 576 gives "8.000".
std::string formatInchesFixed(double points);
// A decimal number, surrounding white space ignored; none for anything else.
std::optional<double> parseDecimal(std::string_view text);

struct PictureBookSettingsInput {
    std::string title;
    std::string trimWidth;  // inches
    std::string trimHeight;
    std::string bleed;
    std::string safeMargin;
    std::string background;
};
inline constexpr const char* kPictureBookSettingsError = "Enter valid dimensions, margins, and a six-digit hex color.";
// The document with the settings applied (its `updatedAt` left as loaded, so the next save is
// measured against the server's copy), or none when the input is invalid.
std::optional<tessarine_client::PictureBookDocument> applyPictureBookSettings(
    const tessarine_client::PictureBookDocument& document, const PictureBookSettingsInput& input);

struct NewPictureBookInput {
    std::string title;
    std::string width;  // inches
    std::string height;
    std::string bleed;
    std::string safeMargin;
};
inline constexpr const char* kNewPictureBookDimensionsError = "Enter valid positive page dimensions.";
struct NewPictureBookCheck {
    bool blankTitle = false;    // nothing happens, no message
    std::string error;          // shown under the form
    std::optional<tessarine_client::PictureBookDocument> document;  // ready to create
};
NewPictureBookCheck checkNewPictureBook(const tessarine_client::UuidValue& projectId, const NewPictureBookInput& input,
                                        const tessarine_client::DateTime& now);

// The canvas view: a uniform scale and a pan.
struct CanvasView {
    double scale = 1;
    double panX = 0;
    double panY = 0;
};
inline constexpr double kCanvasMinScale = 0.25;
inline constexpr double kCanvasMaxScale = 4.0;
// Scales by `factor` within the limits, the pan scaled with it.
CanvasView zoomCanvasView(const CanvasView& view, double factor);

// The crop window at zoom `zoom`: square in fractions of the image, about the old centre, clamped.
NormalizedCrop cropAtZoom(const NormalizedCrop& crop, double zoom);
// The zoom the crop window shows: 1 / width within 1..4.
double cropZoomOf(const NormalizedCrop& crop);

}  // namespace tessarine_studio
