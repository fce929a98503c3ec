// World building, notes and planning folders in the whole studio against a local server, driven
// from the project tree as an author would. A world folder "Cast" and a character "Mara" in it
// are made through the tree's menus and dialogs and her tab opens; a template made in the manager
// (a text field named "Eye Color", a checkbox and a Markdown field) is picked and filled, tags are
// added with Enter and a comma, notes typed, and after the autosave the server's node holds them
// all; a rename reaches the tab's title, and leaving the workspace with an unsaved edit asks and
// "Save" writes it. A note made from the tree, typed into and closed while its save runs keeps
// its last text on the server. Offline, a planning folder with a subfolder and a note is deleted
// from the tree: the caches are purged and one entry is queued, which the server carries out on
// replay. A note rename that fails (server stopped, the network still up) keeps the old name.
// Screenshots of the node editor, the template manager and the note editor land in the build
// folder.

#include "signed_up_author.h"
#include "test_task.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/navigation/tessarine_section.h"
#include "core/preferences/display_preferences.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/app_session.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"
#include "features/world/note_editor.h"
#include "features/world/note_editor_state.h"
#include "features/world/tag_editor.h"
#include "features/world/template_dialogs.h"
#include "features/world/world_node_editor.h"
#include "features/world/world_node_editor_state.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/top_bar/top_window_bar.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/markdown/markdown_note.h"
#include "ui/components/shell_message.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "editor/rich_editor.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/world_building_records.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace world_e2e {

using namespace tessarine_studio;
using tessarine_client::Note;
using tessarine_client::PlanningFolder;
using tessarine_client::Project;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;
using tessarine_testing::await;
using tessarine_testing::buttonLabelled;
using tessarine_testing::click;
using tessarine_testing::idTextOf;
using tessarine_testing::menuEntryLabelled;
using tessarine_testing::openDialogTitled;
using tessarine_testing::sendKeys;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

void typeAtEnd(rich_text_editor::RichEditor* editor, const QString& text) {
    ASSERT_TRUE(editor);
    const int end = static_cast<int>(editor->controller().document().toPlainText().size()) - 1;
    editor->controller().updateSelection(rich_text_editor::TextSelection::collapsed(end));
    sendKeys(editor, text);
}

