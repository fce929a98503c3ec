// The script editor against a local server: a scene typed element by element with Enter, Tab
// and Ctrl+Enter and saved with Ctrl+S lands on the server in order under the ids the editor
// shows; edited and saved while the server is down, the save waits in the queue; a second
// client changes the script meanwhile, and after the restart the replay stops at the conflict,
// which either answer resolves. The editor is opened in a bare window: hosting it in a
// workspace tab belongs to the screenplay studio.

#include "local_server.h"
#include "test_wait.h"

#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_blocks.h"
#include "features/screenplay/screenplay_provider.h"
#include "features/screenplay/script_editor.h"
#include "features/screenplay/script_page_view.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_export;
using tessarine_client::DateTime;
using tessarine_client::Project;
using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::LocalServer;

// The folder sits beside the executable's own directory: cdUp steps out of it, and the application
// name keeps the images of different test programs apart. mkpath also succeeds when the folder
// exists already, so a later call can reuse it.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/") + QCoreApplication::applicationName();
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// Events are drained first so that pending layout and paint work shows in the picture. window()
// takes the whole top-level window, not just the widget passed in. The name needs an extension,
// from which save() picks the image format.
void screenshot(QWidget* widget, const QString& name) {
    tessarine_testing::drainEvents();
    EXPECT_TRUE(widget->window()->grab().save(screenshotPath(name))) << name.toStdString();
}

