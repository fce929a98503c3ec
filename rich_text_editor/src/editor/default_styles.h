#pragma once

// The editor's text and block styles (headings, lists, quotes, code, links), and the theme hosts
// derive them from.

#include "delta/json.h"
#include "editor/text_style.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <functional>
#include <memory>
#include <optional>

namespace rich_text_editor {

class Block;
class DefaultStyles;

struct VerticalSpacing {
    double top = 0;
    double bottom = 0;
    bool operator==(const VerticalSpacing&) const = default;
};

struct HorizontalSpacing {
    double left = 0;
    double right = 0;
    bool operator==(const HorizontalSpacing&) const = default;
};

// What a block paints behind its lines: a fill with rounded corners and a bar at one side.
struct BlockDecoration {
    std::optional<QColor> color;
    double radius = 0;
    enum class Side { None, Left, Right } borderSide = Side::None;
    double borderWidth = 0;
    QColor borderColor;
    bool operator==(const BlockDecoration&) const = default;
};

struct DefaultTextBlockStyle {
    TextStyle style;
    HorizontalSpacing horizontalSpacing;
    VerticalSpacing verticalSpacing;
    VerticalSpacing lineSpacing;
    std::optional<BlockDecoration> decoration;
};

using NumberPointWidthBuilder = std::function<double(double fontSize, int count)>;
using IndentWidthBuilder = std::function<HorizontalSpacing(const Block& block, const DefaultStyles& styles, int count,
                                                           const NumberPointWidthBuilder& numberWidth)>;

struct DefaultListBlockStyle : DefaultTextBlockStyle {
    IndentWidthBuilder indentWidthBuilder;
    NumberPointWidthBuilder numberPointWidthBuilder;
};

struct InlineCodeStyle {
    TextStyle style;
    std::optional<TextStyle> header1;
    std::optional<TextStyle> header2;
    std::optional<TextStyle> header3;
    std::optional<QColor> backgroundColor;
    std::optional<double> radius;
    // The style for inline code on a line with this line style (header levels 1 to 3 differ).
    TextStyle styleFor(const class Style& lineStyle) const;
    bool operator==(const InlineCodeStyle&) const = default;
};

// The colours and text style a host gives the editor; by default the widget's palette and font.
struct RichEditorTheme {
    QColor primary;
    QColor secondary;
    QColor surface;
    QColor onSurface;
    QColor onPrimary;
    QColor canvas;
    QFont font;            // the family (and fallbacks) of the ambient text style
    QColor textColor;      // the ambient text colour
    double uiScale = 1.0;  // the studio's UI scale: every size is multiplied by it
    static RichEditorTheme fromPalette(const QPalette& palette, const QFont& font);
};

// The editor's style set. Every field is optional so that a partial set can override another
// (merge takes whole fields). Compared by identity: one set is one object.
class DefaultStyles {
public:
    std::optional<DefaultTextBlockStyle> header1, header2, header3, header4, header5, header6;
    std::optional<DefaultTextBlockStyle> paragraph;
    std::optional<DefaultTextBlockStyle> lineHeight100, lineHeight115, lineHeight150, lineHeight200;
    std::optional<TextStyle> bold, subscript, superscript, italic, small, underline, strikeThrough;
    std::optional<InlineCodeStyle> inlineCode;
    std::optional<TextStyle> sizeSmall, sizeLarge, sizeHuge, link;
    std::optional<DefaultTextBlockStyle> placeholder;
    std::optional<DefaultListBlockStyle> lists;
    std::optional<DefaultTextBlockStyle> quote, codeBlock, indent, align, leading;

    static std::shared_ptr<const DefaultStyles> getInstance(const RichEditorTheme& theme);
    // `other`'s fields where it has them, this set's otherwise.
    std::shared_ptr<const DefaultStyles> merge(const DefaultStyles& other) const;

    // The header style of a level 1..6; none for any other level.
    const std::optional<DefaultTextBlockStyle>& header(int level) const;
    double paragraphFontSize() const;
};

namespace TextBlockUtils {
HorizontalSpacing defaultIndentWidthBuilder(const Block& block, const DefaultStyles& styles, int count,
                                            const NumberPointWidthBuilder& numberWidth);
double defaultNumberPointWidthBuilder(double fontSize, int count);
}  // namespace TextBlockUtils

// A size value of a document: "small", "normal", "large", "huge" or a number.
struct FontSizeValue {
    std::optional<QString> named;
    double number = 0;
    bool operator==(const FontSizeValue&) const = default;
};
// UnsupportedValueError("Invalid size <value>") for texts that are no number; std::invalid_argument
// for values that are neither text nor number.
FontSizeValue getFontSize(const Json& value);
// Named sizes as the style set's sizes ("normal" and unset sizes give none).
std::optional<double> getFontSizeAsDouble(const Json& value, const DefaultStyles& styles);

}  // namespace rich_text_editor
