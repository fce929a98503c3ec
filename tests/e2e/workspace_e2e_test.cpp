// The docking workspace against a real local server, in a window: tabs of a project's scenes and
// chapter opened, dragged into a split and back, maximised; the keys; the text of a closed tab
// saved before it goes; each project keeping its own tabs across switches and a restart; a
// damaged stored layout set aside; another client's change reloading a clean tab and asking
// about a dirty one.
//
// The scene tabs here hold a plain text editor that saves through the client when flushed: it
// stands in for the manuscript editor and speaks the same contract.

#include "local_server.h"
#include "test_wait.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/tests/live_reload_fakes.h"
#include "core/registry/registries.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_layout_store.h"
#include "features/workspace/workspace_section.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

using Author = tessarine_testing::SignedInClient;

// A scene's text in a plain editor; unsaved while modified, saved through the client on flush.
class PlainSceneEditor : public TabEditorHandle {
public:
    PlainSceneEditor(std::shared_ptr<Client> client, UuidValue sceneId, QPlainTextEdit* edit)
        : client_(std::move(client)), sceneId_(sceneId), edit_(edit) {}
    // A null pointer counts as nothing unsaved, so once the widget is gone flush() returns early
    // and never touches it.
    bool hasUnsavedChanges() const override { return edit_ && edit_->document()->isModified(); }
    QCoro::Task<void> flush() override {
        if (!hasUnsavedChanges()) co_return;
        // The text is copied out before the save suspends, because closing the tab may destroy the
        // widget while the request is still running.
        const std::string text = edit_->toPlainText().toStdString();
        // The content is JSON built by plain concatenation, so the text must hold no quotes,
        // backslashes or line breaks. The \n sits in a raw string and stays a two-character JSON
        // escape: "abc" becomes [{"insert":"abc\n"}].
        const std::string content = R"([{"insert":")" + text + R"(\n"}])";
        // The last argument is the length in UTF-8 bytes, not characters; "The harbour was quiet"
        // gives 21.
        co_await client_->projects.saveSceneContent(sceneId_, content, 1, 0, std::int64_t(text.size()));
        // The pointer is checked again because the widget can vanish during the save. A save that
        // throws never gets here, so the text stays marked as modified.
        if (edit_) edit_->document()->setModified(false);
    }

private:
    std::shared_ptr<Client> client_;
    UuidValue sceneId_;
    // Not owned: the widget belongs to whoever takes the TabContent, and QPointer turns null when
    // it is deleted, even while this handle lives on.
    QPointer<QPlainTextEdit> edit_;
};

// One account is signed in twice: the studio under test runs on a, while b only writes from
// outside. Preferences, cache folder, registries and clock live as long as the fixture; the
// container and window live for one run between start() and stop(), which is what makes a restart
// possible within one test.
class WorkspaceE2E : public ::testing::Test {
protected:
    void SetUp() override {
        a = std::make_shared<Author>(server.address());
        b = std::make_shared<Author>(server.address());
        await(server.registerAccount(a->client, email, password));
        a->signIn(email, password);
        b->signIn(email, password);  // the author's other machine
        Client& c = a->client;
        // makeProject() puts this profile into its requests, so it must be fetched before any
        // project is made. The result is dereferenced unchecked: setup relies on the profile
        // existing once the account is signed in.
        profile = *await(c.author.getAuthorProfile(a->session->currentSession()->authUserId));
        first = makeProject("First", 3);
        second = makeProject("Second", 1);
        // This must come before start(), whose initial load asks the server for the author's
        // current project and waits until the controller has one.
        await(c.projects.setAuthorCurrentProject(profile, first.project.id));

        KindSpec scene;
        scene.storedName = QStringLiteral("scene");
        scene.label = QStringLiteral("Scene");
        scene.icon = QStringLiteral("description_outlined");
        scene.tab = [this](ProviderContainer&, const TabContentRequest& request) {
            auto* edit = new QPlainTextEdit;
            // editorOf() finds the widget by this object name, so it has to be the tab id exactly.
            edit->setObjectName(request.tabId);
            // The aliasing constructor yields a pointer to the client that shares ownership of the
            // whole Author, so an editor that is still flushing keeps its session alive too.
            auto editor = std::make_shared<PlainSceneEditor>(std::shared_ptr<Client>(a, &a->client),
                                                             UuidValue::parse(request.targetId.toStdString()), edit);
            return TabContent{edit, editor};
        };
        // Kinds are added before start(), since the container receives the registries as a pointer
        // to const.
        registries->addKind(std::move(scene), QStringLiteral("test"));
        // Chapters open without an editor here: their tabs show the kind's name.
        KindSpec chapter;
        chapter.storedName = QStringLiteral("chapter");
        chapter.label = QStringLiteral("Chapter");
        chapter.icon = QStringLiteral("menu_book_outlined");
        registries->addKind(std::move(chapter), QStringLiteral("test"));
        registerWorkspace(*registries);
        start();
    }
    void TearDown() override { stop(); }

