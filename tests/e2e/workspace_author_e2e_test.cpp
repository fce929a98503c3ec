// The workspace as an author meets it in the whole studio against a real local server: planning
// tabs whose titles follow renames made in another studio. Screenshots land in the build's
// screenshots folder.

#include "signed_up_author.h"
#include "studio_project.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/write_queue_provider.h"
#include "features/manuscript/document_editor.h"
#include "editor/rich_editor.h"
#include "features/projects_home/projects_home_screen.h"
#include "features/writing_rail/writing_rail.h"
#include "features/workspace/context/corkboard_view.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_tab.h"
#include "shell/main_screen/main_screen.h"
#include "shell/offline_banner/offline_banner.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/timeline_records.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::idTextOf;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// Common ground for these tests. makeBook() builds the data on the server and keeps its ids here;
// the helpers then read the same scene order from three places, serverOrder(), treeOrder() and
// boardOrder(), so a test can make a move in one and wait until the others agree. Positions for
// the pointer come from what is laid out at that moment, so a test waits for chapterOpen() or for
// its cards before it asks for one.
class WorkspaceAuthorE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // The base is told to make no project; each test gets one through makeCurrentProject, by way
    // of makeBook() or by calling it directly.
    WorkspaceAuthorE2E()
        : SignedUpAuthorWithProject(
              {.email = "workspace-author@example.org", .password = "Correct-horse-42", .withProject = false}) {}

    WorkspaceTree* tree() { return tessarine_testing::projectTreeOf(*studio); }
    WorkspaceController& controller() { return *container().read(workspaceControllerProvider); }

    // A book whose active draft has one chapter with three scenes, in this order.
    void makeBook() {
        // Uses fatal assertions, which leave just this function. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE, or they would go on with ids that were not filled in.
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(*studio, "Salt Roads", project));
        const Book book = await(client().projects.createBook(NewBookRequest{.project = project, .title = "Salt Roads"}));
        const auto drafts = await(client().projects.getDraftsForBook(book.id));
        ASSERT_FALSE(drafts.empty());
        draftId = drafts.front().id;
        // Whatever chapters the draft came with are removed, so the chapter made below is the
        // draft's sole one.
        for (const Chapter& c : await(client().projects.getChaptersAndScenesForDraft(draftId)))
            await(client().projects.deleteChapter(c.id));
        NewChapterRequest chapter;
        chapter.draftId = draftId;
        chapter.title = "Landfall";
        // Without an initial scene the chapter holds exactly the scenes created below.
        // chapterOpen() relies on that when it compares the number of rows with scenes.size().
        chapter.skipInitialScene = true;
        chapterId = await(client().projects.createChapter(chapter)).id;
        // The order of creation is the order the tests start from: Harbour, Market, Lighthouse.
        // The map sorts by name (Harbour, Lighthouse, Market), so it can't be used to tell the
        // expected order.
        for (const char* name : {"Harbour", "Market", "Lighthouse"}) {
            NewSceneRequest scene;
            scene.chapterId = chapterId;
            scene.name = name;
            scenes[name] = (*await(client().projects.createScene(scene))).id;
        }
        // The book was made through direct client calls and not in the studio's own widgets, so
        // the initial load is invalidated to have the studio read it.
        container().invalidate(initialLoadProvider);
    }

    // The scene titles of the chapter as the server keeps them.
    std::vector<std::string> serverOrder() {
        // Asks the server anew on each call, so inside waitForServer every check is a request. The
        // result is empty when the chapter is not in the draft or comes without its scenes.
        std::vector<std::string> out;
        for (const Chapter& c : await(client().projects.getChaptersAndScenesForDraft(draftId)))
            if (c.id == chapterId && c.scenes) {
                std::vector<Scene> list(c.scenes->begin(), c.scenes->end());
                // The list is put in order by sortOrder and not by its place in the answer; scenes
                // with equal values keep the answer's sequence.
                std::stable_sort(list.begin(), list.end(),
                                 [](const Scene& a, const Scene& b) { return a.sortOrder < b.sortOrder; });
                for (const Scene& s : list) out.push_back(s.title);
            }
        return out;
    }

    // ---- the tree --------------------------------------------------------------------------
    SectionTreeView* books() { return tree()->sectionView(WSSection::books); }
    // Null when the view has no model or one of another type; rowRect() checks for that before
    // using it.
    WorkspaceTreeModel* booksModel() { return qobject_cast<WorkspaceTreeModel*>(books()->model()); }
    // Takes a name that is already a key of scenes. Indexing with another name would add an entry
    // with a default id, and chapterOpen() would then wait for a row that can't come.
    const TreeNode* row(const char* scene) { return tree()->findNode(idTextOf(scenes[scene])); }
    // The row's rectangle in viewport coordinates, or an empty one when the node is null, the row
    // is not laid out, or any part of it lies outside the viewport. An empty result therefore
    // means "not yet a target for the pointer".
    QRect rowRect(const TreeNode* node) {
        if (!node || !booksModel()) return {};
        const QRect r = books()->visualRect(booksModel()->indexOf(node));
        return books()->viewport()->rect().contains(r) ? r : QRect();
    }
    // The rows of the chapter's scenes, top to bottom.
    std::vector<std::string> treeOrder() {
        // Read from the tree's nodes and not from painted rows, so it also answers while the
        // chapter is folded; empty when the chapter is not in the tree. Tests that need the rows
        // on screen ask for chapterOpen() as well.
        std::vector<std::string> out;
        if (const TreeNode* chapter = tree()->findNode(idTextOf(chapterId)))
            for (const auto& child : chapter->children) out.push_back(child->data->label.toStdString());
        return out;
    }
    // Every level down to the chapter opened, all the scenes the test made in it, their rows laid
    // out and in sight.
    bool chapterOpen() {
        // Meant as a wait condition and called again and again: besides looking, it unfolds what
        // is folded. A reload that folds the tree is thus undone by the next call.
        if (!tree() || !tree()->isReady() || books()->isAnimating()) return false;
        const TreeNode* chapter = tree()->findNode(idTextOf(chapterId));
        // The tree may still show an earlier load, so the number of rows has to match the scenes
        // made so far. A test that adds to scenes makes this wait for the new rows too.
        if (!chapter || chapter->children.size() != scenes.size()) return false;
        bool opened = false;
        // Climbs from the chapter to the top and stops at the first node without data.
        for (const TreeNode* n = chapter; n && n->data; n = n->parent)
            if (!tree()->isExpanded(*n)) {
                tree()->toggle(*n);
                opened = true;
            }
        // Rows being unfolded are not yet where they will stay.
        if (opened) return false;
        // One row that is scrolled out or cut off at the viewport's edge is enough to say no,
        // because a drag could not reach it.
        for (const auto& child : chapter->children)
            if (rowRect(child.get()).isEmpty()) return false;
        return true;
    }
    // A point on the row's label, at the given height within it (0 top, 1 bottom), on screen.
    QPoint onRow(const char* scene, double height) {
        // With a row from y 100 that is 30 high, a height of 0.2 gives y 106 and 0.8 gives y 124.
        // The row must be in sight: for an empty rectangle the result is a point near the
        // viewport's top that belongs to no particular row, so wait for chapterOpen() first.
        const QRect r = rowRect(row(scene));
        return books()->viewport()->mapToGlobal(QPoint(r.left() + 50, r.top() + int(r.height() * height)));
    }

    // A double click with the X server's pointer where it can be made, else the row's own action.
    void doubleClickRow(const char* scene) {
        // The scene's row must be in sight, since both the position and the fallback below depend
        // on it.
        const QPoint at = onRow(scene, 0.5);
        if (tessarine_testing::canDragForReal()) {
            // "mousemove --sync" would wait for ever when the pointer is there already.
            QStringList steps;
            if (QCursor::pos() != at)
                steps << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(at.x())
                      << QString::number(at.y());
            // Move and click go to one xdotool run, which carries them out in turn, so the click
            // can't come before the pointer has arrived. Button 1 is pressed twice, 60 ms apart,
            // close enough to count as a double click.
            steps << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("2")
                  << QStringLiteral("--delay") << QStringLiteral("60") << QStringLiteral("1");
            QProcess xdo;
            xdo.start(QStringLiteral("xdotool"), steps);
            ASSERT_TRUE(waitUntil([&] { return xdo.state() == QProcess::NotRunning; }));
            ASSERT_EQ(xdo.exitCode(), 0);
        } else {
            // Calls the tree's handler directly, so on this path no mouse event is sent and just
            // what follows the double click is tested.
            tree()->onRowDoubleTap(*row(scene));
        }
    }

    // Takes one picture while the drag shows where the row would land; the watch ends with the
    // returned timer.
    std::unique_ptr<QTimer> shootWhileDragging(const QString& name, const std::function<bool()>& showsTarget) {
        // The condition is asked every 40 ms, from the event loop, until it first says yes; then
        // the timer stops and the picture is taken. Whatever the condition refers to must outlive
        // the returned timer, so the tests declare those variables before it.
        auto poll = std::make_unique<QTimer>();
        QTimer* timer = poll.get();
        // The timer is also the connection's context, and destroying it ends the watch. The lambda
        // holds a plain pointer because ownership leaves with the return value.
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, name, showsTarget] {
            if (!showsTarget()) return;
            timer->stop();
            saveShot(*studio, name);
        });
        timer->start(40);
        return poll;
    }

    // ---- the corkboard ---------------------------------------------------------------------
    // By name: the view has no meta-object of its own, so findChild<CorkboardView*> takes any widget.
    CorkboardView* board() {
        // Several widgets may bear this object name, so each is checked for its real type and for
        // being visible. Null while no corkboard is in sight.
        for (QWidget* w : studio->findChildren<QWidget*>(QStringLiteral("corkboard")))
            if (auto* view = dynamic_cast<CorkboardView*>(w); view && view->isVisible()) return view;
        return nullptr;
    }
    // The titles in the order the view holds its cards; empty, and so unequal to any expected
    // order, while no corkboard is visible.
    std::vector<std::string> boardOrder() {
        std::vector<std::string> out;
        if (board())
            for (SceneCard* card : board()->cards()) out.push_back(card->scene().title);
        return out;
    }
    // Null when the board or the card is not visible. The grip and drop positions use the result
    // unchecked, so they are taken after a wait that has seen the cards.
    SceneCard* card(const char* title) {
        if (board())
            for (SceneCard* c : board()->cards())
                if (c->scene().title == title && c->isVisible()) return c;
        return nullptr;
    }

    // Takes away both the server and the reported network. The test of a dead server kills the
    // server alone, which leaves the studio to find out by itself.
    void goOffline() {
        machine.server.kill();
        machine.network->report(QStringLiteral("none"));
    }
    // The server is restarted before the network is reported, so the studio does not hear of a
    // connection while the server is still down.
    void comeBack() {
        machine.server.restart();
        machine.network->report(QStringLiteral("wifi"));
    }
    std::size_t queued() { return container().read(writeQueueProvider).count(); }

    UuidValue draftId;
    UuidValue chapterId;
    // Ids by the name a scene was created with. A rename leaves the key as it was: after "Market"
    // becomes "Market day" its id is still under "Market".
    std::map<std::string, UuidValue> scenes;
};

