// The scene and chapter editor against a real local server: typing, autosave and Ctrl+S, a server
// that dies mid-word, a tab closed while it is down, the main window closed within the autosave
// delay, a footnote, and spelling from the shipped word list.

#include "local_server.h"
#include "test_wait.h"

#include "features/manuscript/document_editor.h"
#include "features/manuscript/footnote_dialog.h"
#include "features/manuscript/rich_spell_checker.h"
#include "features/manuscript/spellcheck_panel.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/tests/test_async.h"
#include "shell/main_screen/main_screen.h"

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;
namespace rte = rich_text_editor;
using Author = tessarine_testing::SignedInClient;

// The folder hangs off the executable's directory, not the working directory, so the pictures land
// in the same place wherever the test is started from. mkpath makes missing parents and succeeds
// when the folder already exists.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    const QString folder = QStringLiteral("screenshots/manuscript_e2e");
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// grab() renders the widget itself, so nothing has to be on top of the screen. The ASSERT returns
// from this helper alone: a failed save marks the test as failed, but the caller carries on with
// its next line.
void saveScreenshot(QWidget& widget, const QString& name) {
    tessarine_testing::drainEvents();
    ASSERT_TRUE(widget.grab().save(screenshotPath(name)));
}

// Words typed one at a time at the end of the scene, as an author would.
void typeWords(rte::RichController& c, int count, const QString& stem) {
    for (int i = 0; i < count; ++i) {
        // The document ends with a newline, so length() - 1 is the place just before it. The
        // position is worked out again for each word because the previous one made the document
        // longer. With stem "tide" and count 3 this appends " tide0 tide1 tide2".
        c.replaceText(c.document().length() - 1, 0, QStringLiteral(" %1%2").arg(stem).arg(i), std::nullopt);
        // Runs at words 0, 50, 100 and so on, so that timers and repaints get a turn during a long
        // run of typing, as they would with a real author.
        if (i % 50 == 0) QCoreApplication::processEvents();
    }
}

// Counts occurrences of the stem in the raw JSON, not whole words: "tide0 tide1" gives 2 for
// "tide". The stem must therefore not turn up in the scene's other text or in the JSON's own keys.
// A word split over two inserts would not be found.
int wordsIn(const std::string& deltaJson, const QString& stem) {
    const QString text = QString::fromStdString(deltaJson);
    int n = 0;
    for (qsizetype at = text.indexOf(stem); at >= 0; at = text.indexOf(stem, at + 1)) ++n;
    return n;
}

