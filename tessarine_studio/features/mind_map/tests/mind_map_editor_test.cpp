// The mind-map editor against a canned server: damaged content is never saved over, reloads
// compare what the content reads as, saves of one map go one at a time with the newest last,
// rename names the record only after its save and goes in line with the saves, a badge opens
// its record (a world node with its type), and keys typed into a node edit its text.

#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_dialogs.h"
#include "features/mind_map/mind_map_editor.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "features/mind_map/mind_map_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/note_commands.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/providers/tests/studio_test_support.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "test_wait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace mind_map_editor_test {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::MindMap;
using tessarine_client::UuidValue;

class MindMapEditorTest : public testing::StudioFixture {
protected:
    void startOnline() {
        start(true, true, {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); })});
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
        container().read(mindMapAutoSaveProvider.notifier()).setEnabled(false);
    }
    MindMap map(std::optional<std::string> content) {
        MindMap m;
        m.projectId = projectId;
        m.name = "Heist";
        m.content = std::move(content);
        m.createdAt = DateTime::utc(2024);
        return m;
    }
    std::vector<Json> savedRecords() {
        std::vector<Json> out;
        for (const auto& call : server.calls("mindMap.updateMindMap"))
            out.push_back(tessarine_client::parseJson(call.body)["mindMap"]);
        return out;
    }
    static std::string twoNodes() {
        MindMapContent c;
        MindMapNode a;
        a.id = QStringLiteral("a");
        a.text = QStringLiteral("Heist");
        a.position = QPointF(2500, 2500);
        MindMapNode b = a;
        b.id = QStringLiteral("b");
        b.text = QStringLiteral("Crew");
        b.position = QPointF(2700, 2500);
        c.nodes = {a, b};
        c.links = {MindMapLink{QStringLiteral("l"), QStringLiteral("a"), QStringLiteral("b")}};
        return c.serialize();
    }
    UuidValue projectId = UuidValue::random();
};

TEST_F(MindMapEditorTest, DamagedContentShowsTheErrorViewAndIsNeverWritten) {
    server.onJson("mindMap.updateMindMap", map("x").toJson());
    startOnline();
    container().read(mindMapAutoSaveProvider.notifier()).setEnabled(true);
    const std::string damaged = R"({"nodes":[{"id":"a","text":7}],"links":[]})";
    MindMapEditor editor(container(), map(damaged), {}, QStringLiteral("mindMap:x"));
    ASSERT_NE(editor.errorView(), nullptr);
    EXPECT_EQ(editor.canvas(), nullptr);
    EXPECT_TRUE(editor.errorView()->text().contains(QStringLiteral("damaged")));
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    tessarine_testing::waitForTask(editor.saveMindMap(true));
    tessarine_testing::waitForTask(editor.flushPendingSaves());
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_TRUE(savedRecords().empty());
    // A reload of the same damaged text keeps the error view; the stored text stays as it was.
    editor.setMap(editor.map());
    EXPECT_NE(editor.errorView(), nullptr);
    EXPECT_EQ(editor.map().content, damaged);
}

TEST_F(MindMapEditorTest, AReloadThatReadsTheSameKeepsTheCanvasAndItsHistory) {
    server.onJson("mindMap.updateMindMap", map("x").toJson());
    startOnline();
    // The same map written with spaces and whole numbers: another text, the same content.
    const std::string pretty = tessarine_client::parseJson(twoNodes()).dump(2);
    MindMap record = map(pretty);
    MindMapEditor editor(container(), record, {}, QStringLiteral("mindMap:x"));
    ASSERT_NE(editor.canvas(), nullptr);
    editor.canvas()->model().updateNodeColor(QStringLiteral("a"), MindMapNodeColor::gold);
    tessarine_testing::waitForTask(editor.saveMindMap(false));
    ASSERT_EQ(savedRecords().size(), 1u);
    const int version = editor.contentVersion();
    editor.setMap(record);  // an echo in the old form of a text we have just replaced: it differs
    EXPECT_EQ(editor.contentVersion(), version + 1);

    editor.canvas()->model().updateNodeColor(QStringLiteral("a"), MindMapNodeColor::red);
    tessarine_testing::waitForTask(editor.saveMindMap(false));
    const int saved = editor.contentVersion();
    MindMap echoed = editor.map();
    echoed.content = tessarine_client::parseJson(*echoed.content).dump(4);  // the list's copy, reformatted
    editor.setMap(echoed);
    EXPECT_EQ(editor.contentVersion(), saved);
    EXPECT_TRUE(editor.canvas()->model().canUndo());  // the history survived the save and the reload
    editor.canvas()->model().undo();
    EXPECT_EQ(editor.content().nodes[0].color, MindMapNodeColor::primary);
}

