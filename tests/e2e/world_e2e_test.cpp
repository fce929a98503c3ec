// World building, notes and planning folders against a local server. A world folder "Cast" and a
// character "Mara" in it are made through the dialogs and her editor opens as the workspace builds
// it; a template made in the manager is picked and filled, tags are added with Enter and a comma,
// notes typed, and after the autosave the server's node holds them all; a rename reaches the tab's
// title and the leave-workspace guard's save writes a pending edit. A note made in the dialog and
// closed while its save runs keeps its last text on the server. Offline, a planning folder with a
// subfolder and a note is deleted from the caches with one queued entry that the server carries
// out on replay. A note rename that fails (server stopped) keeps the old name. Screenshots of the
// node editor, the template manager and the note editor land in the build folder.

#include "local_server.h"
#include "test_wait.h"

#include "app/registered_features.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_tab.h"
#include "features/world/note_editor.h"
#include "features/world/note_provider.h"
#include "features/world/planning_folder_provider.h"
#include "features/world/tag_editor.h"
#include "features/world/template_dialogs.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_dialogs.h"
#include "features/world/world_node_editor.h"
#include "features/world/world_queue.h"
#include "core/registry/registries.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/tab_content.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/date_time.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_client::DateTime;
using tessarine_client::Note;
using tessarine_client::PlanningCategory;
using tessarine_client::PlanningFolder;
using tessarine_client::Project;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;
using tessarine_testing::await;
using tessarine_testing::LocalServer;

QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/") + QCoreApplication::applicationName();
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

void screenshot(QWidget* widget, const QString& name) {
    tessarine_testing::drainEvents();
    EXPECT_TRUE(widget->window()->grab().save(screenshotPath(name))) << name.toStdString();
}

// The open dialog (the newest one shown), once it is there.
TessarineDialog* openDialog(QWidget* window, const QString& title) {
    TessarineDialog* found = nullptr;
    tessarine_testing::waitUntil([&] {
        for (auto* d : window->findChildren<TessarineDialog*>())
            if (d->isVisible() && !d->isClosed() && d->title() == title) found = d;
        return found != nullptr;
    });
    return found;
}

bool press(TessarineDialog* dialog, const QString& text) {
    if (!dialog) return false;
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == text) {
            b->click();
            return true;
        }
    return false;
}

template <typename T>
T finishTask(QCoro::Task<T> task) {
    return tessarine_testing::waitForTask(std::move(task));
}

void typeInto(rich_text_editor::RichController& controller, const QString& text) {
    const int at = static_cast<int>(controller.document().toPlainText().size()) - 1;
    controller.replaceText(at, 0, text, rich_text_editor::TextSelection::collapsed(at + static_cast<int>(text.size())));
}

class WorldE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ensureFeaturesRegistered();
        author = std::make_shared<tessarine_testing::SignedInClient>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        const auto profile = *await(author->client.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(author->client.projects.createProject(
            tessarine_client::NewProjectRequest{.authorProfile = profile, .name = "Saga"}));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        store = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
        auto* sink = &connectivity;
        const Project loaded = project;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWithValue(std::shared_ptr<tessarine_client::Client>(author, &author->client)),
            preferenceStoreProvider.overrideWithValue(&prefs),
            connectivityProvider.overrideWith([sink](Ref, StreamSink<bool> s) {
                sink->emplace(s);
                s.add(true);
            }),
            initialLoadProvider.overrideWith([loaded](Ref) -> QCoro::Task<std::optional<Project>> { co_return loaded; }),
            worldSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {}),
        });
        container->read(connectivityProvider);
        container->read(autoSaveDelayProvider.notifier()).syncFromProfile(1);
        (void)finishTask(container->read(initialLoadProvider.future()));
        window.resize(1200, 900);
        window.show();
    }
    void TearDown() override {
        delete content;
        container.reset();
    }
    void setOnline(bool online) {
        ASSERT_TRUE(connectivity);
        connectivity->add(online);
        tessarine_testing::drainEvents();
    }
    // The tab's content as the workspace builds it for the kind, shown in the window.
    QWidget* openTab(const QString& kind, const UuidValue& id) {
        delete content;
        const QString tabId = kind + QLatin1Char(':') + QString::fromStdString(id.toString());
        const TabContentBuilder* build = registries(*container).tabKind(kind);
        if (!build) {
            ADD_FAILURE() << "no builder for " << kind.toStdString();
            return nullptr;
        }
        TabContent made = (*build)(*container, TabContentRequest{tabId, kind, QString::fromStdString(id.toString()), {}});
        content = made.widget;
        handle = made.editor;
        content->setParent(&window);
        content->resize(window.size());
        content->show();
        return content;
    }
    std::vector<WorldNode> serverNodes() {
        const auto list = await(author->client.world.getAllNodes(project.id));
        return std::vector<WorldNode>(list.begin(), list.end());
    }
    std::optional<Note> serverNote(const UuidValue& id) {
        for (const auto& n : await(author->client.note.getNotesForProject(project.id)))
            if (n.id == id) return n;
        return std::nullopt;
    }

    LocalServer server;
    const std::string email = "world@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<tessarine_testing::SignedInClient> author;
    Project project;
    QTemporaryDir dir;
    std::shared_ptr<CacheStore> store;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::optional<StreamSink<bool>> connectivity;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QWidget* content = nullptr;
    std::shared_ptr<TabEditorHandle> handle;
};

