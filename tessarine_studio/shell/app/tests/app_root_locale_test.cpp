// The editor toolbar under the studio's window speaks United States English, whatever the
// system's language.

#include "shell/sign_in/tests/sign_in_test_support.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "shell/app/app_root.h"

#include "controller/rich_controller.h"
#include "toolbar/simple_toolbar.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <QToolButton>

namespace tessarine_studio {
namespace {

// The system's language for one test.
class SystemLanguage {
public:
    // The initialisers save the old values before the body changes them; the order matters, since
    // the destructor restores what was saved.
    explicit SystemLanguage(const char* lang) : lang_(qgetenv("LANG")), locale_(QLocale()) {
        qputenv("LANG", lang);
        // The encoding suffix is cut off at the dot: "de_DE.UTF-8" becomes "de_DE", which QLocale
        // understands.
        QLocale::setDefault(QLocale(QString::fromLatin1(lang).section(QLatin1Char('.'), 0, 0)));
    }
    // Runs also when an ASSERT returns from the test early, so a failure does not leave German set
    // for later tests.
    ~SystemLanguage() {
        qputenv("LANG", lang_);
        QLocale::setDefault(locale_);
    }

private:
    QByteArray lang_;
    QLocale locale_;
};

TEST(AppRootLocale, AToolbarUnderTheMainWindowShowsTheUnitedStatesTexts) {
    SystemLanguage german("de_DE.UTF-8");
    // Without German really in force, the English texts below would prove nothing.
    ASSERT_EQ(QLocale().language(), QLocale::German);
    testing::SessionFixture session;
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
    ProviderContainer container({preferenceStoreProvider.overrideWithValue(&prefs)});
    rich_text_editor::RichController controller(std::make_shared<rich_text_editor::Document>());
    AppRoot root(container, session.client, session.session, {});
    // The root is the parent, so the toolbar is created under the window whose language is being
    // tested.
    auto* toolbar = new rich_text_editor::RichSimpleToolbar(controller, {}, &root);
    QStringList tips;
    for (const QToolButton* button : toolbar->findChildren<QToolButton*>()) tips << button->toolTip();
    EXPECT_TRUE(tips.contains(QStringLiteral("Justify text"))) << tips.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(tips.contains(QStringLiteral("Align justify")));
    // Deleting a child takes it off its parent's list, so the root does not delete it again.
    delete toolbar;
}

}  // namespace
}  // namespace tessarine_studio
