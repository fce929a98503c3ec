// The plot editor in the workspace against a local server. A plot made through the client (two
// books, a part, plot-level chapters, the POVs "Ann" and "ann", an unknown status) opens as a
// tab: each view shows it and the last view survives a restart; a corkboard card opens the
// inspector and its status change reaches the server; a canvas card dragged just before the tab
// closes keeps its place; zoom stops at 2.5 and fit centres the cards; a tapped scene card opens
// the panel beside it; "Save the Cat" is stored and regroups the outline; Delete Plot closes the
// tab and removes the plot. Screenshots of each view, the inspector, the panel, the empty state
// and a 2,000-scene corkboard go to the build's screenshot folder.

#include "local_server.h"
#include "test_wait.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/plot/plot_beat_grid.h"
#include "features/plot/plot_canvas.h"
#include "features/plot/plot_corkboard.h"
#include "features/plot/plot_editor_state.h"
#include "features/plot/plot_inspector.h"
#include "features/plot/plot_outline.h"
#include "features/plot/plot_screen.h"
#include "features/plot/register_plot.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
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

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString idOf(const UuidValue& id) { return qs(id.toString()); }

// Clicks the button of the open dialog that carries the text.
bool pressAction(const QString& text) {
    // The last match wins when several visible buttons carry the text. It stays null until a poll
    // finds one, so a wait that runs out is told apart below.
    QAbstractButton* button = nullptr;
    waitUntil([&] {
        for (auto* top : QApplication::topLevelWidgets()) {
            // findChildren lists descendants but not the widget it is called on, so a dialog that
            // is itself a top-level window has to be appended separately.
            auto dialogs = top->findChildren<TessarineDialog*>();
            if (auto* self = qobject_cast<TessarineDialog*>(top)) dialogs.append(self);
            for (auto* dialog : dialogs)
                if (dialog->isVisible() && !dialog->isClosed())
                    for (auto* b : dialog->findChildren<QAbstractButton*>())
                        if (b->isVisible() && b->text() == text) button = b;
        }
        // Keeps polling until the dialog has opened and its button is visible, because the action
        // that opens it may not have shown it yet.
        return button != nullptr;
    });
    if (!button) return false;
    button->click();
    return true;
}

// Delivers the event synchronously to the widget, without the window system. The buttons argument
// is the state after the event: a press and a drag move pass LeftButton, a release passes
// NoButton. A move names no changed button, as Qt expects, since nothing is pressed or released by
// it.
void mouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, {});
    QCoreApplication::sendEvent(w, &event);
}

