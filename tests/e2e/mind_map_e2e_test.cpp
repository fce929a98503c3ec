// Mind maps against a local server: "Heist" from the Plot Outline pattern in the New Mind Map
// dialog, a child typed under "Act I" by keys, a drag taken back with Ctrl+Z, find, autosave,
// PNG and Mermaid export through the save dialog, an offline edit queued and replayed after the
// server comes back, and a damaged map that opens an error view and is left as it was. The
// editor is opened as the workspace opens it, in a window.

#include "local_server.h"
#include "test_wait.h"
#include "fake_file_dialogs.h"

#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_canvas_view.h"
#include "features/mind_map/mind_map_dialogs.h"
#include "features/mind_map/mind_map_editor.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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
using tessarine_testing::LocalServer;

QString screenshotPath(const QString& name) {
    const QByteArray env = qgetenv("TESSARINE_SCREENSHOT_DIR");
    QDir dir;
    if (!env.isEmpty()) {
        dir = QDir(QString::fromLocal8Bit(env));
    } else {
        dir = QDir(QCoreApplication::applicationDirPath());
        dir.cdUp();
        dir.mkpath(QStringLiteral("screenshots/") + QCoreApplication::applicationName());
        dir.cd(QStringLiteral("screenshots/") + QCoreApplication::applicationName());
    }
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

void screenshot(QWidget* widget, const QString& name) {
    tessarine_testing::drainEvents();
    EXPECT_TRUE(widget->window()->grab().save(screenshotPath(name))) << name.toStdString();
}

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

class MindMapE2E : public ::testing::Test {
protected:
    void SetUp() override {
        author = std::make_shared<tessarine_testing::SignedInClient>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        const auto profile = *await(author->client.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(author->client.projects.createProject(
            tessarine_client::NewProjectRequest{.authorProfile = profile, .name = "Capers"}));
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
        });
        container->read(connectivityProvider);
        container->read(autoSaveDelayProvider.notifier()).syncFromProfile(1);
        window.resize(1400, 900);
        window.show();
    }
    void TearDown() override {
        delete content;
        container.reset();
    }
    void setOnline(bool online) {
        connectivity->add(online);
        tessarine_testing::drainEvents();
    }
    MindMap serverMap(const UuidValue& id) {
        for (const auto& m : await(author->client.mindMap.getMindMapsForProject(project.id)))
            if (m.id == id) return m;
        ADD_FAILURE() << "no such mind map";
        return {};
    }
    MindMapEditor* openEditor(const UuidValue& id) {
        delete content;
        content = makeMindMapTabContent(*container, project.id, id, QStringLiteral("mindMap:") + QString::fromStdString(id.toString()))
                      .widget;
        content->setParent(&window);
        content->resize(window.size());
        content->show();
        MindMapEditor* editor = nullptr;
        tessarine_testing::waitForServer([&] {
            editor = window.findChild<MindMapEditor*>();
            return editor != nullptr;
        });
        return editor;
    }
    QString idOf(MindMapEditor* editor, const QString& text) {
        for (const auto& n : editor->content().nodes)
            if (n.text == text) return n.id;
        ADD_FAILURE() << "no node " << text.toStdString();
        return {};
    }
    QPoint centreOf(MindMapEditor* editor, const QString& id) {
        return editor->canvas()->nodeRectInView(id).center().toPoint();
    }

    LocalServer server;
    const std::string email = "mindmaps@example.com";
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
};

