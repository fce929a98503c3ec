#pragma once

// Material icons by the names the screens use: a "_outlined", "_rounded", "_sharp" or
// "_two_tone" style falls back to the base glyph, since the bundled font has one style.

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace tessarine_studio {

// The glyph's code point for the name or its base name; none when the font has neither.
std::optional<char32_t> materialIconCodePoint(const QString& name);
// The glyph `pixelSize` high in `color`; an empty icon for an unknown name.
QIcon materialIcon(const QString& name, int pixelSize, const QColor& color);
// The glyph as a picture for painting rows: drawn once per name, size, colour and pixel ratio and
// kept. (A new icon per painted row draws the glyph twice and leaves a fresh entry in the global
// pixmap cache each time, whose trimming then stalls a scrolling list for tens of milliseconds.)
// A null picture for an unknown name.
QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio);

}  // namespace tessarine_studio