// The records are created, opened as tabs and then renamed through client calls, with no step in
// this studio's own widgets for the rename. The open tabs have to take the new titles without
// being opened again.
TEST_F(WorkspaceAuthorE2E, PlanningTabsFollowRenamesFromAnotherStudio) {
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(*studio, "Salt Roads", project));
    Timeline timeline;
    timeline.projectId = project.id;
    timeline.name = "Spring";
    timeline.coordinateMode = TimelineCoordinateMode::timestamp;
    timeline.startTimestamp = DateTime::local(2024, 1, 1);
    timeline.endTimestamp = DateTime::local(2024, 12, 31);
    timeline.createdAt = DateTime::now();
    // The server's answer replaces the local record, because its id is needed to find the row and
    // the tab and to send the later update.
    timeline = await(client().timeline.createTimeline(timeline));
    MindMap map;
    map.projectId = project.id;
    map.name = "Crew";
    map.content = std::string("{}");
    map.createdAt = DateTime::now().toUtc();
    map = await(client().mindMap.createMindMap(map));
    ResearchBoard researchBoard;
    researchBoard.projectId = project.id;
    researchBoard.name = "Ports";
    researchBoard.createdAt = DateTime::now().toUtc();
    researchBoard = await(client().researchBoard.createResearchBoard(researchBoard));
    Plot plot = await(client().plot.createPlotFromRequest(NewPlotRequest{.projectId = project.id, .name = "Voyage"}));
    container().invalidate(initialLoadProvider);

    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    // All four rows must be there before any is opened: the loop below dereferences what findNode
    // returns.
    ASSERT_TRUE(waitForServer([&] {
        return tree() && tree()->isReady() && tree()->findNode(idTextOf(timeline.id)) &&
               tree()->findNode(idTextOf(map.id)) && tree()->findNode(idTextOf(researchBoard.id)) &&
               tree()->findNode(idTextOf(plot.id));
    }));
    // Opened from their rows, as a double click does.
    for (const UuidValue& id : {timeline.id, map.id, researchBoard.id, plot.id})
        tree()->onRowDoubleTap(*tree()->findNode(idTextOf(id)));
    // A tab's id is its kind, a colon and the record's id. The order matches that of the new
    // titles further down, so index 0 is the timeline in both, going from "Spring" to "Seasons".
    const QString tabs[] = {QStringLiteral("timeline:") + idTextOf(timeline.id),
                            QStringLiteral("mindMap:") + idTextOf(map.id),
                            QStringLiteral("researchBoard:") + idTextOf(researchBoard.id),
                            QStringLiteral("plot:") + idTextOf(plot.id)};
    // From here on the tabs are dereferenced without a check, so each one must exist first.
    ASSERT_TRUE(waitForServer([&] {
        for (const QString& tab : tabs)
            if (!controller().tab(tab)) return false;
        return true;
    }));
    EXPECT_EQ(controller().tab(tabs[0])->title(), QStringLiteral("Spring"));

    // Renamed elsewhere, after this studio's own writes stopped counting as their echo.
    tessarine_testing::runFor(std::chrono::milliseconds(5500));
    timeline.name = "Seasons";
    // Events and lanes are cleared so that the update carries the timeline's own fields without
    // those lists.
    timeline.events.reset();
    timeline.lanes.reset();
    await(client().timeline.updateTimeline(timeline));
    map.name = "Crew and passengers";
    await(client().mindMap.updateMindMap(map));
    researchBoard.name = "Ports of call";
    await(client().researchBoard.updateResearchBoard(researchBoard));
    // The plot is read again, so the update starts from the record as the server now has it and
    // changes the name alone.
    plot = *await(client().plot.getPlot(plot.id));
    plot.name = "The long voyage";
    await(client().plot.updatePlot(plot));

    const QString renamed[] = {QStringLiteral("Seasons"), QStringLiteral("Crew and passengers"),
                               QStringLiteral("Ports of call"), QStringLiteral("The long voyage")};
    ASSERT_TRUE(waitForServer([&] {
        for (int i = 0; i < 4; ++i)
            if (controller().tab(tabs[i])->title() != renamed[i]) return false;
        return true;
    })) << [&] {
        // Evaluated when the wait has failed: it lists the titles as they stand, which shows which
        // of the four did not follow.
        std::string titles;
        for (const QString& tab : tabs) titles += controller().tab(tab)->title().toStdString() + "|";
        return titles;
    }();
    saveShot(*studio, QStringLiteral("planning_tabs_renamed_1280"));
}

