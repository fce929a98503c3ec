/*
 * Exercises the display preferences (accent, palette, UI scale, auto-save delay, custom schemes)
 * through their providers, over a real ini file and a fake of the author endpoint. A setter
 * changes the live state and the file, and for a signed-in author also calls the mirror; values
 * coming from a profile are stored but not sent back. The checks therefore look in three places:
 * the container for live state, a second store opened on the same file for what was written, and
 * the fake's call list for what went out. A restart swaps the container but keeps the store, so
 * the providers load again from stored values.
 */
#include "core/preferences/color_scheme_conversion.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/palette_json.h"
#include "core/preferences/preference_store.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/json.h"

#include "test_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;
using tessarine_client::UuidValue;
using ::testing::ElementsAre;

// The key constants are plain char strings, while the store calls here take a QString.
QString k(const char* key) { return QString::fromLatin1(key); }

// The author endpoint as the preferences see it: records calls, may fail.
class FakeMirror : public DisplayPreferenceMirror {
public:
    // Empty means signed out. A test signs the author in by assigning this, with no need for a new
    // container.
    std::optional<UuidValue> author;
    bool fail = false;
    std::vector<std::string> calls;

    // The logged entry is the method name, the author id and the value, separated by single
    // spaces; colours appear as decimal numbers.
    std::optional<UuidValue> signedInAuthorId() const override { return author; }
    QCoro::Task<void> setAccentColor(UuidValue authorId, qint64 colorValue) override {
        return record("setAccentColor " + authorId.toString() + " " + std::to_string(colorValue));
    }
    QCoro::Task<void> setThemePalette(UuidValue authorId, QString paletteId) override {
        return record("setThemePalette " + authorId.toString() + " " + paletteId.toStdString());
    }
    QCoro::Task<void> setAutoSaveDelay(UuidValue authorId, int delaySeconds) override {
        return record("setAutoSaveDelay " + authorId.toString() + " " + std::to_string(delaySeconds));
    }

private:
    // The text is taken by value so that the coroutine frame owns it. The call is logged before
    // the throw, so a failed attempt still counts. The exception stays in the returned task until
    // somebody awaits it.
    QCoro::Task<void> record(std::string call) {
        calls.push_back(std::move(call));
        if (fail) throw std::runtime_error("no connection");
        co_return;
    }
};

// Gives each test its own preference file, store, fake and container. The container holds raw
// pointers to the store and the fake, so the member order matters: destruction runs backwards,
// taking the container first and the temporary directory last.
class DisplayPreferencesTest : public ::testing::Test {
protected:
    // Runs once before the first test and points QStandardPaths at its test locations, away from
    // the user's own settings.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override {
        // A fatal check: without a valid directory the store would be opened on a meaningless
        // path, so the set-up stops here.
        ASSERT_TRUE(dir_.isValid());
        store_ = std::make_unique<PreferenceStore>(iniPath());
        restart();
    }

    QString iniPath() const { return dir_.filePath(QStringLiteral("prefs.ini")); }

    // A new run of the studio over the same preference file.
    void restart() {
        // The old container is destroyed explicitly first. Assigning alone would build the new one
        // while the old one still lived, leaving two over the same store and fake for a moment.
        container_.reset();
        container_ = std::make_unique<ProviderContainer>(
            std::vector<Override>{preferenceStoreProvider.overrideWithValue(store_.get()),
                                  displayPreferenceMirrorProvider.overrideWithValue(&mirror_)});
    }

    ProviderContainer& c() { return *container_; }
    // Gives access to a provider's setters and sync calls. The tests fetch it afresh for each
    // call, because restart() replaces the container behind it.
    template <typename P>
    auto& notifier(const P& provider) {
        return c().read(provider.notifier());
    }
    // A fresh store over the file: proves what reached the disk.
    std::unique_ptr<PreferenceStore> reread() const { return std::make_unique<PreferenceStore>(iniPath()); }

    QTemporaryDir dir_;
    std::unique_ptr<PreferenceStore> store_;
    FakeMirror mirror_;
    std::unique_ptr<ProviderContainer> container_;
    const UuidValue author_ = UuidValue::parse("0d9c1b7e-5a43-4c2f-9e1d-7b6a5c4d3e2f");
    // The same id as author_, in text form. The expected log entries are built from it, so they
    // match if toString() gives lower-case hex with dashes and no braces.
    const std::string authorText_ = "0d9c1b7e-5a43-4c2f-9e1d-7b6a5c4d3e2f";
};