class WorldE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    WorldE2E() : SignedUpAuthorWithProject({.email = "world@example.org", .password = "Correct-horse-42"}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        // The top bar names the project, though its project list was loaded before it existed.
        ProjectSelector* selector = main()->topBar()->projectSelector();
        ASSERT_TRUE(waitForServer([&] { return selector->currentText() == QStringLiteral("Saga"); }))
            << selector->currentText().toStdString();
        ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::workspace));
        ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady(); }));
    }

    std::shared_ptr<WorkspaceController> workspace() { return container().read(workspaceControllerProvider); }

    void goTo(TessarineSection section) { ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, section)); }
    WorkspaceTree* tree() { return tessarine_testing::projectTreeOf(*studio); }
    bool treeShows(const QString& id) { return tree() && tree()->isReady() && tree()->findNode(id); }

    // Chooses an entry of a row's menu (or of a section's "+" menu when there is no row), as a
    // right click and a click on the entry do.
    // A row by its record's id, or by its key for rows without a record.
    const TreeNode* row(const QString& idOrKey) {
        if (!tree() || !tree()->isReady()) return nullptr;
        const TreeNode* n = tree()->findNode(idOrKey);
        return n ? n : tree()->findKey(idOrKey);
    }
    void fromTreeMenu(const QString& idOrKey, const QString& label) {
        ASSERT_TRUE(waitForServer([&] { return row(idOrKey) != nullptr; })) << idOrKey.toStdString();
        std::unique_ptr<QMenu> menu(tree()->buildContextMenu(*row(idOrKey)));
        ASSERT_TRUE(menu);
        QAction* action = menuEntryLabelled(menu.get(), label);
        ASSERT_TRUE(action) << "no menu entry " << label.toStdString();
        action->trigger();
    }
    void fromSectionMenu(WSSection section, const QString& label) {
        tree()->showSectionMenu(section, tree()->mapToGlobal(QPoint(20, 20)));
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QMenu* m : tree()->findChildren<QMenu*>(QStringLiteral("treeSectionMenu")))
                if (m->isVisible()) menu = m;
            return menu != nullptr;
        }));
        QAction* action = menuEntryLabelled(menu, label);
        ASSERT_TRUE(action) << "no menu entry " << label.toStdString();
        action->trigger();
        menu->close();
    }

    TessarineDialog* waitForDialog(const QString& title) {
        TessarineDialog* d = nullptr;
        EXPECT_TRUE(waitForServer([&] { return (d = openDialogTitled(studio.get(), title)) != nullptr; }))
            << "no dialog " << title.toStdString();
        return d;
    }
    // Presses the button and waits until the dialog has closed after its write.
    void submit(TessarineDialog* dialog, const QString& button) {
        ASSERT_TRUE(dialog);
        const QPointer<TessarineDialog> guard(dialog);
        QAbstractButton* b = buttonLabelled(dialog, button);
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
        ASSERT_TRUE(waitForServer([&] { return !guard || guard->isClosed(); }))
            << dialog->title().toStdString() << ": " << currentShellMessage(dialog).toStdString();
    }
    // Names the item in a name dialog and sends it.
    void nameIn(const QString& title, const QString& name, const QString& button) {
        TessarineDialog* dialog = waitForDialog(title);
        ASSERT_TRUE(dialog);
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        field->selectAll();
        field->del();
        typeInto(field, name);
        ASSERT_NO_FATAL_FAILURE(submit(dialog, button));
    }

    template <typename W>
    W* shown() {
        for (W* w : studio->findChildren<W*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    void shot(const char* name) { tessarine_testing::saveShot(*studio, QString::fromLatin1(name)); }

    std::vector<WorldNode> serverNodes() {
        const auto list = await(client().world.getAllNodes(project.id));
        return {list.begin(), list.end()};
    }
    std::optional<WorldNode> serverNode(const std::string& name) {
        for (auto& n : serverNodes())
            if (n.name == name) return n;
        return std::nullopt;
    }
    std::vector<Note> serverNotes() {
        const auto list = await(client().note.getNotesForProject(project.id));
        return {list.begin(), list.end()};
    }
    std::optional<Note> serverNote(const std::string& name) {
        for (auto& n : serverNotes())
            if (n.name == name) return n;
        return std::nullopt;
    }
    std::vector<PlanningFolder> serverFolders() {
        const auto list = await(client().planningFolder.getFoldersForProject(project.id));
        return {list.begin(), list.end()};
    }
};

TEST_F(WorldE2E, ACharacterWithATemplateTagsAndNotesReachesTheServer) {
    container().read(autoSaveDelayProvider.notifier()).syncFromProfile(1);

    // "Cast" from the world section's "+", "Mara" from the folder's menu.
    ASSERT_NO_FATAL_FAILURE(fromSectionMenu(WSSection::world, QStringLiteral("Add Folder")));
    ASSERT_NO_FATAL_FAILURE(
        nameIn(QStringLiteral("New Folder"), QStringLiteral("Cast"), QStringLiteral("Create Folder")));
    std::optional<WorldNode> cast;
    ASSERT_TRUE(waitForServer([&] { return (cast = serverNode("Cast")).has_value(); }));
    EXPECT_EQ(cast->type, WorldNodeType::folder);
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idTextOf(cast->id), QStringLiteral("Add Character")));
    ASSERT_NO_FATAL_FAILURE(nameIn(QStringLiteral("New Node"), QStringLiteral("Mara"), QStringLiteral("Create")));
    std::optional<WorldNode> mara;
    ASSERT_TRUE(waitForServer([&] { return (mara = serverNode("Mara")).has_value(); }));
    EXPECT_EQ(mara->type, WorldNodeType::character);
    EXPECT_EQ(mara->parentId, cast->id);

    // Her tab from her row.
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idTextOf(mara->id), QStringLiteral("Open")));
    WorldNodeEditor* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (editor = shown<WorldNodeEditor>()) && editor->state().node(); }));
    const QString tabId = QStringLiteral("worldNode:") + QString::fromStdString(mara->id.toString());

    // A template made in the manager: "Eye Color" as a text field, a checkbox, a Markdown field.
    click(editor->manageTemplatesButton());
    TessarineDialog* manager = waitForDialog(QStringLiteral("Character Templates"));
    ASSERT_TRUE(manager);
    ASSERT_TRUE(waitForServer([&] {
        auto* m = manager->findChild<WorldNodeTemplateManager*>();
        return m && !m->isLoading();
    }));
    click(buttonLabelled(manager, QStringLiteral("Add Template")));
    TessarineDialog* templateDialog = waitForDialog(QStringLiteral("Create Template"));
    ASSERT_TRUE(templateDialog);
    typeInto(templateDialog->findChild<QLineEdit*>(QStringLiteral("templateName")), QStringLiteral("Heroine"));
    for (int i = 0; i < 3; ++i) {
        click(buttonLabelled(templateDialog, QStringLiteral("Add Field")));
        tessarine_testing::drainEvents();
    }
    auto labels = templateDialog->findChildren<QLineEdit*>(QStringLiteral("fieldLabel"));
    auto internals = templateDialog->findChildren<QLineEdit*>(QStringLiteral("fieldInternalName"));
    auto kinds = templateDialog->findChildren<QComboBox*>(QStringLiteral("fieldType"));
    ASSERT_EQ(labels.size(), 3);
    ASSERT_EQ(kinds.size(), 3);
    const auto fill = [](QLineEdit* field, const QString& text) {
        field->selectAll();
        field->del();
        typeInto(field, text);
    };
    fill(labels[0], QStringLiteral("Eye colour"));
    fill(internals[0], QStringLiteral("Eye Color"));
    fill(labels[1], QStringLiteral("Has a ship"));
    kinds[1]->setCurrentIndex(kinds[1]->findText(QStringLiteral("Checkbox")));
    Q_EMIT kinds[1]->activated(kinds[1]->currentIndex());
    fill(labels[2], QStringLiteral("Backstory"));
    fill(internals[2], QStringLiteral("backstory"));
    kinds[2]->setCurrentIndex(kinds[2]->findText(QStringLiteral("Multiline")));
    Q_EMIT kinds[2]->activated(kinds[2]->currentIndex());
    ASSERT_NO_FATAL_FAILURE(submit(templateDialog, QStringLiteral("Save")));
    ASSERT_TRUE(waitForServer([&] {
        auto* m = manager->findChild<WorldNodeTemplateManager*>();
        return m && !m->isLoading() && m->shownTemplates().size() == 1;
    }));
    shot("world_template_manager");
    ASSERT_NO_FATAL_FAILURE(submit(manager, QStringLiteral("Close")));

    // Pick it, fill the fields, tag her and write notes.
    ASSERT_TRUE(waitForServer([&] { return editor->templateChoice()->count() == 2; }));
    editor->templateChoice()->setCurrentIndex(1);
    Q_EMIT editor->templateChoice()->activated(1);
    tessarine_testing::drainEvents();
    const QString nodeId = QString::fromStdString(mara->id.toString());
    auto* eye = editor->findChild<QLineEdit*>(nodeId + QStringLiteral("_eye_color"));
    ASSERT_TRUE(eye);
    typeInto(eye, QStringLiteral("storm grey"));
    auto* ship = editor->findChild<QCheckBox*>(nodeId + QStringLiteral("_field_1"));
    ASSERT_TRUE(ship);
    ship->click();
    auto* story = editor->findChild<MarkdownTextField*>(nodeId + QStringLiteral("_backstory"));
    ASSERT_TRUE(story);
    EXPECT_FALSE(story->isEditing());
    story->startEditing();
    ASSERT_TRUE(story->isEditing());
    story->body()->editor()->insertPlainText(QStringLiteral("Raised on the **ferry**.\n- [ ] find her brother"));
    QTest::keyClicks(editor->tagEditor()->input(), QStringLiteral("captain"));
    QTest::keyClick(editor->tagEditor()->input(), Qt::Key_Return);
    QTest::keyClicks(editor->tagEditor()->input(), QStringLiteral("smuggler"));
    QTest::keyClick(editor->tagEditor()->input(), Qt::Key_Comma);
    auto* notes = editor->notesEditor()->findChild<rich_text_editor::RichEditor*>();
    if (!notes) notes = dynamic_cast<rich_text_editor::RichEditor*>(editor->notesEditor());
    ASSERT_NO_FATAL_FAILURE(typeAtEnd(notes, QStringLiteral("Born on the ferry.")));
    shot("world_node_editor");

    std::optional<WorldNode> stored;
    ASSERT_TRUE(waitForServer([&] {
        stored = serverNode("Mara");
        return stored && stored->tags && stored->tags->size() == 2 && stored->notes &&
               stored->notes->find("ferry") != std::string::npos && stored->extraFields &&
               stored->extraFields->count("backstory");
    }));
    ASSERT_TRUE(stored->templateId);
    const auto field = [&](const std::string& key) {
        const auto it = stored->extraFields->find(key);
        return it == stored->extraFields->end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(field("eye_color"), "storm grey");
    EXPECT_EQ(field("field_1"), "true");
    EXPECT_EQ(field("backstory"), "Raised on the **ferry**.\n- [ ] find her brother");
    EXPECT_EQ(*stored->tags, (std::vector<std::string>{"captain", "smuggler"}));
    const auto delta = tessarine_client::parseJson(*stored->notes);
    ASSERT_TRUE(delta.is_array()) << *stored->notes;
    EXPECT_EQ(delta[0]["insert"], "Born on the ferry.\n");

    // A rename reaches the tab's title.
    editor->nameField()->selectAll();
    editor->nameField()->del();
    QTest::keyClicks(editor->nameField(), QStringLiteral("Mara Vell"));
    ASSERT_TRUE(waitForServer([&] {
        const auto* tab = workspace()->tab(tabId);
        return tab && tab->title() == QStringLiteral("Mara Vell") && serverNode("Mara Vell").has_value();
    }));

    // An edit left behind on leaving the workspace: the studio asks, and "Save" writes it.
    container().read(autoSaveDelayProvider.notifier()).syncFromProfile(60);
    ASSERT_NO_FATAL_FAILURE(typeAtEnd(notes, QStringLiteral(" Sails at dawn.")));
    ASSERT_TRUE(waitUntil([&] { return container().read(worldBuildingGuardProvider); }));
    click(main()->rail()->entryFor(TessarineSection::tasks));
    TessarineDialog* ask = waitForDialog(QStringLiteral("Unsaved Changes"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(main()->currentSection(), TessarineSection::workspace) << "the section waits for the answer";
    shot("world_unsaved_changes");
    click(buttonLabelled(ask, QStringLiteral("Save")));
    ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == TessarineSection::tasks; }));
    EXPECT_FALSE(container().read(worldBuildingGuardProvider));
    const auto saved = serverNode("Mara Vell");
    ASSERT_TRUE(saved && saved->notes);
    EXPECT_NE(saved->notes->find("Sails at dawn."), std::string::npos) << *saved->notes;
}

