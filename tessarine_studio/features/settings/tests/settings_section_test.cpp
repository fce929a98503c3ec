// The settings page on screen: its columns at both widths, the accent and theme selections, the
// cache card, and the two kinds of row of the keys card against a canned server.

#include "features/settings/api_keys_card.h"
#include "features/settings/appearance_pickers.h"
#include "features/settings/backup_settings_card.h"
#include "features/settings/color_scheme_dialogs.h"
#include "features/settings/settings_section.h"
#include "features/settings/settings_theme.h"

#include "features/tools/ai_platform_badge.h"
#include "features/tools/tests/fake_model_server.h"
#include "features/tools/tool_platform_dropdown.h"

#include "core/preferences/color_scheme_conversion.h"
#include "core/preferences/display_option.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/impersonation_provider.h"
#include "core/registry/registries.h"
#include "core/providers/tests/studio_test_support.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/author_profile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include <map>

namespace tessarine_studio::settings_section_test {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;

void pressReturn(QWidget* to) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
}

const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-0000000000d1");

class SettingsPageTest : public StudioFixture {
protected:
    void startSignedIn(bool aiEnabled = true) {
        AuthorProfile profile;
        profile.id = kMe;
        profile.authUserId = kUserId;
        profile.aiEnabled = aiEnabled;
        setCurrentAuthor(profile);
        start(true, true,
              {authorProfileProvider.overrideWith([profile](Ref) -> QCoro::Task<AuthorProfile> { co_return profile; })});
        server.onJson("userApiKeys.listKeys", Json::array());
    }
    static QLabel* labelNamed(QWidget* root, const char* name) {
        return root->findChild<QLabel*>(QString::fromLatin1(name));
    }
};

TEST_F(SettingsPageTest, CardsStandInTwoColumnsWideAndOneNarrow) {
    startSignedIn();
    SettingsSection section(container());
    section.resize(1280, 900);
    section.show();
    ASSERT_TRUE(waitUntil([&] { return section.cardLayout()->columns() == 2; }));
    section.resize(700, 900);
    ASSERT_TRUE(waitUntil([&] { return section.cardLayout()->columns() == 1; }));
    // The keys card shows while AI is on, below the primary cards.
    ASSERT_TRUE(waitUntil([&] { return section.findChild<ApiKeysSettingsCard*>()->isVisible(); }));
    EXPECT_EQ(labelNamed(&section, "aiText")->text(), QStringLiteral("AI is enabled"));
}

TEST_F(SettingsPageTest, TheSideInsetFollowsTheWindowsWidth) {
    startSignedIn();
    SettingsSection section(container());
    section.resize(1280, 900);
    section.show();
    ASSERT_TRUE(waitUntil([&] { return section.sideMargin() == 40; }));
    // Made narrow after it was built: the inset follows, and back again.
    section.resize(560, 900);
    ASSERT_TRUE(waitUntil([&] { return section.sideMargin() == 16; }));
    section.resize(1000, 900);
    ASSERT_TRUE(waitUntil([&] { return section.sideMargin() == 40; }));
}

TEST(SettingsGallery, TheCardColumnsFollowTheWidth) {
    struct Case {
        int width;
        int columns;
    };
    for (const Case& c : std::vector<Case>{{0, 1}, {288, 1}, {300, 1}, {301, 2}, {612, 2}, {613, 3}, {924, 3}})
        EXPECT_EQ(SchemeCardGrid::columnsFor(c.width), c.columns) << c.width;

    SchemeCardGrid grid;
    std::vector<QWidget*> cards;
    for (int i = 0; i < 5; ++i) {
        auto* card = new QWidget;
        card->setFixedHeight(190);
        card->setMaximumWidth(300);
        cards.push_back(card);
    }
    grid.setCards(cards);
    grid.resize(700, 420);
    grid.show();
    ASSERT_TRUE(waitUntil([&] { return grid.columns() == 3; }));
    // The dialog made narrower after the results came: fewer columns, no card wider than 300.
    grid.resize(450, 420);
    ASSERT_TRUE(waitUntil([&] { return grid.columns() == 2; }));
    QCoreApplication::sendPostedEvents();
    for (QWidget* card : cards) EXPECT_LE(card->width(), 300);
    EXPECT_EQ(cards[2]->y(), cards[0]->y() + 190 + SchemeCardGrid::kGap);  // the third starts the second row
    grid.resize(1000, 420);
    ASSERT_TRUE(waitUntil([&] { return grid.columns() == 4; }));
}