// Scenes move by a real pointer drag (press, move past the drag distance, release): a line
// shows where the row would land, and the server keeps the new order.
TEST_F(WorkspaceAuthorE2E, ScenesMoveByARealPointerDragInTheTree) {
    // Asked first, so that a machine without real dragging skips before a book is made.
    if (!tessarine_testing::canDragForReal()) GTEST_SKIP() << "needs a real X server (xvfb-run) and xdotool";
    ASSERT_NO_FATAL_FAILURE(makeBook());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady(); }));
    // The books take the whole column, so no row lies near its edge, where a drag scrolls it.
    for (WSSection section : {WSSection::world, WSSection::planning})
        if (!tree()->collapsedSections().contains(section)) tree()->toggleSection(section);
    ASSERT_TRUE(waitForServer([&] { return chapterOpen(); }));
    ASSERT_EQ(treeOrder(), (std::vector<std::string>{"Harbour", "Market", "Lighthouse"}));

    // Online: the last scene dropped above the first.
    bool lineShown = false;
    // Filled at the first check that finds a line, after which the watch stops. It explains a
    // wrong step count below by telling where line and pointer were.
    QString seen;
    auto watch = shootWhileDragging(QStringLiteral("tree_scene_drag_line_1280"), [&] {
        const QRect line = books()->dropLine();
        if (!line.isEmpty())
            seen = QStringLiteral("line at y %1, pointer at %2,%3")
                       .arg(books()->viewport()->mapToGlobal(line.topLeft()).y())
                       .arg(QCursor::pos().x())
                       .arg(QCursor::pos().y());
        // Once true it stays true, so the line may be gone again by the time the test looks.
        lineShown = lineShown || !line.isEmpty();
        return lineShown;
    });
    // A point in the upper part of the first row means "above it"; the lower part would mean
    // "below it".
    const QPoint target = onRow("Harbour", 0.2);
    std::vector<int> steps;
    // Records each move the model asks for, counted in places. Lighthouse goes from index 2 to
    // index 0, so a single drop must give exactly one entry, -2.
    QObject::connect(booksModel(), &WorkspaceTreeModel::reorderRequested, booksModel(),
                     [&](const WSNode&, int n) { steps.push_back(n); });
    // The target was worked out before the drag. If the tree scrolled meanwhile, another row would
    // lie under that point and the drop would land elsewhere.
    const int scrolledBefore = books()->verticalScrollBar()->value();
    ASSERT_TRUE(tessarine_testing::realDrag(onRow("Lighthouse", 0.5), target));
    EXPECT_EQ(books()->verticalScrollBar()->value(), scrolledBefore) << "the tree scrolled under the drag";
    EXPECT_EQ(steps, std::vector<int>{-2}) << seen.toStdString();
    // Ends the watch before its result is judged, so no late check can change it or take a picture
    // after the drop.
    watch.reset();
    EXPECT_TRUE(lineShown) << "no line showed where the scene would land";
    const std::vector<std::string> online{"Lighthouse", "Harbour", "Market"};
    ASSERT_TRUE(waitForServer([&] { return serverOrder() == online; })) << testing::PrintToString(serverOrder());
    // The server's order is confirmed first, then the tree's. chapterOpen() comes before the
    // comparison because the tree may be reloading, and it opens the chapter again if needed.
    ASSERT_TRUE(waitForServer([&] { return chapterOpen() && treeOrder() == online; }))
        << testing::PrintToString(treeOrder());
    EXPECT_TRUE(books()->dropLine().isEmpty()) << "the line stays after the drop";
    saveShot(*studio, QStringLiteral("tree_scene_dropped_1280"));
}

