#include "ui/theme/tessarine_theme.h"
#include "ui/theme/theme_fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>

namespace tessarine_studio {
namespace {

const QString kFonts = QStringLiteral(TESSARINE_ASSETS_DIR "/fonts");

TEST(ThemeFonts, BundledDisplayFamilyLoadsWithItsWeights) {
    const QStringList families = loadBundledFonts(kFonts);
    ASSERT_TRUE(families.contains(displayFontFamily())) << families.join(u',').toStdString();
    // Loading again is a no-op that answers the same families.
    EXPECT_EQ(loadBundledFonts(kFonts), families);

    // The weights the theme asks for resolve to the bundled files, not to a substitute.
    for (int weight : {500, 700}) {
        TextStyle style{displayFontFamily(), 22, weight, 0, 0, QColor()};
        const QFontInfo info(style.font(1.0));
        EXPECT_EQ(info.family(), displayFontFamily()) << weight;
        EXPECT_EQ(info.weight(), weight) << weight;
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(TESSARINE_ASSETS_DIR "/fonts/OFL.txt")));
}

TEST(ThemeFonts, MissingFolderOrBrokenFileIsSkipped) {
    EXPECT_TRUE(loadBundledFonts(QStringLiteral("/nonexistent/fonts")).isEmpty());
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