TEST_F(WorldE2E, ACharacterWithATemplateTagsAndNotesReachesTheServer) {
    // "Cast" and "Mara" through the dialogs.
    auto folderTask = showNewWorldFolderDialog(&window, *container, project.id, std::nullopt, 0);
    auto* folderDialog = openDialog(&window, QStringLiteral("New Folder"));
    ASSERT_TRUE(folderDialog);
    QTest::keyClicks(folderDialog->findChild<QLineEdit*>(), QStringLiteral("Cast"));
    QTest::keyClick(folderDialog->findChild<QLineEdit*>(), Qt::Key_Return);
    const auto cast = finishTask(std::move(folderTask));
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->type, WorldNodeType::folder);

    auto nodeTask = showNewWorldNodeDialog(&window, *container, project.id, cast->id, WorldNodeType::character, 0);
    auto* nodeDialog = openDialog(&window, QStringLiteral("New Node"));
    ASSERT_TRUE(nodeDialog);
    QTest::keyClicks(nodeDialog->findChild<QLineEdit*>(), QStringLiteral("Mara"));
    ASSERT_TRUE(press(nodeDialog, QStringLiteral("Create")));
    const auto mara = finishTask(std::move(nodeTask));
    ASSERT_TRUE(mara);
    EXPECT_EQ(mara->parentId, cast->id);

    // Her tab, with the workspace's controller holding it for the title.
    auto workspace = container->read(workspaceControllerProvider);
    // The workspace takes up the loaded project on a later turn (and forgets the tabs it had):
    // the tab is opened once that has happened.
    const QString projectId = QString::fromStdString(project.id.toString()).toLower();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return workspace->projectId() == projectId && !workspace->isRestoring(); }));
    workspace->openTab(WorkspaceTab(WorkspaceTabKind::worldNode, QString::fromStdString(mara->id.toString()), QStringLiteral("Mara")));
    openTab(QStringLiteral("worldNode"), mara->id);
    WorldNodeEditor* editor = nullptr;
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        editor = window.findChild<WorldNodeEditor*>();
        return editor && editor->state().node();
    }));

    // A template made in the manager: a text field named "Eye Color" and a checkbox.
    QMetaObject::invokeMethod(editor->manageTemplatesButton(), "click");
    auto* manager = openDialog(&window, QStringLiteral("Character Templates"));
    ASSERT_TRUE(manager);
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        auto* m = manager->findChild<WorldNodeTemplateManager*>();
        return m && !m->isLoading();
    }));
    ASSERT_TRUE(press(manager, QStringLiteral("Add Template")));
    auto* templateDialog = openDialog(&window, QStringLiteral("Create Template"));
    ASSERT_TRUE(templateDialog);
    auto* templateEditor = templateDialog->findChild<TemplateEditorDialog*>();
    QTest::keyClicks(templateDialog->findChild<QLineEdit*>(QStringLiteral("templateName")), QStringLiteral("Heroine"));
    templateEditor->addField();
    templateEditor->addField();
    tessarine_testing::drainEvents();
    auto labels = templateDialog->findChildren<QLineEdit*>(QStringLiteral("fieldLabel"));
    auto internals = templateDialog->findChildren<QLineEdit*>(QStringLiteral("fieldInternalName"));
    auto kinds = templateDialog->findChildren<QComboBox*>(QStringLiteral("fieldType"));
    ASSERT_EQ(labels.size(), 2);
    labels[0]->selectAll();
    QTest::keyClicks(labels[0], QStringLiteral("Eye colour"));
    internals[0]->selectAll();
    QTest::keyClicks(internals[0], QStringLiteral("Eye Color"));
    labels[1]->selectAll();
    QTest::keyClicks(labels[1], QStringLiteral("Has a ship"));
    kinds[1]->setCurrentIndex(3);
    Q_EMIT kinds[1]->activated(3);
    ASSERT_TRUE(press(templateDialog, QStringLiteral("Save")));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        auto* m = manager->findChild<WorldNodeTemplateManager*>();
        return m && !m->isLoading() && m->shownTemplates().size() == 1;
    }));
    screenshot(&window, QStringLiteral("world_template_manager.png"));
    ASSERT_TRUE(press(manager, QStringLiteral("Close")));

    // Pick it, fill both fields, tag her and write notes.
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return editor->templateChoice()->count() == 2; }));
    editor->templateChoice()->setCurrentIndex(1);
    Q_EMIT editor->templateChoice()->activated(1);
    tessarine_testing::drainEvents();
    const QString nodeId = QString::fromStdString(mara->id.toString());
    auto* eye = editor->findChild<QLineEdit*>(nodeId + QStringLiteral("_eye_color"));
    ASSERT_TRUE(eye);
    QTest::keyClicks(eye, QStringLiteral("storm grey"));
    auto* ship = editor->findChild<QCheckBox*>();
    ASSERT_TRUE(ship);
    ship->setChecked(true);
    QTest::keyClicks(editor->tagEditor()->input(), QStringLiteral("captain"));
    QTest::keyClick(editor->tagEditor()->input(), Qt::Key_Return);
    QTest::keyClicks(editor->tagEditor()->input(), QStringLiteral("smuggler"));
    QTest::keyClick(editor->tagEditor()->input(), Qt::Key_Comma);
    typeInto(editor->state().notes(), QStringLiteral("Born on the ferry."));
    screenshot(&window, QStringLiteral("world_node_editor.png"));

    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        for (const auto& n : serverNodes())
            if (n.id == mara->id) return n.tags && n.tags->size() == 2 && n.notes && n.notes->find("ferry") != std::string::npos;
        return false;
    }));
    std::optional<WorldNode> stored;
    for (const auto& n : serverNodes())
        if (n.id == mara->id) stored.emplace(n);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->templateId);
    ASSERT_TRUE(stored->extraFields);
    EXPECT_EQ(stored->extraFields->at("eye_color"), "storm grey");
    EXPECT_EQ(stored->extraFields->at("field_1"), "true");
    EXPECT_EQ(*stored->tags, (std::vector<std::string>{"captain", "smuggler"}));
    const auto notes = tessarine_client::parseJson(*stored->notes);
    ASSERT_TRUE(notes.is_array());
    EXPECT_EQ(notes[0]["insert"], "Born on the ferry.\n");

    // A rename reaches the tab's title.
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral("Mara Vell"));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        const auto* tab = workspace->tab(QStringLiteral("worldNode:") + nodeId);
        return tab && tab->title() == QStringLiteral("Mara Vell");
    }));

    // An edit left behind when leaving the workspace: "Save" writes it.
    typeInto(editor->state().notes(), QStringLiteral(" Sails at dawn."));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return container->read(worldBuildingGuardProvider); }));
    finishTask(container->read(worldBuildingGuardProvider.notifier()).saveAndClear());
    EXPECT_FALSE(container->read(worldBuildingGuardProvider));
    for (const auto& n : serverNodes())
        if (n.id == mara->id) {
            EXPECT_NE(n.notes->find("Sails at dawn."), std::string::npos);
            EXPECT_EQ(n.name, "Mara Vell");
        }
}