// The result differs from classic in id, name and the info colour. Two custom palettes with the
// same id can therefore be told apart by info alone, which the tests below rely on.
TessarinePalette customPalette(const char* id, QRgb info) {
    return TessarinePalette::classic().copyWith(
        {.id = QString::fromLatin1(id), .name = QStringLiteral("Custom"), .info = QColor::fromRgba(info)});
}

TEST_F(DisplayPreferencesTest, DefaultsWithNothingStored) {
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0xFF6366F1u);
    // Identity is checked, not just equal colours: the default is the shared classic palette
    // itself.
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic()));
    EXPECT_EQ(c().read(uiScaleProvider), UiScale::normal);
    EXPECT_EQ(c().read(autoSaveDelayProvider), 2);
    EXPECT_TRUE(c().read(customColorSchemesProvider).empty());
}

TEST_F(DisplayPreferencesTest, StoredValuesLoadAsStored) {
    // Half-transparent red is 2164195328, above the largest signed 32-bit integer (2147483647), so
    // this covers both the alpha byte and the number range of the store.
    store_->setInt(k(preference_keys::kAccentColor), 0x80FF0000);
    store_->setString(k(preference_keys::kThemePaletteId), QStringLiteral("sepiaStudy"));
    store_->setString(k(preference_keys::kUiScale), QStringLiteral("larger"));
    store_->setInt(k(preference_keys::kAutoSaveDelaySeconds), 600);  // as stored, not clamped
    // The values were written straight into the store, past the notifiers, so a new container
    // makes the providers load them.
    restart();
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0x80FF0000u);
    EXPECT_EQ(c().read(themePaletteProvider).id(), QStringLiteral("sepiaStudy"));
    EXPECT_EQ(c().read(uiScaleProvider), UiScale::larger);
    EXPECT_EQ(c().read(autoSaveDelayProvider), 600);
}

TEST_F(DisplayPreferencesTest, AccentIsStoredThenMirroredWhenSignedIn) {
    tessarine_testing::waitForTask(notifier(accentColorProvider).setColor(QColor::fromRgba(0xFF112233)));
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0xFF112233u);
    EXPECT_EQ(reread()->getInt(k(preference_keys::kAccentColor)), 0xFF112233);
    EXPECT_TRUE(mirror_.calls.empty());  // signed out: no server call

    // The notifier of the same container has to notice the sign-in, so the author id must be asked
    // for at each set and not once at start.
    mirror_.author = author_;
    tessarine_testing::waitForTask(notifier(accentColorProvider).setColor(QColor::fromRgba(0xFFAABBCC)));
    // 0xFFAABBCC in decimal is 4278190080 for the opaque alpha plus 11189196 for the colour. The
    // single entry also shows that signing in does not send the accent chosen earlier.
    EXPECT_THAT(mirror_.calls, ElementsAre("setAccentColor " + authorText_ + " 4289379276"));

    // There is no task to wait for here: state and file must both be up to date when the call
    // returns.
    notifier(accentColorProvider).syncFromProfile(QColor::fromRgba(0xFF000001));
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0xFF000001u);
    EXPECT_EQ(reread()->getInt(k(preference_keys::kAccentColor)), 0xFF000001);
    EXPECT_EQ(mirror_.calls.size(), 1u);  // the profile's own value is not sent back
}

// The mirror comes second to the local choice. Its exception must not leave the setter's task, and
// neither the state nor the file is rolled back.
TEST_F(DisplayPreferencesTest, FailedMirrorKeepsTheLocalChoice) {
    mirror_.author = author_;
    mirror_.fail = true;
    EXPECT_NO_THROW(
        tessarine_testing::waitForTask(notifier(accentColorProvider).setColor(QColor::fromRgba(0xFF010203))));
    EXPECT_NO_THROW(tessarine_testing::waitForTask(notifier(autoSaveDelayProvider).setDelay(9)));
    EXPECT_NO_THROW(tessarine_testing::waitForTask(
        notifier(themePaletteProvider).setPalette(TessarinePalette::byId(QStringLiteral("forestInk")))));
    // The fake logs before it throws, so three entries prove that each setter did reach the
    // failing mirror and the checks below are not passing on skipped calls.
    EXPECT_EQ(mirror_.calls.size(), 3u);
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0xFF010203u);
    EXPECT_EQ(c().read(autoSaveDelayProvider), 9);
    EXPECT_EQ(c().read(themePaletteProvider).id(), QStringLiteral("forestInk"));
    auto disk = reread();
    EXPECT_EQ(disk->getInt(k(preference_keys::kAccentColor)), 0xFF010203);
    EXPECT_EQ(disk->getInt(k(preference_keys::kAutoSaveDelaySeconds)), 9);
    EXPECT_EQ(disk->getString(k(preference_keys::kThemePaletteId)), QStringLiteral("forestInk"));
}

