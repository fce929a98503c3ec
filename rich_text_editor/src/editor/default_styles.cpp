/*
 * Builds the default style set from a theme, overlays one set on another, and works out indents
 * and font sizes from document values. getInstance starts from the theme's font family and text
 * colour and derives the block styles from them or from scratch, while the inline styles set only
 * what they change. Because the fields are optional, merge can tell a set field from a missing
 * one, and readers fall back or return none where a field is unset. The indent builders are stored
 * in the list style as functions, so a host can replace them.
 */
#include "editor/default_styles.h"

#include "common/color.h"
#include "document/nodes/block.h"
#include "document/style.h"

#include <cmath>

namespace rich_text_editor {

namespace {

// Replaces the colour's alpha rather than scaling it, so any transparency it had before is lost.
QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// The first spacing belongs to the block and the second to its lines. Horizontal spacing stays
// zero and there is no decoration, so callers that want one set it afterwards.
DefaultTextBlockStyle block(TextStyle style, VerticalSpacing vertical, VerticalSpacing line = {}) {
    return DefaultTextBlockStyle{std::move(style), {}, vertical, line, std::nullopt};
}

// Fractions are cut off, so 2.9 gives 2. Anything that is not a number, numeric text included,
// gives 0, which callers treat as no level.
int levelOf(const Json& value) {
    if (value.is_number_integer()) return value.get<int>();
    if (value.is_number()) return static_cast<int>(value.get<double>());
    return 0;
}

}  // namespace

// Some roles share a palette colour: Base serves as surface and canvas, Text as onSurface and
// textColor. uiScale keeps its default of 1.
RichEditorTheme RichEditorTheme::fromPalette(const QPalette& palette, const QFont& font) {
    RichEditorTheme theme;
    theme.primary = palette.color(QPalette::Highlight);
    theme.secondary = palette.color(QPalette::Link);
    theme.surface = palette.color(QPalette::Base);
    theme.onSurface = palette.color(QPalette::Text);
    theme.onPrimary = palette.color(QPalette::HighlightedText);
    theme.canvas = palette.color(QPalette::Base);
    theme.font = font;
    theme.textColor = palette.color(QPalette::Text);
    return theme;
}

// Levels 1 to 3 use their own style if it is set. Other levels, a null header and a line without
// one get the plain inline code style.
TextStyle InlineCodeStyle::styleFor(const Style& lineStyle) const {
    if (const Attribute* header = lineStyle.attribute("header"); header && !header->value().is_null()) {
        switch (levelOf(header->value())) {
            case 1:
                return header1.value_or(style);
            case 2:
                return header2.value_or(style);
            case 3:
                return header3.value_or(style);
            default:
                break;
        }
    }
    return style;
}

// Only the font family, textColor, primary and secondary of the theme are used here. Sizes are
// written without uiScale.
std::shared_ptr<const DefaultStyles> DefaultStyles::getInstance(const RichEditorTheme& theme) {
    auto s = std::make_shared<DefaultStyles>();
    TextStyle ambient;
    ambient.fontFamily = theme.font.family();
    ambient.color = theme.textColor;
    TextStyle base = ambient;
    base.fontSize = 16;
    base.height = 1.15;
    base.decoration = DecorationNone;
    const QString mono = QStringLiteral("Roboto Mono");
    TextStyle inlineCode;
    inlineCode.color = withOpacity(theme.primary, 0.8);
    inlineCode.fontSize = 14;
    inlineCode.fontFamily = mono;

    // Headers start from ambient, not base, so they take the theme's family and colour but none of
    // the body text's size or height.
    const auto header = [&](double size, double spacing, double height) {
        TextStyle t = ambient;
        t.fontSize = size;
        t.letterSpacing = spacing;
        t.height = height;
        t.fontWeight = 700;
        t.decoration = DecorationNone;
        return t;
    };
    s->header1 = block(header(34, -0.5, 1.083), {16, 0});
    s->header2 = block(header(30, -0.8, 1.067), {8, 0});
    s->header3 = block(header(24, -0.5, 1.083), {8, 0});
    s->header4 = block(header(20, -0.4, 1.1), {6, 0});
    s->header5 = block(header(18, -0.2, 1.11), {6, 0});
    s->header6 = block(header(16, -0.1, 1.125), {4, 0});
    s->paragraph = block(base, {0, 0});
    // Differs from the paragraph style in height alone. lineHeight100 has the base height of 1.15
    // and so equals the paragraph style, which shows that the number in the name is not the height
    // itself.
    const auto withHeight = [&](double h) {
        TextStyle t = base;
        t.height = h;
        return block(t, {0, 0});
    };
    s->lineHeight100 = withHeight(1.15);
    s->lineHeight115 = withHeight(1.3);
    s->lineHeight150 = withHeight(1.55);
    s->lineHeight200 = withHeight(2.0);
    TextStyle placeholder = ambient;
    placeholder.fontSize = 20;
    placeholder.height = 1.5;
    placeholder.color = withOpacity(QColor::fromRgba(0xFF9E9E9E), 0.6);
    s->placeholder = block(placeholder, {0, 0});
    DefaultListBlockStyle lists;
    // block() returns the base struct, so only that part of the list style is assigned here; the
    // two width builders are filled in separately.
    static_cast<DefaultTextBlockStyle&>(lists) = block(base, {6, 0}, {0, 6});
    lists.indentWidthBuilder = TextBlockUtils::defaultIndentWidthBuilder;
    lists.numberPointWidthBuilder = TextBlockUtils::defaultNumberPointWidthBuilder;
    s->lists = lists;
    TextStyle quote;
    // The quote sets just a faded text colour, leaving family and size unset in this style.
    quote.color = withOpacity(base.color.value_or(Qt::black), 0.6);
    s->quote = block(quote, {6, 0}, {6, 2});
    // The decoration can be reached through the optional only after the assignment above. A quote
    // gets a bar of width 4 on its left and no fill, whereas the code block below gets a fill and
    // no bar.
    s->quote->decoration =
        BlockDecoration{std::nullopt, 0, BlockDecoration::Side::Left, 4, QColor::fromRgba(0xFFE0E0E0)};
    TextStyle code;
    code.color = withOpacity(QColor::fromRgba(0xFF0D47A1), 0.9);
    code.fontSize = 13;
    code.height = 1.15;
    code.fontFamily = mono;
    s->codeBlock = block(code, {6, 0});
    s->codeBlock->decoration = BlockDecoration{QColor::fromRgba(0xFFFAFAFA), 2, BlockDecoration::Side::None, 0, {}};
    s->indent = block(base, {6, 0}, {0, 6});
    s->align = block(base, {0, 0});
    s->leading = block(base, {0, 0});

    // One variable is reused for the inline styles. Resetting it to {} stops a property such as
    // the bold weight from leaking into the next style.
    TextStyle t;
    t = {};
    t.fontWeight = 700;
    s->bold = t;
    t = {};
    t.italic = true;
    s->italic = t;
    t = {};
    t.fontSize = 12;
    s->small = t;
    t = {};
    t.decoration = DecorationUnderline;
    s->underline = t;
    t = {};
    t.decoration = DecorationLineThrough;
    s->strikeThrough = t;
    t = {};
    t.fontFeatures = std::vector<std::pair<QString, int>>{{QStringLiteral("lnum"), 1}, {QStringLiteral("subs"), 1}};
    s->subscript = t;
    // No reset is needed here, since the only field set so far is overwritten; the three sizes
    // below rely on the same.
    t.fontFeatures = std::vector<std::pair<QString, int>>{{QStringLiteral("lnum"), 1}, {QStringLiteral("sups"), 1}};
    s->superscript = t;
    t = {};
    t.fontSize = 10;
    s->sizeSmall = t;
    t.fontSize = 18;
    s->sizeLarge = t;
    t.fontSize = 22;
    s->sizeHuge = t;
    t = {};
    t.color = theme.secondary;
    t.decoration = DecorationUnderline;
    s->link = t;

    InlineCodeStyle ic;
    ic.style = inlineCode;
    // Inline code in headers 1 to 3 grows with the header and gets a weight of 500; deeper headers
    // keep the size of 14.
    const auto codeHeader = [&](double size) {
        TextStyle h = inlineCode;
        h.fontSize = size;
        h.fontWeight = 500;
        return h;
    };
    ic.header1 = codeHeader(32);
    ic.header2 = codeHeader(22);
    ic.header3 = codeHeader(18);
    ic.backgroundColor = QColor::fromRgba(0xFFF5F5F5);
    ic.radius = 3;
    s->inlineCode = ic;
    return s;
}

// Works on a copy, so both input sets stay unchanged. A field is replaced as a whole: if the other
// set's bold has only a colour, the weight of 700 from this set is gone. A new field of the class
// needs its own line here, or the other set's value for it is ignored.
std::shared_ptr<const DefaultStyles> DefaultStyles::merge(const DefaultStyles& o) const {
    auto s = std::make_shared<DefaultStyles>(*this);
    const auto take = [](auto& to, const auto& from) {
        if (from) to = from;
    };
    take(s->header1, o.header1);
    take(s->header2, o.header2);
    take(s->header3, o.header3);
    take(s->header4, o.header4);
    take(s->header5, o.header5);
    take(s->header6, o.header6);
    take(s->paragraph, o.paragraph);
    take(s->lineHeight100, o.lineHeight100);
    take(s->lineHeight115, o.lineHeight115);
    take(s->lineHeight150, o.lineHeight150);
    take(s->lineHeight200, o.lineHeight200);
    take(s->bold, o.bold);
    take(s->subscript, o.subscript);
    take(s->superscript, o.superscript);
    take(s->italic, o.italic);
    take(s->small, o.small);
    take(s->underline, o.underline);
    take(s->strikeThrough, o.strikeThrough);
    take(s->inlineCode, o.inlineCode);
    take(s->sizeSmall, o.sizeSmall);
    take(s->sizeLarge, o.sizeLarge);
    take(s->sizeHuge, o.sizeHuge);
    take(s->link, o.link);
    take(s->placeholder, o.placeholder);
    take(s->lists, o.lists);
    take(s->quote, o.quote);
    take(s->codeBlock, o.codeBlock);
    take(s->indent, o.indent);
    take(s->align, o.align);
    take(s->leading, o.leading);
    return s;
}

const std::optional<DefaultTextBlockStyle>& DefaultStyles::header(int level) const {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::optional<DefaultTextBlockStyle> none;
    switch (level) {
        case 1:
            return header1;
        case 2:
            return header2;
        case 3:
            return header3;
        case 4:
            return header4;
        case 5:
            return header5;
        case 6:
            return header6;
        default:
            return none;
    }
}

double DefaultStyles::paragraphFontSize() const {
    // Falls back to 16, the size getInstance gives the paragraph, when the paragraph style or its
    // size is unset.
    return paragraph && paragraph->style.fontSize ? *paragraph->style.fontSize : 16.0;
}

namespace TextBlockUtils {

// Width of a list number by its count of digits. Up to two digits take twice the font size, and
// each further digit adds half of it: at size 16, a count of 99 gives 32, 100 gives 40 and 1000
// gives 48.
double defaultNumberPointWidthBuilder(double fontSize, int count) {
    int digits = 1;
    for (int n = std::abs(count); n >= 10; n /= 10) ++digits;
    if (digits <= 2) return fontSize * 2;
    return fontSize * (digits - (digits - 2) / 2.0);
}

// Indents by one font size per level, plus a base that depends on the kind of block. At size 16
// and level 1, a quote gets 16 + 16 = 32, a bullet list 32 + 16 = 48, and an ordered list with a
// count of 120 gets 40 + 16 = 56.
HorizontalSpacing defaultIndentWidthBuilder(const Block& block, const DefaultStyles& styles, int count,
                                            const NumberPointWidthBuilder& numberWidth) {
    const double fontSize = styles.paragraphFontSize();
    const Style& attrs = block.style();
    int level = 0;
    if (const Attribute* indent = attrs.attribute("indent"); indent && indent->value().is_number()) {
        level = levelOf(indent->value());
    }
    const double extra = fontSize * level;
    double indent = extra;
    // Tested before the list, so a block that has both attributes is indented as a quote.
    if (attrs.containsKey("blockquote")) {
        indent = fontSize + extra;
    } else if (const Attribute* list = attrs.attribute("list"); list && !list->value().is_null()) {
        const double number =
            numberWidth ? numberWidth(fontSize, count) : defaultNumberPointWidthBuilder(fontSize, count);
        if (list->value() == "ordered" || attrs.containsKey("code-block")) {
            indent = number + extra;
        } else {
            indent = fontSize * 2 + extra;
        }
    }
    return {indent, 0};
}

}  // namespace TextBlockUtils

FontSizeValue getFontSize(const Json& value) {
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        // Names must match exactly, since trimming applies only to the number parsing below: " 18
        // " gives 18, but " small" is rejected.
        if (text == QLatin1String("small") || text == QLatin1String("normal") || text == QLatin1String("large") ||
            text == QLatin1String("huge")) {
            return FontSizeValue{text, 0};
        }
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok) throw UnsupportedValueError("Invalid size " + text.toStdString());
        return FontSizeValue{std::nullopt, number};
    }
    if (value.is_number()) return FontSizeValue{std::nullopt, value.get<double>()};
    throw std::invalid_argument("Invalid size value " + value.dump());
}

// Numbers pass through unchanged, while names depend on the style set: "large" gives 18 with the
// defaults. Errors from getFontSize reach the caller.
std::optional<double> getFontSizeAsDouble(const Json& value, const DefaultStyles& styles) {
    const FontSizeValue size = getFontSize(value);
    if (!size.named) return size.number;
    const auto sizeOf = [](const std::optional<TextStyle>& t) -> std::optional<double> {
        // Gives none both when the style is missing and when it has no font size.
        return t ? t->fontSize : std::nullopt;
    };
    if (*size.named == QLatin1String("small")) return sizeOf(styles.sizeSmall);
    if (*size.named == QLatin1String("large")) return sizeOf(styles.sizeLarge);
    if (*size.named == QLatin1String("huge")) return sizeOf(styles.sizeHuge);
    return std::nullopt;
}

}  // namespace rich_text_editor
