#pragma once

// The paper presets, the crop window of a cover picture, the older one-piece cover record that
// stored covers may still hold, and the arithmetic of the printed wrap (back, spine, front and
// bleed on one flat sheet). Points throughout; y grows downwards from the wrap's top-left corner.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tessarine_export::cover {

using Json = nlohmann::ordered_json;

enum class PrintCoverPaperPreset { kdpWhite, kdpCream, kdpStandardColor, kdpPremiumColor, custom };
enum class PrintCoverReadingDirection { leftToRight, rightToLeft };

std::string paperPresetName(PrintCoverPaperPreset preset);
std::optional<PrintCoverPaperPreset> paperPresetFromName(const std::string& name);
// Spine points per interior page; none for `custom`.
std::optional<double> presetCaliperPtPerPage(PrintCoverPaperPreset preset);

struct PrintCoverCrop {
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;

    static PrintCoverCrop fromJson(const Json& object);
    Json toJson() const;
    PrintCoverCrop validated() const;
    std::string text() const;
    friend bool operator==(const PrintCoverCrop&, const PrintCoverCrop&) = default;
};

// The first version of a stored cover: backgrounds, two pictures and a spine line.
struct LegacyPrintCover {
    PrintCoverPaperPreset paperPreset = PrintCoverPaperPreset::kdpWhite;
    std::optional<double> customCaliperPtPerPage;
    double bleedPt = 9;
    double safeMarginPt = 18;
    std::optional<std::string> frontAssetId;
    std::optional<std::string> backAssetId;
    PrintCoverCrop frontCrop;
    PrintCoverCrop backCrop;
    std::string frontBackground = "#FFFFFF";
    std::string backBackground = "#FFFFFF";
    std::string spineBackground = "#FFFFFF";
    std::optional<std::string> spineText;
    std::string spineTextColor = "#000000";
    double spineFontSizePt = 12;
    bool showBarcodeGuide = true;

    static LegacyPrintCover fromJson(const Json& object);
    Json toJson() const;
    LegacyPrintCover validated() const;
    double caliperPtPerPage() const;
    friend bool operator==(const LegacyPrintCover&, const LegacyPrintCover&) = default;
};

struct PrintCoverRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const PrintCoverRect&, const PrintCoverRect&) = default;
};

struct PrintCoverGeometry {
    double trimWidthPt = 0;
    double trimHeightPt = 0;
    double bleedPt = 0;
    double spineWidthPt = 0;
    double totalWidthPt = 0;
    double totalHeightPt = 0;
    double frontX = 0;
    double backX = 0;
    double spineX = 0;
    PrintCoverRect frontRect;
    PrintCoverRect backRect;
    PrintCoverRect spineRect;
    PrintCoverRect barcodeRect;

    static PrintCoverGeometry calculate(int pageCount, PrintCoverReadingDirection direction,
                                        const LegacyPrintCover& cover, double trimWidthPt, double trimHeightPt);
};

// A number's text as the error messages show it: the shortest form that reads back the same.
std::string numberText(double value);

// Stored covers nest four levels at most; anything deeper than this is refused before it is read,
// copied or printed (each of those recurses).
inline constexpr int kMaxCoverJsonDepth = 64;
// Fails with CoverArgumentError ("printCoverJson") when `value` nests deeper than kMaxCoverJsonDepth.
// Walks the value without recursion.
void refuseDeepJson(const Json& value);
// A value as an error message shows it: its JSON text, cut to 200 characters.
std::string shownValue(const Json& value);
// Cuts a text to 200 characters (not bytes), marking the cut with "…".
std::string shownText(const std::string& text);

}  // namespace tessarine_export::cover