    // The records as the server returned them, ids included; the tests build tab ids and requests
    // from these.
    struct Made {
        Project project;
        Chapter chapter;
        std::vector<Scene> scenes;
    };
    // Each record needs the id or record of the one before it, so the calls run in the order
    // project, book, draft, chapter, scenes, each awaited. Scene names count from 1: three scenes
    // become "Scene 1" to "Scene 3".
    Made makeProject(const std::string& name, int scenes) {
        Client& c = a->client;
        Made made;
        made.project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = name}));
        const Book book = await(c.projects.createBook(NewBookRequest{.project = made.project, .title = "Book"}));
        const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "Draft", .bookId = book.id}));
        // The chapter is asked for without an initial scene, so that made.scenes lists just the
        // scenes created below.
        made.chapter = await(c.projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Chapter", .skipInitialScene = true}));
        for (int i = 0; i < scenes; ++i)
            made.scenes.push_back(*await(c.projects.createScene(
                NewSceneRequest{.chapterId = made.chapter.id, .name = "Scene " + std::to_string(i + 1)})));
        return made;
    }

    // A studio run: a container, the workspace section in a window, the dashboard beside it.
    void start() {
        auto client = std::shared_ptr<Client>(a, &a->client);
        // Copied so that the load below captures the id by value instead of reaching into the
        // fixture.
        const UuidValue profileId = profile.id;
        // Each run gets a fresh container and cache store, but over the same preferences, cache
        // folder and registries, so whatever a second run shows must have come from storage or the
        // server. The retry delay finishes at once, which spares the tests the waits between fetch
        // attempts.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            cacheStoreProvider.overrideWithValue(std::make_shared<CacheStore>(cacheDir.path())),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            liveUpdateClockProvider.overrideWithValue(clock),
            initialLoadProvider.overrideWith([client, profileId](Ref) -> QCoro::Task<std::optional<Project>> {
                // The server is asked each time the provider is rebuilt, which is how switchTo()
                // brings in another project after invalidating it.
                co_return co_await client->projects.getAuthorCurrentProject(profileId);
            }),
        });
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        // The window owns the section through its Qt parent. The raw pointer is valid from here
        // until stop() and is set anew by the next start().
        section = new WorkspaceSection(*container, window.get());
        section->setGeometry(window->rect());
        dashboard = new QWidget(window.get());
        dashboard->setGeometry(window->rect());
        dashboard->hide();
        window->show();
        // This read makes sure the live reload provider exists before a test relies on notices
        // from the server.
        container->read(liveReloadProvider);
        // A failed ASSERT leaves only this function. After a restart inside a test, the test body
        // would carry on past a start() that failed here.
        ASSERT_TRUE(waitForServer([&] { return controller().projectId().has_value(); }));
    }
    void stop() {
        // The window goes first because the section in it was built on a reference to the
        // container. Calling stop() again is harmless, as resetting an empty pointer does nothing;
        // TearDown does so after a test that has stopped by itself.
        window.reset();
        container.reset();
    }

    WorkspaceController& controller() { return section->controller(); }
    QString id(const char* kind, const UuidValue& target) { return tabOf(kind, target); }
    void openScene(const Scene& s) {
        controller().openTab(WorkspaceTab(QStringLiteral("scene"), QString::fromStdString(s.id.toString()),
                                          QString::fromStdString(s.title)));
    }
    void openChapter(const Chapter& ch) {
        controller().openTab(WorkspaceTab(QStringLiteral("chapter"), QString::fromStdString(ch.id.toString()),
                                          QString::fromStdString(ch.title)));
    }
    // The events are delivered synchronously with sendEvent, so a test can check the result on the
    // next line. They go to the dock area unless another widget is named.
    void key(int code, Qt::KeyboardModifiers mods, QWidget* to = nullptr) {
        QKeyEvent press(QEvent::KeyPress, code, mods);
        QCoreApplication::sendEvent(to ? to : section->dockArea(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, mods);
        QCoreApplication::sendEvent(to ? to : section->dockArea(), &release);
    }
    // The tab must be open with its content built, as contentFor() is dereferenced. The search
    // covers descendants of that content and gives null when none bears the tab id as its name.
    QPlainTextEdit* editorOf(const QString& tabId) {
        return qobject_cast<QPlainTextEdit*>(controller().contentFor(tabId)->findChild<QPlainTextEdit*>(tabId));
    }
    std::string serverText(const Scene& s) { return await(a->client.projects.getSceneContent(s.id)).value_or(""); }
    void switchTo(const Made& made) {
        // The server must know the new choice before the provider is invalidated, or the reload
        // would fetch the old project again.
        await(a->client.projects.setAuthorCurrentProject(profile, made.project.id));
        container->invalidate(initialLoadProvider);
        // The controller holds project ids in lower case; without the conversion the wait below
        // could run out on a mere difference of case.
        const QString want = QString::fromStdString(made.project.id.toString()).toLower();
        ASSERT_TRUE(waitForServer([&] { return controller().projectId() == want; }));
        tessarine_testing::drainEvents();
    }
    void shot(const char* name) {
        QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
        EXPECT_TRUE(
            window->grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name))));
    }

    // Declared first and so destroyed last: the clients, container and window below are all gone
    // before the server is.
    LocalServer server;
    const std::string email = "desk@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<Author> a, b;
    AuthorProfile profile;
    Made first, second;
    QTemporaryDir cacheDir;
    QTemporaryDir prefsDir;
    // Declared after prefsDir, whose path the initialiser uses. The container gets a raw pointer
    // to this store, so the store has to outlive every run.
    std::unique_ptr<PreferenceStore> prefs =
        std::make_unique<PreferenceStore>(prefsDir.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    WorkspaceSection* section = nullptr;
    QWidget* dashboard = nullptr;
};