TEST_F(DisplayPreferencesTest, DelayIsClampedWhenSetButNotWhenSynced) {
    mirror_.author = author_;
    // The allowed range when setting is 1 to 60 seconds: 0 and -5 become 1, 600 becomes 60, and
    // both limits pass unchanged.
    struct Case {
        int given;
        int expected;
    } cases[] = {{0, 1}, {600, 60}, {-5, 1}, {1, 1}, {60, 60}, {30, 30}};
    for (const auto& tc : cases) {
        // Cleared on each round so that exactly one entry is expected. The {1, 1} case follows
        // {-5, 1}, so the delay is already 1 by then, and the call is still expected: setting an
        // unchanged value is reported too.
        mirror_.calls.clear();
        tessarine_testing::waitForTask(notifier(autoSaveDelayProvider).setDelay(tc.given));
        EXPECT_EQ(c().read(autoSaveDelayProvider), tc.expected) << tc.given;
        EXPECT_EQ(reread()->getInt(k(preference_keys::kAutoSaveDelaySeconds)), tc.expected);
        EXPECT_THAT(mirror_.calls, ElementsAre("setAutoSaveDelay " + authorText_ + " " + std::to_string(tc.expected)));
    }
    mirror_.calls.clear();
    // The profile's 600 goes into state and file as it is. Code reading the delay must therefore
    // not count on it lying between 1 and 60.
    notifier(autoSaveDelayProvider).syncFromProfile(600);
    EXPECT_EQ(c().read(autoSaveDelayProvider), 600);
    EXPECT_EQ(reread()->getInt(k(preference_keys::kAutoSaveDelaySeconds)), 600);
    EXPECT_TRUE(mirror_.calls.empty());
}

TEST_F(DisplayPreferencesTest, BuiltInPaletteRemovesTheCachedCustomOne) {
    mirror_.author = author_;
    // The info colour is translucent (alpha 0x22), so a cache that dropped the alpha would fail
    // the colour comparison below.
    const auto custom = customPalette("5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59", 0x22ABCDEF);
    tessarine_testing::waitForTask(notifier(themePaletteProvider).setPalette(custom));
    {
        auto disk = reread();
        EXPECT_EQ(disk->getString(k(preference_keys::kThemePaletteId)), custom.id());
        const auto json = disk->getString(k(preference_keys::kThemePaletteCustomJson));
        // Must be fatal, since the optional is dereferenced on the next line.
        ASSERT_TRUE(json);
        const auto cached = paletteFromJson(tessarine_client::parseJson(json->toStdString()));
        EXPECT_TRUE(cached.sameColorsAs(custom));
        EXPECT_EQ(cached.id(), custom.id());
    }
    // Setting a custom palette also registers it under its id, so a later sync can find it without
    // the scheme list.
    EXPECT_TRUE(notifier(themePaletteProvider).registeredCustomPalettes().contains(custom.id()));

    tessarine_testing::waitForTask(
        notifier(themePaletteProvider).setPalette(TessarinePalette::byId(QStringLiteral("plumDusk"))));
    auto disk = reread();
    EXPECT_EQ(disk->getString(k(preference_keys::kThemePaletteId)), QStringLiteral("plumDusk"));
    // The key itself has to be gone, not just emptied. A built-in needs no cached colours because
    // its id is enough to look it up.
    EXPECT_FALSE(disk->contains(k(preference_keys::kThemePaletteCustomJson)));
    EXPECT_THAT(mirror_.calls, ElementsAre("setThemePalette " + authorText_ + " " + custom.id().toStdString(),
                                           "setThemePalette " + authorText_ + " plumDusk"));
}

