/*
 * Checks the theme's values, the fonts, palette and style sheet made from them, and the colour
 * roles and UI scale they depend on. Most tests build a theme from an accent and compare it with
 * literal values. The colour roles and the global scale factor are process-wide state, so a test
 * that changes them has to put them back. A built theme is a snapshot: a later palette change
 * shows up only in a theme built afterwards.
 */
#include "ui/theme/tessarine_colors.h"
#include "core/preferences/tessarine_palette.h"
#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// Restores the classic palette after each test, even one that failed, because the expected ink
// values below are those of the classic palette.
class ThemeTest : public ::testing::Test {
protected:
    void TearDown() override { TessarineColors::apply(TessarinePalette::classic()); }
};

TEST_F(ThemeTest, AccentDrivesPrimaryCursorFocusAndLabel) {
    const auto t = TessarineTheme::lightEditorial(argb(0xFF6366F1));
    const QColor accent = argb(0xFF6366F1);
    EXPECT_EQ(t.colorScheme.primary, accent);
    EXPECT_EQ(t.cursorColor, accent);
    EXPECT_EQ(t.selectionHandleColor, accent);
    EXPECT_EQ(t.inputDecoration.focusedBorderColor, accent);
    EXPECT_EQ(t.labelMedium.color, accent);
    EXPECT_EQ(t.toPalette().color(QPalette::Link), accent);
}

// The accent here differs from the one in the other tests, so a role that wrongly followed it
// would miss its literal. Translucent values carry their alpha in the first byte: 0x1F262A3C is
// the ink 0x262A3C at 31 of 255, about 12 percent.
TEST_F(ThemeTest, FixedColoursOfTheLightScheme) {
    const auto t = TessarineTheme::lightEditorial(argb(0xFF112233));
    const std::pair<QColor, QRgb> cases[] = {
        {t.colorScheme.onPrimary, 0xFFFFFFFF},
        {t.colorScheme.secondary, 0xFF6F8A7A},
        {t.colorScheme.onSecondary, 0xFF000000},
        {t.colorScheme.error, 0xFF9D4E45},
        {t.colorScheme.onError, 0xFFFFFFFF},
        {t.colorScheme.surface, 0xFFF7F7FC},
        {t.colorScheme.onSurface, 0xFF262A3C},
        {t.colorScheme.background, 0xFFFFFFFF},
        {t.colorScheme.onBackground, 0xFF000000},
        {t.scaffoldBackground, 0xFFEDEEF8},
        {t.selectionColor, 0x4D000000},
        {t.dialog.background, 0xFFEDEEF8},
        {t.dialog.borderColor, 0x1A262A3C},
        {t.inputDecoration.fillColor, 0xFFF7F7FC},
        {t.inputDecoration.borderColor, 0x1F262A3C},
        {t.inputDecoration.labelColor, 0xFF666B88},
        {t.inputDecoration.hintColor, 0xA6666B88},
        {t.outlinedButton.borderColor, 0xFFE4D9C8},
        {t.chipBorderColor, 0xFFE4D9C8},
        {t.textButton.foreground, 0xFF666B88},
    };
    // Compared as 8-bit rgba because QColor stores 16 bits per channel and its == could tell apart
    // two alphas that round to the same byte.
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual.rgba(), expected) << std::hex << expected;
}

