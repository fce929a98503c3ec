// The settings page in the whole studio against the local server: both widths, a built-in palette
// applied and stored, the display scale kept on this computer, a provider key pasted with a
// newline that reaches no file or output, and a local model server found, saved and tested; an
// open scene that keeps its caret and undo across a palette change, and AI assist's platform
// drop-down with the connection's badge. Screenshots land in the build folder.

#include "animations_ended.h"
#include "signed_up_author.h"
#include "studio_harness.h"
#include "studio_project.h"

#include "features/settings/api_keys_card.h"
#include "features/settings/appearance_pickers.h"
#include "features/settings/settings_section.h"
#include "features/settings/settings_theme.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/document_editor_state.h"
#include "features/tools/ai_platform_badge.h"
#include "features/tools/ai_platforms.h"
#include "features/tools/tests/fake_model_server.h"
#include "features/tools/tool_platform_dropdown.h"
#include "features/workspace/tree/tree_section_frames.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/writing_rail.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/state/provider_container.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "core/preferences/tessarine_palette.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "editor/rich_editor.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QColorDialog>
#include <QMenu>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

namespace settings_e2e {

using namespace tessarine_studio;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;

// Everything both processes print goes to a file while it lives: the server inherits the
// descriptors when it starts, the studio prints to them directly.
class CapturedOutput {
public:
    CapturedOutput() {
        file_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(1);
        savedErr_ = ::dup(2);
        ::dup2(file_.handle(), 1);
        ::dup2(file_.handle(), 2);
    }
    ~CapturedOutput() { restore(); }
    // Puts the descriptors back and answers what was printed (also passed on to the real output).
    QByteArray restore() {
        if (savedOut_ < 0) return text_;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, 1);
        ::dup2(savedErr_, 2);
        ::close(savedOut_);
        ::close(savedErr_);
        savedOut_ = savedErr_ = -1;
        QFile read(file_.fileName());
        if (read.open(QIODevice::ReadOnly)) text_ = read.readAll();
        std::fwrite(text_.constData(), 1, std::size_t(text_.size()), stderr);
        return text_;
    }

private:
    QTemporaryFile file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
    QByteArray text_;
};

// Every byte of every file under the folder (a database with its -wal and -shm files too).
QByteArray filesUnder(const QString& dir) {
    QByteArray all;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
}

template <typename T>
T* visible(QWidget* root) {
    for (T* w : root->findChildren<T*>())
        if (w->isVisible()) return w;
    return nullptr;
}

QString statusOf(QWidget* row) { return static_cast<PlatformRow*>(row)->statusText(); }
QString messageOf(QWidget* row) { return static_cast<PlatformRow*>(row)->message(); }

// A card's menu entry chosen with the pointer: a click opens the menu, a click on the entry picks it.
void chooseFromMenuButton(QToolButton* button, const QString& label) {
    ASSERT_TRUE(button && button->menu());
    bool chosen = false;
    QTimer::singleShot(0, [label, &chosen] {
        tessarine_testing::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (action->text() == label && action->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return chosen; })) << "no menu entry " << label.toStdString();
}