// The connection returns and the list is read before the queue replays: the server's copy is
// older than the offline edit, and the open map keeps what the author made. Once the replay has
// sent it, the list is read again and the canvas (with its history) stays.
TEST_F(MindMapEditorTest, AServerCopyReadBeforeTheReplayDoesNotUndoAnOfflineEdit) {
    MindMap stored = map(twoNodes());
    stored.id = UuidValue::random();
    server.onJson("mindMap.getMindMapsForProject", testing::jsonList(std::vector<MindMap>{stored}));
    std::optional<StreamSink<bool>> network;
    start(true, true, {connectivityProvider.overrideWith([&network](Ref, StreamSink<bool> s) {
              network.emplace(s);
              s.add(false);
          })});
    container().read(connectivityProvider);
    tessarine_testing::drainEvents();
    container().read(mindMapAutoSaveProvider.notifier()).setEnabled(false);

    TabContent tab = makeMindMapTabContent(container(), projectId, stored.id, QStringLiteral("mindMap:x"));
    std::unique_ptr<QWidget> content(tab.widget);
    MindMapEditor* editor = nullptr;
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return (editor = content->findChild<MindMapEditor*>()) != nullptr; }));
    editor->canvas()->model().updateNodeColor(QStringLiteral("a"), MindMapNodeColor::gold);
    tessarine_testing::waitForTask(editor->saveMindMap(false));
    const std::string offline = editor->content().serialize();
    ASSERT_EQ(container().read(writeQueueProvider).count(), 1u);

    // Read again while the update still waits: the server (reachable again) answers the old map.
    const int version = editor->contentVersion();
    container().invalidate(mindMapsProvider);
    ASSERT_TRUE(
        tessarine_testing::waitForTask(container().read(mindMapsProvider(std::optional<UuidValue>(projectId)).future()))
            .front()
            .content == stored.content);
    tessarine_testing::drainEvents();
    EXPECT_EQ(editor->content().serialize(), offline);
    EXPECT_EQ(editor->contentVersion(), version);

    // Online: the replay stores the edit; the list read after it holds it, and nothing reloads.
    MindMap replayed = stored;
    replayed.content = offline;
    server.onJson("mindMap.updateMindMap", replayed.toJson());
    server.onJson("mindMap.getMindMapsForProject", testing::jsonList(std::vector<MindMap>{replayed}));
    const auto listReads = server.calls("mindMap.getMindMapsForProject").size();
    network->add(true);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        return container().read(writeQueueProvider).count() == 0 &&
               server.calls("mindMap.getMindMapsForProject").size() > listReads &&
               !container().read(mindMapsProvider(std::optional<UuidValue>(projectId))).isLoading();
    }));
    tessarine_testing::drainEvents();
    ASSERT_EQ(server.calls("mindMap.updateMindMap").size(), 1u);
    EXPECT_EQ(editor->content().serialize(), offline);
    EXPECT_EQ(editor->contentVersion(), version);
    EXPECT_TRUE(editor->canvas()->model().canUndo());
}