TEST_F(ThemeTest, TextStylesAndShapes) {
    const auto t = TessarineTheme::lightEditorial(argb(0xFF6366F1));
    // The style member is a reference into t, which has to outlive the table. The display flag
    // tells whether the style uses the display family; for the others the test asks only that the
    // family is a different one.
    struct Case {
        const char* name;
        const TextStyle& style;
        bool display;
        double size;
        int weight;
        double spacing;
        double lineHeight;
        QRgb color;
    } cases[] = {
        {"display large", t.displayLarge, true, 46, 500, -1.2, 1.05, 0xFF262A3C},
        {"title large", t.titleLarge, false, 20, 700, 0, 0, 0xFF262A3C},
        {"title medium", t.titleMedium, false, 15, 700, 0, 0, 0xFF262A3C},
        {"body large", t.bodyLarge, false, 18, 400, 0, 1.72, 0xFF262A3C},
        {"body medium", t.bodyMedium, false, 14, 400, 0, 1.5, 0xFF666B88},
        {"label medium", t.labelMedium, false, 11, 800, 1.0, 0, 0xFF6366F1},
        {"dialog title", t.dialog.titleStyle, true, 22, 700, 0, 0, 0xFF262A3C},
        {"dialog content", t.dialog.contentStyle, false, 14, 400, 0, 1.5, 0xFF666B88},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.style.family == displayFontFamily(), c.display) << c.name;
        EXPECT_EQ(c.style.size, c.size) << c.name;
        EXPECT_EQ(c.style.weight, c.weight) << c.name;
        // A spacing of 0 adds none, and a line height of 0 means the font's own, so these rows
        // check that nothing is overridden.
        EXPECT_DOUBLE_EQ(c.style.letterSpacing, c.spacing) << c.name;
        EXPECT_DOUBLE_EQ(c.style.lineHeight, c.lineHeight) << c.name;
        EXPECT_EQ(c.style.color.rgba(), c.color) << c.name;
    }
    EXPECT_EQ(t.filledButton.cornerRadius, 8);
    EXPECT_EQ(t.textButton.cornerRadius, 8);
    EXPECT_EQ(t.outlinedButton.borderWidth, 1);
    EXPECT_EQ(t.dialog.cornerRadius, 16);
    EXPECT_EQ(t.dialog.elevation, 0);
    EXPECT_EQ(t.dialog.actionsPadding, QMargins(24, 0, 24, 20));
    EXPECT_EQ(t.inputDecoration.contentPadding, QMargins(16, 14, 16, 14));
    EXPECT_EQ(t.inputDecoration.focusedBorderWidth, 1.5);
    EXPECT_TRUE(t.inputDecoration.filled);
    EXPECT_FALSE(t.inputDecoration.isDense);
    EXPECT_FALSE(t.inputDecoration.alignLabelWithHint);
}

// Builds the same accent before and after the palette change. The first theme must keep the
// classic ink, which shows that the roles are copied at build time and not looked up later.
TEST_F(ThemeTest, ReadsInkRolesWhenBuilt) {
    const auto& forest = TessarinePalette::byId(QStringLiteral("forestInk"));
    const auto before = TessarineTheme::lightEditorial(argb(0xFF6366F1));
    TessarineColors::apply(forest);
    const auto after = TessarineTheme::lightEditorial(argb(0xFF6366F1));
    EXPECT_EQ(before.colorScheme.onSurface, TessarinePalette::classic().ink());
    EXPECT_EQ(after.colorScheme.onSurface, forest.ink());
    EXPECT_EQ(after.bodyMedium.color, forest.softInk());
    EXPECT_EQ(after.dialog.titleStyle.color, forest.ink());
    // rgb() leaves out the alpha, since the border is a translucent tint of the ink and not the
    // ink itself.
    EXPECT_EQ(after.inputDecoration.borderColor.rgb(), forest.ink().rgb());
}

