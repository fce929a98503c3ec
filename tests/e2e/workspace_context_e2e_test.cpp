// The corkboard and the plot grid against a real local server, in a window: a draft's cards in
// their order, a synopsis and the status "Revised" written to the server; a plot thread with the
// first colour and a cell's note written to the server; the context toolbar shown only beside a
// scene or chapter tab.

#include "local_server.h"
#include "test_wait.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/workspace/context/context_toolbar.h"
#include "features/workspace/context/corkboard_view.h"
#include "features/plot/plot_grid_view.h"
#include "features/plot/register_plot.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

using Author = tessarine_testing::SignedInClient;

// Lower case gives ids one fixed spelling, so that they can be compared as text with the ids in
// tab names and in the toolbar's target.
QString idText(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Searches every widget of the application, as the tests hold no pointer to a dialog that the
// studio opens itself. A dialog already closed can still exist as a widget for a while, so closed
// and hidden ones are passed over. The first match wins: the tests keep one dialog open at a time.
TessarineDialog* openDialog() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = dynamic_cast<TessarineDialog*>(w); d && !d->isClosed() && d->isVisible()) return d;
    return nullptr;
}

// Looks through all descendants, not just direct children, and needs the exact label. Gives null
// when no button carries it.
QPushButton* buttonOf(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// For plain widgets such as a label or a grid cell, which have no click() of their own. Both
// events go straight to the widget with sendEvent, so its handlers have run when this returns. The
// ASSERT leaves only this helper; the calling test goes on, with the failure recorded.
void click(QWidget* w) {
    ASSERT_TRUE(w) << "nothing to click";
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    // At release the left button is the cause of the event but no longer held, hence NoButton as
    // the held state, where the press has LeftButton for both.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// Googletest builds a new fixture object for each test, so the server object, cache folder,
// preferences and seeded project are not shared between the two tests.
class WorkspaceContextE2E : public ::testing::Test {
protected:
    // Seeds the server through the author's client before any studio object exists, so the
    // studio's first load already finds the whole draft. The steps depend on each other: the
    // session gives the profile, the profile the project, then book, draft, chapter and scenes.
    void SetUp() override {
        author = std::make_shared<Author>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        Client& c = author->client;
        profile = *await(c.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Harbour"}));
        const Book book = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Book"}));
        // The tests count cards and columns exactly, so the draft must hold only the chapters and
        // scenes made here.
        draft = await(c.projects.createDraft(
            NewDraftRequest{.name = "Second Draft", .bookId = book.id, .skipInitialContent = true}));
        arrival = await(c.projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Arrival", .skipInitialScene = true}));
        // The vector keeps the order of creation: 0 Ferry, 1 Quay, 2 Storm. The move below changes
        // the order on the server only, so Storm stays scenes[2] here while it is the second scene
        // of the chapter.
        for (const char* title : {"Ferry", "Quay", "Storm"})
            scenes.push_back(*await(c.projects.createScene(NewSceneRequest{.chapterId = arrival.id, .name = title})));
        // "Storm" moves up before "Quay": the cards follow sortOrder.
        await(c.projects.reorderScene(scenes[2].id, true));
        // A chapter without scenes: it must add neither a card to the corkboard nor a column to
        // the grid.
        await(c.projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Departure", .skipInitialScene = true}));
        // Must come before the container is used, since the initial load below asks the server for
        // the author's current project.
        await(c.projects.setAuthorCurrentProject(profile, project.id));

        registerWorkspace(*registries);
        registerPlot(*registries);  // the plot grid tab
        // Shares ownership of the whole Author while pointing at its client member, so whoever
        // holds this pointer also keeps the session's owner alive.
        auto client = std::shared_ptr<Client>(author, &author->client);
        const UuidValue profileId = profile.id;
        // The preference store goes in as a bare pointer and stays owned by the fixture, so it has
        // to outlive the container. The retry delay finishes at once, so a fetch that is tried
        // again does not slow the test.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            cacheStoreProvider.overrideWithValue(std::make_shared<CacheStore>(cacheDir.path())),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            initialLoadProvider.overrideWith([client, profileId](Ref) -> QCoro::Task<std::optional<Project>> {
                co_return co_await client->projects.getAuthorCurrentProject(profileId);
            }),
        });
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        // The window is the parent and deletes the section, so the fixture keeps only a plain
        // pointer, valid until the window is reset.
        section = new WorkspaceSection(*container, window.get());
        section->setGeometry(window->rect());
        window->show();
        // The project loads asynchronously; a test may open tabs only once the controller knows
        // its project.
        ASSERT_TRUE(waitForServer([&] { return controller().projectId().has_value(); }));
    }
    // The window goes first: its section was built on a reference to the container and must not
    // outlive it.
    void TearDown() override {
        window.reset();
        container.reset();
    }

    WorkspaceController& controller() { return section->controller(); }
    void openDraftTab(const QString& kind, const QString& title) {
        controller().openTab(WorkspaceTab(kind, idText(draft.id), title));
        tessarine_testing::drainEvents();
    }
    // The tab's view as shown now (a live update may build the tab afresh).
    template <typename View>
    View* viewOf(const QString& kind) {
        // The title is left empty though the tab was opened with one: the lookup goes by the tab's
        // id, which has to come from kind and draft alone.
        QWidget* content = controller().contentFor(WorkspaceTab(kind, idText(draft.id), QString()).id());
        return content ? content->findChild<View*>() : nullptr;
    }
    // Asks the server afresh on each call, past the studio's own state, so it proves that a write
    // has arrived. The result is empty when the chapter or its scenes are absent, so callers check
    // the size before they index.
    std::vector<Scene> serverScenes() {
        for (const Chapter& ch : await(author->client.projects.getChaptersAndScenesForDraft(draft.id)))
            if (ch.id == arrival.id && ch.scenes) return std::vector<Scene>(ch.scenes->begin(), ch.scenes->end());
        return {};
    }
    // Pending events run first so that the picture shows the settled window. A failed save marks
    // the test as failed but lets it go on.
    void screenshot(const char* name) {
        tessarine_testing::drainEvents();
        QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
        EXPECT_TRUE(window->grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name))));
    }

    // Members are destroyed in reverse order, so the server, declared first, goes last.
    LocalServer server;
    const std::string email = "cork@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<Author> author;
    AuthorProfile profile;
    Project project;
    Draft draft;
    Chapter arrival;
    std::vector<Scene> scenes;
    QTemporaryDir cacheDir;
    QTemporaryDir prefsDir;
    // Must stand after prefsDir, whose path its initializer uses.
    std::unique_ptr<PreferenceStore> prefs =
        std::make_unique<PreferenceStore>(prefsDir.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    WorkspaceSection* section = nullptr;
};