// Offline a scene dragged with the real pointer moves in the tree at once; the replay brings the
// order to the server when it is back.
TEST_F(WorkspaceAuthorE2E, ScenesMoveByARealPointerDragInTheTreeOffline) {
    if (!tessarine_testing::canDragForReal()) GTEST_SKIP() << "needs a real X server (xvfb-run) and xdotool";
    ASSERT_NO_FATAL_FAILURE(makeBook());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady(); }));
    for (WSSection section : {WSSection::world, WSSection::planning})
        if (!tree()->collapsedSections().contains(section)) tree()->toggleSection(section);
    ASSERT_TRUE(waitForServer([&] { return chapterOpen(); }));
    goOffline();
    // The studio must know that it is offline before the load is invalidated; the load that
    // follows then has to succeed without the server.
    ASSERT_TRUE(waitForServer([&] { return !isOnline(container()); }));
    container().invalidate(initialLoadProvider);
    // A value from the load is not enough: the rows must be back in place too, as the drag takes
    // its positions from them.
    ASSERT_TRUE(waitForServer([&] {
        const auto value = container().read(initialLoadProvider);
        return value.valueOrNull() != nullptr && chapterOpen();
    }));
    tessarine_testing::drainEvents();
    saveShot(*studio, QStringLiteral("tree_offline_before_drag_1280"));
    // Dropped in the lower part of the last row, Harbour lands after it: Harbour, Market,
    // Lighthouse becomes Market, Lighthouse, Harbour.
    ASSERT_TRUE(tessarine_testing::realDrag(onRow("Harbour", 0.5), onRow("Lighthouse", 0.8)));
    const std::vector<std::string> moved{"Market", "Lighthouse", "Harbour"};
    // The outcome is kept and asserted after the picture, so there is a picture of the tree when
    // the move fails as well.
    const bool shown = waitForServer([&] { return chapterOpen() && treeOrder() == moved; });
    saveShot(*studio, QStringLiteral("tree_scene_dropped_offline_1280"));
    ASSERT_TRUE(shown) << testing::PrintToString(treeOrder()) << ", " << queued() << " queued; "
                       << currentShellMessage(studio.get()).toStdString();
    // A waiting write shows that the new order came from this computer and has yet to reach the
    // server.
    EXPECT_GT(queued(), 0u);

    comeBack();
    // The queue must drain first; then the server is asked whether the replay gave it the same
    // order.
    ASSERT_TRUE(waitForServer([&] { return queued() == 0; }));
    ASSERT_TRUE(waitForServer([&] { return serverOrder() == moved; })) << testing::PrintToString(serverOrder());
}

