/*
 * Pins down the editor's colour, font size and style functions with literal expected values. The
 * plain parsers are called directly with short texts. The style tests share the default styles
 * built by defaults() and feed them, with hand-made attributes or small documents parsed from
 * JSON, to the functions that resolve a line, a run or a block. Several expected values record
 * deliberate quirks, so a change in them is a change of behaviour for stored documents. The
 * defaults take their palette and font from QApplication.
 */
#include "common/color.h"
#include "document/document.h"
#include "editor/default_styles.h"
#include "editor/text_line.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace rich_text_editor;

namespace {

// Primary and secondary are fixed so that they do not depend on the desktop's palette; the rest of
// the theme still does.
std::shared_ptr<const DefaultStyles> defaults() {
    RichEditorTheme theme = RichEditorTheme::fromPalette(QApplication::palette(), QApplication::font());
    theme.primary = QColor(0x21, 0x96, 0xF3);
    theme.secondary = QColor(0xFF, 0x40, 0x81);
    return DefaultStyles::getInstance(theme);
}

// The reference points into the document, which must outlive it. The casts are unchecked: the
// document must have a first node, and a block must have a line as its first child.
const Line& firstLine(const Document& doc) {
    const Node* n = doc.root().first();
    return n->isBlock() ? *static_cast<const Line*>(static_cast<const Block*>(n)->first())
                        : *static_cast<const Line*>(n);
}

}  // namespace

// "#f00" is read as the bare number 0xF00, which leaves the alpha at 0. "inheritance" gives the
// same black as "inherit", so the match is not on the whole word. Named colours come from a
// palette of their own: "red" is F44336, not FF0000, and "white54" has alpha 0x8A, which is 138 of
// 255 or about 54 percent.
TEST(StringToColor, ReadsNamesHexRgbaAndInherit) {
    struct Case {
        const char* text;
        QRgb argb;
    } cases[] = {
        {"#ff0000", 0xFFFF0000}, {"#80ff0000", 0x80FF0000},
        {"#f00", 0x00000F00},    {"rgba( 0, 128, 0, 1 )", 0xFF008000},
        {"inherit", 0xFF000000}, {"inheritance", 0xFF000000},
        {"red", 0xFFF44336},     {"transparent", 0x00000000},
        {"white54", 0x8AFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringToColor(QString::fromLatin1(c.text)).rgba(), c.argb) << c.text;
    }
}

TEST(StringToColor, RejectsWhatItCannotRead) {
    for (const char* text : {"rgb(0,0,0)", "Red", "blue-ish"}) {
        // A try block instead of EXPECT_THROW, because the message is compared too. ADD_FAILURE is
        // reached when nothing was thrown.
        try {
            stringToColor(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const UnsupportedValueError& e) {
            EXPECT_STREQ(e.what(), "Color code not supported") << text;
        }
    }
    // These two failures arrive as standard exceptions: too few parts as std::out_of_range, digits
    // that are not hexadecimal as std::invalid_argument. A caller has to expect them besides
    // UnsupportedValueError.
    EXPECT_THROW(stringToColor(QStringLiteral("rgba(1, 2)")), std::out_of_range);
    EXPECT_THROW(stringToColor(QStringLiteral("#zzzzzz")), std::invalid_argument);
}

// Unreadable or absent text becomes opaque black here, where stringToColor throws. Short forms
// differ as well: this function expands three digits, while stringToColor takes them as a plain
// number.
TEST(HexToColor, NeverFailsAndKeepsItsOddities) {
    struct Case {
        std::optional<QString> text;
        QRgb argb;
    } cases[] = {
        {QStringLiteral("#ff0000"), 0xFFFF0000},
        {QStringLiteral("ff0000"), 0xFFFF0000},
        {QStringLiteral("#80FF0000"), 0x80FF0000},
        // Three digits expand as in CSS, opaque.
        {QStringLiteral("abc"), 0xFFAABBCC},
        {QStringLiteral("#00f"), 0xFF0000FF},
        {QStringLiteral("#FFF"), 0xFFFFFFFF},
        // Four digits are no short form: read as they stand.
        {QStringLiteral("#1abc"), 0x00001ABC},
        {QStringLiteral("zz0000"), 0xFF000000},
        {QStringLiteral("red"), 0xFF000000},
        {std::nullopt, 0xFF000000},
        // Seven digits: "ff" + seven is nine digits; only the low 32 bits stay, so the alpha is
        // "f" followed by the first digit.
        {QStringLiteral("1234567"), 0xF1234567},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexToColor(c.text).rgba(), c.argb) << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

// The text has eight digits and no "#". Leading zeros stay, so full transparency is still visible
// in the stored value.
TEST(ColorToHex, WritesAlphaFirstInUpperCase) {
    EXPECT_EQ(colorToHex(QColor::fromRgba(0xFFFF0000)), QStringLiteral("FFFF0000"));
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x00000000)), QStringLiteral("00000000"));
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x80123abc)), QStringLiteral("80123ABC"));
    // A short form typed in the colour dialog is stored in the full form.
    EXPECT_EQ(colorToHex(hexToColor(QStringLiteral("#00f"))), QStringLiteral("FF0000FF"));
}