TEST_F(WorldE2E, ANoteClosedWhileItsSaveRunsKeepsItsLastText) {
    auto created = NewNoteDialog::show(&window, *container, project.id);
    auto* dialog = openDialog(&window, QStringLiteral("New Note"));
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(), QStringLiteral("Harbour research"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    const auto note = finishTask(std::move(created));
    ASSERT_TRUE(note);

    openTab(QStringLiteral("note"), note->id);
    NoteEditor* editor = nullptr;
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return (editor = window.findChild<NoteEditor*>()) != nullptr; }));
    typeInto(editor->state().controller(), QStringLiteral("Tides turn twice a day."));
    auto firstSave = editor->state().flushPendingSaves();  // a save on its way to the server
    EXPECT_TRUE(editor->state().isSaving());
    typeInto(editor->state().controller(), QStringLiteral(" The last ferry leaves at nine."));
    screenshot(&window, QStringLiteral("world_note_editor.png"));
    // The tab closes while that save runs: the workspace flushes, then the editor goes.
    auto flushed = handle->flush();
    delete content;
    content = nullptr;
    tessarine_testing::waitForTask(std::move(firstSave));
    tessarine_testing::waitForTask(std::move(flushed));
    const auto stored = serverNote(note->id);
    ASSERT_TRUE(stored && stored->content);
    EXPECT_EQ(tessarine_client::parseJson(*stored->content)[0]["insert"],
              "Tides turn twice a day. The last ferry leaves at nine.\n");
}