// The server's notice of this client's own write can come long after the write (a busy
// machine): once the list's fresh copy is read, the tab tells live reload whether it is its own
// (the text it opened with, or one it sent), so the editor is not built again under the author.
TEST_F(MindMapEditorTest, TheTabTellsItsOwnWritesFromAChangeElsewhere) {
    MindMap stored = map(twoNodes());
    stored.id = UuidValue::random();
    server.onJson("mindMap.getMindMapsForProject", testing::jsonList(std::vector<MindMap>{stored}));
    server.onJson("mindMap.updateMindMap", stored.toJson());
    startOnline();
    TabContent tab = makeMindMapTabContent(container(), projectId, stored.id, QStringLiteral("mindMap:x"));
    std::unique_ptr<QWidget> content(tab.widget);
    MindMapEditor* editor = nullptr;
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return (editor = content->findChild<MindMapEditor*>()) != nullptr; }));
    const auto* aware = dynamic_cast<const LiveReloadAware*>(tab.editor.get());
    ASSERT_TRUE(aware) << "the mind-map tab cannot tell its own writes";
    const auto listHolds = [&](const std::string& text) {
        MindMap copy = stored;
        copy.content = text;
        server.onJson("mindMap.getMindMapsForProject", testing::jsonList(std::vector<MindMap>{copy}));
        container().invalidate(mindMapsProvider);
        (void)tessarine_testing::waitForTask(
            container().read(mindMapsProvider(std::optional<UuidValue>(projectId)).future()));
    };
    const auto ownCopy = [&] { return aware->showsFreshData("mindMap", stored.id); };
    EXPECT_TRUE(ownCopy()) << "the text the tab opened with";
    EXPECT_FALSE(aware->showsFreshData("mindMap", UuidValue::random()));
    EXPECT_FALSE(aware->showsFreshData("lore", stored.id));

    // Two saves; the second one's notice and the first one's copy both count as its own, also
    // while the author has gone on editing.
    auto& model = editor->canvas()->model();
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::gold);
    tessarine_testing::waitForTask(editor->saveMindMap(false));
    const std::string first = editor->content().serialize();
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::red);
    tessarine_testing::waitForTask(editor->saveMindMap(false));
    const std::string second = editor->content().serialize();
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::teal);
    ASSERT_TRUE(editor->hasUnsavedChanges());
    for (const std::string& text : {first, second}) {
        listHolds(text);
        EXPECT_TRUE(ownCopy());
    }

    // A change from elsewhere is not its own, also once the tab has shown it.
    tessarine_testing::waitForTask(editor->saveMindMap(false));
    ASSERT_FALSE(editor->hasUnsavedChanges());
    MindMapContent elsewhere = editor->content();
    elsewhere.nodes[1].text = QStringLiteral("Crew (moved)");
    listHolds(elsewhere.serialize());
    tessarine_testing::drainEvents();
    EXPECT_EQ(editor->content().serialize(), elsewhere.serialize());
    EXPECT_FALSE(ownCopy());
}

TEST_F(MindMapEditorTest, SavesOfOneMapGoOneAtATimeWithTheNewestLastEvenAfterTheEditorCloses) {
    server.onJson("mindMap.updateMindMap", map("x").toJson());
    startOnline();
    auto editor = std::make_unique<MindMapEditor>(container(), map(twoNodes()), std::function<void()>{},
                                                  QStringLiteral("mindMap:x"));
    auto& model = editor->canvas()->model();
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::gold);
    auto first = editor->saveMindMap(false);  // in flight
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::red);
    auto flush = editor->flushPendingSaves();  // falls due during the first: follows it
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::teal);
    auto second = editor->saveMindMap(false);  // replaces the waiting flush with newer content
    editor.reset();                            // the queued record still goes out
    tessarine_testing::waitForTask(std::move(first));
    tessarine_testing::waitForTask(std::move(flush));
    tessarine_testing::waitForTask(std::move(second));
    const auto saved = savedRecords();
    ASSERT_EQ(saved.size(), 2u);
    const auto last = MindMapContent::deserialize(saved.back()["content"].get<std::string>());
    EXPECT_EQ(last.nodes[0].color, MindMapNodeColor::teal);
    EXPECT_EQ(saved.back()["nodeCount"], 2);
}