TEST_F(WorkspaceE2E, TabsSplitMaximiseAndAnswerTheKeys) {
    for (const Scene& s : first.scenes) openScene(s);
    openChapter(first.chapter);
    tessarine_testing::drainEvents();
    DockArea* area = section->dockArea();
    ASSERT_EQ(area->groupCount(), 1);
    const QString third = id("scene", first.scenes[2].id);

    // Onto the right edge, and back into the first group. While the drag is over the edge, the
    // overlay shows where the tab would go.
    const QPoint rightEdge(area->width() - 3, area->height() / 2);
    // The point lies 3 pixels inside the right edge at half height, which asks for a split to the
    // right rather than a move into the existing group.
    area->showDropZone(rightEdge, third);
    EXPECT_TRUE(area->isDropZoneShown());
    // A zone starting beyond the first third shows that the overlay marks the right-hand side and
    // not the whole area.
    EXPECT_GT(area->dropTargetAt(rightEdge, third).zone.left(), area->width() / 3);
    shot("workspace_e2e_drop_zone");
    area->hideDropZone();
    ASSERT_TRUE(area->dropTab(third, rightEdge));
    tessarine_testing::drainEvents();
    EXPECT_EQ(area->groupCount(), 2);
    shot("workspace_e2e_two_groups");
    QTabBar* bar = area->tabBarFor(id("scene", first.scenes[0].id));
    // dropTab() takes points in dock area coordinates, so the centre of the tab bar is mapped
    // there first. Dropping on the bar joins that group, and the group left empty disappears.
    ASSERT_TRUE(area->dropTab(third, bar->mapTo(area, bar->rect().center())));
    tessarine_testing::drainEvents();
    EXPECT_EQ(area->groupCount(), 1);

    area->toggleMaximized(third);
    EXPECT_TRUE(controller().layout().maximizedArea());
    area->toggleMaximized(third);
    EXPECT_FALSE(controller().layout().maximizedArea());

    // The keys follow the area order, whatever the drag left it as.
    std::vector<QString> order;
    for (DockNode* item : controller().layout().items()) order.push_back(item->id);
    ASSERT_EQ(order.size(), 4u);
    controller().jumpTo(0);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(controller().activeTabId(), order[1]);
    // Qt reports Shift+Tab as Key_Backtab, so that code is sent together with the shift modifier.
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller().activeTabId(), order[0]);
    // Going back from the first of four tabs wraps round to the last, order[3].
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller().activeTabId(), order[3]);
    // The digit keys count from 1 while jumpTo() and order count from 0, so Ctrl+2 means order[1].
    // That tab is then the active one that Ctrl+W closes.
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(controller().activeTabId(), order[1]);
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(controller().isTabOpen(order[1]));

    // On the dashboard the workspace's keys rest.
    section->hide();
    dashboard->show();
    const int open = int(controller().layout().items().size());
    // The key is sent to the dashboard, a sibling of the section, so the unchanged number of tabs
    // shows that the workspace does not react from there.
    key(Qt::Key_W, Qt::ControlModifier, dashboard);
    EXPECT_EQ(int(controller().layout().items().size()), open);
}