TEST_F(DisplayPreferencesTest, CustomPaletteComesBackFromTheCacheAfterARestart) {
    const auto custom = customPalette("5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59", 0xFF00AA00);
    tessarine_testing::waitForTask(notifier(themePaletteProvider).setPalette(custom));
    restart();
    // The registrations went away with the old container. What remains is the stored id, which is
    // no built-in, and the cached JSON, which is accepted because it carries that same id.
    const auto loaded = c().read(themePaletteProvider);
    EXPECT_EQ(loaded.id(), custom.id());
    EXPECT_TRUE(loaded.sameColorsAs(custom));
}

TEST_F(DisplayPreferencesTest, DamagedOrMismatchedCacheMeansClassic) {
    const QString id = QStringLiteral("5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59");
    // Well-formed JSON, but for another id than the stored one. Using it would show colours that
    // do not belong to the selected palette.
    Json other = paletteToJson(customPalette("11111111-2222-4333-8444-555555555555", 0xFF00AA00));
    Json lacking = paletteToJson(customPalette("5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59", 0xFF00AA00));
    lacking.erase("gunmetal");
    // In turn: text that does not parse, a valid palette with the wrong id, the right id with one
    // colour missing, and valid JSON that is not an object. Each must end in classic without an
    // exception.
    const std::string cases[] = {"{not json", tessarine_client::dumpJson(other), tessarine_client::dumpJson(lacking),
                                 "[]"};
    for (const auto& text : cases) {
        store_->setString(k(preference_keys::kThemePaletteId), id);
        store_->setString(k(preference_keys::kThemePaletteCustomJson), QString::fromStdString(text));
        restart();
        EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic())) << text;
    }
}

TEST_F(DisplayPreferencesTest, SyncWithoutPaletteIdSelectsClassic) {
    tessarine_testing::waitForTask(
        notifier(themePaletteProvider).setPalette(TessarinePalette::byId(QStringLiteral("forestInk"))));
    // A profile without a palette id is a choice of classic, not "no change". The id is written
    // out as "classic" and does not merely disappear from the file.
    notifier(themePaletteProvider).syncFromProfile(std::nullopt);
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic()));
    EXPECT_EQ(reread()->getString(k(preference_keys::kThemePaletteId)), QStringLiteral("classic"));

    notifier(themePaletteProvider).syncFromProfile(QStringLiteral("warmGraphite"));
    EXPECT_EQ(c().read(themePaletteProvider).id(), QStringLiteral("warmGraphite"));
    EXPECT_EQ(reread()->getString(k(preference_keys::kThemePaletteId)), QStringLiteral("warmGraphite"));
}

TEST_F(DisplayPreferencesTest, SyncWithUnknownCustomIdKeepsPaletteButStoresId) {
    const QString id = QStringLiteral("5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59");
    // The id is neither built in, registered nor cached, so there are no colours to show. The
    // palette stays as it was while the id is stored, and from here on state and file disagree on
    // purpose.
    notifier(themePaletteProvider).syncFromProfile(id);
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic()));
    EXPECT_EQ(reread()->getString(k(preference_keys::kThemePaletteId)), id);

    // The scheme list arriving later does not switch to it: only a current custom palette is refreshed.
    notifier(themePaletteProvider)
        .registerCustomPalettes({customPalette("5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59", 0xFF123456)});
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic()));
    // Registering wrote no cache, so the new container finds the stored id without colours and
    // falls back to classic once more.
    restart();
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic()));
}