// Holds a server, a signed-in author and a seeded plot, and runs the studio on top of them. The
// studio part (container, window, section) can be stopped and started again while the server,
// cache directory, preferences and registries stay, which is how a restart is imitated.
class PlotEditorE2E : public ::testing::Test {
protected:
    // The order matters: the account must exist before sign-in, the session supplies the user id
    // for the profile, and the current project is set before start(), whose initial load asks for
    // it. The registries are filled here and not in start(), so a second run does not register the
    // same features twice.
    void SetUp() override {
        author = std::make_shared<Author>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        Client& c = author->client;
        profile = *await(c.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Saga"}));
        await(c.projects.setAuthorCurrentProject(profile, project.id));
        makePlot();
        registerWorkspace(*registries);
        registerPlot(*registries);
        start();
    }
    void TearDown() override { stop(); }

    // Builds the five chapters and five scenes whose counts the first test checks. The targets add
    // up to 1200 + 900 + 2400 + 3000 = 7500 words; the scene without a target adds nothing.
    void makePlot() {
        Client& c = author->client;
        plot = await(c.plot.createPlotFromRequest(NewPlotRequest{.projectId = project.id, .name = "The Long Voyage"}));
        // With neither book nor part the chapter belongs to the plot itself. A chapter in a part
        // is given its book's id as well as the part's.
        auto chapter = [&](const std::string& title, std::optional<UuidValue> book, std::optional<UuidValue> part) {
            return await(c.plot.createPlotChapterFromRequest(
                NewPlotChapterRequest{.plotId = plot.id, .plotBookId = book, .plotPartId = part, .title = title}));
        };
        auto scene = [&](const PlotChapter& ch, const std::string& title, std::optional<std::string> pov,
                         std::string status, std::optional<std::int64_t> target) {
            // The scene takes two writes: the create request carries title, summary and POV, then
            // status and target are set on the record the server returned and that whole record is
            // sent back.
            PlotScene s = await(c.plot.createPlotSceneFromRequest(NewPlotSceneRequest{
                .plotChapterId = ch.id, .title = title, .summary = "What happens in " + title, .povCharacter = pov}));
            s.status = std::move(status);
            s.targetWordCount = target;
            return await(c.plot.updatePlotScene(s));
        };
        const PlotBook one =
            await(c.plot.createPlotBookFromRequest(NewPlotBookRequest{.plotId = plot.id, .title = "The Harbour"}));
        const PlotBook two =
            await(c.plot.createPlotBookFromRequest(NewPlotBookRequest{.plotId = plot.id, .title = "The Open Sea"}));
        const PlotPart part = await(c.plot.createPlotPartFromRequest(
            NewPlotPartRequest{.plotId = plot.id, .plotBookId = one.id, .title = "Departure Day"}));
        const PlotChapter prologue = chapter("Prologue", std::nullopt, std::nullopt);
        prologueId = idOf(prologue.id);
        // Kept because later steps follow this scene by its id. It starts as "drafted", so the
        // later change to "revised" is a real one.
        tapped = scene(prologue, "A letter arrives", "Ann", "drafted", 1200);
        // "ann" differs from "Ann" in case alone, so the beat grid has to keep them as two POVs.
        // "mystery" is the unknown status that the statistics still have to count.
        scene(prologue, "The old map", "ann", "mystery", std::nullopt);
        const PlotChapter epilogue = chapter("Epilogue", std::nullopt, std::nullopt);
        scene(epilogue, "Home again", "Ann", "final", 900);
        const PlotChapter quay = chapter("On the quay", one.id, part.id);
        scene(quay, "Farewells", "Ann", "outlined", 2400);
        // Has no scenes, so the corkboard and the chapter count are also tried with an empty
        // chapter.
        chapter("Cast off", one.id, std::nullopt);
        const PlotChapter storm = chapter("The storm", two.id, std::nullopt);
        scene(storm, "Lightning", "ann", "revised", 3000);
    }

    // A studio run: a container and the workspace section in a window.
    void start() {
        // The aliasing constructor: the pointer addresses the client member but shares ownership
        // of the whole Author, so the client cannot outlive the object it lives in.
        auto client = std::shared_ptr<Client>(author, &author->client);
        const UuidValue profileId = profile.id;
        // Each run gets a new CacheStore over the same directory, while the preference store and
        // the registries are the same objects in both runs. Retries wait no time and the
        // connection reports online, so neither slows the test nor diverts its writes. prefs is
        // handed over as a raw pointer and must outlive the container.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            cacheStoreProvider.overrideWithValue(std::make_shared<CacheStore>(cacheDir.path())),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
            initialLoadProvider.overrideWith([client, profileId](Ref) -> QCoro::Task<std::optional<Project>> {
                // Returns the project that SetUp stored as the author's current one, which gives
                // the workspace its project id.
                co_return co_await client->projects.getAuthorCurrentProject(profileId);
            }),
        });
        window = std::make_unique<QWidget>();
        window->resize(1600, 950);
        // The window is the parent and owns the section; the section works on the container by
        // reference, so the container has to outlive it.
        section = new WorkspaceSection(*container, window.get());
        section->setGeometry(window->rect());
        window->show();
        // A project id on the controller shows that the initial load has finished; tabs are opened
        // only after that.
        ASSERT_TRUE(waitForServer([&] { return section->controller().projectId().has_value(); }));
    }
    // The window goes first because its section refers to the container. The section pointer
    // dangles from here until start() assigns it again.
    void stop() {
        window.reset();
        container.reset();
    }

    // Type and plot id joined by a colon, the key under which the workspace knows the tab that
    // openTab() opens.
    QString tabId() const { return QStringLiteral("plot:") + idOf(plot.id); }
    void openTab() {
        section->controller().openTab(WorkspaceTab(QStringLiteral("plot"), idOf(plot.id), qs(plot.name)));
    }
    // Waits for a visible editor of this plot, skipping hidden editors and those of other plots.
    // Returns null if none appears in time, so callers assert the result. The pointer is void once
    // the tab closes or the studio stops.
    PlottingEditor* editor() {
        PlottingEditor* found = nullptr;
        waitForServer([&] {
            for (auto* e : window->findChildren<PlottingEditor*>())
                if (e->isVisible() && e->state().plot().id == plot.id) found = e;
            return found != nullptr;
        });
        return found;
    }
    // Reads the plot from the server, not from the editor's state, so a check on it proves that a
    // write arrived. The result is dereferenced at once, so the plot must still exist.
    Plot stored() { return *await(author->client.plot.getPlot(plot.id)); }
    void shot(const char* name) {
        // The grab paints the widgets as they are at that moment, so queued layout and update
        // events have to run first.
        tessarine_testing::drainEvents();
        QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
        EXPECT_TRUE(
            window->grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name))));
    }

    // Declared first and so destroyed last, after the studio and the clients that talk to it.
    LocalServer server;
    const std::string email = "plotter@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<Author> author;
    AuthorProfile profile;
    Project project;
    Plot plot;
    QString prologueId;
    PlotScene tapped;
    QTemporaryDir cacheDir;
    QTemporaryDir prefsDir;
    // Its initializer uses prefsDir, so it has to be declared after it.
    std::unique_ptr<PreferenceStore> prefs =
        std::make_unique<PreferenceStore>(prefsDir.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    WorkspaceSection* section = nullptr;
};