// On the corkboard a card dragged with the real pointer shows a line where it would land and
// moves its scene, online and then offline, where the replay brings the order to the server.
TEST_F(WorkspaceAuthorE2E, CorkboardCardsMoveByARealPointerDragOnlineAndOffline) {
    if (!tessarine_testing::canDragForReal()) GTEST_SKIP() << "needs a real X server (xvfb-run) and xdotool";
    ASSERT_NO_FATAL_FAILURE(makeBook());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady(); }));
    // Opened through the controller for the draft's id, since the way to the corkboard is not what
    // this test is about.
    controller().openTab(WorkspaceTab(QStringLiteral("corkboard"), idTextOf(draftId), QStringLiteral("Corkboard")));
    // Every card laid out and in sight.
    auto laidOut = [&](const std::vector<std::string>& order) {
        if (boardOrder() != order) return false;
        for (const std::string& title : order) {
            SceneCard* c = card(title.c_str());
            if (!c || c->width() < 40 || c->visibleRegion().isEmpty()) return false;
        }
        return true;
    };
    ASSERT_TRUE(waitForServer([&] { return laidOut({"Harbour", "Market", "Lighthouse"}); }))
        << testing::PrintToString(boardOrder());
    saveShot(*studio, QStringLiteral("corkboard_before_drag_1280"));
    // The title is where a card is picked up; the left edge of a card drops before it.
    auto grip = [&](const char* title) {
        QPushButton* header = card(title)->header();
        return header->mapToGlobal(header->rect().center());
    };
    // Six pixels inside the left edge, at half height: within the card, yet clearly on the side
    // that means "before".
    auto before = [&](const char* title) {
        SceneCard* c = card(title);
        return c->mapToGlobal(QPoint(6, c->height() / 2));
    };
    // The indicator is looked up each time, and a missing one counts the same as a hidden one.
    auto dropLine = [&] {
        auto* line = studio->findChild<QWidget*>(QStringLiteral("corkboardDropIndicator"));
        return line && line->isVisible();
    };

    bool lineShown = false;
    auto watch = shootWhileDragging(QStringLiteral("corkboard_drop_line_1280"), [&] {
        lineShown = lineShown || dropLine();
        return lineShown;
    });
    ASSERT_TRUE(tessarine_testing::realDrag(grip("Lighthouse"), before("Harbour")));
    const std::vector<std::string> online{"Lighthouse", "Harbour", "Market"};
    ASSERT_TRUE(waitForServer([&] { return serverOrder() == online; })) << testing::PrintToString(serverOrder());
    watch.reset();
    EXPECT_TRUE(lineShown) << "no line showed where the card would land";
    // Waits for the cards in their new places and for the line to go, as the drop must leave no
    // indicator behind.
    ASSERT_TRUE(waitForServer([&] { return laidOut(online) && !dropLine(); })) << testing::PrintToString(boardOrder());
    // The drag begins with a press on the card's title button, and the release must not be taken
    // for a click that opens the scene.
    EXPECT_FALSE(controller().tab(QStringLiteral("scene:") + idTextOf(scenes["Lighthouse"])))
        << "the drag opened the scene";
    saveShot(*studio, QStringLiteral("corkboard_card_dropped_1280"));

    goOffline();
    // The banner that says so moves the board down: the cards are taken where they then stand.
    ASSERT_TRUE(waitForServer([&] { return !isOnline(container()) && main()->offlineBanner()->isVisible(); }));
    tessarine_testing::drainEvents();
    // Six pixels inside the right edge of the last card means "after it": Lighthouse, Harbour,
    // Market becomes Harbour, Market, Lighthouse again.
    ASSERT_TRUE(tessarine_testing::realDrag(grip("Lighthouse"), card("Market")->mapToGlobal(
                                                                    QPoint(card("Market")->width() - 6,
                                                                           card("Market")->height() / 2))));
    const std::vector<std::string> offline{"Harbour", "Market", "Lighthouse"};
    const bool moved = waitForServer([&] { return laidOut(offline); });
    saveShot(*studio, QStringLiteral("corkboard_card_dropped_offline_1280"));
    ASSERT_TRUE(moved) << testing::PrintToString(boardOrder()) << ", " << queued() << " queued";
    EXPECT_GT(queued(), 0u);
    comeBack();
    ASSERT_TRUE(waitForServer([&] { return queued() == 0; }));
    ASSERT_TRUE(waitForServer([&] { return serverOrder() == offline; })) << testing::PrintToString(serverOrder());
}