TEST_F(MindMapEditorTest, AnotherMapInTheSameEditorSavesTheOldOneFirst) {
    server.onJson("mindMap.updateMindMap", map("x").toJson());
    startOnline();
    const MindMap first = map(twoNodes());
    MindMapEditor editor(container(), first, {}, QStringLiteral("mindMap:x"));
    editor.canvas()->model().updateNodeColor(QStringLiteral("b"), MindMapNodeColor::sage);
    MindMap other = map(std::nullopt);
    other.name = "Other";
    editor.setMap(other);
    EXPECT_EQ(editor.map().name, "Other");
    EXPECT_FALSE(editor.isDirty());
    // The old map's save runs on its own: wait for its chain to finish before looking.
    tessarine_testing::waitForTask(MindMapSaveChain::forMap(QString::fromStdString(first.id.toString()))->idle());
    ASSERT_EQ(savedRecords().size(), 1u);
    const auto saved = savedRecords().front();
    EXPECT_EQ(saved["id"], first.id.toString());
    EXPECT_EQ(MindMapContent::deserialize(saved["content"].get<std::string>()).nodes[1].color, MindMapNodeColor::sage);
}

TEST_F(MindMapEditorTest, RenameNamesTheRecordOnlyAfterItsSaveSucceeded) {
    startOnline();  // no route for the update: the server answers with an error
    MindMap record = map(twoNodes());
    QWidget host;
    host.resize(800, 600);
    host.show();
    auto renamed = showRenameMindMapDialog(&host, container(), record);
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        for (auto* d : QApplication::topLevelWidgets())
            for (auto* t : d->findChildren<TessarineDialog*>())
                if (t->isVisible()) dialog = t;
        for (auto* t : host.findChildren<TessarineDialog*>())
            if (t->isVisible()) dialog = t;
        return dialog != nullptr;
    }));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("mindMapNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Heist"));
    field->setText(QStringLiteral("Vault job"));
    Q_EMIT field->returnPressed();
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return server.calls("mindMap.updateMindMap").size() == 1 && field->isEnabled(); }));
    EXPECT_EQ(record.name, "Heist");  // the failed name is not kept for a later save
    EXPECT_TRUE(dialog->isVisible());
    server.onJson("mindMap.updateMindMap", map("x").toJson());
    Q_EMIT field->returnPressed();
    const auto result = tessarine_testing::waitForTask(std::move(renamed));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_EQ(record.name, "Vault job");
}

TEST_F(MindMapEditorTest, ARenameGoesInLineWithTheSavesSoNoOlderSavePutsTheOldNameBack) {
    server.onJson("mindMap.updateMindMap", map("x").toJson());
    startOnline();
    const MindMap record = map(twoNodes());
    MindMapEditor editor(container(), record, {}, QStringLiteral("mindMap:x"));
    QWidget host;
    host.resize(800, 600);
    host.show();
    auto& model = editor.canvas()->model();
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::gold);
    auto first = editor.saveMindMap(false);  // in flight under the old name
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::red);
    auto second = editor.saveMindMap(false);  // waiting, under the old name
    // The tree renames the map meanwhile, from the list's copy.
    MindMap listCopy = record;
    auto renamed = showRenameMindMapDialog(&host, container(), listCopy);
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        for (auto* t : host.findChildren<TessarineDialog*>())
            if (t->isVisible()) dialog = t;
        return dialog != nullptr;
    }));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("mindMapNameField"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("Vault job"));
    Q_EMIT field->returnPressed();
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::teal);
    auto third = editor.saveMindMap(false);  // made with the old name while the rename waits
    tessarine_testing::waitForTask(std::move(first));
    tessarine_testing::waitForTask(std::move(second));
    tessarine_testing::waitForTask(std::move(third));
    const auto result = tessarine_testing::waitForTask(std::move(renamed));
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(listCopy.name, "Vault job");
    const auto saved = savedRecords();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]["name"], "Heist");
    EXPECT_EQ(saved[1]["name"], "Vault job");
    EXPECT_EQ(MindMapContent::deserialize(saved[1]["content"].get<std::string>()).nodes[0].color,
              MindMapNodeColor::teal);
    // The open editor took the name: the bar shows it and its next save carries it.
    EXPECT_EQ(editor.map().name, "Vault job");
    EXPECT_EQ(editor.nameLabel()->text(), QStringLiteral("Vault job"));
    model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::sage);
    tessarine_testing::waitForTask(editor.saveMindMap(false));
    EXPECT_EQ(savedRecords().back()["name"], "Vault job");
}