// One long walk in which each step builds on the state the step before it left. The editor and
// canvas pointers are fetched again after the restart and after the tab is reopened, because the
// old widgets are gone by then.
TEST_F(PlotEditorE2E, AnAuthorPlotsTheStoryInEveryView) {
    openTab();
    PlottingEditor* e = editor();
    ASSERT_TRUE(e);
    // Nine entries: 2 book dividers, 1 part divider, 5 chapters and the tile for a new chapter.
    ASSERT_TRUE(waitForServer([&] { return e->corkboard() && e->corkboard()->entryLabels().size() == 9; }));
    EXPECT_EQ(e->currentView(), PlottingView::corkboard);
    const QStringList board = e->corkboard()->entryLabels();
    // The books come before the plot-level chapters, although the prologue was created before any
    // chapter of a book.
    EXPECT_EQ(board.first(), QStringLiteral("BOOK 1: The Harbour"));
    EXPECT_TRUE(board.contains(QStringLiteral("PART \u00b7 Departure Day")));
    EXPECT_TRUE(board.contains(QStringLiteral("BOOK 2: The Open Sea")));
    EXPECT_EQ(board.last(), QStringLiteral("New chapter"));
    const QStringList stats = e->statisticsTexts();
    EXPECT_TRUE(stats.contains(QStringLiteral("Chapters  5"))) << stats.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stats.contains(QStringLiteral("Scenes  5")));
    // 7500 words shown in thousands with one decimal.
    EXPECT_TRUE(stats.contains(QStringLiteral("Target  7.5k words")));
    EXPECT_TRUE(stats.contains(QStringLiteral("Mystery \u00b7 1")));
    shot("corkboard");

    e->viewButton(PlottingView::outline)->click();
    // Read right after the click without a wait, so switching the view has to fill the outline
    // before the click returns.
    const QStringList outline = e->outline()->rowTexts();
    EXPECT_TRUE(outline.contains(QStringLiteral("UNGROUPED")));
    EXPECT_TRUE(outline.contains(QStringLiteral("ACT I")));
    EXPECT_TRUE(outline.contains(QStringLiteral("PART Departure Day")));
    shot("outline");

    e->viewButton(PlottingView::grid)->click();
    EXPECT_EQ(e->beatGrid()->povNames(), (QStringList{QStringLiteral("Ann"), QStringLiteral("ann")}));
    shot("beat_grid");

    // The last view chosen before the restart, and so the one expected after it.
    e->viewButton(PlottingView::canvas)->click();
    shot("canvas");

    // A restart opens the tab again, in the view last chosen.
    stop();
    start();
    // Must hold before openTab is called below; otherwise that call would open the tab itself and
    // hide a failed restore.
    ASSERT_TRUE(waitForServer([&] { return section->controller().isTabOpen(tabId()); }));
    section->controller().openTab(WorkspaceTab(QStringLiteral("plot"), idOf(plot.id), qs(plot.name)));
    e = editor();
    ASSERT_TRUE(e);
    ASSERT_TRUE(waitUntil([&] { return e->currentView() == PlottingView::canvas; }));

    // A corkboard card opens the inspector; its status change reaches the server.
    e->viewButton(PlottingView::corkboard)->click();
    const QString sceneId = idOf(tapped.id);
    // The rectangle is empty until the card has been laid out.
    ASSERT_TRUE(waitForServer([&] { return !e->corkboard()->sceneCardRect(sceneId).isEmpty(); }));
    // A scroll area puts its content into a viewport, so the area is the corkboard's grandparent.
    auto* scroll = qobject_cast<QScrollArea*>(e->corkboard()->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    // The corkboard is the scroll area's content, so its own coordinates can be passed unchanged.
    scroll->ensureVisible(e->corkboard()->sceneCardRect(sceneId).center().x(),
                          e->corkboard()->sceneCardRect(sceneId).center().y());
    QTest::mouseClick(e->corkboard(), Qt::LeftButton, {}, e->corkboard()->sceneCardRect(sceneId).center());
    ASSERT_TRUE(waitUntil([&] { return e->inspector()->isVisible(); }));
    EXPECT_EQ(e->selectedSceneId(), sceneId);
    shot("inspector");
    QComboBox* status = e->inspector()->statusChooser();
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is emitted by hand. Index 3 has to be "revised", the status the server
    // is asked for next.
    status->setCurrentIndex(3);
    Q_EMIT status->activated(3);
    // The write is asynchronous, so the plot is fetched again until the change shows. Searching
    // the plot's own chapters is enough: the scene is in the prologue, which belongs to no book.
    ASSERT_TRUE(waitForServer([&] {
        const Plot now = stored();
        for (const auto& ch : *now.chapters)
            if (ch.scenes)
                for (const auto& s : *ch.scenes)
                    if (s.id == tapped.id) return s.status == "revised";
        return false;
    }));

    // A canvas card dragged, the tab closed at once and opened again keeps its place.
    e->viewButton(PlottingView::canvas)->click();
    PlotCanvas* canvas = e->canvas();
    ASSERT_TRUE(waitUntil([&] { return canvas->isVisible() && !canvas->viewRectOf(prologueId).isEmpty(); }));
    // A point inside the card, 60 right of and 120 below its top left corner.
    const QPointF grab = canvas->viewRectOf(prologueId).topLeft() + QPointF(60, 120);
    const QPointF before = *canvas->positions().at(prologueId);
    mouse(canvas, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    // Five steps from (20, 30) to (100, 150). The last one already reaches the release point, so
    // the release adds no movement.
    for (int i = 1; i <= 5; ++i) mouse(canvas, QEvent::MouseMove, grab + QPointF(20 * i, 30 * i), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, grab + QPointF(100, 150), Qt::NoButton);
    const QPointF moved = *canvas->positions().at(prologueId);
    // The pointer moved in view pixels and the position is in canvas units, so equal distances
    // also mean the canvas is at scale 1 here.
    EXPECT_EQ(moved, before + QPointF(100, 150));
    // Shows that the new position is still unsaved when the tab closes, so closing has to save it.
    // Without this the check after reopening could pass on a save made earlier.
    EXPECT_TRUE(canvas->hasPendingSave());
    section->controller().closeTab(tabId());
    // Waits for the old editor to be destroyed; otherwise editor() could return it and the
    // position would come from its memory instead of from storage.
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<PlottingEditor*>().isEmpty(); }));
    openTab();
    e = editor();
    ASSERT_TRUE(e);
    ASSERT_TRUE(waitUntil([&] { return e->canvas() && e->canvas()->positions().at(prologueId) == moved; }));
    // The earlier pointer died with the closed editor.
    canvas = e->canvas();

    // Five zoom-ins stop at 2.5; fit centres the cards.
    for (int i = 0; i < 5; ++i) canvas->zoomInButton()->click();
    EXPECT_DOUBLE_EQ(canvas->scale(), 2.5);
    canvas->fitButton()->click();
    QRectF cards;
    // Positions are the cards' top left corners; each is widened to 320 by 180 and united into the
    // box whose centre the fit has to match.
    for (const auto& [id, p] : canvas->positions().entries()) cards |= QRectF(p, QSizeF(320, 180));
    const QRectF onScreen = canvas->sceneTransform().mapRect(cards);
    EXPECT_NEAR(onScreen.center().x(), canvas->width() / 2.0, 1.0);
    EXPECT_NEAR(onScreen.center().y(), canvas->height() / 2.0, 1.0);

    // A tapped scene card opens the panel beside it.
    canvas->resetSceneTransform();
    const QRectF card = canvas->viewRectOf(sceneId);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, card.center().toPoint());
    ASSERT_TRUE(waitUntil([&] { return canvas->overlayPanel()->isVisible(); }));
    EXPECT_EQ(canvas->overlaySceneId(), sceneId);
    // The panel starts 14 pixels right of the card, with one pixel allowed for rounding.
    EXPECT_NEAR(canvas->overlayPanel()->geometry().left(), card.right() + 14, 1.0);
    shot("canvas_overlay");

    // "Save the Cat" is stored and regroups the outline.
    e->viewButton(PlottingView::outline)->click();
    // This menu holds its choices as button widgets, so they are found among its children and the
    // menu need not be opened.
    QAbstractButton* saveTheCat = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* b : e->templateButton()->menu()->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Save the Cat")) saveTheCat = b;
        return saveTheCat != nullptr;
    }));
    saveTheCat->click();
    // The server stores the key "saveTheCat", not the label on the button.
    ASSERT_TRUE(waitForServer([&] { return stored().structureTemplate == std::optional<std::string>("saveTheCat"); }));
    EXPECT_TRUE(e->outline()->rowTexts().contains(QStringLiteral("ACT IIA")));
    shot("outline_save_the_cat");

    // Delete Plot closes the tab and leaves no plot on the server.
    QMenu* menu = e->plotMenuButton()->menu();
    // Triggering the action directly avoids opening the menu. The trigger has to return while the
    // confirmation is still open, because the dialog is answered after the loop.
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Delete")) action->trigger();
    ASSERT_TRUE(pressAction(QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] { return !section->controller().isTabOpen(tabId()); }));
    // Read once without waiting, so it relies on the server having deleted the plot before the tab
    // closes. The list is empty because the project had this one plot.
    EXPECT_TRUE(await(author->client.plot.getPlotsForProject(project.id, true)).empty());
}