// The server dies while the author types (the machine's network stays up): what is typed is saved
// on this computer and the scene's status says so, never "All changes saved" while the queue holds
// it; the banner names the server; when the server is back the text reaches it.
TEST_F(WorkspaceAuthorE2E, TypingWhileTheServerIsDeadIsSavedHereAndNeverCalledAllSaved) {
    ASSERT_NO_FATAL_FAILURE(makeBook());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return chapterOpen(); }));
    ASSERT_NO_FATAL_FAILURE(doubleClickRow("Harbour"));
    DocumentEditor* document = nullptr;
    rich_text_editor::RichEditor* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        // There may be several document editors. The one wanted shows this scene's editor and has
        // its content loaded, so that the keys below go into the loaded text.
        for (auto* d : studio->findChildren<DocumentEditor*>())
            if (auto* e = d->sceneEditor(scenes["Harbour"]); e && e->isVisible() && d->state().isLoaded(scenes["Harbour"])) {
                document = d;
                editor = e;
            }
        return editor != nullptr;
    }));
    QTest::keyClicks(editor, QStringLiteral("Fog on the quay. "));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    // A first save with the server up gives a known start, so a later change of the status comes
    // from the second sentence.
    ASSERT_TRUE(waitForServer([&] { return document->statusLabel()->text() == QStringLiteral("All changes saved"); }))
        << document->statusLabel()->text().toStdString();

    // Every status shown from now on, beside the number of writes queued at that moment.
    std::vector<std::pair<QString, std::size_t>> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = document->statusLabel()->text();
        // A new entry is made when either the text or the count changes. "All changes saved"
        // beside 0 is fine; the same text beside 1 is what the check at the end rejects.
        if (shown.empty() || shown.back().first != text || shown.back().second != queued())
            shown.emplace_back(text, queued());
    });
    // Started before the server goes, so the moment of change is watched as well.
    watch.start(10);
    machine.server.kill();
    QTest::keyClicks(editor, QStringLiteral("The bell rang twice."));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    const QString here = QStringLiteral("Saved on this computer \u2014 waiting for the server");
    // Label and queue are read in the same check: the message must be there while a write really
    // waits.
    ASSERT_TRUE(waitForServer([&] { return document->statusLabel()->text() == here && queued() > 0; }))
        << document->statusLabel()->text().toStdString() << ", " << queued() << " queued";
    ASSERT_TRUE(waitForServer([&] {
        return main()->offlineBanner()->isVisible() &&
               main()->offlineBanner()->content().text.startsWith(QStringLiteral("The server cannot be reached"));
    })) << main()->offlineBanner()->content().text.toStdString();
    saveShot(*studio, QStringLiteral("typed_while_server_dead_1280"));

    machine.server.restart();
    ASSERT_TRUE(waitForServer([&] { return queued() == 0; }));
    // Stopped once the queue is empty; the record then holds still while it is gone through.
    watch.stop();
    for (const auto& [text, waiting] : shown)
        EXPECT_FALSE(waiting > 0 && text == QStringLiteral("All changes saved")) << waiting << " queued";
    ASSERT_TRUE(waitForServer([&] { return document->statusLabel()->text() == QStringLiteral("All changes saved"); }))
        << document->statusLabel()->text().toStdString();
    // A scene without content becomes an empty string, so the search below fails with a plain
    // message.
    const std::string stored = await(client().projects.getSceneContent(scenes["Harbour"])).value_or("");
    EXPECT_NE(stored.find("The bell rang twice."), std::string::npos) << stored;
}