TEST_F(WorkspaceE2E, TypedTextIsSavedWhenItsTabCloses) {
    openScene(first.scenes[0]);
    tessarine_testing::drainEvents();
    const QString tab = id("scene", first.scenes[0].id);
    QPlainTextEdit* edit = editorOf(tab);
    ASSERT_TRUE(edit);
    edit->setFocus();
    for (QChar ch : QStringLiteral("The harbour was quiet")) {
        // Qt's codes for ASCII letters are those of the capitals: 'h' is sent as 72, Key_H. What
        // gets inserted is the text argument of the event, so the case is kept.
        const int code = ch.unicode() < 128 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &press);
    }
    ASSERT_TRUE(controller().hasUnsavedChanges(tab));
    // Sent to the editor instead of the dock area, since the shortcut has to work while the author
    // is typing.
    key(Qt::Key_W, Qt::ControlModifier, edit);
    EXPECT_FALSE(controller().isTabOpen(tab));
    // The tab is gone at once but its save runs on, so the server is read only when no flush is
    // pending.
    ASSERT_TRUE(waitForServer([&] { return controller().pendingFlushes() == 0; }));
    EXPECT_NE(serverText(first.scenes[0]).find("The harbour was quiet"), std::string::npos);
}

TEST_F(WorkspaceE2E, EachProjectKeepsItsTabsAcrossSwitchesAndARestart) {
    for (const Scene& s : first.scenes) openScene(s);
    tessarine_testing::drainEvents();
    DockArea* area = section->dockArea();
    ASSERT_TRUE(area->dropTab(id("scene", first.scenes[1].id), QPoint(area->width() - 3, area->height() / 2)));
    tessarine_testing::drainEvents();
    // The layout is kept in written form, so one string comparison later covers the whole
    // arrangement, split included.
    const QString arrangement = writeLayoutV1(controller().layout());

    switchTo(second);
    EXPECT_TRUE(controller().layout().isEmpty());
    openScene(second.scenes[0]);
    switchTo(first);
    EXPECT_EQ(writeLayoutV1(controller().layout()), arrangement);
    switchTo(second);
    EXPECT_TRUE(controller().isTabOpen(id("scene", second.scenes[0].id)));
    // The first project is made current again because the restart loads whichever project the
    // server holds as current.
    switchTo(first);

    stop();
    start();
    EXPECT_EQ(writeLayoutV1(controller().layout()), arrangement);
    EXPECT_EQ(controller().activeTabId(), id("scene", first.scenes[0].id));
    EXPECT_EQ(section->dockArea()->groupCount(), 2);
}