TEST_F(DisplayPreferencesTest, SyncWithCustomIdPrefersRegisteredThenCached) {
    const char* id = "5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59";
    tessarine_testing::waitForTask(notifier(themePaletteProvider).setPalette(customPalette(id, 0xFF000011)));
    // Classic drops the cached JSON, but the registration made by the line above lasts until the
    // container is replaced. That is why the restart is needed to reach a state with neither.
    tessarine_testing::waitForTask(notifier(themePaletteProvider).setPalette(TessarinePalette::classic()));
    // No cache (a built-in removed it), nothing registered after a restart: stays classic.
    restart();
    notifier(themePaletteProvider).syncFromProfile(QLatin1String(id));
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic()));

    const auto registered = customPalette(id, 0xFF000022);
    notifier(themePaletteProvider).registerCustomPalettes({registered});
    notifier(themePaletteProvider).syncFromProfile(QLatin1String(id));
    // The list holds a copy of the local variable and still counts as the same object, so
    // isSameObject follows an identity that copies share, not the address.
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(registered));

    // On a device that cached the palette, a restart finds it without the list.
    tessarine_testing::waitForTask(notifier(themePaletteProvider).setPalette(customPalette(id, 0xFF000033)));
    notifier(themePaletteProvider).syncFromProfile(QStringLiteral("plumDusk"));
    // The cache is written by hand with 0xFF000044, a colour that was never registered. The final
    // check can then pass only if the palette came from the cache.
    store_->setString(k(preference_keys::kThemePaletteCustomJson),
                      QString::fromStdString(tessarine_client::dumpJson(paletteToJson(customPalette(id, 0xFF000044)))));
    restart();
    // The stored id is plumDusk at this point, so the restart alone does not bring the custom
    // palette up; the sync has to look into the cache for it.
    notifier(themePaletteProvider).syncFromProfile(QLatin1String(id));
    EXPECT_EQ(c().read(themePaletteProvider).argb(PaletteRole::info), 0xFF000044u);
}

TEST_F(DisplayPreferencesTest, RegisteringRefreshesOnlyAChangedCurrentCustomPalette) {
    const char* id = "5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59";
    const auto first = customPalette(id, 0xFF000011);
    tessarine_testing::waitForTask(notifier(themePaletteProvider).setPalette(first));
    // Counting starts after the first setPalette. The count is still 0 further down, so
    // subscribing does not itself report the current value.
    int notifications = 0;
    auto sub =
        c().listen(themePaletteProvider, [&](const TessarinePalette*, const TessarinePalette&) { ++notifications; });

    // A list without the current id keeps it.
    notifier(themePaletteProvider)
        .registerCustomPalettes({customPalette("11111111-2222-4333-8444-555555555555", 0xFF1)});
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(first));
    // The very same object: nothing to do.
    notifier(themePaletteProvider).registerCustomPalettes({first});
    EXPECT_EQ(notifications, 0);
    // An edited version under the same id replaces it; a later duplicate wins.
    const auto edited = customPalette(id, 0xFF000022);
    const auto newest = customPalette(id, 0xFF000033);
    // Both entries share the current id. One notification in total means the duplicates are
    // settled before the state changes, so listeners do not see the edited version in between.
    notifier(themePaletteProvider).registerCustomPalettes({edited, newest});
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(newest));
    EXPECT_EQ(notifications, 1);
    // Registering stores nothing.
    const auto json = reread()->getString(k(preference_keys::kThemePaletteCustomJson));
    ASSERT_TRUE(json);
    // The cache still has the first colour, 0xFF000011, while the live palette shows 0xFF000033. A
    // restart would therefore show the older colours until the list is registered again.
    EXPECT_EQ(paletteFromJson(tessarine_client::parseJson(json->toStdString())).argb(PaletteRole::info), 0xFF000011u);
}

TEST_F(DisplayPreferencesTest, LoadedSchemesRegisterTheirPalettes) {
    const char* id = "5f0c2a8e-1b7d-4c3e-8a9f-0e1d2c3b4a59";
    // The palette has to be current first, since registering refreshes a current custom palette
    // and does not select one.
    tessarine_testing::waitForTask(notifier(themePaletteProvider).setPalette(customPalette(id, 0xFF000011)));
    // Same id as the current palette, but another info colour and name, so both changes can be
    // seen arriving. The false marks the scheme as not public.
    auto scheme = customFromPalette(customPalette(id, 0xFF0000FF), author_, UuidValue::parse(id), false,
                                    QStringLiteral("Server copy"));
    // Loading the schemes is enough: the notifier converts them to palettes and registers them,
    // and the theme provider picks up the one with the current id.
    notifier(customColorSchemesProvider).setLoaded({scheme});
    EXPECT_EQ(c().read(customColorSchemesProvider).size(), 1u);
    const auto current = c().read(themePaletteProvider);
    EXPECT_EQ(current.argb(PaletteRole::info), 0xFF0000FFu);
    EXPECT_EQ(current.name(), QStringLiteral("Server copy"));
}