TEST_F(WorldE2E, NotesAndPlanningFoldersFromTheTreeOnlineAndOffline) {
    // A note from the tree's Notes category opens in its tab.
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(QStringLiteral("cat:notes"), QStringLiteral("New Note")));
    ASSERT_NO_FATAL_FAILURE(
        nameIn(QStringLiteral("New Note"), QStringLiteral("Harbour research"), QStringLiteral("Create")));
    std::optional<Note> note;
    ASSERT_TRUE(waitForServer([&] { return (note = serverNote("Harbour research")).has_value(); }));
    NoteEditor* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (editor = shown<NoteEditor>()) != nullptr; }));
    auto* text = editor->textEditor()->findChild<rich_text_editor::RichEditor*>();
    if (!text) text = dynamic_cast<rich_text_editor::RichEditor*>(editor->textEditor());
    ASSERT_NO_FATAL_FAILURE(typeAtEnd(text, QStringLiteral("Tides turn twice a day.")));

    // Its save starts; more is typed and the tab is closed while that save runs.
    auto firstSave = editor->state().flushPendingSaves();
    EXPECT_TRUE(editor->state().isSaving());
    ASSERT_NO_FATAL_FAILURE(typeAtEnd(text, QStringLiteral(" The last ferry leaves at nine.")));
    shot("world_note_editor");
    const QPointer<NoteEditor> closing(editor);
    workspace()->closeTab(editor->tabId());
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
    tessarine_testing::waitForTask(std::move(firstSave));
    ASSERT_TRUE(waitForServer([&] {
        const auto stored = serverNote("Harbour research");
        return stored && stored->content &&
               tessarine_client::parseJson(*stored->content)[0].value("insert", std::string()) ==
                   "Tides turn twice a day. The last ferry leaves at nine.\n";
    }));

    // A folder, a subfolder and a note filed in it.
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(QStringLiteral("cat:notes"), QStringLiteral("Add Folder")));
    ASSERT_NO_FATAL_FAILURE(
        nameIn(QStringLiteral("New Folder"), QStringLiteral("Act One"), QStringLiteral("Create Folder")));
    ASSERT_TRUE(waitForServer([&] { return serverFolders().size() == 1; }));
    const PlanningFolder act = serverFolders().front();
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idTextOf(act.id), QStringLiteral("Add Folder")));
    ASSERT_NO_FATAL_FAILURE(
        nameIn(QStringLiteral("New Folder"), QStringLiteral("Harbour"), QStringLiteral("Create Folder")));
    std::optional<PlanningFolder> harbour;
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& f : serverFolders())
            if (f.name == "Harbour") harbour = f;
        return harbour.has_value();
    }));
    EXPECT_EQ(harbour->parentId, act.id);
    // A note made from the subfolder's menu is created, then filed there.
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idTextOf(harbour->id), QStringLiteral("New Note")));
    ASSERT_NO_FATAL_FAILURE(nameIn(QStringLiteral("New Note"), QStringLiteral("Filed"), QStringLiteral("Create")));
    ASSERT_TRUE(waitForServer([&] {
        const auto filed = serverNote("Filed");
        return filed && filed->folderId == harbour->id && treeShows(idTextOf(filed->id));
    }));
    const UuidValue filedId = serverNote("Filed")->id;
    // Its row is shown where it was filed: both folders opened, the row selected and in sight.
    ASSERT_TRUE(waitUntil([&] {
        const TreeNode* n = tree()->findNode(idTextOf(filedId));
        if (!n || !n->parent || !n->parent->data || n->parent->data->id != idTextOf(harbour->id)) return false;
        QWidget* view = tree()->sectionView(WSSection::planning)->viewport();
        const QRect inView(view->mapTo(tree(), QPoint(0, 0)), view->size());
        return tree()->isExpanded(*n->parent) && tree()->selectedId() == idTextOf(filedId) &&
               inView.contains(tree()->rowRect(*n));
    }));
    shot("world_tree_filed_note");

    // Offline, the top folder goes: the tree and the caches lose all three, one entry waits.
    machine.server.kill();
    machine.network->report(QStringLiteral("none"));
    ASSERT_TRUE(waitForServer([&] { return !isOnline(container()); }));
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idTextOf(act.id), QStringLiteral("Delete")));
    TessarineDialog* confirm = waitForDialog(QStringLiteral("Delete Folder"));
    ASSERT_TRUE(confirm);
    ASSERT_NO_FATAL_FAILURE(submit(confirm, QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] {
        return !treeShows(idTextOf(act.id)) && !treeShows(idTextOf(harbour->id)) && !treeShows(idTextOf(filedId));
    }));
    auto& store = *container().read(cacheStoreProvider);
    const auto cachedFolders = tessarine_client::parseJson(store.get(CK::planningFolders(project.id)).value_or("[]"));
    EXPECT_EQ(cachedFolders.size(), 0u) << cachedFolders.dump();
    const auto cachedNotes = tessarine_client::parseJson(store.get(CK::notes(project.id)).value_or("[]"));
    ASSERT_EQ(cachedNotes.size(), 1u) << "the unfiled note stays";
    EXPECT_EQ(cachedNotes[0].value("name", std::string()), "Harbour research");
    EXPECT_EQ(container().read(writeQueueProvider).count(), 1u);

    // Back online, the replay deletes all three on the server.
    machine.server.restart();
    machine.network->report(QStringLiteral("wifi"));
    ASSERT_TRUE(waitForServer([&] { return container().read(writeQueueProvider).count() == 0; }))
        << container().read(writeQueueProvider).lastError.value_or(QString()).toStdString();
    EXPECT_TRUE(serverFolders().empty());
    const auto left = serverNotes();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "Harbour research");

    // A rename that fails with the server stopped (the network still up) keeps the old name.
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idTextOf(note->id), QStringLiteral("Rename")));
    TessarineDialog* rename = waitForDialog(QStringLiteral("Rename Note"));
    ASSERT_TRUE(rename);
    auto* field = rename->findChild<QLineEdit*>();
    field->selectAll();
    field->del();
    typeInto(field, QStringLiteral("Harbour plans"));
    machine.server.kill();
    click(buttonLabelled(rename, QStringLiteral("Rename")));
    ASSERT_TRUE(waitForServer([&] {
        QAbstractButton* b = buttonLabelled(rename, QStringLiteral("Rename"));
        return b && b->isEnabled() && !currentShellMessage(rename).isEmpty();
    }));
    EXPECT_FALSE(rename->isClosed()) << "the dialog stays open for another try";
    click(buttonLabelled(rename, QStringLiteral("Cancel")));
    tessarine_testing::drainEvents();
    const TreeNode* noteRow = tree()->findNode(idTextOf(note->id));
    ASSERT_TRUE(noteRow && noteRow->data);
    EXPECT_EQ(noteRow->data->label, QStringLiteral("Harbour research"));
    machine.server.restart();
    EXPECT_EQ(serverNote("Harbour research").has_value(), true);
}

}  // namespace world_e2e