TEST(SettingsE2E, AppearanceKeysAndALocalModelServer) {
    const QByteArray secret = "sk-ant-e2e-pasted-7f3c9d2e1b0aabcd";
    auto output = std::make_unique<CapturedOutput>();
    auto machine = std::make_unique<tessarine_testing::StudioMachine>();
    auto studio = machine->startStudio(QSize(1280, 800));
    ASSERT_NO_FATAL_FAILURE(
        tessarine_testing::signUpThroughForm(*studio, machine->server, "settings@example.org", "a long enough password"));
    ProviderContainer& container = tessarine_testing::containerOf(*studio);
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::settings));
    auto* section = visible<SettingsSection>(studio.get());
    ASSERT_TRUE(section);
    ASSERT_TRUE(waitForServer([&] { return section->cardLayout()->columns() == 2; }));
    saveShot(*section, QStringLiteral("settings_1280"));

    // Sepia Study recolours the studio, stays on this computer and goes to the profile.
    auto* theme = visible<ThemePicker>(section);
    ASSERT_TRUE(theme);
    click(theme->card(QStringLiteral("sepiaStudy")));
    ASSERT_TRUE(waitForServer([&] { return container.read(themePaletteProvider).id() == QStringLiteral("sepiaStudy"); }));
    EXPECT_EQ(machine->prefs.getString(QStringLiteral("theme_palette_id")), QStringLiteral("sepiaStudy"));
    tessarine_client::Client& client = tessarine_testing::clientOf(*studio);
    ASSERT_TRUE(waitForServer([&] {
        const auto profile = tessarine_testing::await(client.author.getAuthorProfile(currentAuthor()->authUserId));
        return profile && profile->themePalette == std::optional<std::string>("sepiaStudy");
    }));

    // Larger is kept here only.
    auto* scale = visible<UiScalePicker>(section);
    click(scale->segment(2));
    ASSERT_TRUE(waitForServer([&] { return container.read(uiScaleProvider) == UiScale::larger; }));
    EXPECT_EQ(machine->prefs.getString(QStringLiteral("ui_scale")), QStringLiteral("larger"));

    // The features' display options: the script editor's labels off, world-node links with Control.
    auto* labels = section->findChild<ToggleSwitch*>(QStringLiteral("elementLabelsSwitch"));
    auto* links = section->findChild<SegmentedControl*>(QStringLiteral("worldNodeLinksPicker"));
    ASSERT_TRUE(labels && links);
    section->findChild<QScrollArea*>()->ensureWidgetVisible(links, 0, 40);
    ASSERT_TRUE(waitForServer([&] { return !links->visibleRegion().isEmpty() && !labels->visibleRegion().isEmpty(); }));
    click(labels);
    ASSERT_TRUE(waitForServer([&] {
        return !labels->isChecked() && section->findChild<QLabel*>(QStringLiteral("elementLabelsText"))->text() ==
                                           QStringLiteral("Element labels are hidden");
    }));
    EXPECT_EQ(machine->prefs.getBool(QStringLiteral("show_screenplay_element_labels")), false);
    click(links->segment(2));
    ASSERT_TRUE(waitForServer([&] { return links->selectedIndex() == 2; }));
    EXPECT_EQ(machine->prefs.getString(QStringLiteral("world_node_links_visibility")),
              QStringLiteral("whileControlPressed"));
    saveShot(*section, QStringLiteral("settings_display_options"));
    section->findChild<QScrollArea*>()->ensureWidgetVisible(visible<AccentColorPicker>(section), 0, 40);

    // A custom accent typed in hexadecimal: the custom swatch shows it, the page's controls take it.
    auto* accent = visible<AccentColorPicker>(section);
    click(accent->swatch(accent->swatchCount() - 1));
    TessarineDialog* custom = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (custom = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Custom accent color"))); }));
    QLineEdit* hex = nullptr;
    for (auto* field : custom->findChild<QColorDialog*>()->findChildren<QLineEdit*>())
        if (field->text().startsWith(QLatin1Char('#'))) hex = field;
    ASSERT_TRUE(hex);
    hex->selectAll();
    tessarine_testing::typeInto(hex, QStringLiteral("#2a9d8f"));
    click(tessarine_testing::buttonLabelled(custom, QStringLiteral("Apply")));
    ASSERT_TRUE(waitForServer([&] { return container.read(accentColorProvider) == QColor::fromRgba(0xFF2A9D8F); }));
    ASSERT_TRUE(waitForServer([&] { return accent->selectedSwatch() == accent->swatchCount() - 1; }));
    EXPECT_EQ(section->page()->property("accentColor").value<QColor>(), QColor::fromRgba(0xFF2A9D8F));
    EXPECT_EQ(machine->prefs.getInt(QStringLiteral("accent_color_value")), qint64(0xFF2A9D8F));

    // Quests off: the rail has no Quests entry once the profile says so.
    MainScreen* main = tessarine_testing::mainScreenOf(*studio);
    // The rail follows the profile on its own turn: after the accent's reload it may still be settling.
    ASSERT_TRUE(waitForServer([&] {
        auto* entry = main->rail()->entryFor(TessarineSection::quests);
        return entry && entry->isVisible();
    }));
    click(section->findChild<ToggleSwitch*>(QStringLiteral("questsSwitch")));
    ASSERT_TRUE(waitForServer([&] { return !container.read(questsEnabledProvider); }));
    ASSERT_TRUE(waitForServer([&] {
        auto* entry = main->rail()->entryFor(TessarineSection::quests);
        return !entry || !entry->isVisible();
    }));
    // The section's texts follow the profile on their own turn.
    EXPECT_TRUE(waitForServer(
        [&] { return section->findChild<QLabel*>(QStringLiteral("questsText"))->text() == QStringLiteral("Quests are disabled"); }));

    // AI on: the keys card.
    if (!container.read(aiEnabledProvider)) click(section->findChild<ToggleSwitch*>(QStringLiteral("aiSwitch")));
    ASSERT_TRUE(waitForServer([&] { return visible<ApiKeysSettingsCard>(section) != nullptr; }));
    auto* card = visible<ApiKeysSettingsCard>(section);
    ASSERT_TRUE(waitForServer([&] { return card->findChild<ApiKeyRow*>() != nullptr; }));
    QWidget* anthropic = card->findChild<QWidget*>(QStringLiteral("platformRow_Anthropic"));
    ASSERT_TRUE(anthropic);
    auto* keyField = anthropic->findChild<QLineEdit*>(QStringLiteral("apiKeyInput"));
    ASSERT_TRUE(keyField);
    QApplication::clipboard()->setText(QString::fromLatin1(secret) + QStringLiteral("\n"));
    keyField->setFocus();
    QTest::keyClick(keyField, Qt::Key_V, Qt::ControlModifier);
    ASSERT_FALSE(keyField->text().isEmpty());
    click(anthropic->findChild<QPushButton*>(QStringLiteral("saveKey")));
    ASSERT_TRUE(waitForServer([&] { return statusOf(anthropic) == QStringLiteral("Not verified  ·  ••••abcd"); }));
    EXPECT_TRUE(keyField->text().isEmpty());
    EXPECT_EQ(messageOf(anthropic), QStringLiteral("Not checked: the local server does not contact AI providers."));

    // Ollama on a model server of this computer.
    tessarine_testing::FakeModelServer models;
    models.script({{200, R"({"models":[{"name":"llama3.1"},{"name":"qwen2"}]})"}});
    QWidget* ollama = card->findChild<QWidget*>(QStringLiteral("platformRow_Ollama"));
    ASSERT_TRUE(ollama);
    auto* url = ollama->findChild<QLineEdit*>(QStringLiteral("baseUrlInput"));
    url->selectAll();
    tessarine_testing::typeInto(url, models.address());
    click(ollama->findChild<QPushButton*>(QStringLiteral("connectButton")));
    ASSERT_TRUE(waitForServer([&] { return messageOf(ollama) == QStringLiteral("Connected — 2 model(s) found."); }));
    click(ollama->findChild<QPushButton*>(QStringLiteral("saveConnection")));
    ASSERT_TRUE(waitForServer([&] { return messageOf(ollama) == QStringLiteral("Saved and connected."); }));
    auto* test = ollama->findChild<QPushButton*>(QStringLiteral("testConnection"));
    ASSERT_TRUE(waitForServer([&] { return test->isVisible() && test->isEnabled(); }));
    click(test);
    ASSERT_TRUE(waitForServer([&] { return messageOf(ollama) == QStringLiteral("Connected."); }));
    ASSERT_TRUE(waitForServer([&] { return statusOf(ollama) == QStringLiteral("Connected  ·  llama3.1"); }));
    section->findChild<QScrollArea*>()->ensureWidgetVisible(anthropic, 0, 0);
    ASSERT_TRUE(waitForServer([&] { return !anthropic->visibleRegion().isEmpty(); }));
    saveShot(*section, QStringLiteral("settings_keys_card"));

    // One column at 700 points.
    studio->resize(700, 800);
    ASSERT_TRUE(waitForServer([&] { return section->cardLayout()->columns() == 1; }));
    saveShot(*section, QStringLiteral("settings_700"));

    // The key is in no file of the server or the studio, and in neither process's output.
    // Any 12 characters of it would do; the hint's last four are all that may be kept.
    const QByteArray part = secret.mid(7, 12);
    studio.reset();
    EXPECT_FALSE(filesUnder(machine->server.dataDir()).contains(part));
    EXPECT_FALSE(filesUnder(machine->dir.path()).contains(part));  // preferences and cache
    machine.reset();
    const QByteArray printed = output->restore();
    EXPECT_FALSE(printed.isEmpty());
    EXPECT_FALSE(printed.contains(part));
}

