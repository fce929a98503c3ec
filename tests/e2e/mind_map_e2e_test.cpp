// Mind maps in the whole studio against a local server, as an author works: the project tree's
// Mind Maps menu, "New Mind Map", "Heist" from the Plot Outline pattern; the tab opens and the
// tree shows the map's row; a child typed under "Act I" by keys, a drag taken back with Ctrl+Z,
// find, autosave, PNG and Mermaid export through the save dialog, a change from another device
// reloaded with its message (the author's own writes reload nothing), an offline edit queued and
// replayed after the server comes back and still shown by the open map, and a damaged map that
// opens an error view and is left as it was. Screenshots land in the build folder.

#include "signed_up_author.h"
#include "fake_file_dialogs.h"

#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_canvas_view.h"
#include "features/mind_map/mind_map_editor.h"
#include "features/mind_map/mind_map_painter.h"
#include "features/world/world_builder_provider.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "features/mind_map/mind_map_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/app_session.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/world_building_records.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_client::DateTime;
using tessarine_client::MindMap;
using tessarine_client::Project;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

QString idOf(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

const char* const kExpectedMermaid =
    "mindmap\n"
    "   root((Heist))\n"
    "     Act I\n"
    "       Setup\n"
    "       Inciting Incident\n"
    "       Vault\n"
    "     Act II\n"
    "       Rising Action\n"
    "       Midpoint\n"
    "       Crisis\n"
    "     Act III\n"
    "       Climax\n"
    "       Resolution\n";

class MindMapE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    MindMapE2E()
        : SignedUpAuthorWithProject(
              {.email = "mindmaps@example.com", .projectName = "Capers", .size = QSize(1400, 900)}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        container().read(autoSaveDelayProvider.notifier()).syncFromProfile(1);
        container().read(mindMapAutoSaveProvider.notifier()).setEnabled(true);
        RailItem* entry = main()->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer(
            [&] { return main()->currentSection() == TessarineSection::workspace && tree() && tree()->isReady(); }));
    }

    WorkspaceSection* workspace() {
        return dynamic_cast<WorkspaceSection*>(
            main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    }
    WorkspaceTree* tree() { return workspace() ? workspace()->projectTree() : nullptr; }

    // Chooses an entry of a tree row's menu, as a right click and a click on the entry do.
    void chooseFromMenu(const TreeNode* row, const QString& label) {
        ASSERT_TRUE(row);
        std::unique_ptr<QMenu> menu(tree()->buildContextMenu(*row));
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << label.toStdString();
    }

    // The visible editor of the map, once its tab shows it.
    MindMapEditor* editorOf(const UuidValue& id) {
        for (auto* e : studio->findChildren<MindMapEditor*>())
            if (e->isVisible() && e->map().id == id) return e;
        return nullptr;
    }
    MindMap serverMap(const UuidValue& id) {
        for (const auto& m : await(client().mindMap.getMindMapsForProject(project.id)))
            if (m.id == id) return m;
        ADD_FAILURE() << "no such mind map";
        return {};
    }
    QString nodeId(MindMapEditor* editor, const QString& text) {
        for (const auto& n : editor->content().nodes)
            if (n.text == text) return n.id;
        ADD_FAILURE() << "no node " << text.toStdString();
        return {};
    }
    QPoint centreOf(MindMapEditor* editor, const QString& id) {
        return editor->canvas()->nodeRectInView(id).center().toPoint();
    }
    // Every node's box lies inside the canvas as it is shown.
    bool allNodesInView(MindMapEditor* editor) {
        const QRect shown = editor->canvas()->surface()->rect();
        for (const auto& n : editor->content().nodes)
            if (!shown.contains(editor->canvas()->nodeRectInView(n.id).toAlignedRect())) return false;
        return true;
    }
};