TEST_F(WorkspaceE2E, ADamagedStoredLayoutOpensEmptyAndIsKeptAside) {
    openScene(first.scenes[0]);
    // The first project is left before its stored value is replaced, so that coming back has to
    // read the damaged text.
    switchTo(second);
    const QString project = QString::fromStdString(first.project.id.toString()).toLower();
    // The x after the closing brace is enough to make the whole value invalid JSON.
    const QString damaged = QStringLiteral("{\"layout\":\"V1:9:garbage\",\"tabs\":[]}x");
    prefs->setString(WorkspaceLayoutStore::keyFor(project), damaged);
    switchTo(first);
    EXPECT_TRUE(controller().layout().isEmpty());
    // The text set aside must equal the damaged one exactly, so nothing the author had is lost or
    // rewritten.
    EXPECT_EQ(prefs->getString(WorkspaceLayoutStore::damagedKeyFor(project)), damaged);
}

TEST_F(WorkspaceE2E, AnotherClientsChangeReloadsACleanTabAndAsksAboutADirtyOne) {
    openScene(first.scenes[0]);
    openScene(first.scenes[1]);
    tessarine_testing::drainEvents();
    const QString clean = id("scene", first.scenes[0].id), dirty = id("scene", first.scenes[1].id);
    // Each tab is brought to the front before its editor is asked for, as editorOf() needs the
    // content to be there.
    controller().jumpTo(0);
    tessarine_testing::drainEvents();
    ASSERT_TRUE(editorOf(clean));
    controller().jumpTo(1);
    tessarine_testing::drainEvents();
    editorOf(dirty)->setPlainText(QStringLiteral("mine, not saved"));
    // setPlainText() leaves the document unmodified, so the mark is set by hand; without it this
    // tab would count as clean and be reloaded without a question.
    editorOf(dirty)->document()->setModified(true);

    // Writes through b, the same author's other session, in the same JSON form the editor's flush
    // uses.
    const auto save = [&](const Scene& s, const std::string& text) {
        const std::string content = R"([{"insert":")" + text + R"(\n"}])";
        await(b->client.projects.saveSceneContent(s.id, content, 1, 0, std::int64_t(text.size())));
    };
    // The stream may take a moment to connect: write until the first notice arrives.
    ASSERT_TRUE(waitForServer([&] {
        save(first.scenes[0], "from elsewhere");
        return waitUntil([&] { return controller().reloadCounter(clean) > 0; }, std::chrono::seconds(2));
    }));
    EXPECT_EQ(currentShellMessage(section), QStringLiteral("Scene updated elsewhere \u2014 reloaded."));

    save(first.scenes[1], "from elsewhere too");
    ASSERT_TRUE(
        waitForServer([&] { return currentShellMessage(section).contains(QStringLiteral("Reload to discard")); }));
    // The counter stays at 0 while the question is open; it goes to 1 only once the message's
    // action is triggered.
    EXPECT_EQ(controller().reloadCounter(dirty), 0);
    EXPECT_TRUE(triggerShellMessageAction(section));
    EXPECT_EQ(controller().reloadCounter(dirty), 1);
}

}  // namespace