TEST_F(MindMapEditorTest, KeysTypedIntoANodeEditItsText) {
    server.onJson("mindMap.updateMindMap", map("x").toJson());
    startOnline();
    MindMapEditor editor(container(), map(twoNodes()), {}, QStringLiteral("mindMap:x"));
    editor.resize(1000, 700);
    editor.show();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return editor.canvas()->isVisible(); }));
    auto& model = editor.canvas()->model();
    model.startEditing(QStringLiteral("b"));
    QLineEdit* field = editor.canvas()->nodeEditor();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return field->isVisible(); }));
    field->setCursorPosition(4);
    auto press = [&](QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &down);
    };
    press(field, Qt::Key_Backspace);
    press(field, Qt::Key_Home);
    press(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("re"));
    EXPECT_EQ(model.content().nodes.size(), 2u);  // nothing was deleted
    press(field, Qt::Key_Tab);                    // stores "re", then adds a child of it
    EXPECT_EQ(model.content().nodes[1].text, QStringLiteral("re"));
    EXPECT_EQ(model.content().nodes.size(), 3u);
    EXPECT_EQ(model.editingNodeId(), model.content().nodes[2].id);
    press(editor.canvas()->nodeEditor(), Qt::Key_Escape);
    EXPECT_FALSE(model.editingNodeId());
    EXPECT_TRUE(editor.isDirty());
}

TEST_F(MindMapEditorTest, ABadgeOpensItsRecordButAnIdThatIsNoUuidOpensNothing) {
    auto recorded = std::make_shared<std::vector<QStringList>>();
    auto table = std::make_shared<Registries>();
    // The kinds a badge may open: a record kind, and one whose records have types.
    for (const char* name : {"lore", "cast"}) {
        KindSpec kind;
        kind.storedName = QString::fromLatin1(name);
        table->addKind(std::move(kind), QStringLiteral("test"));
    }
    table->addCommand(commands::openWorkspaceTab, QStringLiteral("test"),
                      std::function<void(ProviderContainer&, const QString&, const QString&, const QString&)>(
                          [recorded](ProviderContainer&, const QString& kind, const QString& id, const QString& title) {
                              recorded->push_back({kind, id, title});
                          }));
    table->addCommand(
        commands::openTypedWorkspaceTab, QStringLiteral("test"),
        std::function<void(ProviderContainer&, const QString&, const QString&, const QString&, const QString&)>(
            [recorded](ProviderContainer&, const QString& kind, const QString& id, const QString& title,
                       const QString& type) { recorded->push_back({kind + u':' + type, id, title}); }));
    start(true, true,
          {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
           registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(table))});
    MindMapEditor editor(container(), map(twoNodes()), {}, QStringLiteral("mindMap:x"));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Case {
        const char* kind;
        QString entityId;
        bool opens;
    };
    for (const Case& c : {Case{"lore", QStringLiteral("../../etc"), false}, Case{"nothing", id, false},
                          Case{"lore", id.toUpper(), true}}) {
        MindMapNode node;
        node.entityKind = QString::fromLatin1(c.kind);
        node.entityId = c.entityId;
        const auto before = recorded->size();
        editor.openLinkedEntity(node);
        EXPECT_EQ(recorded->size(), before + (c.opens ? 1 : 0)) << c.kind << " " << c.entityId.toStdString();
    }
    ASSERT_EQ(recorded->size(), 1u);
    EXPECT_EQ(recorded->front(), (QStringList{QStringLiteral("lore"), id.toLower(), QStringLiteral("Untitled")}));
    // A record with a type opens with it; one stored without a type opens as a plain record.
    MindMapNode character;
    character.entityKind = QStringLiteral("cast");
    character.entityId = id;
    character.entityTitle = QStringLiteral("Mara");
    character.worldNodeType = QStringLiteral("character");
    editor.openLinkedEntity(character);
    character.worldNodeType.reset();
    editor.openLinkedEntity(character);
    ASSERT_EQ(recorded->size(), 3u);
    EXPECT_EQ((*recorded)[1], (QStringList{QStringLiteral("cast:character"), id.toLower(), QStringLiteral("Mara")}));
    EXPECT_EQ((*recorded)[2], (QStringList{QStringLiteral("cast"), id.toLower(), QStringLiteral("Mara")}));
}