TEST_F(SettingsPageTest, BusyMarksAreTurningCircles) {
    startSignedIn();
    // The quests switch while the server has not answered.
    server.hold("quest.setQuestsEnabled");
    SettingsSection section(container());
    section.resize(1280, 900);
    section.show();
    auto* quests = section.findChild<ToggleSwitch*>(QStringLiteral("questsSwitch"));
    ASSERT_TRUE(quests);
    quests->click();
    ProgressCircle* busy = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* circle : section.findChildren<ProgressCircle*>(QStringLiteral("busyIndicator")))
            if (circle->isVisible()) busy = circle;
        return busy != nullptr;
    }));
    EXPECT_FALSE(quests->isVisible());
    EXPECT_TRUE(busy->isTurning());

    // A key row's "Save" shows a circle for its label while the key is being sent.
    ApiKeyRow row(container(), AiPlatform::anthropic);
    row.show();
    server.hold("userApiKeys.saveKey");
    row.findChild<QLineEdit*>(QStringLiteral("apiKeyInput"))->setText(QStringLiteral("sk-ant-abcd"));
    auto* save = row.findChild<QPushButton*>(QStringLiteral("saveKey"));
    const int width = save->sizeHint().width();
    save->click();
    ASSERT_TRUE(waitUntil([&] { return buttonProgressCircle(save) != nullptr; }));
    EXPECT_TRUE(save->text().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_GE(save->minimumWidth(), width);

    // Answered (a failure here): the labels come back.
    server.release("userApiKeys.saveKey");
    ASSERT_TRUE(waitUntil([&] { return buttonProgressCircle(save) == nullptr; }));
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    server.release("quest.setQuestsEnabled");
    ASSERT_TRUE(waitUntil([&] { return quests->isVisible(); }));
}

TEST_F(SettingsPageTest, TheCacheCardMeasuresOnceAndClearingKeepsTheQueue) {
    startSignedIn(false);
    cache->put("scene_1", std::string(2048, 'x'));
    cache->put("op_queue", "[]");
    ASSERT_TRUE(cache->drain());
    SettingsSection section(container());
    section.show();
    ASSERT_TRUE(waitUntil([&] { return section.cacheSizeBytes().has_value(); }));
    EXPECT_GE(*section.cacheSizeBytes(), 2048);
    EXPECT_TRUE(labelNamed(&section, "cacheSize")->text().endsWith(QStringLiteral(" KB used")));
    EXPECT_FALSE(section.findChild<ApiKeysSettingsCard*>()->isVisibleTo(&section));
    section.findChild<QPushButton*>(QStringLiteral("clearCache"))->click();
    ASSERT_TRUE(waitUntil([&] { return *section.cacheSizeBytes() < 2048; }));
    EXPECT_TRUE(cache->get("op_queue").has_value());
    EXPECT_FALSE(cache->get("scene_1").has_value());
    EXPECT_EQ(currentShellMessage(&section), QStringLiteral("Offline scene cache cleared."));
}

