/*
 * Checks name lookup, the refusal of unknown names and that the compiled-in font draws ink; the
 * fonts and pixmaps need a QGuiApplication to exist.
 */
#include "material_icons.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

using namespace tessarine_icons;

TEST(MaterialIcons, KnownNamesHaveTheirCodePoints) {
    EXPECT_EQ(codePoint("format_bold"), char32_t(0xe238));
    EXPECT_EQ(codePoint("search"), char32_t(0xe8b6));
    EXPECT_EQ(codePoint("undo"), char32_t(0xe166));
}

TEST(MaterialIcons, UnknownNamesAreRefused) {
    for (const char* name : {"", "format_bol", "format_bold_x", "undo_outlined", "FORMAT_BOLD"}) {
        EXPECT_FALSE(hasIcon(name)) << name;
        EXPECT_TRUE(glyphText(name).isEmpty()) << name;
        EXPECT_TRUE(icon(name, 24, Qt::black, Qt::gray).isNull()) << name;
    }
}

TEST(MaterialIcons, TheCompiledInFontDrawsTheGlyph) {
    const QFont font = iconFont(24);
    // QFontInfo tells the font really in use, so a substitute for a font that failed to load would
    // show up here.
    EXPECT_EQ(QFontInfo(font).family(), font.family());
    EXPECT_FALSE(font.family().isEmpty());
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(*codePoint("format_bold")));

    const QIcon bold = icon("format_bold", 24, Qt::black, Qt::gray);
    ASSERT_FALSE(bold.isNull());
    const QImage image = bold.pixmap(24, 24).toImage();
    // Counts pixels more than half opaque; the background is transparent, so they come from the
    // glyph.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(inked, 20);
}