TEST_F(WorkspaceContextE2E, CorkboardCardsWriteSynopsisAndStatus) {
    openDraftTab(QStringLiteral("corkboard"), QStringLiteral("Corkboard \u2014 Second Draft"));
    auto board = [&] { return viewOf<CorkboardView>(QStringLiteral("corkboard")); };
    ASSERT_NE(board(), nullptr);
    // The view can exist before its scenes have arrived, so the number of cards is awaited, not
    // just the view.
    ASSERT_TRUE(waitForServer([&] { return board() && board()->cards().size() == 3; }));
    std::vector<QString> titles;
    for (SceneCard* card : board()->cards()) titles.push_back(card->header()->toolTip());
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Ferry"), QStringLiteral("Storm"), QStringLiteral("Quay")}));
    EXPECT_FALSE(section->contextToolbar()->isVisible());  // not beside a corkboard

    // This pointer serves only until the save; after that the card is looked up again by its
    // index, as the board may have been rebuilt.
    SceneCard* storm = board()->cards()[1];
    click(storm->synopsis());
    ASSERT_TRUE(storm->isEditing());
    // The spaces at both ends are deliberate: the server must receive the text without them.
    storm->editor()->setPlainText(QStringLiteral("  The squall hits the ferry mid-crossing.  "));
    storm->saveButton()->click();
    ASSERT_TRUE(waitForServer([&] {
        const auto s = serverScenes();
        return s.size() == 3 && s[1].summary == std::optional<std::string>("The squall hits the ferry mid-crossing.");
    }));
    // The server has the text before the board need show it. Waiting until the card has left
    // editing keeps the next step from acting on a card about to change.
    ASSERT_TRUE(
        waitForServer([&] { return board() && board()->cards().size() == 3 && !board()->cards()[1]->isEditing(); }));

    QToolButton* chip = board()->cards()[1]->statusChip();
    QAction* revised = nullptr;
    for (QAction* a : chip->menu()->actions())
        if (a->text() == QStringLiteral("Revised")) revised = a;
    ASSERT_NE(revised, nullptr);
    // Triggers the action directly, so the menu never has to be shown.
    revised->trigger();
    // The server keeps the lower-case value "revised", while menu and chip show the label
    // "Revised".
    ASSERT_TRUE(waitForServer([&] { return serverScenes().size() == 3 && serverScenes()[1].status == "revised"; }));
    ASSERT_TRUE(waitForServer([&] {
        return board() && board()->cards().size() == 3 &&
               board()->cards()[1]->statusChip()->text() == QStringLiteral("Revised \u25be");
    }));
    // simplified() folds runs of white space and line breaks, so the way the label lays out its
    // text does not matter.
    EXPECT_EQ(board()->cards()[1]->synopsis()->text().simplified(),
              QStringLiteral("The squall hits the ferry mid-crossing."));
    screenshot("corkboard");

    // The card's title opens its scene; the rail stands beside a scene tab.
    board()->cards()[0]->header()->click();
    tessarine_testing::drainEvents();
    EXPECT_EQ(controller().activeTabId(), QStringLiteral("scene:") + idText(scenes[0].id));
    EXPECT_TRUE(section->contextToolbar()->isVisible());
    EXPECT_EQ(section->contextToolbar()->manuscript()->target().sceneId, idText(scenes[0].id));
    EXPECT_EQ(section->contextToolbar()->manuscript()->target().chapterId, idText(arrival.id));
}