TEST_F(SettingsPageTest, KeysAndBackupsSayTheyStandAsideWhileAnotherAuthorIsViewedAndComeBackAsTheyWere) {
    startSignedIn(true);
    SettingsSection section(container());
    section.show();
    auto* keys = section.findChild<ApiKeysSettingsCard*>();
    auto* backups = section.findChild<BackupSettingsCard*>();
    ASSERT_TRUE(keys && backups);
    QWidget* keysParent = keys->parentWidget();
    QWidget* backupsParent = backups->parentWidget();
    ASSERT_TRUE(waitUntil([&] { return keys->isVisibleTo(&section); }));
    auto notices = [&] {
        int shown = 0;
        for (QLabel* l : section.findChildren<QLabel*>(QStringLiteral("cardStandIn"))) {
            EXPECT_EQ(l->text(), QStringLiteral("Not available while viewing as another author."));
            if (l->isVisibleTo(&section)) ++shown;
        }
        return shown;
    };
    EXPECT_EQ(notices(), 0);
    EXPECT_TRUE(backups->isVisibleTo(&section));

    AuthorProfile jan;
    jan.id = UuidValue::parse("aa000000-0000-4000-8000-0000000000d2");
    jan.penName = "Jan";
    container().read(impersonatedProfileProvider.notifier()).enter(jan);
    ASSERT_TRUE(waitUntil([&] { return notices() == 2; }));
    EXPECT_FALSE(keys->isVisibleTo(&section));
    EXPECT_FALSE(backups->isVisibleTo(&section));

    // The same cards, where they were: nothing was rebuilt or moved.
    container().read(impersonatedProfileProvider.notifier()).stop();
    ASSERT_TRUE(waitUntil([&] { return notices() == 0; }));
    EXPECT_TRUE(keys->isVisibleTo(&section));
    EXPECT_TRUE(backups->isVisibleTo(&section));
    EXPECT_EQ(section.findChild<ApiKeysSettingsCard*>(), keys);
    EXPECT_EQ(section.findChild<BackupSettingsCard*>(), backups);
    EXPECT_EQ(keys->parentWidget(), keysParent);
    EXPECT_EQ(backups->parentWidget(), backupsParent);
}

TEST_F(SettingsPageTest, AccentAndThemeSelectionFollowTheirValues) {
    startSignedIn();
    AccentColorPicker accent(container());
    accent.setColor(QColor::fromRgba(0xFF62A5A3));
    EXPECT_EQ(accent.selectedSwatch(), 5);  // Teal
    accent.setColor(QColor::fromRgba(0xFF123456));
    EXPECT_EQ(accent.selectedSwatch(), accent.swatchCount() - 1);  // the custom swatch
    EXPECT_EQ(accent.swatch(accent.swatchCount() - 1)->toolTip(), QStringLiteral("Custom color"));

    ThemePicker theme(container());
    std::vector<tessarine_client::CustomColorScheme> schemes;
    for (const char* name : {"Night", "Dawn", "Dusk"})
        schemes.push_back(customFromPalette(TessarinePalette::classic(), kMe, std::nullopt, false, QString::fromLatin1(name)));
    const auto custom = paletteFromCustom(schemes[1]);
    theme.setState(custom, schemes);
    const auto ids = theme.cardIds();
    ASSERT_EQ(ids.size(), 9u);  // five built-in, three custom, "Create custom"
    EXPECT_EQ(ids[0], QStringLiteral("classic"));
    EXPECT_EQ(ids[6], custom.id());
    EXPECT_EQ(ids[8], QString());
    EXPECT_EQ(theme.selectedId(), custom.id());
    theme.setState(TessarinePalette::byId(QStringLiteral("sepiaStudy")), {});
    EXPECT_EQ(theme.cardIds().size(), 6u);

    // Choosing a built-in card applies it.
    static_cast<QAbstractButton*>(theme.card(TessarinePalette::builtIns()[2].id()))->click();
    ASSERT_TRUE(waitUntil([&] { return container().read(themePaletteProvider).id() == TessarinePalette::builtIns()[2].id(); }));
}