// A size is either a number or a name. Digits inside a string count as a number, a known name is
// kept as a name, and an unknown one throws with the offending text in the message.
TEST(FontSizes, NamedNumbersAndErrors) {
    EXPECT_EQ(getFontSize(Json("12")).number, 12.0);
    EXPECT_EQ(getFontSize(Json(14)).number, 14.0);
    EXPECT_EQ(getFontSize(Json("normal")).named, QStringLiteral("normal"));
    try {
        getFontSize(Json("big"));
        ADD_FAILURE();
    } catch (const UnsupportedValueError& e) {
        EXPECT_STREQ(e.what(), "Invalid size big");
    }
    const auto styles = defaults();
    EXPECT_EQ(getFontSizeAsDouble(Json("large"), *styles), 18.0);
    // "normal" resolves to no number at all, so callers must handle the empty optional.
    EXPECT_EQ(getFontSizeAsDouble(Json("normal"), *styles), std::nullopt);
    EXPECT_EQ(getFontSizeAsDouble(Json("13.5"), *styles), 13.5);
}

TEST(DefaultStyles, MergeTakesWholeFieldsAndKeepsTheRest) {
    const auto base = defaults();
    // Fields left unset here must come from the base, which is why header1 is still 34 after the
    // merge.
    DefaultStyles custom;
    TextStyle paragraph;
    paragraph.fontSize = 20;
    custom.paragraph = DefaultTextBlockStyle{paragraph, {}, {}, {}, std::nullopt};
    custom.quote = DefaultTextBlockStyle{TextStyle{}, {}, {6, 0}, {6, 2}, std::nullopt};
    const auto merged = base->merge(custom);
    EXPECT_EQ(merged->paragraph->style.fontSize, 20.0);
    EXPECT_EQ(merged->header1->style.fontSize, 34.0);
    EXPECT_FALSE(merged->quote->decoration.has_value()) << "a custom quote without decoration removes the bar";
    // Merging must leave the base untouched and return another object, since the base can be in
    // use elsewhere.
    EXPECT_TRUE(base->quote->decoration.has_value());
    EXPECT_NE(merged.get(), base.get());
}

TEST(TextBlockUtils, NumberWidthsAndIndents) {
    // At font size 16, one and two digits share a width of 32; the third and fourth digit add 8
    // each, half the font size: 100 gives 40 and 1000 gives 48.
    EXPECT_EQ(TextBlockUtils::defaultNumberPointWidthBuilder(16, 9), 32);
    EXPECT_EQ(TextBlockUtils::defaultNumberPointWidthBuilder(16, 99), 32);
    EXPECT_EQ(TextBlockUtils::defaultNumberPointWidthBuilder(16, 100), 40);
    EXPECT_EQ(TextBlockUtils::defaultNumberPointWidthBuilder(16, 1000), 48);
    const auto styles = defaults();
    // Each indent level adds 16. The ordered list gets 2 * 16 plus 32 for its number, 64 in all;
    // the quote gets 16 plus 16 of its own; a bare indent of 3 gives 48.
    struct Case {
        const char* json;
        double indent;
    } cases[] = {
        {R"([{"insert":"a\n","attributes":{"list":"ordered","indent":2}}])", 64},
        {R"([{"insert":"a\n","attributes":{"blockquote":true,"indent":1}}])", 32},
        {R"([{"insert":"a\n","attributes":{"list":"bullet"}}])", 32},
        {R"([{"insert":"a\n","attributes":{"indent":3}}])", 48},
    };
    for (const auto& c : cases) {
        auto doc = Document::fromJson(Json::parse(c.json));
        const auto* block = static_cast<const Block*>(doc->root().first());
        // ASSERT leaves the test at once, so a node that is no block is not measured as one.
        ASSERT_TRUE(block->isBlock()) << c.json;
        // The ordered case stands for a block of 12 lines: still two digits wide.
        const HorizontalSpacing h = TextBlockUtils::defaultIndentWidthBuilder(
            *block, *styles, 12, TextBlockUtils::defaultNumberPointWidthBuilder);
        EXPECT_EQ(h.left, c.indent) << c.json;
    }
}

TEST(InlineCode, FollowsTheHeaderLevel) {
    const auto styles = defaults();
    // Code within a level 2 header has its own size of 22, smaller than the header's 30.
    EXPECT_EQ(styles->inlineCode->styleFor(Style({Attribute::header(2)})).fontSize, 22.0);
    EXPECT_EQ(styles->inlineCode->styleFor(Style({Attribute::header(5)})).fontSize, 14.0);
}