TEST_F(WorkspaceContextE2E, PlotGridWritesAThreadAndACell) {
    openDraftTab(QStringLiteral("plotGrid"), QStringLiteral("Plot Grid \u2014 Second Draft"));
    auto grid = [&] { return viewOf<PlotGridView>(QStringLiteral("plotGrid")); };
    ASSERT_NE(grid(), nullptr);
    // The empty-grid message shows that the first load has ended with no threads, so the row
    // counted later is the one made here.
    ASSERT_TRUE(
        waitForServer([&] { return grid() && grid()->message().startsWith(QStringLiteral("No plot threads yet.")); }));

    grid()->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
    TessarineDialog* dialog = openDialog();
    dialog->findChild<QLineEdit*>(QStringLiteral("nameDialogField"))->setText(QStringLiteral("  A-plot "));
    buttonOf(dialog, QStringLiteral("Create"))->click();
    // Rows and columns come with the same rebuild, but a look between two rebuilds can see one
    // without the other: wait for both.
    ASSERT_TRUE(waitForServer([&] { return grid() && grid()->rowCount() == 2 && grid()->columnCount() == 4; }));
    const auto threads = await(author->client.plotThread.listThreads(project.id));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.front().name, "A-plot");
    // Only a name was entered in the dialog, so the colour was chosen without the user.
    EXPECT_EQ(threads.front().color, std::optional<std::string>("#8E6DAD"));

    // The cell of "Storm" (second column of scenes).
    // The server's answer above let the grid fetch again; its columns return with the new rows.
    ASSERT_TRUE(waitForServer([&] { return grid() && grid()->columnCount() == 4; }));
    // The grid rebuilds its cells after each fetch: take the cell once it stands.
    ASSERT_TRUE(waitUntil([&] { return grid() && grid()->cellAt(1, 2); }));
    // Row 0 is the heading and row 1 the only thread; column 0 holds the thread's name, and
    // columns 1 to 3 are Ferry, Storm and Quay. Hence (1, 2) is Storm.
    click(grid()->cellAt(1, 2));
    ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
    dialog = openDialog();
    // The title names both thread and scene, which confirms that the click met the intended row
    // and column.
    EXPECT_EQ(dialog->title(), QStringLiteral("A-plot \u00b7 Storm"));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("cellDialogField"))
        ->setPlainText(QStringLiteral("The lovers quarrel."));
    buttonOf(dialog, QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitForServer([&] {
        const auto cells = await(author->client.plotThread.getCells(project.id));
        return cells.size() == 1 && cells.front().note == "The lovers quarrel." &&
               cells.front().sceneId == scenes[2].id;
    }));
    // The cell may be missing in the middle of a rebuild; that counts as "not yet" and the wait
    // looks again.
    ASSERT_TRUE(waitForServer([&] {
        QWidget* cell = grid() ? grid()->cellAt(1, 2) : nullptr;
        if (!cell) return false;
        for (auto* label : cell->findChildren<QLabel*>())
            if (label->toolTip() == QStringLiteral("The lovers quarrel.")) return true;
        return false;
    }));
    screenshot("plot_grid");

    // A rename reaches the server; the grid shows the name the server keeps.
    ASSERT_TRUE(waitUntil([&] { return grid() && grid()->cellAt(1, 0); }));
    // Column 0 opens the thread's own dialog, with another field than the note dialog of a scene
    // cell.
    click(grid()->cellAt(1, 0));
    ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
    dialog = openDialog();
    dialog->findChild<QLineEdit*>(QStringLiteral("threadDialogField"))->setText(QStringLiteral("Romance"));
    buttonOf(dialog, QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitForServer([&] {
        const auto list = await(author->client.plotThread.listThreads(project.id));
        // A size of one shows that the thread was renamed and no second one added.
        return list.size() == 1 && list.front().name == "Romance";
    }));
    // The grid has fetched again, so the write has ended before the studio goes.
    ASSERT_TRUE(waitForServer([&] {
        QWidget* name = grid() ? grid()->cellAt(1, 0) : nullptr;
        if (!name) return false;
        for (auto* label : name->findChildren<QLabel*>())
            if (label->toolTip() == QStringLiteral("Romance")) return true;
        return false;
    }));
}

}  // namespace