TEST_F(MindMapE2E, AnAuthorPlansAHeist) {
    // "Heist" from Plot Outline in the New Mind Map dialog.
    auto created = std::make_shared<std::optional<MindMap>>();
    auto done = std::make_shared<bool>(false);
    launch(QStringLiteral("test"), [](QWidget* context, ProviderContainer& c, UuidValue projectId,
                                      std::shared_ptr<std::optional<MindMap>> out, std::shared_ptr<bool> finished) -> QCoro::Task<void> {
        *out = co_await showNewMindMapDialog(context, c, projectId);
        *finished = true;
    }(&window, *container, project.id, created, done));
    QLineEdit* name = nullptr;
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        name = window.findChild<QLineEdit*>(QStringLiteral("mindMapNameField"));
        return name && name->isVisible();
    }));
    QTest::keyClicks(name, QStringLiteral("Heist"));
    auto* plotOutline = window.findChild<QAbstractButton*>(QStringLiteral("pattern_plot_outline"));
    ASSERT_NE(plotOutline, nullptr);
    plotOutline->click();
    screenshot(&window, QStringLiteral("mind_map_new_dialog.png"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return *done; }));
    ASSERT_TRUE(created->has_value());
    const UuidValue mapId = (*created)->id;
    EXPECT_EQ(MindMapContent::deserialize(serverMap(mapId).content.value_or(std::string())).nodes.size(), 11u);

    // The tab opens with eleven nodes.
    container->read(mindMapAutoSaveProvider.notifier()).setEnabled(true);
    MindMapEditor* editor = openEditor(mapId);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->canvas(), nullptr);
    EXPECT_EQ(editor->content().nodes.size(), 11u);
    auto surface = [&] { return editor->canvas()->surface(); };
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return surface()->isVisible() && surface()->width() > 0; }));
    editor->canvas()->model().fitToView();
    tessarine_testing::drainEvents();

    // Select "Act I", Tab, type "Vault", Enter.
    const QString actOne = idOf(editor, QStringLiteral("Act I"));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, centreOf(editor, actOne));
    EXPECT_EQ(editor->canvas()->model().selectedNodeId(), actOne);
    QTest::keyClick(surface(), Qt::Key_Tab);
    QLineEdit* field = editor->canvas()->nodeEditor();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return field->isVisible(); }));
    QTest::keyClicks(field, QStringLiteral("Vault"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(editor->content().nodes.size(), 12u);
    EXPECT_EQ(editor->content().nodes.back().text, QStringLiteral("Vault"));
    EXPECT_EQ(editor->content().links.back().fromNodeId, actOne);

    // Drag "Setup", then Ctrl+Z puts it back.
    const QString setup = idOf(editor, QStringLiteral("Setup"));
    const QPointF before = editor->content().node(setup)->position;
    const QPoint grab = centreOf(editor, setup);
    QTest::mousePress(surface(), Qt::LeftButton, {}, grab);
    for (int i = 1; i <= 6; ++i) {
        const QPointF at = grab + QPointF(10 * i, 6 * i);
        QMouseEvent move(QEvent::MouseMove, at, surface()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface(), &move);
    }
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, grab + QPoint(60, 36));
    EXPECT_NE(editor->content().node(setup)->position, before);
    QTest::keyClick(surface(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->content().node(setup)->position, before);
    EXPECT_EQ(editor->content().nodes.size(), 12u);
    screenshot(&window, QStringLiteral("mind_map_heist.png"));

    // Find "vau": one match, selected.
    QTest::keyClick(surface(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(editor->canvas()->findBox()->isVisible());
    QTest::keyClicks(editor->canvas()->findField(), QStringLiteral("vau"));
    EXPECT_EQ(editor->canvas()->findCounter()->text(), QStringLiteral("1/1"));
    EXPECT_EQ(editor->canvas()->model().selectedNodeId(), editor->content().nodes.back().id);
    screenshot(&window, QStringLiteral("mind_map_find.png"));

    // After the autosave delay the server holds twelve nodes, read back as the editor holds them.
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return serverMap(mapId).nodeCount == 12; }));
    const MindMap stored = serverMap(mapId);
    EXPECT_EQ(MindMapContent::deserialize(*stored.content).serialize(), editor->content().serialize());
    EXPECT_FALSE(editor->hasUnsavedChanges());

    // PNG at twice the canvas's size, through the save dialog.
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs installed(dialogs);
    const QString pngPath = dir.filePath(QStringLiteral("heist.png"));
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
    const QString mmdPath = dir.filePath(QStringLiteral("heist.mmd"));
    dialogs->answer(mmdPath);
    await(editor->exportAsMermaid());
    QFile mmd(mmdPath);
    ASSERT_TRUE(mmd.open(QIODevice::ReadOnly));
    EXPECT_EQ(mmd.readAll().toStdString(), std::string(kExpectedMermaid));
    // An export that cannot be written says why and writes nothing.
    dialogs->answer(dir.filePath(QStringLiteral("no/such/folder/heist.mmd")));
    QString said;
    const auto connection = QObject::connect(editor, &MindMapEditor::message, [&](const QString& text) { said = text; });
    await(editor->exportAsMermaid());
    QObject::disconnect(connection);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Error exporting mind map:"))) << said.toStdString();

    // Offline, with the server gone: one more edit queues one update; back online it replays.
    server.kill();
    setOnline(false);
    const QString vault = editor->content().nodes.back().id;
    editor->canvas()->model().tapNode(vault);
    surface()->setFocus();
    QTest::keyClick(surface(), Qt::Key_Right, Qt::ShiftModifier);
    const std::string offlineContent = editor->content().serialize();
    await(editor->flushPendingSaves());
    const auto queued = container->read(writeQueueProvider);
    ASSERT_EQ(queued.count(), 1u);
    EXPECT_EQ(queued.pending[0]->type, "updateMindMap");
    EXPECT_EQ(queued.pending[0]->payload["id"], mapId.toString());
    server.restart();
    setOnline(true);
    await(container->read(writeQueueProvider.notifier()).flush());
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        const auto state = container->read(writeQueueProvider);
        return state.count() == 0 && !state.syncing;
    }));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return serverMap(mapId).content == offlineContent; }));
}

TEST_F(MindMapE2E, ADamagedMapOpensAnErrorViewAndStaysAsItWas) {
    MindMap map;
    map.projectId = project.id;
    map.name = "Torn";
    map.content = std::string("{}");
    map.createdAt = DateTime::now().toUtc();
    MindMap stored = await(author->client.mindMap.createMindMap(map));
    const std::string damaged = R"({"nodes":[{"id":"a","text":"Vault","x":"far"}],"links":[)";
    stored.content = damaged;
    stored = await(author->client.mindMap.updateMindMap(stored));
    ASSERT_EQ(serverMap(stored.id).content, damaged);

    container->read(mindMapAutoSaveProvider.notifier()).setEnabled(true);
    MindMapEditor* editor = openEditor(stored.id);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->errorView(), nullptr);
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return editor->errorView()->isVisible(); }));
    screenshot(&window, QStringLiteral("mind_map_damaged.png"));
    // Past the autosave delay, a manual save and a flush: nothing is written over it.
    QTest::qWait(1500);
    await(editor->saveMindMap(true));
    await(editor->flushPendingSaves());
    EXPECT_EQ(serverMap(stored.id).content, damaged);
}

}  // namespace