TEST_F(SettingsPageTest, AKeyRowSendsTheKeyOnceAndEmptiesItsField) {
    startSignedIn();
    ApiKeyRow row(container(), AiPlatform::anthropic);
    row.show();
    auto* input = row.findChild<QLineEdit*>(QStringLiteral("apiKeyInput"));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(input->dragEnabled());
    EXPECT_EQ(row.statusText(), QStringLiteral("Not added"));

    input->setText(QStringLiteral("   "));
    row.findChild<QPushButton*>(QStringLiteral("saveKey"))->click();
    EXPECT_EQ(row.message(), QStringLiteral("Enter an API key first."));
    EXPECT_TRUE(server.calls("userApiKeys.saveKey").empty());

    server.onJson("userApiKeys.saveKey",
                  Json{{"platform", "anthropic"}, {"isConfigured", true}, {"isEnabled", true}, {"keyHint", "abcd"},
                       {"serverReachable", false},
                       {"lastError", "Not checked: the local server does not contact AI providers."}});
    input->setText(QStringLiteral("sk-ant-pasted-abcd\n"));
    pressReturn(input);
    ASSERT_TRUE(waitUntil([&] { return !row.message().isEmpty(); }));
    EXPECT_EQ(row.message(), QStringLiteral("Not checked: the local server does not contact AI providers."));
    EXPECT_TRUE(row.messageIsError());
    EXPECT_TRUE(input->text().isEmpty());
    ASSERT_EQ(server.calls("userApiKeys.saveKey").size(), 1u);
    EXPECT_NE(server.calls("userApiKeys.saveKey")[0].body.find("\"key\":\"sk-ant-pasted-abcd\""), std::string::npos);

    server.on("userApiKeys.saveKey", R"({"message":"down"})", 500);
    input->setText(QStringLiteral("sk-second"));
    pressReturn(input);
    ASSERT_TRUE(waitUntil([&] { return row.message().startsWith(QStringLiteral("Could not save: ")); }));
    EXPECT_EQ(input->text(), QStringLiteral("sk-second"));  // kept for another try
}

TEST_F(SettingsPageTest, AConnectionRowListsTheModelsOfALocalServer) {
    startSignedIn();
    tessarine_testing::FakeModelServer models;
    models.script({{200, R"({"models":[{"name":"llama3"},{"name":"qwen"}]})"}});
    LocalConnectionRow row(container(), AiPlatform::ollama, standByStatus(AiPlatform::ollama));
    row.show();
    auto* url = row.findChild<QLineEdit*>(QStringLiteral("baseUrlInput"));
    EXPECT_EQ(url->text(), QStringLiteral("http://localhost:11434"));
    EXPECT_EQ(row.statusText(), QStringLiteral("Not connected"));
    url->setText(models.address());
    row.findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return !row.message().isEmpty(); }));
    EXPECT_EQ(row.message(), QStringLiteral("Connected — 2 model(s) found."));
    EXPECT_EQ(row.findChild<QComboBox*>(QStringLiteral("modelChooser"))->currentText(), QStringLiteral("llama3"));

    server.onJson("userApiKeys.saveLocalConnection",
                  Json{{"platform", "ollama"}, {"isConfigured", true}, {"isEnabled", true}, {"isValid", true},
                       {"model", "llama3"}, {"serverReachable", false}});
    row.findChild<QPushButton*>(QStringLiteral("saveConnection"))->click();
    ASSERT_TRUE(waitUntil([&] { return row.message() == QStringLiteral("Saved and connected."); }));
    const std::string body = server.calls("userApiKeys.saveLocalConnection").at(0).body;
    EXPECT_NE(body.find("\"clientVerified\":true"), std::string::npos);
    EXPECT_NE(body.find("\"model\":\"llama3\""), std::string::npos);
    EXPECT_NE(body.find("\"apiKey\":null"), std::string::npos);
    EXPECT_TRUE(server.calls("userApiKeys.verifyKey").empty());  // the server cannot reach it
}