// Signs up on the machine and opens the settings; the studio of the author, or null on failure.
std::unique_ptr<AppBootstrap> settingsOf(tessarine_testing::StudioMachine& machine, const std::string& email) {
    auto studio = machine.startStudio(QSize(1280, 800));
    tessarine_testing::signUpThroughForm(*studio, machine.server, email, "a long enough password");
    tessarine_testing::goToSection(*studio, TessarineSection::settings);
    return studio;
}

TEST(SettingsE2E, ASchemeIsCreatedSharedCopiedByAnotherAuthorAndDeleted) {
    tessarine_testing::StudioMachine machine;
    auto studio = settingsOf(machine, "night@example.org");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ProviderContainer* container = &tessarine_testing::containerOf(*studio);
    auto* section = visible<SettingsSection>(studio.get());
    auto* theme = visible<ThemePicker>(section);
    ASSERT_TRUE(theme);

    // A public "Night", made and applied.
    click(theme->card(QString()));
    TessarineDialog* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (editor = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Create Color Scheme"))); }));
    tessarine_testing::typeInto(editor->findChild<QLineEdit*>(QStringLiteral("schemeName")), QStringLiteral("Night"));
    click(editor->findChild<ToggleSwitch*>(QStringLiteral("sharePublicly")));
    saveShot(*studio, QStringLiteral("settings_scheme_editor"));
    click(editor->findChild<QPushButton*>(QStringLiteral("saveScheme")));
    ASSERT_TRUE(waitForServer([&] { return container->read(customColorSchemesProvider).size() == 1; }));
    const auto night = container->read(customColorSchemesProvider).front();
    const QString nightId = QString::fromStdString(night.id.toString());
    ASSERT_TRUE(waitForServer([&] { return theme->card(nightId) != nullptr; }));
    click(theme->card(nightId));
    ASSERT_TRUE(waitForServer([&] { return container->read(themePaletteProvider).id() == nightId; }));

    // Its Info colour edited: the studio recolours when the save completes.
    auto* menu = theme->card(nightId)->findChild<QToolButton*>(QStringLiteral("customSchemeMenu"));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenuButton(menu, QStringLiteral("Edit")));
    ASSERT_TRUE(waitForServer([&] { return (editor = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Edit Color Scheme"))); }));
    click(editor->findChild<QToolButton*>(QStringLiteral("swatch_info")));
    TessarineDialog* colour = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (colour = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Info"))); }));
    // Typed into the colour dialog's hex field, key by key.
    QLineEdit* colourHex = nullptr;
    for (auto* field : colour->findChild<QColorDialog*>()->findChildren<QLineEdit*>())
        if (field->text().startsWith(QLatin1Char('#'))) colourHex = field;
    ASSERT_TRUE(colourHex);
    QTest::mouseClick(colourHex, Qt::LeftButton);
    QTest::keyClick(colourHex, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(colourHex, QStringLiteral("#ff8800"));
    ASSERT_EQ(colour->findChild<QColorDialog*>()->currentColor(), QColor::fromRgba(0xFFFF8800))
        << colour->findChild<QColorDialog*>()->currentColor().name(QColor::HexArgb).toStdString();
    QTest::mouseClick(tessarine_testing::buttonLabelled(colour, QStringLiteral("Apply")), Qt::LeftButton);
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("hex_info"))->text(), QStringLiteral("#FFFF8800"));
    EXPECT_NE(container->read(themePaletteProvider).info(), QColor::fromRgba(0xFFFF8800));
    click(editor->findChild<QPushButton*>(QStringLiteral("saveScheme")));
    ASSERT_TRUE(waitForServer([&] { return container->read(themePaletteProvider).info() == QColor::fromRgba(0xFFFF8800); }));
    studio.reset();

    // Another author finds it by part of its name and keeps a copy.
    {
        // Their own computer: keychain, preferences, cache and network.
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
        auto second = tessarine_testing::startStudioOn(
            machine.server.address(), std::make_shared<tessarine_client::InMemorySessionStore>(),
            dir.filePath(QStringLiteral("cache")), prefs, std::make_shared<tessarine_testing::FakeConnectivity>());
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::signUpThroughForm(*second, machine.server, "reader@example.org",
                                                                     "a long enough password"));
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*second, TessarineSection::settings));
        ProviderContainer* theirs = &tessarine_testing::containerOf(*second);
        click(second->findChild<QPushButton*>(QStringLiteral("browseSharedSchemes")));
        TessarineDialog* gallery = nullptr;
        ASSERT_TRUE(waitForServer([&] { return (gallery = tessarine_testing::openDialogTitled(second.get(), QStringLiteral("Shared Color Schemes"))); }));
        auto* search = gallery->findChild<QLineEdit*>(QStringLiteral("schemeSearch"));
        tessarine_testing::typeInto(search, QStringLiteral("nig"));
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_TRUE(waitForServer([&] { return gallery->findChild<QPushButton*>(QStringLiteral("saveCopy")) != nullptr; }));
        saveShot(*second, QStringLiteral("settings_gallery"));
        click(gallery->findChild<QPushButton*>(QStringLiteral("saveCopy")));
        ASSERT_TRUE(waitForServer([&] { return theirs->read(customColorSchemesProvider).size() == 1; }));
        EXPECT_EQ(theirs->read(customColorSchemesProvider).front().name, "Night");
        auto* theirTheme = visible<ThemePicker>(second.get());
        ASSERT_TRUE(waitForServer([&] { return theirTheme->cardIds().size() == 7u; }));  // five, the copy, "Create custom"
    }

    // The owner deletes it.
    studio = machine.startStudio(QSize(1280, 800));
    ASSERT_TRUE(waitForServer([&] { return tessarine_testing::mainScreenOf(*studio) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::settings));
    container = &tessarine_testing::containerOf(*studio);
    theme = visible<ThemePicker>(studio.get());
    ASSERT_TRUE(waitForServer([&] { return theme->card(nightId) != nullptr; }));
    menu = theme->card(nightId)->findChild<QToolButton*>(QStringLiteral("customSchemeMenu"));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenuButton(menu, QStringLiteral("Delete")));
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (confirm = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Delete color scheme?"))); }));
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] { return container->read(customColorSchemesProvider).empty(); }));
    ASSERT_TRUE(waitForServer([&] { return theme->card(nightId) == nullptr; }));
}