// The window the studio gives an editor: its toolbar finds the editor texts there.
struct HostWindow : QWidget {
    QHBoxLayout* row = new QHBoxLayout(this);
    HostWindow() { rte::installRichLocalizations(this, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US"))); }
};

// Runs a fresh server, account and three-scene chapter for each test. Members are destroyed in
// reverse order, so the container goes before the preferences, cache, client and server it works
// with. Editors are locals of the tests and so are gone before any of these.
class ManuscriptE2e : public ::testing::Test {
protected:
    LocalServer server;
    HostWindow window;
    std::shared_ptr<Author> author;
    std::shared_ptr<Client> client;
    QTemporaryDir dataDir;
    // The container gets this as a raw pointer, so it has to outlive the container.
    std::unique_ptr<PreferenceStore> prefs;
    std::shared_ptr<CacheStore> store;
    std::unique_ptr<ProviderContainer> container;
    Chapter chapter;
    std::vector<Scene> scenes;

    void SetUp() override {
        const std::string email = "manuscript@example.com";
        const std::string password = "a long enough password";
        author = std::make_shared<Author>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        // An aliasing pointer: it points at the client inside author but shares ownership of the
        // whole Author, so the client cannot outlive the object that holds it.
        client = std::shared_ptr<Client>(author, &author->client);
        const auto profile = *await(client->author.getAuthorProfile(author->session->currentSession()->authUserId));
        const Project project =
            await(client->projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Novel"}));
        const Book book = await(client->projects.createBook(NewBookRequest{.project = project, .title = "Book"}));
        const Draft draft = await(client->projects.createDraft(NewDraftRequest{.name = "Draft", .bookId = book.id}));
        // Without skipInitialScene the chapter could hold a scene besides the three made below,
        // and the tests address scenes by index: 0 is Arrival, 1 is Storm, 2 is Morning.
        chapter = await(client->projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Harbour", .skipInitialScene = true}));
        RecordList<Scene> list;
        for (const char* name : {"Arrival", "Storm", "Morning"}) {
            auto scene = await(client->projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = name}));
            ASSERT_TRUE(scene);
            scenes.push_back(*scene);
            list.push_back(*scene);
        }
        // The outline in openChapterTab is built from this local record, so the new scenes have to
        // be put into it here.
        chapter.scenes = list;
        startStudio();
    }

    // The studio's state on this run's data folders (cache, queue, preferences). With a main
    // screen, the author's profile never arrives, which leaves the screen on its splash.
    void startStudio(bool withMainScreen = false) {
        // Replacing the store destroys the previous one while an older container would still point
        // at it. A test that starts the studio a second time resets the container first.
        prefs = std::make_unique<PreferenceStore>(dataDir.filePath(QStringLiteral("prefs.ini")));
        // One second keeps the waits short, yet leaves a gap after typing in which a test can act
        // before autosave does.
        prefs->setInt(QString::fromLatin1(preference_keys::kAutoSaveDelaySeconds), 1);
        QDir().mkpath(dataDir.filePath(QStringLiteral("cache")));
        store = std::make_shared<CacheStore>(dataDir.filePath(QStringLiteral("cache")));
        std::vector<Override> overrides{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWithValue(client),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(true); }),
        };
        if (withMainScreen)
            overrides.push_back(
                authorProfileProvider.overrideWith([never = profileNeverArrives](Ref) { return never.task(); }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // Nothing completes this, so a provider waiting on its task stays in its loading state.
    tessarine_studio::testing::Completer<AuthorProfile> profileNeverArrives;

    // The caller owns the editor although the window is its Qt parent; deleting it first takes it
    // out of the window. If loading times out, the EXPECT records a failure and the editor is
    // still returned.
    std::unique_ptr<DocumentEditor> openChapterTab(DocumentEditorHooks hooks = {}) {
        auto editor = makeDocumentEditor(
            *container,
            DocumentEditorConfig{std::nullopt, ChapterOutline::of(chapter),
                                 QStringLiteral("chapter:") + QString::fromStdString(chapter.id.toString())},
            std::move(hooks), &window);
        window.row->addWidget(editor.get());
        window.resize(1100, 800);
        window.show();
        // The tests dereference existingController() right after this call, so each scene must
        // have loaded first.
        EXPECT_TRUE(waitForServer([&] {
            for (const auto& s : scenes)
                if (!editor->state().isLoaded(s.id)) return false;
            return true;
        }));
        return editor;
    }

    // Asks the server directly, past the editor and the queue, so it needs the server running. A
    // scene without content reads as an empty string, which fails a comparison instead of
    // dereferencing an empty optional.
    std::string serverContent(const Scene& scene) {
        return await(client->projects.getSceneContent(scene.id)).value_or(std::string());
    }
};

TEST_F(ManuscriptE2e, EveryWordReachesTheServerThroughSavesAServerCrashAndAClosedTab) {
    auto editor = openChapterTab();
    DocumentEditorState& state = editor->state();
    // These references belong to the open editor's state and must not be used after editor.reset()
    // below.
    rte::RichController& second = *state.existingController(scenes[1].id);
    rte::RichController& third = *state.existingController(scenes[2].id);

    typeWords(second, 500, QStringLiteral("tide"));
    // What the scene's focus handler reports (a window under a bare X server may never get focus).
    state.onSceneFocused(scenes[2].id);
    ASSERT_EQ(state.focusedSceneId(), scenes[2].id);
    typeWords(third, 8, QStringLiteral("gull"));
    // Eight words in the focused scene give "(+8)"; the 500 typed into the other scene are not
    // part of the figure.
    ASSERT_TRUE(waitForServer([&] { return editor->statusLabel()->text() == QStringLiteral("Unsaved changes (+8)"); }))
        << editor->statusLabel()->text().toStdString();
    saveScreenshot(*editor, QStringLiteral("chapter_dirty.png"));
    QTest::keyClick(editor->sceneEditor(scenes[2].id), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitForServer([&] { return !state.hasUnsavedChanges(); }));
    EXPECT_EQ(editor->statusLabel()->text(), QStringLiteral("All changes saved"));
    saveScreenshot(*editor, QStringLiteral("chapter_saved.png"));
    // Starts at 1 because nothing was typed into scene 0. The stored text must equal the
    // controller's delta exactly, not just hold the right words.
    for (int i = 1; i < 3; ++i) {
        rte::RichController& c = *state.existingController(scenes[i].id);
        EXPECT_EQ(serverContent(scenes[i]), rte::dumpJson(c.document().toDelta().toJson())) << "scene " << i;
    }
    EXPECT_EQ(wordsIn(serverContent(scenes[1]), QStringLiteral("tide")), 500);

    // The server dies half-way through a word; the author goes on writing, then closes the tab.
    second.replaceText(second.document().length() - 1, 0, QStringLiteral(" half"), std::nullopt);
    server.kill();
    second.replaceText(second.document().length() - 1, 0, QStringLiteral("way"), std::nullopt);
    // Makes wave0 to wave198, a count different from the 500 "tide" words so that the two runs
    // cannot be confused.
    typeWords(second, 199, QStringLiteral("wave"));
    // Refused: "Not saved" and retried; no answer at all: queued on disk.
    ASSERT_TRUE(waitForServer(
        [&] { return state.statusOf(scenes[1].id).lastError || container->read(writeQueueProvider).count() > 0; }));
    saveScreenshot(*editor, QStringLiteral("server_down.png"));
    // Completes with the server down, because a write kept in the queue on disk counts as saved
    // for the editor.
    await(editor->flushDirtyScenes());
    EXPECT_FALSE(editor->hasUnsavedChanges());
    // On disk in the offline queue: saved here, not on the server.
    ASSERT_GE(container->read(writeQueueProvider).count(), 1u);
    EXPECT_TRUE(waitForServer([&] {
        return editor->statusLabel()->text() == QStringLiteral("Saved on this computer — waiting for the server");
    })) << editor->statusLabel()->text().toStdString();
    saveScreenshot(*editor, QStringLiteral("server_down_queued.png"));
    // The queue lives in the container, not in the editor, so the waiting write has to survive the
    // closed tab.
    editor.reset();
    EXPECT_GE(container->read(writeQueueProvider).count(), 1u);

    server.restart();
    await(container->read(writeQueueProvider.notifier()).flush());
    EXPECT_FALSE(container->read(writeQueueProvider).lastError);
    const std::string saved = serverContent(scenes[1]);
    EXPECT_EQ(wordsIn(saved, QStringLiteral("tide")), 500);
    // " half" was typed before the kill and "way" after it, so one "halfway" shows that both sides
    // of the crash were joined in the replayed text.
    EXPECT_EQ(wordsIn(saved, QStringLiteral("halfway")), 1);
    EXPECT_EQ(wordsIn(saved, QStringLiteral("wave")), 199);
}

TEST_F(ManuscriptE2e, ASentenceTypedJustBeforeTheMainWindowClosesIsOnTheServerAfterTheNextStart) {
    // With the server up the close saves it; with the server gone it waits on disk for the next run.
    for (const bool serverUp : {true, false}) {
        SCOPED_TRACE(serverUp ? "server up" : "server down");
        // The scene keeps the first round's sentence during the second, so each round needs its
        // own text; otherwise the last check could pass on what was saved before.
        const QString sentence =
            serverUp ? QStringLiteral("The ferry left without her.") : QStringLiteral("The lighthouse kept its watch.");
        container.reset();
        startStudio(true);
        window.show();
        auto editor = openChapterTab();
        // The main screen of the studio, in the window.
        auto screen = std::make_unique<MainScreen>(*container, &window);
        screen->hide();
        rte::RichController& first = *editor->state().existingController(scenes[0].id);
        first.replaceText(0, 0, sentence, std::nullopt);
        ASSERT_TRUE(waitForServer([&] { return editor->hasUnsavedChanges(); }));
        if (!serverUp) server.kill();
        // Within the autosave delay: only the close itself can save the sentence.
        EXPECT_FALSE(window.close());
        ASSERT_TRUE(waitForServer([&] { return !window.isVisible(); }));
        EXPECT_FALSE(editor->hasUnsavedChanges());
        // The screen and the editor were both built on *container, so they go before it does.
        screen.reset();
        editor.reset();
        container.reset();

        if (!serverUp) server.restart();
        startStudio();  // the same data folders
        // The new container reads the queue from the same cache folder; flushing it here sends
        // what the last run left, without waiting for a retry.
        await(container->read(writeQueueProvider.notifier()).flush());
        EXPECT_NE(serverContent(scenes[0]).find(sentence.toStdString()), std::string::npos);
    }
}

TEST_F(ManuscriptE2e, AFootnoteIsAddedThroughItsDialogAndSaved) {
    DocumentEditorHooks hooks;
    // Stands in for the modal prompt: the dialog is filled in, shown without blocking and read
    // back, so no nested event loop waits for a click.
    hooks.promptFootnote = [](QWidget* parent, const QString& initial) -> std::optional<QString> {
        FootnoteDialog dialog(initial, parent);
        dialog.field()->setPlainText(QStringLiteral("Logged by the harbour master."));
        dialog.show();
        saveScreenshot(dialog, QStringLiteral("footnote_dialog.png"));
        return dialog.text();
    };
    auto editor = openChapterTab(std::move(hooks));
    DocumentEditorState& state = editor->state();
    rte::RichController& first = *state.existingController(scenes[0].id);
    first.replaceText(0, 0, QStringLiteral("The boat came back at dawn."), std::nullopt);
    // insertFootnote() and saveFocusedSceneNow() are given no scene, so the focus has to be set
    // before either is called.
    state.onSceneFocused(scenes[0].id);
    // Offsets 4 to 8 select "boat": "The " takes 0 to 3, and the end is exclusive.
    first.updateSelection(rte::TextSelection::range(4, 8));
    editor->insertFootnote();
    state.saveFocusedSceneNow();
    ASSERT_TRUE(waitForServer([&] { return !state.hasUnsavedChanges(); }));
    const std::string saved = serverContent(scenes[0]);
    EXPECT_NE(saved.find(R"("footnote":"Logged by the harbour master.")"), std::string::npos) << saved;
    EXPECT_EQ(saved, rte::dumpJson(first.document().toDelta().toJson()));
}

TEST_F(ManuscriptE2e, AMisspeltWordIsUnderlinedListedAndLearnClearsItWithTheShippedWordList) {
    // Checked first so that a word list not copied beside the executable fails here by name, not
    // as a timeout further down.
    ASSERT_TRUE(
        QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/dictionaries/en_words.txt")));
    // Written straight to the server before the tab opens, so the checker meets the misspelling in
    // loaded text, not in typed text.
    await(client->projects.saveSceneContent(scenes[0].id, R"([{"insert":"The harbor was quiet that mornnig.\n"}])", 6,
                                            6, 30));
    auto editor = openChapterTab();
    auto* panel = new SpellcheckPanel(SpellPanelServices::shared(), &window);
    panel->setFixedWidth(280);
    window.row->addWidget(panel);
    // The panel's 280 added to the 1100 set by openChapterTab, so the editor keeps about the same
    // width.
    window.resize(1380, 800);
    panel->attach(&editor->state());
    RichSpellChecker* checker = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        // Fetched again on each poll, since it may be null until a checker is active. Exactly one
        // card is required, so "harbor" has to pass as a known word.
        checker = editor->state().activeSpellChecker();
        return checker && !checker->pending() && panel->cardCount() == 1;
    })) << (checker ? checker->errors().size() : 99)
        << " errors, pending " << (checker && checker->pending()) << ", cards " << panel->cardCount();
    EXPECT_EQ(checker->wordFor(checker->errors()[0]), QStringLiteral("mornnig"));
    saveScreenshot(window, QStringLiteral("spelling.png"));
    // With a single card there is a single "learn" button to find.
    panel->findChild<QPushButton*>(QStringLiteral("learn"))->click();
    // Learning the word has to clear both the checker's error and the panel's card, so the wait
    // covers the two together.
    ASSERT_TRUE(waitForServer([&] { return checker->errors().empty() && panel->cardCount() == 0; }));
}

}  // namespace