TEST_F(SettingsPageTest, TheToolDropDownShowsEachActivePlatformWithItsBadge) {
    ApiKeyStatus ollama = standByStatus(AiPlatform::ollama);
    ollama.isConfigured = true;
    ollama.isEnabled = true;
    ollama.isValid = true;
    start(true, true,
          {apiKeysProvider.overrideWith([ollama](Ref) -> QCoro::Task<ApiKeyStatuses> { co_return ApiKeyStatuses{ollama}; }),
           toolPlatformPrefsProvider.overrideWith([](Ref) -> QCoro::Task<ToolPlatformPrefs> { co_return ToolPlatformPrefs{}; })});
    ToolPlatformDropdown dropdown(container(), QStringLiteral("ai_generate"), false);
    ASSERT_TRUE(waitUntil([&] { return dropdown.comboBox()->count() == 1; }));
    EXPECT_EQ(dropdown.comboBox()->itemText(0), QStringLiteral("Ollama"));
    EXPECT_EQ(dropdown.comboBox()->iconSize(), QSize(22, 22));
    const QImage shown = dropdown.comboBox()->itemIcon(0).pixmap(22, 22).toImage();
    const QImage badge = aiPlatformBadgePixmap(AiPlatform::ollama, 22).toImage();
    ASSERT_EQ(shown.size(), badge.size());
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), badge.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(SettingsPageTest, SegmentedPickersSelectTheirValueOrNothing) {
    startSignedIn();
    std::vector<int> chosen;
    AutoSaveDelayPicker delay([&chosen](int seconds) { chosen.push_back(seconds); });
    delay.setDelay(5);
    EXPECT_EQ(delay.selectedIndex(), 3);
    EXPECT_EQ(delay.segment(0)->toolTip(), QStringLiteral("1 second"));
    EXPECT_EQ(delay.segment(5)->text(), QStringLiteral("30s"));
    delay.setDelay(60);  // allowed, but not offered
    EXPECT_EQ(delay.selectedIndex(), std::nullopt);
    delay.segment(4)->click();
    EXPECT_EQ(chosen, std::vector<int>{10});
    EXPECT_EQ(delay.selectedIndex(), std::nullopt);  // until its owner says so
    EXPECT_FALSE(AutoSaveDelayPicker({}).isEnabled());

    UiScalePicker scale(container());
    scale.setScale(UiScale::normal);
    EXPECT_EQ(scale.selectedIndex(), 1);
    scale.segment(2)->click();
    EXPECT_EQ(container().read(uiScaleProvider), UiScale::larger);
    EXPECT_EQ(prefs.getString(QStringLiteral("ui_scale")), QStringLiteral("larger"));
}

// The display options the features registered stand as cards after the spelling card, in their
// order, and store the author's choice under their keys.
TEST_F(SettingsPageTest, TheFeaturesDisplayOptionsShowAsCardsAndStoreTheChoice) {
    startSignedIn();
    const auto options = registries(container()).displayOptions();
    ASSERT_FALSE(options.empty());
    SettingsSection section(container());
    section.resize(700, 900);
    section.show();
    ASSERT_TRUE(waitUntil([&] { return section.cardLayout()->columns() == 1; }));
    std::map<QString, int> tops;
    for (SectionCard* card : section.findChildren<SectionCard*>()) tops[card->title()] = card->mapTo(&section, QPoint()).y();
    int above = tops.at(QStringLiteral("Spelling Underlines"));
    for (const DisplayOption* option : options) {
        ASSERT_TRUE(tops.count(option->title)) << option->title.toStdString();
        EXPECT_LT(above, tops[option->title]) << option->title.toStdString();
        above = tops[option->title];
    }
    EXPECT_LT(above, tops.at(QStringLiteral("Artificial Intelligence")));

    for (const DisplayOption* option : options) {
        const QString value = container().read(displayOptionProvider(option->key));
        EXPECT_EQ(value, option->fallback) << option->key.toStdString();  // nothing stored yet
        if (option->isSwitch()) {
            auto* toggle = section.findChild<ToggleSwitch*>(option->name + QStringLiteral("Switch"));
            auto* text = section.findChild<QLabel*>(option->name + QStringLiteral("Text"));
            ASSERT_TRUE(toggle && text) << option->name.toStdString();
            const bool on = toggle->isChecked();
            EXPECT_EQ(text->text(), on ? option->onText : option->offText);
            toggle->click();
            ASSERT_TRUE(waitUntil([&] { return text->text() == (on ? option->offText : option->onText); }));
            EXPECT_NE(toggle->isChecked(), on);
            EXPECT_EQ(prefs.getBool(option->key), !on);
            continue;
        }
        auto* picker = section.findChild<SegmentedControl*>(option->name + QStringLiteral("Picker"));
        ASSERT_NE(picker, nullptr) << option->name.toStdString();
        ASSERT_EQ(picker->count(), int(option->choices.size()));
        const int last = picker->count() - 1;
        EXPECT_EQ(picker->segment(last)->text(), option->choices.back().label);
        EXPECT_NE(picker->selectedIndex(), std::optional<int>(last));
        picker->segment(last)->click();
        ASSERT_TRUE(waitUntil([&] { return picker->selectedIndex() == last; }));
        EXPECT_EQ(prefs.getString(option->key), option->choices.back().value);
    }
}

}  // namespace tessarine_studio::settings_section_test