TEST_F(WorldE2E, AnOfflineFolderDeletionIsCarriedOutByTheServerOnReplay) {
    PlanningFolder act;
    act.projectId = project.id;
    act.category = PlanningCategory::note;
    act.name = "Act One";
    act.createdAt = DateTime::now().toUtc();
    act = finishTask(PlanningFolderActions::createFolder(*container, act));
    PlanningFolder sub = act;
    sub.id = UuidValue::random();
    sub.parentId = act.id;
    sub.name = "Harbour";
    sub = finishTask(PlanningFolderActions::createFolder(*container, sub));
    Note filed;
    filed.projectId = project.id;
    filed.folderId = sub.id;
    filed.name = "Filed";
    filed.createdAt = DateTime::now().toUtc();
    filed = finishTask(NoteActions::createNote(*container, filed));
    // What the screens had read: the caches hold the folders and the note.
    EXPECT_EQ(finishTask(container->read(planningFoldersProvider(project.id).future())).size(), 2u);
    EXPECT_EQ(finishTask(container->read(notesProvider(std::optional<UuidValue>(project.id)).future())).size(), 1u);

    setOnline(false);
    EXPECT_TRUE(finishTask(PlanningFolderActions::deleteFolder(*container, act)));
    EXPECT_EQ(tessarine_client::parseJson(*store->get(CK::planningFolders(project.id))).size(), 0u);
    EXPECT_EQ(tessarine_client::parseJson(*store->get(CK::notes(project.id))).size(), 0u);
    EXPECT_EQ(container->read(writeQueueProvider).count(), 1u);
    EXPECT_EQ(await(author->client.planningFolder.getFoldersForProject(project.id)).size(), 2u) << "nothing sent yet";

    setOnline(true);
    await(container->read(writeQueueProvider.notifier()).flush());
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return container->read(writeQueueProvider).count() == 0; }));
    EXPECT_EQ(await(author->client.planningFolder.getFoldersForProject(project.id)).size(), 0u);
    EXPECT_EQ(await(author->client.note.getNotesForProject(project.id)).size(), 0u);
}

TEST_F(WorldE2E, ANoteRenameThatFailsKeepsTheOldName) {
    Note note;
    note.projectId = project.id;
    note.name = "Ideas";
    note.createdAt = DateTime::now().toUtc();
    note = finishTask(NoteActions::createNote(*container, note));
    server.kill();
    auto renamed = RenameNoteDialog::show(&window, *container, note);
    auto* dialog = openDialog(&window, QStringLiteral("Rename Note"));
    ASSERT_TRUE(dialog);
    auto* field = dialog->findChild<QLineEdit*>();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Plans"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Rename")));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Rename")) return b->isEnabled();
        return false;
    }));
    EXPECT_FALSE(dialog->isClosed()) << "the dialog stays open for another try";
    EXPECT_EQ(note.name, "Ideas");
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
    EXPECT_EQ(finishTask(std::move(renamed)), std::optional<bool>(false));
    EXPECT_EQ(note.name, "Ideas");
}

}  // namespace