// sendEvent runs the target's handlers before it returns and doesn't take the event over, so both
// events can live on the stack. They go straight to the target, whichever widget has the focus.
void key(QWidget* target, int code, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

// Each character goes out with key code 0 and its text alone. A QChar is one UTF-16 unit, so a
// character beyond the basic plane would arrive as two halves.
void type(QWidget* target, const QString& text) {
    for (const QChar c : text) key(target, 0, Qt::NoModifier, QString(c));
}

// Members are destroyed in reverse order of declaration, so the server outlives the clients that
// talk to it, and the connectivity sink outlives the container whose override writes to it.
class ScreenplayE2E : public ::testing::Test {
protected:
    void SetUp() override {
        author = std::make_shared<tessarine_testing::SignedInClient>(server.address());
        await(server.registerAccount(author->client, email, password));
        // Signing in comes before the profile lookup, which takes the account id from the current
        // session.
        author->signIn(email, password);
        const auto profile =
            *await(author->client.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(author->client.projects.createProject(
            tessarine_client::NewProjectRequest{.authorProfile = profile, .name = "Series"}));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        store = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
        auto* sink = &connectivity;
        // The client is handed out as an aliasing shared_ptr: it points at the client member but
        // counts for the whole SignedInClient, so a provider that holds it keeps the session alive
        // too.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWithValue(std::shared_ptr<tessarine_client::Client>(author, &author->client)),
            connectivityProvider.overrideWith([sink](Ref, StreamSink<bool> s) {
                // The sink is kept for setOnline, and the first value reports the machine as
                // online.
                sink->emplace(s);
                s.add(true);
            }),
        });
        // Read up front, so that the override has filled connectivity before setOnline asserts on
        // it.
        container->read(connectivityProvider);
        container->read(writeQueueProvider);
        window.resize(1100, 800);
        window.show();
    }
    void TearDown() override {
        // The editor goes first: it works on the controller, and its onSave uses the container. As
        // a child of window it takes itself off the parent's list, so window doesn't delete it
        // again.
        delete editor;
        container.reset();
    }

    void setOnline(bool online) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(connectivity);
        connectivity->add(online);
        tessarine_testing::drainEvents();
    }

    // Opens the document as the workspace will: from its provider, with Ctrl+S saving through
    // the facade.
    void openEditor(const UuidValue& documentId) {
        // If the load gives nothing, the assertion returns here and the former editor and
        // controller stay as they were.
        const auto loaded = await(container->read(screenplayDocumentProvider(OptionalId(documentId)).future()));
        ASSERT_TRUE(loaded);
        // The old editor must go before the next line replaces the controller it refers to. On the
        // first call the pointer is null and delete does nothing.
        delete editor;
        controller = std::make_unique<ScriptEditorController>(scriptOfServerDocument(*loaded));
        editor = new ScriptEditor(*controller, &window);
        editor->resize(window.size());
        editor->show();
        editor->onSave = [this, documentId] {
            // The lambda captures nothing and takes what it needs as parameters: those are copied
            // into the coroutine frame, while captures would die with the temporary lambda. The
            // container comes in by reference and has to outlive the save. The blocks are
            // converted at the key press, so later typing isn't part of this save.
            launch(QStringLiteral("test"),
                   [](ProviderContainer& scope, ScreenplayActions::Blocks blocks, UuidValue id, int* saves,
                      bool* failed) -> QCoro::Task<void> {
                       try {
                           co_await ScreenplayActions::saveBlocks(scope, std::move(blocks), id);
                       } catch (...) {
                           *failed = true;
                       }
                       // Counted after success and failure alike, with the flag set first, so that
                       // save() doesn't wait in vain for a save that threw.
                       ++*saves;
                   }(*container, serverBlocksOfScript(controller->document(), documentId, DateTime::now()), documentId,
                                    &saves, &saveFailed));
        };
        tessarine_testing::drainEvents();
    }
    QWidget* field() { return editor->page()->field(); }
    // Also used while the server is down: there it passes only if saveBlocks ends without
    // throwing. saveFailed isn't cleared between saves, so one failure shows in later calls as
    // well.
    void save() {
        // Read before the key goes out, since the save could end before sendEvent returns.
        const int before = saves;
        key(field(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(tessarine_testing::waitForServer([&] { return saves > before; }));
        EXPECT_FALSE(saveFailed);
    }
    // Asks the server directly, which leaves the studio's cache and queue out of the answer. A
    // document without blocks gives an empty list.
    std::vector<std::pair<std::string, std::string>> serverBlocks(const UuidValue& documentId) {
        const ScreenplayDocument d = await(author->client.screenplay.getDocument(documentId));
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : d.blocks.value_or(decltype(d.blocks)::value_type{}))
            out.emplace_back(b.elementType, b.text);
        return out;
    }
    // Another device changes the script.
    void changeElsewhere(const UuidValue& documentId, const std::string& text) {
        tessarine_testing::SignedInClient other(server.address());
        other.signIn(email, password);
        // The whole list is read and sent back with one text changed, so the blocks keep their ids
        // and order and only the last line differs.
        ScreenplayDocument d = await(other.client.screenplay.getDocument(documentId));
        auto blocks = *d.blocks;
        blocks.back().text = text;
        await(other.client.screenplay.saveBlocks(documentId, blocks, DateTime::now(), std::nullopt));
    }
    // Returns a copy, so a wait has to call it again on each poll to see progress.
    WriteQueueState queueState() { return container->read(writeQueueProvider); }

    // Writes a scene, saves it, takes the server down, edits and saves again offline, lets
    // another device change the script, and brings the server back to the conflict.
    UuidValue writeThenConflict() {
        const ScreenplayDocument created =
            await(author->client.screenplay.createDocument(project.id, "Pilot", DateTime::now()));
        openEditor(created.id);
        editor->insertElement(ScriptElementType::sceneHeading);
        type(field(), QStringLiteral("INT. LIGHTHOUSE - NIGHT"));
        key(field(), Qt::Key_Return, Qt::ControlModifier);  // action follows a heading
        type(field(), QStringLiteral("Rain hammers the glass."));
        // This gives another action after the action; the Tab below turns that empty one into a
        // cue.
        key(field(), Qt::Key_Return, Qt::ControlModifier);
        key(field(), Qt::Key_Tab);  // action -> character
        type(field(), QStringLiteral("mara"));
        key(field(), Qt::Key_Return, Qt::ControlModifier);  // dialogue follows a cue
        type(field(), QStringLiteral("Is anyone out there?"));
        // Enter without Ctrl breaks the line inside the block, so both sentences end up in one
        // dialogue, joined by a newline.
        key(field(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        type(field(), QStringLiteral("Anyone at all?"));
        save();
        EXPECT_EQ(serverBlocks(created.id), (std::vector<std::pair<std::string, std::string>>{
                                                {"sceneHeading", "INT. LIGHTHOUSE - NIGHT"},
                                                {"action", "Rain hammers the glass."},
                                                {"character", "mara"},
                                                {"dialogue", "Is anyone out there?\nAnyone at all?"}}));
        const ScreenplayDocument stored = await(author->client.screenplay.getDocument(created.id));
        std::vector<QString> serverIds;
        // Both lists are in script order, so the comparison also catches ids that were swapped
        // between blocks.
        for (const auto& b : *stored.blocks) serverIds.push_back(QString::fromStdString(b.id.toString()));
        std::vector<QString> editorIds;
        for (const auto& b : controller->document().blocks()) editorIds.push_back(b.id());
        EXPECT_EQ(serverIds, editorIds);

        server.kill();
        setOnline(false);
        // The caret still stands at the end of the dialogue, so this extends its second line to
        // "Anyone at all? Hello?".
        type(field(), QStringLiteral(" Hello?"));
        save();
        EXPECT_EQ(queueState().pending.size(), 1u);
        server.restart();
        // The other device writes while this client still counts as offline. Going online first
        // could let the queued save through before there is anything to conflict with.
        changeElsewhere(created.id, "Nobody answers.");
        setOnline(true);
        // ASSERT works only in functions that return void, so this is an EXPECT and the first test
        // asserts the conflict again itself.
        EXPECT_TRUE(tessarine_testing::waitForServer([&] { return queueState().pendingConflict.has_value(); }));
        return created.id;
    }

    LocalServer server;
    const std::string email = "writer@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<tessarine_testing::SignedInClient> author;
    Project project;
    QTemporaryDir dir;
    std::shared_ptr<CacheStore> store;
    std::optional<StreamSink<bool>> connectivity;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ScriptEditorController> controller;
    QWidget window;
    // Owned by window as its child, though openEditor and TearDown delete it earlier.
    ScriptEditor* editor = nullptr;
    int saves = 0;
    bool saveFailed = false;
};

TEST_F(ScreenplayE2E, TypedSceneSavesInOrderAndKeepMineWinsTheConflict) {
    const UuidValue id = writeThenConflict();
    ASSERT_TRUE(queueState().pendingConflict);
    // The conflict names the document through its sceneId field.
    EXPECT_EQ(queueState().pendingConflict->sceneId, id);
    // true keeps the queued edit and puts it over the other device's text.
    container->read(writeQueueProvider.notifier()).resolveConflict(true);
    // An empty queue alone isn't enough: syncing must be over as well before the server is read.
    ASSERT_TRUE(
        tessarine_testing::waitForServer([&] { return queueState().pending.empty() && !queueState().syncing; }));
    EXPECT_EQ(serverBlocks(id).back().second, "Is anyone out there?\nAnyone at all? Hello?");
    screenshot(editor, QStringLiteral("screen_script.png"));
}

TEST_F(ScreenplayE2E, TakeTheirsDropsTheQueuedSaveAndReloadsTheirScript) {
    const UuidValue id = writeThenConflict();
    container->read(writeQueueProvider.notifier()).resolveConflict(false);
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return queueState().pending.empty(); }));
    EXPECT_EQ(serverBlocks(id).back().second, "Nobody answers.");
    // Read through the provider this time, to show that the studio's own view of the script
    // follows the server too.
    const auto reloaded = await(container->read(screenplayDocumentProvider(OptionalId(id)).future()));
    ASSERT_TRUE(reloaded && reloaded->blocks);
    EXPECT_EQ(reloaded->blocks->back().text, "Nobody answers.");
}

