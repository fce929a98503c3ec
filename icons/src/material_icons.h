#pragma once

// The Material icon font compiled into the program: glyphs by name, as text, font or icon.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include <optional>
#include <string_view>

// The Material icon font, compiled into the program, and its glyphs by name ("format_bold").
namespace tessarine_icons {

// The glyph's code point; none for a name the font lacks.
std::optional<char32_t> codePoint(std::string_view name);
bool hasIcon(std::string_view name);
// The icon font at a pixel size (registered on first use).
QFont iconFont(int pixelSize);
// The glyph as text in the icon font; empty for an unknown name.
QString glyphText(std::string_view name);
// The glyph drawn `pixelSize` high in `color`, with a greyed disabled form. An unknown name
// gives an empty icon.
QIcon icon(std::string_view name, int pixelSize, const QColor& color, const QColor& disabledColor);
// The glyph drawn once as a picture at a device pixel ratio; null for an unknown name.
QPixmap pixmap(std::string_view name, int pixelSize, const QColor& color, qreal devicePixelRatio);

}  // namespace tessarine_icons