QString plainOf(rich_text_editor::RichEditor* editor) {
    const auto& document = editor->controller().document();
    return document.getPlainText(0, document.length());
}

// An author with AI on and a scene open in the workspace.
class SettingsWithASceneE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    SettingsWithASceneE2E() : SignedUpAuthorWithProject({.email = "scene@example.org", .withProject = false}) {}

    void TearDown() override {
        // The tabs close (and write what they hold) while the studio still runs.
        if (studio && main())
            for (const WorkspaceTab& tab : tabs().tabs()) tabs().closeTab(tab.id());
        tessarine_testing::runFor(std::chrono::milliseconds(300));
        studio.reset();
    }

    WorkspaceController& tabs() { return *container().read(workspaceControllerProvider); }
    ManuscriptTabWithRail* sceneTab() {
        for (auto* host : studio->findChildren<ManuscriptTabWithRail*>())
            if (host->isVisible() && host->editor() && host->editor()->state().isLoaded(scene.id)) return host;
        return nullptr;
    }
    rich_text_editor::RichEditor* editor() {
        ManuscriptTabWithRail* host = sceneTab();
        return host ? host->editor()->sceneEditor(scene.id) : nullptr;
    }

    tessarine_client::Scene scene;
};

TEST_F(SettingsWithASceneE2E, AnOpenSceneKeepsCaretAndUndoAndAssistShowsTheConnectionsBadge) {
    using namespace tessarine_client;
    using tessarine_testing::await;
    // The scene is in the project when it becomes current, so the tree lists it at once.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(
        *studio, "Gull Rock", project, [&](Client& c, const Project& p) {
            const Book book = await(c.projects.createBook(NewBookRequest{.project = p, .title = "Tides"}));
            const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "First", .bookId = book.id}));
            const Chapter chapter = await(c.projects.createChapter(
                NewChapterRequest{.draftId = draft.id, .title = "Harbour", .skipInitialScene = true}));
            scene = *await(c.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Arrival"}));
        }));
    const AuthorProfile me = profile();
    // Saved by another client just before the tab opens: its live update may still be reading
    // the text when the tab reads it too.
    const std::string text = "The lamp was cold.";
    await(client().projects.saveSceneContent(scene.id, R"([{"insert":")" + text + R"(\n"}])", 4, 4,
                                             std::int64_t(text.size())));
    await(client().author.setAiEnabled(me.id, true));
    container().invalidate(authorProfileProvider);
    ASSERT_TRUE(waitForServer([&] { return container().read(aiEnabledProvider); }));

    // The scene opened from the tree with a double click, a sentence typed at its end with the
    // keyboard, the caret after it.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(tessarine_testing::activateForKeys(studio.get()));
    tessarine_testing::TreeRowSpot row;
    ASSERT_TRUE(waitForServer([&] {
        if (auto* tree = tessarine_testing::projectTreeOf(*studio))
            row = tessarine_testing::treeRowSpot(*tree, tessarine_testing::idTextOf(scene.id));
        return !row.rect.isEmpty();
    })) << "the tree does not list the scene";
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::doubleClick(row.viewport, row.label()));
    ASSERT_TRUE(waitForServer([&] { return editor() != nullptr; })) << "the double click did not open the scene";
    rich_text_editor::RichEditor* typing = editor();
    auto* area = qobject_cast<QAbstractScrollArea*>(typing);
    QTest::mouseClick(area ? area->viewport() : typing, Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_TRUE(waitForServer([&] { return QApplication::focusWidget() == typing; }));
    QTest::keyClick(typing, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(typing, QStringLiteral(" It burned"));
    ASSERT_TRUE(waitForServer(
        [&] { return plainOf(typing).contains(QStringLiteral("cold. It burned")); }));
    QTest::keyClick(typing, Qt::Key_Left);
    QTest::keyClick(typing, Qt::Key_Left);
    const auto caret = typing->controller().selection();
    const int wordsBefore = plainOf(typing).size();

    // Sepia Study chosen in the settings with the pointer.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::settings));
    auto* theme = visible<ThemePicker>(studio.get());
    ASSERT_TRUE(theme);
    click(theme->card(QStringLiteral("sepiaStudy")));
    ASSERT_TRUE(waitForServer([&] { return container().read(themePaletteProvider).id() == QStringLiteral("sepiaStudy"); }));
    tessarine_testing::drainEvents();
    // The studio's own colours follow: its bars are painted in the palette's roles.
    ASSERT_TRUE(waitForServer([&] {
        return TessarineColors::midnight == TessarinePalette::byId(QStringLiteral("sepiaStudy")).midnight();
    })) << "the studio keeps " << TessarineColors::midnight.name().toStdString();

    // Back in the scene: the same editor, the caret where it was, and undo takes the typing back.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return editor() != nullptr && editor()->isVisible(); }));
    ASSERT_EQ(editor(), typing) << "the editor was built anew";
    EXPECT_EQ(typing->controller().selection().baseOffset, caret.baseOffset);
    EXPECT_EQ(typing->controller().selection().extentOffset, caret.extentOffset);
    EXPECT_EQ(plainOf(typing).size(), wordsBefore);
    typing->setFocus();
    ASSERT_TRUE(waitForServer([&] { return QApplication::focusWidget() == typing; }));
    QTest::keyClick(typing, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitForServer(
        [&] { return !plainOf(typing).contains(QStringLiteral("burned")); }));
    EXPECT_TRUE(plainOf(typing).startsWith(QStringLiteral("The lamp was cold.")));
    saveShot(*studio, QStringLiteral("settings_scene_after_sepia"));
    // Surfaces whose colours are set when they are built follow the switch too: the scene's
    // tool rail and panel, the editor's status bar, the tab strip and the tree's collapsed bar.
    const TessarinePalette sepia = TessarinePalette::byId(QStringLiteral("sepiaStudy"));
    const auto backgroundNear = [](QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at).rgb(); };
    auto* railColumn = sceneTab()->findChild<QWidget*>(QStringLiteral("railColumn"));
    auto* railStrip = sceneTab()->findChild<QWidget*>(QStringLiteral("railToggleStrip"));
    auto* status = sceneTab()->findChild<QWidget*>(QStringLiteral("manuscriptStatus"));
    ASSERT_TRUE(railColumn && railColumn->isVisible());
    ASSERT_TRUE(railStrip && railStrip->isVisible());
    ASSERT_TRUE(status && status->isVisible());
    EXPECT_EQ(backgroundNear(railColumn, QPoint(railColumn->width() / 2, railColumn->height() - 3)),
              sepia.interfaceBlue().rgb());
    EXPECT_EQ(backgroundNear(railStrip, QPoint(railStrip->width() / 2, 3)), sepia.interfaceBlue().rgb());
    if (auto* panel = sceneTab()->findChild<QWidget*>(QStringLiteral("railPanelHost")); panel && panel->width() > 0) {
        EXPECT_EQ(backgroundNear(panel, QPoint(3, panel->height() - 3)), sepia.interfaceBlue().rgb());
    }
    EXPECT_EQ(backgroundNear(status, QPoint(status->width() - 3, status->height() / 2)),
              sepia.interfaceSecondary().rgb());
    for (auto* header : studio->findChildren<QWidget*>(QStringLiteral("dockGroupHeader"))) {
        if (header->isVisible()) {
            EXPECT_EQ(backgroundNear(header, QPoint(header->width() - 2, 2)), sepia.interfaceBlue().rgb());
        }
    }
    for (auto* bar : studio->findChildren<QWidget*>(QStringLiteral("collapsedTreeBar"))) {
        if (bar->isVisible()) {
            EXPECT_EQ(backgroundNear(bar, QPoint(bar->width() / 2, bar->height() - 3)), sepia.interfaceBlue().rgb());
        }
    }

    // An Ollama connection stored (the keys card drives its own test above); AI assist's
    // drop-down in the scene's rail shows it with the connection's badge.
    tessarine_testing::FakeModelServer models;
    (void)await(client().userApiKeys.saveLocalConnection(AiPlatform::ollama, models.address().toStdString(), "llama3",
                                                         std::nullopt, false, true, std::nullopt));
    container().invalidate(apiKeysProvider);
    ASSERT_TRUE(waitForServer([&] {
        const auto keys = container().read(apiKeysProvider);
        return keys.hasValue() && !keys.isLoading() && !keys.valueOrNull()->empty();
    }));
    WritingRightToolbar* rail = sceneTab()->rail();
    ASSERT_TRUE(rail);
    QToolButton* assist = rail->toolButton(WritingTool::aiAssist);
    ASSERT_TRUE(assist && assist->isVisible());
    click(assist);
    ToolPlatformDropdown* dropdown = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        dropdown = visible<ToolPlatformDropdown>(studio.get());
        return dropdown && dropdown->comboBox()->count() >= 1;
    }));
    const int ollama = dropdown->comboBox()->findText(QStringLiteral("Ollama"));
    ASSERT_GE(ollama, 0);
    EXPECT_EQ(dropdown->comboBox()->iconSize(), QSize(22, 22));
    const QImage shown = dropdown->comboBox()->itemIcon(ollama).pixmap(22, 22).toImage();
    const QImage badge = aiPlatformBadgePixmap(AiPlatform::ollama, 22).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), badge.convertToFormat(QImage::Format_ARGB32));
    tessarine_testing::runFor(std::chrono::milliseconds(250));
    saveShot(*studio, QStringLiteral("settings_assist_badge"));

    // Offline, what is typed waits in the queue; "Clear offline cache" leaves the queue alone.
    const QString cacheDir = machine.dir.filePath(QStringLiteral("cache"));
    const QByteArray sceneId = tessarine_testing::idTextOf(scene.id).toUtf8();
    auto queued = [&] {
        QDir dir(cacheDir);
        for (const QString& name : dir.entryList({QStringLiteral("op_queue*")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly) && f.readAll().toLower().contains(sceneId)) return true;
        }
        return false;
    };
    machine.network->report(QStringLiteral("none"));
    QTest::mouseClick(area ? area->viewport() : typing, Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_TRUE(waitForServer([&] { return QApplication::focusWidget() == typing; }));
    QTest::keyClick(typing, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(typing, QStringLiteral(" Gulls"));
    ASSERT_TRUE(waitForServer(queued)) << "the offline save never reached the queue";
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::settings));
    auto* section = visible<SettingsSection>(studio.get());
    ASSERT_TRUE(section && section->cacheSizeBytes().has_value());
    auto* clear = section->findChild<QPushButton*>(QStringLiteral("clearCache"));
    section->findChild<QScrollArea*>()->ensureWidgetVisible(clear);
    click(clear);
    ASSERT_TRUE(waitForServer([&] { return clear->isEnabled() && clear->text() == QStringLiteral("Clear offline cache"); }));
    EXPECT_TRUE(queued());
    saveShot(*section, QStringLiteral("settings_cache_cleared"));
    machine.network->report(QStringLiteral("wifi"));
    ASSERT_TRUE(waitForServer([&] {
        return tessarine_testing::await(client().projects.getSceneContent(scene.id)).value_or("").find("Gulls") !=
               std::string::npos;
    })) << "the queued save was lost";

    // The project tree, beside the scene in a wider window, wears the palette too.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    studio->resize(1800, 800);
    auto* tree = tessarine_testing::projectTreeOf(*studio);
    ASSERT_TRUE(waitForServer([&] { return tree->isVisible() && !tree->visibleRegion().isEmpty(); }))
        << "the tree stays aside at 1800 wide";
    ASSERT_TRUE(tessarine_testing::animationsEnded(studio.get())) << "an animation is still running";
    saveShot(*studio, QStringLiteral("settings_tree_after_sepia"));
    // Its sections' ground and title strips: an empty corner of the world section, and the strip's
    // tint beside it.
    auto* world = tree->findChild<QWidget*>(QStringLiteral("treeSection_world"));
    auto* strip = tree->findChild<QWidget*>(QStringLiteral("sectionStrip_world"));
    ASSERT_TRUE(world && world->isVisible() && strip && strip->isVisible());
    EXPECT_EQ(backgroundNear(world, QPoint(world->width() - 4, world->height() - 4)),
              sectionBackground(WSSection::world).rgb());
    const QColor tint = sectionAccent(WSSection::world);
    EXPECT_EQ(TessarineColors::info, sepia.info());
    // Seen in the window: the strip's tint lies over the section's ground.
    const QRgb stripShown = backgroundNear(studio.get(), strip->mapTo(studio.get(), QPoint(strip->width() / 2, strip->height() - 30)));
    EXPECT_GT(qRed(stripShown), qBlue(stripShown)) << "the strip keeps a blue tint: " << QColor(stripShown).name().toStdString()
                                                   << " beside " << tint.name().toStdString();
}

}  // namespace settings_e2e