TEST_F(ScreenplayE2E, StageScriptNarrowToolbarAndCheckDialogScreenshots) {
    const ScreenplayDocument created =
        await(author->client.screenplay.createDocument(project.id, "Play", DateTime::now()));
    // A stage play arrives as the server keeps it; the profile travels with the document.
    QFile stagePlay(QDir::cleanPath(QStringLiteral(TESSARINE_TEST_DATA "/../e2e/data/stage_play.fdx")));
    ASSERT_TRUE(stagePlay.open(QIODevice::ReadOnly));
    const std::string xml = stagePlay.readAll().toStdString();
    const ScreenplayDocument play = await(ScreenplayActions::importFdx(*container, project.id, {}, xml));
    (void)created;
    openEditor(play.id);
    editor->focusElement(controller->document().blocks()[2].id());
    screenshot(editor, QStringLiteral("stage_script.png"));

    controller->insertBlockAt(0, ScriptElementType::dialogue);  // a speech without a cue
    // The block went in through the controller, past the editor, so the editor has to be told to
    // catch up.
    editor->refresh();
    // Launched rather than awaited, because the test has to photograph and close the dialog while
    // the check is still open.
    launch(QStringLiteral("test"), editor->checkScript());
    const auto dialogOpen = [&] {
        for (QObject* o : window.findChildren<QObject*>())
            if (dynamic_cast<TessarineDialog*>(o)) return true;
        return false;
    };
    ASSERT_TRUE(tessarine_testing::waitUntil(dialogOpen));
    screenshot(editor, QStringLiteral("check_dialog.png"));
    // The dialog's frame has no meta-object of its own: found by its C++ type, closed once.
    for (QObject* o : window.findChildren<QObject*>())
        if (auto* d = dynamic_cast<TessarineDialog*>(o); d && !d->isClosed()) {
            d->closeWith(std::nullopt);
            // The list was taken before the close and may now hold pointers to deleted objects, so
            // the loop stops here.
            break;
        }
    tessarine_testing::drainEvents();

    window.resize(460, 700);
    // The bare window has no layout, so narrowing it alone would leave the editor and its toolbar
    // at the old width.
    editor->resize(460, 700);
    tessarine_testing::drainEvents();
    EXPECT_TRUE(editor->toolbarIsNarrow());
    screenshot(editor, QStringLiteral("narrow_toolbar.png"));
}

}  // namespace