TEST(RunStyles, ScriptUnderlineStrikeColourAndSize) {
    const auto styles = defaults();
    TextStyle line;
    line.fontSize = 20;
    line.fontWeight = 400;
    double shift = 0;
    // Script text is 0.7 of the line's size: 20 gives 14. The shift is negative for superscript,
    // -0.4 * 20 = -8, and positive for subscript. The weight goes up one step, from 400 to 500.
    const TextStyle sup = scriptStyleFor(TextStyle{}, line, true, &shift);
    EXPECT_DOUBLE_EQ(*sup.fontSize, 14.0);
    EXPECT_EQ(*sup.fontWeight, 500);
    EXPECT_DOUBLE_EQ(shift, -8.0);
    scriptStyleFor(TextStyle{}, line, false, &shift);
    EXPECT_NEAR(shift, 2.8, 1e-9);
    // With no size on the run or the line, 16 is assumed: 0.7 * 16 = 11.2.
    const TextStyle sub16 = scriptStyleFor(TextStyle{}, TextStyle{}, false, &shift);
    EXPECT_NEAR(*sub16.fontSize, 11.2, 1e-9);

    // Underline and strike-through are flags that must add up, not replace one another, and the
    // text colour has to carry over to the decoration.
    const Style red({Attribute::underline(), Attribute::strikeThrough(), Attribute::color("#ff0000")});
    const TextStyle run = inlineStyleFor(red, *styles, Style(), false, {});
    EXPECT_EQ(*run.decoration, DecorationUnderline | DecorationLineThrough);
    EXPECT_EQ(run.color->rgba(), 0xFFFF0000);
    EXPECT_EQ(run.decorationColor->rgba(), 0xFFFF0000);

    // The underline comes from the link's style here; the strike-through must join it.
    const Style linkStruck({Attribute::link("https://example.org"), Attribute::strikeThrough()});
    EXPECT_EQ(*inlineStyleFor(linkStruck, *styles, Style(), true, {}).decoration,
              DecorationUnderline | DecorationLineThrough);
    EXPECT_EQ(inlineStyleFor(Style({Attribute::size("huge")}), *styles, Style(), false, {}).fontSize, 22.0);
    EXPECT_EQ(inlineStyleFor(Style({Attribute::size("13.5")}), *styles, Style(), false, {}).fontSize, 13.5);
    // Unreadable values never fail a run: it keeps the line's look.
    const TextStyle bad =
        inlineStyleFor(Style({Attribute::color("nonsense"), Attribute::size("big")}), *styles, Style(), false, {});
    EXPECT_FALSE(bad.color.has_value());
    EXPECT_FALSE(bad.fontSize.has_value());
}

TEST(LineStyles, HeadersLineHeightHighlightAndBadLevels) {
    const auto styles = defaults();
    // A header level written as 2.0 counts as 2, and the unknown level 9 falls back to the plain
    // paragraph. With a line-height of 1.5 the header's height becomes 1.55, not the attribute's
    // own number.
    struct Case {
        const char* json;
        double size;
        double height;
    } cases[] = {
        {R"([{"insert":"a\n","attributes":{"header":2,"line-height":1.5}}])", 30, 1.55},
        {R"([{"insert":"a\n","attributes":{"header":2.0}}])", 30, 1.067},
        {R"([{"insert":"a\n","attributes":{"header":9}}])", 16, 1.15},
        {R"([{"insert":"a\n"}])", 16, 1.15},
    };
    for (const auto& c : cases) {
        auto doc = Document::fromJson(Json::parse(c.json));
        const TextStyle style = lineStyleFor(firstLine(*doc), *styles, {});
        EXPECT_EQ(*style.fontSize, c.size) << c.json;
        EXPECT_NEAR(*style.height, c.height, 1e-9) << c.json;
    }
    auto doc = Document::fromJson(Json::parse(R"([{"insert":"a\n","attributes":{"highlight":"#ffff00"}}])"));
    EXPECT_EQ(lineStyleFor(firstLine(*doc), *styles, {}).backgroundColor->rgba(), 0xFFFFFF00);
    EXPECT_EQ(alignmentFor(Style({Attribute::align("right")})), Qt::AlignRight);
    EXPECT_EQ(alignmentFor(Style({Attribute::align("left")})), Qt::AlignLeft);
}

TEST(LineStyles, CustomStyleBuilderIsMergedLast) {
    const auto styles = defaults();
    auto doc = Document::fromJson(
        Json::parse(R"([{"insert":"a","attributes":{"bold":true,"color":"#00ff00"}},{"insert":"\n"}])"));
    // For keys other than bold the builder returns an empty style, which must change nothing. For
    // bold it sets a colour and no weight, so blue wins over the run's own green while the weight
    // of 700 survives.
    const auto custom = [](const Attribute& a) {
        TextStyle t;
        if (a.key() == "bold") t.color = QColor(Qt::blue);
        return t;
    };
    const Leaf* leaf = firstLine(*doc).firstLeaf();
    const TextStyle run = inlineStyleFor(leaf->style(), *styles, Style(), false, custom);
    EXPECT_EQ(run.color->rgba(), QColor(Qt::blue).rgba());
    EXPECT_EQ(*run.fontWeight, 700);
}
