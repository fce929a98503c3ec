// Glyph pictures for painted rows: drawn once and kept per name, size, colour and pixel ratio,
// looking as the icon does.

#include "ui/components/material_icon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

TEST(MaterialPixmap, IsDrawnOnceAndKeptForEachNameSizeColourAndRatio) {
    const QColor gold(0xE0, 0xB3, 0x41);
    const QPixmap star = materialPixmap(QStringLiteral("star"), 16, gold, 1.0);
    ASSERT_FALSE(star.isNull());
    EXPECT_EQ(materialPixmap(QStringLiteral("star"), 16, gold, 1.0).cacheKey(), star.cacheKey()) << "drawn again";
    // Looks as the icon's own picture does.
    EXPECT_EQ(star.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              materialIcon(QStringLiteral("star"), 16, gold).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));

    struct Case {
        const char* what;
        QString name;
        int size;
        QColor colour;
        qreal ratio;
    };
    const Case others[] = {
        {"another glyph", QStringLiteral("star_border"), 16, gold, 1.0},
        {"another size", QStringLiteral("star"), 20, gold, 1.0},
        {"another colour", QStringLiteral("star"), 16, QColor(Qt::gray), 1.0},
        {"another ratio", QStringLiteral("star"), 16, gold, 2.0},
    };
    for (const Case& c : others) {
        const QPixmap other = materialPixmap(c.name, c.size, c.colour, c.ratio);
        ASSERT_FALSE(other.isNull()) << c.what;
        EXPECT_NE(other.cacheKey(), star.cacheKey()) << c.what;
        EXPECT_EQ(other.devicePixelRatio(), c.ratio) << c.what;
        EXPECT_EQ(other.size(), QSize(c.size, c.size) * c.ratio) << c.what;
    }
    EXPECT_NE(materialPixmap(QStringLiteral("star"), 16, QColor(Qt::gray), 1.0).toImage(), star.toImage());
    // A style suffix falls back to the base glyph, as icons do; an unknown name draws nothing.
    EXPECT_EQ(materialPixmap(QStringLiteral("star_outlined"), 16, gold, 1.0).toImage(), star.toImage());
    EXPECT_TRUE(materialPixmap(QStringLiteral("no_such_glyph"), 16, gold, 1.0).isNull());
}

}  // namespace
}  // namespace tessarine_studio
