/*
 * Stacks partial text styles and turns the result into a QFont. `merge` lays one set of optional
 * fields over another, and `font` fills what is still unset from the base font or a size of 16.
 * Colours, line height and font features do not enter the QFont, so callers apply those
 * themselves.
 */
#include "editor/text_style.h"

#include <QGuiApplication>
#include <QScreen>

namespace rich_text_editor {

// Set fields of `over` win, even when they hold 0 or an empty list; unset ones keep this style's
// value. A field not listed here would be lost from `over`.
TextStyle TextStyle::merge(const TextStyle& over) const {
    TextStyle out = *this;
    const auto take = [](auto& to, const auto& from) {
        if (from) to = from;
    };
    take(out.fontFamily, over.fontFamily);
    take(out.fontSize, over.fontSize);
    take(out.fontWeight, over.fontWeight);
    take(out.italic, over.italic);
    take(out.color, over.color);
    take(out.backgroundColor, over.backgroundColor);
    take(out.decoration, over.decoration);
    take(out.decorationColor, over.decorationColor);
    take(out.letterSpacing, over.letterSpacing);
    take(out.height, over.height);
    take(out.fontFeatures, over.fontFeatures);
    return out;
}

QFont TextStyle::font(const QFont& base, double scale) const {
    QFont f = base;
    if (fontFamily) {
        // Families the machine may lack fall back to a font of the same kind.
        QStringList families{*fontFamily};
        if (fontFamily->contains(QLatin1String("Mono"))) {
            families << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono")
                     << QStringLiteral("monospace");
            f.setStyleHint(QFont::Monospace);
        } else if (*fontFamily == QLatin1String("Ibarra Real Nova")) {
            families << QStringLiteral("DejaVu Serif") << QStringLiteral("serif");
            f.setStyleHint(QFont::Serif);
        } else if (*fontFamily == QLatin1String("Square Peg") || *fontFamily == QLatin1String("Pacifico")) {
            families << QStringLiteral("cursive");
            f.setStyleHint(QFont::Cursive);
        }
        // The base font's families come last, after the fallbacks of the same kind.
        families << base.families();
        f.setFamilies(families);
    }
    // Sizes are logical pixels; fractional sizes stay fractional through the point size.
    static const double dpi = [] {
        // Read once, on the first call, and kept for the process; 96 stands in if there is no
        // screen then.
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->logicalDotsPerInchY() : 96.0;
    }();
    // At 96 dpi, 16 pixels become 12 points.
    f.setPointSizeF(fontSize.value_or(16.0) * scale * 72.0 / dpi);
    if (fontWeight) f.setWeight(static_cast<QFont::Weight>(*fontWeight));
    if (italic) f.setItalic(*italic);
    if (letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing * scale);
    const int deco = decoration.value_or(DecorationNone);
    // Set in both cases, so an underline or strike-out in the base font does not carry over.
    f.setUnderline((deco & DecorationUnderline) != 0);
    f.setStrikeOut((deco & DecorationLineThrough) != 0);
    return f;
}

}  // namespace rich_text_editor