// The author renames the open scene from the tree (F2, a new name, Return): the tab takes the new
// title, and the server's notice of that rename is not taken for a change made elsewhere.
TEST_F(WorkspaceAuthorE2E, RenamingTheOpenSceneRetitlesItsTabWithoutAnUpdatedElsewhereNotice) {
    ASSERT_NO_FATAL_FAILURE(makeBook());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return chapterOpen(); }));
    // Built from the scene's id and not its title, so the same id finds the tab before and after
    // the rename.
    const QString tabId = QStringLiteral("scene:") + idTextOf(scenes["Harbour"]);
    ASSERT_NO_FATAL_FAILURE(doubleClickRow("Harbour"));
    ASSERT_TRUE(waitForServer([&] { return controller().tab(tabId) != nullptr; }));
    EXPECT_EQ(controller().tab(tabId)->title(), QStringLiteral("Harbour"));

    std::vector<QString> reloads;
    // Listening starts before the rename, and every live reload event is noted with its tab, so
    // one that comes and goes during the waits is still found at the end.
    auto watched = container().listen(liveReloadProvider, [&](const auto*, const LiveReloadState& state) {
        if (state.event) reloads.push_back(state.event->tabId);
    });
    QStringList notices;
    QTimer noticeWatch;
    // A message may be gone before the test ends, so the current one is read every 20 ms and each
    // different text is kept once.
    QObject::connect(&noticeWatch, &QTimer::timeout, [&] {
        const QString text = currentShellMessage(studio.get());
        if (!text.isEmpty() && !notices.contains(text)) notices << text;
    });
    noticeWatch.start(20);

    // The click makes the row current, so that F2 applies to it. onRow() gives a screen position,
    // which is mapped back because QTest expects one within the viewport.
    QTest::mouseClick(books()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      books()->viewport()->mapFromGlobal(onRow("Harbour", 0.5)));
    QTest::keyClick(books(), Qt::Key_F2);
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (dialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Rename Scene"))) != nullptr;
    }));
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    // Selects the old name, so that typing replaces it; otherwise the new text could be added to
    // it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("Harbour at dawn"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitForServer([&] { return controller().tab(tabId)->title() == QStringLiteral("Harbour at dawn"); }))
        << controller().tab(tabId)->title().toStdString();
    // Harbour is the first scene and a rename does not move it. The server is asked once, without
    // waiting: it must have the name by the time the tab shows it.
    EXPECT_EQ(serverOrder().front(), "Harbour at dawn");
    saveShot(*studio, QStringLiteral("open_scene_renamed_1280"));

    // A rename made elsewhere afterwards comes on the same stream: once the tree shows it, the
    // notice of the author's own rename has been read too.
    await(client().projects.renameScene(scenes["Market"], "Market day"));
    ASSERT_TRUE(waitForServer([&] {
        const TreeNode* market = row("Market");
        return market && market->data->label == QStringLiteral("Market day");
    }));
    tessarine_testing::drainEvents();
    // Just this scene's tab counts; a reload noted for another tab is no failure.
    EXPECT_TRUE(std::find(reloads.begin(), reloads.end(), tabId) == reloads.end())
        << "the author's own rename was taken for a change made elsewhere";
    for (const QString& notice : notices)
        EXPECT_FALSE(notice.contains(QStringLiteral("updated elsewhere"))) << notice.toStdString();
    // Checked once more at the end, as the events read since then must not have put the old title
    // back.
    EXPECT_EQ(controller().tab(tabId)->title(), QStringLiteral("Harbour at dawn"));
}

