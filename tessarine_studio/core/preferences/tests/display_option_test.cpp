/*
 * Checks how a display option finds its value, stores a new one and is registered, using a
 * preference file in a temporary folder. The fixture keeps one registry and rebuilds the store and
 * the container in restart, so a test can write a preference, restart and see what a fresh run
 * makes of it. Some tests open another store over the same file to look at the keys without the
 * notifier. The registry test at the end needs no fixture.
 */
#include "core/preferences/display_option.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace tessarine_studio {
namespace {

// Two made-up options as a feature registers them: a switch that starts on, and a choice that
// reads an older flag when its own key holds nothing it offers.
std::shared_ptr<Registries> optionRegistries() {
    auto registries = std::make_shared<Registries>();
    DisplayOption glow;
    glow.key = QStringLiteral("test_glow");
    glow.name = QStringLiteral("glow");
    glow.title = QStringLiteral("Glow");
    glow.fallback = QString::fromLatin1(kDisplayOptionOn);
    // Higher than shade's 10 although glow is registered first, so sorting by place can be told
    // from registration order.
    glow.place = 20;
    registries->addDisplayOption(std::move(glow), QStringLiteral("test"));
    DisplayOption shade;
    shade.key = QStringLiteral("test_shade");
    shade.name = QStringLiteral("shade");
    shade.title = QStringLiteral("Shade");
    shade.choices = {{QStringLiteral("none"), QStringLiteral("None")}, {QStringLiteral("soft"), QStringLiteral("Soft")},
                     {QStringLiteral("deep"), QStringLiteral("Deep")}};
    shade.fallback = QStringLiteral("soft");
    // An absent flag gives none and leaves the decision to the fallback. The flag maps to "deep"
    // or "none", never to the fallback "soft", so a result shows which source decided.
    shade.older = [](const PreferenceStore& store) -> std::optional<QString> {
        const auto shaded = store.getBool(QStringLiteral("test_shaded"));
        if (!shaded) return std::nullopt;
        return *shaded ? QStringLiteral("deep") : QStringLiteral("none");
    };
    shade.place = 10;
    registries->addDisplayOption(std::move(shade), QStringLiteral("test"));
    return registries;
}

class DisplayOptionTest : public ::testing::Test {
protected:
    // Qt's test mode moves the standard locations away from the user's own folders.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override {
        // Stops the set-up before a store is opened in a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        restart();
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("prefs.ini")); }
    // A new run of the studio over the same preference file.
    void restart() {
        // The container goes first because it was given a raw pointer to the store; replacing the
        // store first would leave that pointer dangling.
        container.reset();
        store = std::make_unique<PreferenceStore>(iniPath());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(store.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries))});
    }
    QString value(const char* key) { return container->read(displayOptionProvider(QString::fromLatin1(key))); }
    DisplayOptionNotifier& notifier(const char* key) {
        return container->read(displayOptionProvider(QString::fromLatin1(key)).notifier());
    }

    // Members are destroyed in reverse order: the container, then the store it points to, then the
    // registries, and last the folder with the file.
    QTemporaryDir dir;
    std::shared_ptr<Registries> registries = optionRegistries();
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(DisplayOptionTest, ChoicesReadTheirKeyThenTheOlderFormThenTheFallback) {
    // Each row holds the value under the option's own key, the older flag and the expected result.
    // "none" with a true flag stays "none", since the own key wins over the flag's "deep". "Deep"
    // is not "deep", and with no flag it ends at "soft".
    struct Case {
        std::optional<const char*> stored;
        std::optional<bool> older;
        const char* expected;
    } cases[] = {
        {std::nullopt, std::nullopt, "soft"},
        {"deep", std::nullopt, "deep"},
        {"none", true, "none"},
        {std::nullopt, true, "deep"},
        {std::nullopt, false, "none"},
        {"murky", false, "none"},  // not offered: the older form decides
        {"Deep", std::nullopt, "soft"},
    };
    for (const Case& c : cases) {
        // The rows share one file, so both keys are cleared first. Otherwise the fourth row would
        // still find the third row's "none" and miss the expected "deep".
        store->remove(QStringLiteral("test_shade"));
        store->remove(QStringLiteral("test_shaded"));
        if (c.stored) store->setString(QStringLiteral("test_shade"), QString::fromLatin1(*c.stored));
        if (c.older) store->setBool(QStringLiteral("test_shaded"), *c.older);
        // The values were written straight to the store, so a new container is made to read them
        // afresh.
        restart();
        EXPECT_EQ(value("test_shade"), QString::fromLatin1(c.expected)) << c.stored.value_or("<none>");
    }
}

TEST_F(DisplayOptionTest, SettingStoresUnderTheKeyAndNeverTheOlderForm) {
    notifier("test_shade").set(QStringLiteral("deep"));
    EXPECT_EQ(value("test_shade"), QStringLiteral("deep"));
    notifier("test_glow").set(QString::fromLatin1(kDisplayOptionOff));
    EXPECT_FALSE(notifier("test_glow").isOn());
    // A separate store shows what was saved under each key without asking the notifier.
    const PreferenceStore disk(iniPath());
    EXPECT_EQ(disk.getString(QStringLiteral("test_shade")), QStringLiteral("deep"));
    EXPECT_FALSE(disk.contains(QStringLiteral("test_shaded")));
    EXPECT_EQ(disk.getBool(QStringLiteral("test_glow")), false);  // a switch is stored as a flag
    restart();
    EXPECT_EQ(value("test_shade"), QStringLiteral("deep"));
    EXPECT_EQ(value("test_glow"), QString::fromLatin1(kDisplayOptionOff));
}

TEST_F(DisplayOptionTest, ASwitchStartsAtItsFallbackAndReadsItsFlag) {
    // Nothing has been written yet, so this is the fallback; the flag stored next must override it
    // after a restart.
    EXPECT_TRUE(notifier("test_glow").isOn());
    store->setBool(QStringLiteral("test_glow"), false);
    restart();
    EXPECT_FALSE(notifier("test_glow").isOn());
}

TEST_F(DisplayOptionTest, AKeyNobodyRegisteredHasNoValueAndStoresNothing) {
    EXPECT_EQ(value("test_unknown"), QString());
    // Setting an unregistered key is ignored without an exception, and the value stays an empty
    // string.
    notifier("test_unknown").set(QStringLiteral("on"));
    EXPECT_EQ(value("test_unknown"), QString());
    EXPECT_FALSE(PreferenceStore(iniPath()).contains(QStringLiteral("test_unknown")));
}

TEST(DisplayOptionRegistry, OptionsComeByPlaceAndAKeyHasOneOwner) {
    const auto registries = optionRegistries();
    std::vector<QString> keys;
    for (const DisplayOption* option : registries->displayOptions()) keys.push_back(option->key);
    // Place 10 comes before place 20.
    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("test_shade"), QStringLiteral("test_glow")}));
    EXPECT_EQ(registries->displayOption(QStringLiteral("test_glow"))->name, QStringLiteral("glow"));
    EXPECT_EQ(registries->displayOption(QStringLiteral("test_none")), nullptr);
    // Glow already holds this key; a different name and owner do not free it.
    DisplayOption again;
    again.key = QStringLiteral("test_glow");
    again.name = QStringLiteral("glow2");
    again.title = QStringLiteral("Glow");
    EXPECT_THROW(registries->addDisplayOption(again, QStringLiteral("other")), RegistryError);
    // An option with nothing filled in is refused as well.
    EXPECT_THROW(registries->addDisplayOption(DisplayOption{}, QStringLiteral("other")), RegistryError);
}

}  // namespace
}  // namespace tessarine_studio