// A branch converted to a note is made by whoever provides notes and opened as the record it
// answers; with nobody providing notes the author is told and nothing is made or opened.
TEST_F(MindMapEditorTest, AConvertedBranchIsMadeByTheNotesProviderAndOpened) {
    using Make = std::function<QCoro::Task<KindLinkTarget>(ProviderContainer&, UuidValue, QString, std::string)>;
    auto opened = std::make_shared<std::vector<QStringList>>();
    auto made = std::make_shared<std::vector<QStringList>>();
    const auto tableWith = [&](bool notes) {
        auto table = std::make_shared<Registries>();
        table->addCommand(
            commands::openWorkspaceTab, QStringLiteral("test"),
            std::function<void(ProviderContainer&, const QString&, const QString&, const QString&)>(
                [opened](ProviderContainer&, const QString& kind, const QString& id, const QString& title) {
                    opened->push_back({kind, id, title});
                }));
        if (notes)
            table->addCommand(
                commands::makeOutlineNote, QStringLiteral("test"),
                Make([made](ProviderContainer&, UuidValue project, QString title,
                            std::string delta) -> QCoro::Task<KindLinkTarget> {
                    made->push_back({QString::fromStdString(project.toString()), title, QString::fromStdString(delta)});
                    co_return KindLinkTarget{QStringLiteral("memo"), QStringLiteral("ABC-1"),
                                             title + QStringLiteral(" (kept)"), std::nullopt};
                }));
        return std::shared_ptr<const Registries>(table);
    };
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes);
        opened->clear();
        made->clear();
        start(true, true,
              {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
               registriesProvider.overrideWithValue(tableWith(notes))});
        MindMapEditor editor(container(), map(twoNodes()), {}, QStringLiteral("mindMap:x"));
        QStringList messages;
        QObject::connect(&editor, &MindMapEditor::message, [&](const QString& text) { messages << text; });
        tessarine_testing::waitForTask(editor.createOutlineNote(QStringLiteral("Crew"), R"([{"insert":"Crew\n"}])"));
        if (notes) {
            EXPECT_EQ(*made,
                      (std::vector<QStringList>{{QString::fromStdString(projectId.toString()), QStringLiteral("Crew"),
                                                 QStringLiteral(R"([{"insert":"Crew\n"}])")}}));
            EXPECT_EQ(*opened, (std::vector<QStringList>{
                                   {QStringLiteral("memo"), QStringLiteral("abc-1"), QStringLiteral("Crew (kept)")}}));
            EXPECT_EQ(messages, QStringList{QStringLiteral("Created note \"Crew\"")});
        } else {
            EXPECT_TRUE(made->empty());
            EXPECT_TRUE(opened->empty());
            EXPECT_EQ(messages,
                      QStringList{QStringLiteral("Notes are not available, so the branch was not converted.")});
        }
    }
}

}  // namespace mind_map_editor_test
}  // namespace tessarine_studio