TEST_F(PlotEditorE2E, AnEmptyPlotAndALargeCorkboard) {
    const Plot empty =
        await(author->client.plot.createPlotFromRequest(NewPlotRequest{.projectId = project.id, .name = "Blank page"}));
    section->controller().openTab(WorkspaceTab(QStringLiteral("plot"), idOf(empty.id), QStringLiteral("Blank page")));
    PlottingEditor* e = nullptr;
    // editor() looks for the seeded plot, so the blank one needs its own search.
    ASSERT_TRUE(waitForServer([&] {
        for (auto* x : window->findChildren<PlottingEditor*>())
            if (x->isVisible() && x->state().plot().id == empty.id) e = x;
        return e != nullptr;
    }));
    EXPECT_TRUE(e->emptyState()->isVisible());
    // A scene needs a chapter to belong to, and this plot has none.
    EXPECT_FALSE(e->headerButton(QStringLiteral("New Scene"))->isEnabled());
    shot("empty_state");

    // 2,000 scenes in 200 chapters, two books and the plot: the corkboard shows them all.
    Plot big;
    big.id = UuidValue::random();
    big.name = "Epic";
    // The lists are optional and must be created before anything is appended through them.
    big.books.emplace();
    big.chapters.emplace();
    for (int b = 0; b < 2; ++b) {
        PlotBook book;
        book.title = "Volume " + std::to_string(b + 1);
        book.bookNumber = b + 1;
        book.sortOrder = b;
        book.chapters.emplace();
        // Stores a copy with an empty chapter list; the chapters are added later through the copy
        // inside the plot.
        big.books->push_back(book);
    }
    for (int c = 0; c < 200; ++c) {
        PlotChapter ch;
        ch.title = "Chapter " + std::to_string(c + 1);
        ch.chapterNumber = c + 1;
        ch.sortOrder = c;
        ch.scenes.emplace();
        for (int s = 0; s < 10; ++s) {
            PlotScene sc;
            sc.title = "Scene " + std::to_string(s + 1) + " of chapter " + std::to_string(c + 1);
            sc.summary = "Something turns here, and the stakes rise a little further than before.";
            sc.sceneNumber = s + 1;
            sc.sortOrder = s;
            // Scenes 1, 4, 7 and 10 of a chapter are "outlined", the other six "drafted".
            sc.status = s % 3 ? "drafted" : "outlined";
            sc.povCharacter = s % 2 ? "Ann" : "Bo";
            sc.targetWordCount = 1500;
            ch.scenes->push_back(sc);
        }
        // The chapter is copied, so it is added after its scenes are in. Indexes 0 to 69 go to the
        // first book, 70 to 139 to the second and the last 60 to the plot itself.
        if (c < 70) (*big.books)[0].chapters->push_back(ch);
        else if (c < 140) (*big.books)[1].chapters->push_back(ch);
        else big.chapters->push_back(ch);
    }
    PlotViewData data;
    // The corkboard is fed directly from memory, so the large plot never goes through the server
    // or an editor.
    data.lists = std::make_shared<const plot_views::PlotLists>(plot_views::PlotLists::of(big));
    data.accent = QColor(0x63, 0x66, 0xF1);
    auto* area = new QScrollArea;
    auto* board = new PlotCorkboard;
    board->setData(data);
    // The area takes ownership of the corkboard here. The area itself has no parent and is deleted
    // at the end, which removes both.
    area->setWidget(board);
    area->resize(1600, 900);
    area->show();
    tessarine_testing::drainEvents();
    // 2 book dividers, 200 chapters and the new-chapter tile make 203; scene cards are not among
    // the labels.
    EXPECT_EQ(board->entryLabels().size(), 2 + 200 + 1);
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    EXPECT_TRUE(area->grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/corkboard_2000_scenes.png")));
    delete area;
}

}  // namespace
