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

}  // namespace tessarine_studio
