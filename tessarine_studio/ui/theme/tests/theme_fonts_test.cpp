/*
 * Tests font size scaling and the loading of font folders, using the real assets folder and a
 * temporary one. The loader's results are judged by the families it returns and by what QFontInfo
 * says the font system really picked. Failures are expected to give an empty list, not to stop the
 * program.
 */
#include "ui/theme/tessarine_theme.h"
#include "ui/theme/theme_fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>

namespace tessarine_studio {
namespace {

const QString kFonts = QStringLiteral(TESSARINE_ASSETS_DIR "/fonts");

// QFont reads -1 for the unit it is not sized in, so each row checks both units. In pixels, 14 *
// 0.8 = 11.2 gives 11, 14 * 1.3 = 18.2 gives 18, and 14 * 0.01 rounds to 0 and is raised to 1.
TEST(ThemeFonts, AScaledSizeKeepsTheUnitItsFontIsSizedIn) {
    QFont points;
    points.setPointSizeF(10);
    QFont pixels;
    pixels.setPixelSize(14);
    struct Case {
        const char* what;
        QFont from;
        qreal factor;
        qreal wantPoints;  // -1 when sized in pixels
        int wantPixels;    // -1 when sized in points
    };
    const Case cases[] = {
        {"points, larger", points, 1.2, 12, -1},
        {"points, smaller", points, 0.75, 7.5, -1},
        {"pixels, smaller", pixels, 0.8, -1, 11},
        {"pixels, larger", pixels, 1.3, -1, 18},
        {"pixels, never under one", pixels, 0.01, -1, 1},
    };
    for (const Case& c : cases) {
        QFont font(QStringLiteral("Serif"));
        setScaledSize(font, c.from, c.factor);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.wantPoints) << c.what;
        EXPECT_EQ(font.pixelSize(), c.wantPixels) << c.what;
        EXPECT_EQ(font.family(), QStringLiteral("Serif")) << c.what << ": only the size changes";
    }
}

TEST(ThemeFonts, BundledDisplayFamilyLoadsWithItsWeights) {
    const QStringList families = loadBundledFonts(kFonts);
    // Fatal on purpose: without the family the weight checks below would only measure a
    // substitute.
    ASSERT_TRUE(families.contains(displayFontFamily())) << families.join(u',').toStdString();
    // Loading again is a no-op that answers the same families.
    EXPECT_EQ(loadBundledFonts(kFonts), families);

    // The weights the theme asks for resolve to the bundled files, not to a substitute.
    for (int weight : {500, 700}) {
        TextStyle style{displayFontFamily(), 22, weight, 0, 0, QColor()};
        // QFontInfo describes the matched font, whereas QFont would merely repeat the request.
        const QFontInfo info(style.font(1.0));
        EXPECT_EQ(info.family(), displayFontFamily()) << weight;
        EXPECT_EQ(info.weight(), weight) << weight;
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(TESSARINE_ASSETS_DIR "/fonts/OFL.txt")));
}

TEST(ThemeFonts, MissingFolderOrBrokenFileIsSkipped) {
    EXPECT_TRUE(loadBundledFonts(QStringLiteral("/nonexistent/fonts")).isEmpty());
    // A fresh folder has a path the loader has not cached, so the broken file is really tried.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.filePath(QStringLiteral("broken.ttf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    EXPECT_TRUE(loadBundledFonts(dir.path()).isEmpty());
}

}  // namespace
}  // namespace tessarine_studio
