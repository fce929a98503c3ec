#pragma once

// Text styles as the view paints them: font, colour, decorations, merged one over another.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace rich_text_editor {

// Lines drawn with text; combinable.
// Wavy and dotted are underlines drawn as a wave (spelling) or dots (notes, mentions).
enum TextDecoration : int {
    DecorationNone = 0,
    DecorationUnderline = 1,
    DecorationLineThrough = 2,
    DecorationWavy = 4,
    DecorationDotted = 8,
};

// A partial text style: only what it sets counts, and merging puts one over another.
struct TextStyle {
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;
    std::optional<int> fontWeight;  // 100..900
    std::optional<bool> italic;
    std::optional<QColor> color;
    std::optional<QColor> backgroundColor;
    std::optional<int> decoration;  // TextDecoration flags
    std::optional<QColor> decorationColor;
    std::optional<double> letterSpacing;
    std::optional<double> height;  // line height as a multiple of the font size
    std::optional<std::vector<std::pair<QString, int>>> fontFeatures;

    // `over`'s set properties replace this style's.
    TextStyle merge(const TextStyle& over) const;
    bool operator==(const TextStyle&) const = default;

    // The font for this style over `base`, sizes in logical pixels scaled by `scale`.
    QFont font(const QFont& base, double scale = 1.0) const;
};

}  // namespace rich_text_editor