// Nine tabs at the default size and at full HD: every short title is shown whole, a long one is
// cut with an ellipsis, and the bar scrolls rather than cutting them all.
TEST_F(WorkspaceAuthorE2E, ManyTabsKeepTheirTitlesAtBothSizes) {
    ASSERT_NO_FATAL_FAILURE(makeBook());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return chapterOpen(); }));
    const QString longTitle = QStringLiteral("The Lighthouse Keeper's Daughter and the Winter of the Long Storm");
    NewSceneRequest extra;
    extra.chapterId = chapterId;
    extra.name = longTitle.toStdString();
    // Put into scenes like the others, so the loop below opens it too. With the three from
    // makeBook() and the four short ones that makes 8 rows.
    scenes["Long"] = (*await(client().projects.createScene(extra))).id;
    for (const char* name : {"Dunes", "Ferry", "Nets", "Tides"}) {
        extra.name = name;
        scenes[name] = (*await(client().projects.createScene(extra))).id;
    }
    container().invalidate(initialLoadProvider);
    ASSERT_TRUE(waitForServer([&] { return tree()->isReady() && treeOrder().size() == 8; }));
    std::vector<QString> tabIds;
    // Goes through the map in name order, which is also the order the tabs are opened in; the
    // order does not matter for what is checked.
    for (const auto& [name, id] : scenes) {
        const TreeNode* node = tree()->findNode(idTextOf(id));
        ASSERT_TRUE(node);
        tree()->onRowDoubleTap(*node);
        tabIds.push_back(QStringLiteral("scene:") + idTextOf(id));
    }
    // The chapter is the ninth tab. Its id is not in tabIds, so the wait below does not cover it;
    // the count of tabs in the bar does.
    tree()->onRowDoubleTap(*tree()->findNode(idTextOf(chapterId)));
    ASSERT_TRUE(waitForServer([&] {
        for (const QString& id : tabIds)
            if (!controller().tab(id)) return false;
        return true;
    }));
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        studio->resize(size);
        QTabBar* bar = nullptr;
        // A resize may take effect later, so the size is waited for together with the bar. The bar
        // is looked up afresh in each check.
        ASSERT_TRUE(waitUntil([&] {
            auto* dock = studio->findChild<DockArea*>();
            bar = dock ? dock->tabBarFor(tabIds.front()) : nullptr;
            return bar && bar->count() >= 9 && studio->size() == size && bar->isVisible();
        }));
        tessarine_testing::drainEvents();
        for (int i = 0; i < bar->count(); ++i) {
            // The bar's text already carries the ellipsis, so a cut title can be told by its last
            // character. The long title keeps enough of its start to be recognised by it.
            const QString shown = bar->tabText(i);
            if (shown.startsWith(QStringLiteral("The Lighthouse Keeper")))
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            else
                EXPECT_FALSE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // The whole label fits its tab: nothing is cut further by the bar.
            QFont font = bar->font();
            // Measured at 13 points and medium weight, not at the bar's own size. The comparison
            // means something as long as the tabs are drawn in that size and weight.
            font.setPointSizeF(13);
            font.setWeight(QFont::Medium);
            // The least that must hold: the tab is as wide as its text, with padding and other
            // contents not counted.
            EXPECT_GE(bar->tabRect(i).width(), QFontMetrics(font).horizontalAdvance(shown)) << shown.toStdString();
        }
        saveShot(*studio, QStringLiteral("nine_tabs_%1x%2").arg(size.width()).arg(size.height()));
    }
}

}  // namespace