TEST_F(MindMapE2E, AnAuthorPlansAHeist) {
    // Every reload the live updates cause; the author's own writes (the new map too) cause none.
    std::vector<LiveReloadEvent> reloads;
    auto reloadWatch =
        container().listen(liveReloadProvider, [&reloads](const LiveReloadState*, const LiveReloadState& next) {
            if (next.event) reloads.push_back(*next.event);
        });
    // The tree's Mind Maps menu: "New Mind Map", "Heist" from Plot Outline.
    const TreeNode* mindMaps = tree()->findKey(QStringLiteral("cat:mindMaps"));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(mindMaps, QStringLiteral("New Mind Map")));
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New Mind Map"))); }));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("mindMapNameField"));
    ASSERT_TRUE(name);
    tessarine_testing::typeInto(name, QStringLiteral("Heist"));
    auto* plotOutline = dialog->findChild<QAbstractButton*>(QStringLiteral("pattern_plot_outline"));
    ASSERT_TRUE(plotOutline);
    click(plotOutline);
    saveShot(*studio, QStringLiteral("mind_map_new_dialog"));
    QTest::keyClick(name, Qt::Key_Return);

    // The tab opens with eleven nodes, and the tree shows the map under Mind Maps.
    std::optional<UuidValue> mapId;
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& m : await(client().mindMap.getMindMapsForProject(project.id)))
            if (m.name == "Heist") mapId = m.id;
        return mapId && editorOf(*mapId);
    }));
    MindMapEditor* editor = editorOf(*mapId);
    ASSERT_TRUE(editor->canvas());
    EXPECT_EQ(editor->content().nodes.size(), 11u);
    EXPECT_EQ(MindMapContent::deserialize(serverMap(*mapId).content.value_or(std::string())).nodes.size(), 11u);
    EXPECT_TRUE(workspace()->controller().isTabOpen(QStringLiteral("mindMap:") + idOf(*mapId)));
    ASSERT_TRUE(waitForServer([&] {
        const TreeNode* row = tree()->findNode(idOf(*mapId));
        return row && row->parent && row->parent->key == QStringLiteral("cat:mindMaps") &&
               row->data->label == QStringLiteral("Heist");
    }));
    // In sight: the Mind Maps row is opened to show its first map, which is selected.
    ASSERT_TRUE(waitUntil([&] { return !tree()->rowRect(*tree()->findNode(idOf(*mapId))).isEmpty(); }));
    EXPECT_EQ(tree()->selectedId(), idOf(*mapId));
    auto surface = [&] { return editor->canvas()->surface(); };
    ASSERT_TRUE(waitUntil([&] { return surface()->isVisible() && surface()->width() > 0; }));
    // Opened to show the whole map.
    ASSERT_TRUE(waitUntil([&] { return allNodesInView(editor); }));
    saveShot(*studio, QStringLiteral("mind_map_opened"));

    // Select "Act I", Tab, type "Vault", Enter.
    const QString actOne = nodeId(editor, QStringLiteral("Act I"));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, centreOf(editor, actOne));
    EXPECT_EQ(editor->canvas()->model().selectedNodeId(), actOne);
    QTest::keyClick(surface(), Qt::Key_Tab);
    QLineEdit* field = editor->canvas()->nodeEditor();
    ASSERT_TRUE(waitUntil([&] { return field->isVisible(); }));
    QTest::keyClicks(field, QStringLiteral("Vault"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(editor->content().nodes.size(), 12u);
    EXPECT_EQ(editor->content().nodes.back().text, QStringLiteral("Vault"));
    EXPECT_EQ(editor->content().links.back().fromNodeId, actOne);

    // Drag "Setup", then Ctrl+Z puts it back.
    const QString setup = nodeId(editor, QStringLiteral("Setup"));
    const QPointF before = editor->content().node(setup)->position;
    const QPoint grab = centreOf(editor, setup);
    QTest::mousePress(surface(), Qt::LeftButton, {}, grab);
    for (int i = 1; i <= 6; ++i) {
        const QPointF at = grab + QPointF(10 * i, 6 * i);
        QMouseEvent move(QEvent::MouseMove, at, surface()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(surface(), &move);
    }
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, grab + QPoint(60, 36));
    EXPECT_NE(editor->content().node(setup)->position, before);
    QTest::keyClick(surface(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->content().node(setup)->position, before);
    EXPECT_EQ(editor->content().nodes.size(), 12u);
    saveShot(*studio, QStringLiteral("mind_map_heist"));

    // Find "vau": one match, selected.
    QTest::keyClick(surface(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(editor->canvas()->findBox()->isVisible());
    QTest::keyClicks(editor->canvas()->findField(), QStringLiteral("vau"));
    EXPECT_EQ(editor->canvas()->findCounter()->text(), QStringLiteral("1/1"));
    EXPECT_EQ(editor->canvas()->model().selectedNodeId(), editor->content().nodes.back().id);
    saveShot(*studio, QStringLiteral("mind_map_find"));

    // After the autosave delay the server holds twelve nodes, read back as the editor holds them.
    ASSERT_TRUE(waitForServer([&] { return serverMap(*mapId).nodeCount == 12; }));
    const MindMap stored = serverMap(*mapId);
    EXPECT_EQ(MindMapContent::deserialize(*stored.content).serialize(), editor->content().serialize());
    ASSERT_TRUE(waitUntil([&] { return !editor->hasUnsavedChanges(); }));
    EXPECT_TRUE(editor->lastSavedLabel()->text().startsWith(QStringLiteral("Last saved: ")));

    // PNG at twice the canvas's size, through the save dialog.
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs installed(dialogs);
    const QString pngPath = machine.dir.filePath(QStringLiteral("heist.png"));
    dialogs->answer(pngPath);
    await(editor->exportAsPng());
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, QStringLiteral("Export as PNG"));
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("Heist.png"));
    EXPECT_EQ(dialogs->requests[0].extensions, QStringList{QStringLiteral("png")});
    ASSERT_TRUE(QFile::exists(pngPath));
    const QImage image(pngPath);
    EXPECT_EQ(image.size(), surface()->size() * 2);
    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    ASSERT_FALSE(pngcheck.isEmpty()) << "pngcheck is installed by scripts/setup";
    QProcess check;
    check.start(pngcheck, {pngPath});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

    // The Mermaid text.
    const QString mmdPath = machine.dir.filePath(QStringLiteral("heist.mmd"));
    dialogs->answer(mmdPath);
    await(editor->exportAsMermaid());
    QFile mmd(mmdPath);
    ASSERT_TRUE(mmd.open(QIODevice::ReadOnly));
    EXPECT_EQ(mmd.readAll().toStdString(), std::string(kExpectedMermaid));
    // An export that cannot be written says why and writes nothing.
    dialogs->answer(machine.dir.filePath(QStringLiteral("no/such/folder/heist.mmd")));
    QString said;
    const auto connection =
        QObject::connect(editor, &MindMapEditor::message, [&](const QString& text) { said = text; });
    await(editor->exportAsMermaid());
    QObject::disconnect(connection);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Error exporting mind map:"))) << said.toStdString();

    // "Vault" linked to the character Mara through the picker; its badge opens her world tab
    // with her type.
    tessarine_client::WorldNode mara;
    mara.projectId = project.id;
    mara.name = "Mara";
    mara.type = tessarine_client::WorldNodeType::character;
    mara.createdAt = DateTime::now();
    mara = await(client().world.createNode(mara));
    container().invalidate(worldNodesProvider(project.id));
    ASSERT_TRUE(waitForServer([&] { return tree()->findNode(idOf(mara.id)) != nullptr; }));
    const QString vaultId = editor->content().nodes.back().id;
    QTest::keyClick(surface(), Qt::Key_Escape);
    QTest::mouseClick(surface(), Qt::LeftButton, {}, centreOf(editor, vaultId));
    ASSERT_EQ(editor->canvas()->model().selectedNodeId(), vaultId);
    ASSERT_TRUE(editor->canvas()->button(QStringLiteral("link_entity")));
    click(editor->canvas()->button(QStringLiteral("link_entity")));
    TessarineDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (picker = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Link to Project Entity")));
    }));
    auto* entities = picker->findChild<QListWidget*>(QStringLiteral("entityList"));
    ASSERT_TRUE(entities);
    const auto found = entities->findItems(QStringLiteral("Mara"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    saveShot(*studio, QStringLiteral("mind_map_entity_picker"));
    Q_EMIT entities->itemClicked(found.front());
    ASSERT_TRUE(waitUntil([&] { return editor->content().node(vaultId)->entityId.has_value(); }));
    EXPECT_EQ(editor->content().node(vaultId)->worldNodeType, std::optional<QString>(QStringLiteral("character")));
    {
        auto& model = editor->canvas()->model();
        const QRectF badge =
            mindMapEntityBadgeRect(mindMapNodeViewBox(*editor->content().node(vaultId), model.measure()));
        const QPointF at = badge.center() * model.scale() + model.translation();
        QTest::mouseClick(surface(), Qt::LeftButton, {}, at.toPoint());
    }
    const QString maraTab = QStringLiteral("worldNode:") + idOf(mara.id);
    ASSERT_TRUE(waitUntil([&] { return workspace()->controller().tab(maraTab) != nullptr; }));
    EXPECT_EQ(workspace()->controller().tab(maraTab)->type(),
              std::optional<QString>(QStringLiteral("character")));
    EXPECT_EQ(workspace()->controller().tab(maraTab)->title(), QStringLiteral("Mara"));
    saveShot(*studio, QStringLiteral("mind_map_world_tab"));
    // Back to the map; the link is saved before the cable is pulled.
    workspace()->controller().openTab(WorkspaceTab(QStringLiteral("mindMap"), idOf(*mapId), QStringLiteral("Heist")));
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    ASSERT_TRUE(waitForServer([&] {
        return !editor->hasUnsavedChanges() &&
               serverMap(*mapId).content == std::optional<std::string>(editor->content().serialize());
    }));

    // A change from another device is reloaded into the open map, with its message; the
    // author's own writes so far (the new map, the autosaves) reloaded nothing. Mara was made
    // beside the studio, so her notice may reach her open tab late on a loaded machine and
    // reload it: only the map's reloads count here.
    std::erase_if(reloads, [](const LiveReloadEvent& e) { return e.label != QStringLiteral("Mind map"); });
    EXPECT_TRUE(reloads.empty()) << "a reload after this client's own write, first: "
                                 << reloads.front().label.toStdString();
    {
        // Notices soon after this client's own write of the map count as its echo: the change
        // from elsewhere comes once that window has closed.
        ASSERT_TRUE(waitForServer(
            [&] { return !container().read(liveReloadProvider.notifier()).isSelfSaved(*mapId); }));
        MindMap elsewhere = serverMap(*mapId);
        auto changed = MindMapContent::deserialize(*elsewhere.content);
        changed.nodes.back().text = QStringLiteral("Vault (moved)");
        elsewhere.content = changed.serialize();
        await(client().mindMap.updateMindMap(elsewhere));
        ASSERT_TRUE(waitForServer([&] {
            MindMapEditor* open = editorOf(*mapId);
            return open && open->content().serialize() == *elsewhere.content;
        }));
        ASSERT_EQ(reloads.size(), 1u);
        EXPECT_EQ(reloads[0].label, QStringLiteral("Mind map"));
        EXPECT_EQ(currentShellMessage(studio.get()), QStringLiteral("Mind map updated elsewhere \u2014 reloaded."));
        saveShot(*studio, QStringLiteral("mind_map_changed_elsewhere"));
        reloads.clear();
        editor = editorOf(*mapId);  // the tab was built again
    }

    // Offline, with the server gone: one more edit queues one update; back online it replays.
    machine.server.kill();
    machine.network->report(QStringLiteral("none"));
    ASSERT_TRUE(waitForServer([&] { return !isOnline(container()); }));
    const QString vault = editor->content().nodes.back().id;
    QTest::keyClick(surface(), Qt::Key_Escape);
    QTest::mouseClick(surface(), Qt::LeftButton, {}, centreOf(editor, vault));
    ASSERT_EQ(editor->canvas()->model().selectedNodeId(), vault);
    QTest::keyClick(surface(), Qt::Key_Right, Qt::ShiftModifier);
    const std::string offlineContent = editor->content().serialize();
    ASSERT_TRUE(waitForServer([&] { return container().read(writeQueueProvider).count() == 1u; }));
    const auto queued = container().read(writeQueueProvider);
    EXPECT_EQ(queued.pending[0]->type, "updateMindMap");
    EXPECT_EQ(queued.pending[0]->payload["id"], mapId->toString());
    ASSERT_TRUE(waitUntil([&] { return !editor->hasUnsavedChanges(); }));
    machine.server.restart();
    machine.network->report(QStringLiteral("wifi"));
    ASSERT_TRUE(waitForServer([&] { return container().read(writeQueueProvider).count() == 0; }))
        << container().read(writeQueueProvider).lastError.value_or(QString()).toStdString();
    ASSERT_TRUE(waitForServer([&] { return serverMap(*mapId).content == offlineContent; }));
    // The open map shows the offline edit, also once the list is read again after the replay.
    ASSERT_TRUE(waitForServer([&] {
        MindMapEditor* open = editorOf(*mapId);
        return !container().read(mindMapsProvider(std::optional<UuidValue>(project.id))).isLoading() && open &&
               open->content().serialize() == offlineContent && !open->hasUnsavedChanges();
    }));
    saveShot(*studio, QStringLiteral("mind_map_after_replay"));
    EXPECT_TRUE(reloads.empty()) << "a reload after this client's own write, first: "
                                 << reloads.front().label.toStdString();
}

TEST_F(MindMapE2E, ADamagedMapOpensAnErrorViewAndStaysAsItWas) {
    MindMap map;
    map.projectId = project.id;
    map.name = "Torn";
    map.content = std::string("{}");
    map.createdAt = DateTime::now().toUtc();
    MindMap stored = await(client().mindMap.createMindMap(map));
    const std::string damaged = R"({"nodes":[{"id":"a","text":"Vault","x":"far"}],"links":[)";
    stored.content = damaged;
    stored = await(client().mindMap.updateMindMap(stored));
    ASSERT_EQ(serverMap(stored.id).content, damaged);

    // Opened from its row in the tree.
    container().invalidate(mindMapsProvider(std::optional<UuidValue>(project.id)));
    ASSERT_TRUE(waitForServer([&] { return tree()->findNode(idOf(stored.id)) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(tree()->findNode(idOf(stored.id)), QStringLiteral("Open")));
    // The two writes above went past the studio, so their echoes may still reload the tab as a
    // change made elsewhere: each step takes the editor that is open at that moment.
    MindMapEditor* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        editor = editorOf(stored.id);
        return editor && editor->errorView() && editor->errorView()->isVisible();
    }));
    EXPECT_TRUE(editor->errorView()->text().contains(QStringLiteral("damaged")));
    saveShot(*studio, QStringLiteral("mind_map_damaged"));
    // Past the autosave delay, a manual save and a flush: nothing is written over it.
    QTest::qWait(1500);
    ASSERT_TRUE(waitForServer([&] { return (editor = editorOf(stored.id)) != nullptr; }));
    await(editor->saveMindMap(true));
    ASSERT_TRUE(waitForServer([&] { return (editor = editorOf(stored.id)) != nullptr; }));
    await(editor->flushPendingSaves());
    EXPECT_EQ(serverMap(stored.id).content, damaged);
    ASSERT_TRUE(waitForServer([&] { return (editor = editorOf(stored.id)) != nullptr; }));

    // Deleted from its toolbar after the question: the map is gone and its tab closes.
    QAbstractButton* remove = nullptr;
    for (auto* b : editor->findChildren<QAbstractButton*>())
        if (b->toolTip() == QStringLiteral("Delete mind map")) remove = b;
    ASSERT_TRUE(remove);
    click(remove);
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (confirm = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Delete Mind Map")));
    }));
    saveShot(*studio, QStringLiteral("mind_map_delete_question"));
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    const QString tab = QStringLiteral("mindMap:") + idOf(stored.id);
    ASSERT_TRUE(waitForServer([&] { return !workspace()->controller().isTabOpen(tab); }));
    EXPECT_TRUE(await(client().mindMap.getMindMapsForProject(project.id)).empty());
    ASSERT_TRUE(waitForServer([&] { return tree()->findNode(idOf(stored.id)) == nullptr; }));
}

}  // namespace