TEST_F(DisplayPreferencesTest, UiScaleIsStoredByName) {
    notifier(uiScaleProvider).setScale(UiScale::smaller);
    EXPECT_EQ(c().read(uiScaleProvider), UiScale::smaller);
    EXPECT_EQ(reread()->getString(k(preference_keys::kUiScale)), QStringLiteral("smaller"));
    // Names are matched with their case, so "Larger" is unknown and gives the normal scale, not
    // the larger one.
    store_->setString(k(preference_keys::kUiScale), QStringLiteral("Larger"));
    restart();
    EXPECT_EQ(c().read(uiScaleProvider), UiScale::normal);
}

TEST_F(DisplayPreferencesTest, ProfileReplacesDeviceValues) {
    mirror_.author = author_;
    tessarine_testing::waitForTask(notifier(accentColorProvider).setColor(QColor::fromRgba(0xFF111111)));
    tessarine_testing::waitForTask(notifier(autoSaveDelayProvider).setDelay(10));
    tessarine_testing::waitForTask(
        notifier(themePaletteProvider).setPalette(TessarinePalette::byId(QStringLiteral("forestInk"))));
    // Drops the entries left by the three setters above, so the later emptiness check speaks for
    // the sync alone.
    mirror_.calls.clear();

    tessarine_client::AuthorProfile profile;
    profile.accentColor = 0xFFAA0000;
    profile.themePalette = "sepiaStudy";
    // Above the limit of 60 that applies when the author sets the delay; it is expected to come
    // through unclamped.
    profile.autoSaveDelaySeconds = 120;
    syncDisplayPreferencesFromProfile(c(), profile);
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0xFFAA0000u);
    EXPECT_EQ(c().read(themePaletteProvider).id(), QStringLiteral("sepiaStudy"));
    EXPECT_EQ(c().read(autoSaveDelayProvider), 120);
    EXPECT_TRUE(mirror_.calls.empty());

    // A profile without accent or palette keeps the accent and selects classic.
    tessarine_client::AuthorProfile bare;
    syncDisplayPreferencesFromProfile(c(), bare);
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0xFFAA0000u);
    EXPECT_TRUE(c().read(themePaletteProvider).isSameObject(TessarinePalette::classic()));
    // Unlike the accent, the delay is not kept: a bare profile takes it from 120 back to 2.
    EXPECT_EQ(c().read(autoSaveDelayProvider), 2);
    auto disk = reread();
    EXPECT_EQ(disk->getInt(k(preference_keys::kAccentColor)), 0xFFAA0000);
    EXPECT_EQ(disk->getString(k(preference_keys::kThemePaletteId)), QStringLiteral("classic"));
}

TEST_F(DisplayPreferencesTest, AProfileReadBeforeTheAuthorsChoiceDoesNotTakeItBack) {
    mirror_.author = author_;
    // Taken before the choice below, as a caller would do before it starts reading the profile.
    // The sync compares against it to see which preferences have changed since.
    const DisplayPreferenceChanges readFrom = displayPreferenceChanges(c());
    // The author picks a palette while the profile is still being read.
    tessarine_testing::waitForTask(
        notifier(themePaletteProvider).setPalette(TessarinePalette::byId(QStringLiteral("sepiaStudy"))));

    tessarine_client::AuthorProfile older;
    older.accentColor = 0xFFAA0000;
    older.themePalette = "classic";
    older.autoSaveDelaySeconds = 30;
    // The comparison is made for each preference separately. The palette changed after the
    // snapshot, so the older "classic" is ignored, while accent and delay are still taken over.
    syncDisplayPreferencesFromProfile(c(), older, readFrom);
    EXPECT_EQ(c().read(themePaletteProvider).id(), QStringLiteral("sepiaStudy"));
    EXPECT_EQ(reread()->getString(k(preference_keys::kThemePaletteId)), QStringLiteral("sepiaStudy"));
    // What the author did not touch still comes from the profile.
    EXPECT_EQ(c().read(accentColorProvider).rgba(), 0xFFAA0000u);
    EXPECT_EQ(c().read(autoSaveDelayProvider), 30);

    // A read that set out after the choice carries whatever the server holds then.
    older.themePalette = "plumDusk";
    // The snapshot is now taken after the choice, so nothing has changed since and the profile's
    // palette wins again.
    syncDisplayPreferencesFromProfile(c(), older, displayPreferenceChanges(c()));
    EXPECT_EQ(c().read(themePaletteProvider).id(), QStringLiteral("plumDusk"));
}

}  // namespace
}  // namespace tessarine_studio