// Sizes are multiplied and then rounded to the nearest pixel: 46 * 0.9 = 41.4 gives 41, 14 * 0.9 =
// 12.6 gives 13, and 46 * 1.15 = 52.9 gives 53.
TEST_F(ThemeTest, FontsFollowTheScale) {
    const auto t = TessarineTheme::lightEditorial(argb(0xFF6366F1));
    struct Case {
        double scale;
        int display;
        int body;
        int app;
    } cases[] = {{0.9, 41, 13, 13}, {1.0, 46, 14, 14}, {1.15, 53, 16, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(t.displayLarge.font(c.scale).pixelSize(), c.display) << c.scale;
        EXPECT_EQ(t.bodyMedium.font(c.scale).pixelSize(), c.body) << c.scale;
        EXPECT_EQ(t.applicationFont(c.scale).pixelSize(), c.app) << c.scale;
    }
    const QFont display = t.displayLarge.font(1.0);
    EXPECT_EQ(display.weight(), QFont::Medium);
    EXPECT_EQ(display.families().value(0), displayFontFamily());
    EXPECT_NEAR(display.letterSpacing(), -1.2, 1.0 / 64);  // QFont keeps 1/64 px
    EXPECT_EQ(display.letterSpacingType(), QFont::AbsoluteSpacing);

    // font() without an argument reads the global factor: 20 * 1.15 = 23. The fixture restores the
    // palette but not this factor, so the test resets it itself.
    setGlobalUiScaleFactor(1.15);
    EXPECT_EQ(t.titleLarge.font().pixelSize(), 23);
    setGlobalUiScaleFactor(1.0);
}

// Looks for fragments of the sheet, so the spacing and the order of properties inside them are
// part of what is checked. Padding is written top, right, bottom, left, while QMargins is built as
// left, top, right, bottom.
TEST_F(ThemeTest, StyleSheetCarriesInputAndButtonStyles) {
    const auto t = TessarineTheme::lightEditorial(argb(0xFF6366F1));
    const QString normal = t.styleSheet(1.0);
    EXPECT_TRUE(normal.contains(QStringLiteral("background: rgba(247,247,252,255)")));
    EXPECT_TRUE(normal.contains(QStringLiteral("border: 1px solid rgba(38,42,60,31)")));
    EXPECT_TRUE(normal.contains(QStringLiteral("border-radius: 8px")));
    EXPECT_TRUE(normal.contains(QStringLiteral("padding: 14px 16px 14px 16px")));
    // The focused border is wider, and the padding gives the pixel back.
    EXPECT_TRUE(
        normal.contains(QStringLiteral("border: 2px solid rgba(99,102,241,255); padding: 13px 15px 13px 15px")));
    EXPECT_TRUE(normal.contains(QStringLiteral("QPushButton[buttonKind=\"filled\"]")));
    // At 1.15 the paddings 14 and 16 become 16.1 and 18.4, written as 16 and 18, and the radius 8
    // becomes 9.2, written as 9.
    const QString larger = t.styleSheet(1.15);
    EXPECT_TRUE(larger.contains(QStringLiteral("padding: 16px 18px 16px 18px")));
    EXPECT_TRUE(larger.contains(QStringLiteral("border-radius: 9px")));
}

TEST(UiScale, NamesLabelsFactorsAndById) {
    struct Case {
        UiScale scale;
        const char* name;
        const char* label;
        double factor;
    } cases[] = {{UiScale::smaller, "smaller", "Smaller", 0.9},
                 {UiScale::normal, "normal", "Normal", 1.0},
                 {UiScale::larger, "larger", "Larger", 1.15}};
    for (const auto& c : cases) {
        EXPECT_EQ(uiScaleName(c.scale), QLatin1String(c.name));
        EXPECT_EQ(uiScaleLabel(c.scale), QLatin1String(c.label));
        EXPECT_DOUBLE_EQ(uiScaleFactor(c.scale), c.factor);
        EXPECT_EQ(uiScaleById(QLatin1String(c.name)), c.scale);
    }
    // The lookup is exact: another case, a leading space, the empty text and an unknown name all
    // give normal.
    for (const char* other : {"Larger", "", "huge", " larger"})
        EXPECT_EQ(uiScaleById(QLatin1String(other)), UiScale::normal) << other;
}

// Runs without the fixture, so it applies the classic palette again at its end. Its first check
// needs the classic palette in force, which the fixture's TearDown ensures when ThemeTest cases
// ran earlier in the process.
TEST(TessarineColors, ApplyCopiesTheFourteenViewRoles) {
    const auto& classic = TessarinePalette::classic();
    EXPECT_EQ(TessarineColors::ink, classic.ink());  // classic before any palette is applied
    const auto& plum = TessarinePalette::byId(QStringLiteral("plumDusk"));
    TessarineColors::apply(plum);
    // The pairs copy the colours, so the table must be built after apply to see the new roles.
    const std::pair<QColor, QColor> pairs[] = {
        {TessarineColors::inkBlack, plum.inkBlack()},
        {TessarineColors::surface1, plum.surface1()},
        {TessarineColors::surface2, plum.surface2()},
        {TessarineColors::surface3, plum.surface3()},
        {TessarineColors::editorBackground, plum.editorBackground()},
        {TessarineColors::midnight, plum.midnight()},
        {TessarineColors::interfaceBlue, plum.interfaceBlue()},
        {TessarineColors::interfaceSecondary, plum.interfaceSecondary()},
        {TessarineColors::storm, plum.storm()},
        {TessarineColors::deepSlate, plum.deepSlate()},
        {TessarineColors::mist, plum.mist()},
        {TessarineColors::ink, plum.ink()},
        {TessarineColors::softInk, plum.softInk()},
        {TessarineColors::info, plum.info()},
    };
    for (const auto& [actual, expected] : pairs) EXPECT_EQ(actual, expected);
    TessarineColors::apply(classic);
    // A literal value, so that this check does not rest on the palette object alone.
    EXPECT_EQ(TessarineColors::info, QColor::fromRgba(0xFF3B82F6));
}

}  // namespace
}  // namespace tessarine_studio
