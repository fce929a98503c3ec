// Renders the sign-in page in two palettes and two interface scales to PNG files under
// <build>/screenshots/<test program>/, for a person to look at.

#include "sign_in_test_support.h"

#include "ui/components/app_assets.h"
#include "shell/app/app_root.h"
#include "core/state/provider.h"
#include "core/state/tests/test_async.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/tessarine_palette.h"
#include "ui/theme/theme_fonts.h"
#include "core/preferences/ui_scale.h"

#include "test_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace tessarine_studio {
namespace {

using namespace tessarine_studio::testing;

// Writes four pictures, one for each pairing of the first and last built-in palette with the
// normal and larger scale. Nothing compares their look; the test fails only if a file cannot be
// written or has the wrong size.
TEST(SignInScreenshots, TwoPalettesAtTwoScales) {
    // The studio's own logo and fonts, from beside the program as the studio finds them.
    loadBundledFonts(appAssetPath(QStringLiteral("fonts")));
    const QDir out(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    const QSize size(1280, 800);

    const std::vector<TessarinePalette> palettes = {TessarinePalette::builtIns().front(),
                                                    TessarinePalette::builtIns().back()};
    for (const auto& palette : palettes) {
        for (const UiScale scale : {UiScale::normal, UiScale::larger}) {
            // Fresh preferences for each pass, so no choice carries over. The directory is
            // declared before the store and so is removed after it.
            QTemporaryDir prefsDir;
            PreferenceStore prefs(prefsDir.filePath(QStringLiteral("prefs.ini")));
            SessionFixture session;
            ProviderContainer container({preferenceStoreProvider.overrideWithValue(&prefs)});
            // The palette is set through a task and awaited, so that it is in force before the
            // root widget is built.
            tessarine_testing::waitForTask(container.read(themePaletteProvider.notifier()).setPalette(palette));
            container.read(uiScaleProvider.notifier()).setScale(scale);

            AppRoot root(container, session.client, session.session, {});
            root.resize(size);
            root.show();
            drainEvents();
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels; filling it keeps leftovers out of places the
            // widget does not paint.
            image.fill(Qt::black);
            root.render(&image);
            const QString name = QStringLiteral("sign_in_%1_%2.png").arg(palette.id(), uiScaleName(scale));
            ASSERT_TRUE(image.save(out.filePath(name))) << name.toStdString();

            // Reading the file back shows that it decodes; a broken one would give a null image of
            // size 0 by 0.
            const QImage written(out.filePath(name));
            EXPECT_EQ(written.size(), size) << name.toStdString();
        }
    }
    // The factor is global and would otherwise reach tests that run later in this program.
    setGlobalUiScaleFactor(1.0);
}

}  // namespace
}  // namespace tessarine_studio
