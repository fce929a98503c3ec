// The workspace as an author meets it in the whole studio against a real local server: planning
// tabs whose titles follow renames made in another studio. Screenshots land in the build's
// screenshots folder.

#include "signed_up_author.h"
#include "studio_project.h"

#include "core/providers/write_queue_provider.h"
#include "features/manuscript/document_editor.h"
#include "features/projects_home/projects_home_screen.h"
#include "features/writing_rail/writing_rail.h"
#include "features/workspace/context/corkboard_view.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "shell/main_screen/main_screen.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/timeline_records.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QTabBar>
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

class WorkspaceAuthorE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    WorkspaceAuthorE2E()
        : SignedUpAuthorWithProject(
              {.email = "workspace-author@example.org", .password = "Correct-horse-42", .withProject = false}) {}

    WorkspaceTree* tree() { return tessarine_testing::projectTreeOf(*studio); }
    WorkspaceController& controller() { return *container().read(workspaceControllerProvider); }

    // A book whose active draft has one chapter with three scenes, in this order.
    void makeBook() {
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(*studio, "Salt Roads", project));
        const Book book = await(client().projects.createBook(NewBookRequest{.project = project, .title = "Salt Roads"}));
        const auto drafts = await(client().projects.getDraftsForBook(book.id));
        ASSERT_FALSE(drafts.empty());
        draftId = drafts.front().id;
        for (const Chapter& c : await(client().projects.getChaptersAndScenesForDraft(draftId)))
            await(client().projects.deleteChapter(c.id));
        NewChapterRequest chapter;
        chapter.draftId = draftId;
        chapter.title = "Landfall";
        chapter.skipInitialScene = true;
        chapterId = await(client().projects.createChapter(chapter)).id;
        for (const char* name : {"Harbour", "Market", "Lighthouse"}) {
            NewSceneRequest scene;
            scene.chapterId = chapterId;
            scene.name = name;
            scenes[name] = (*await(client().projects.createScene(scene))).id;
        }
        container().invalidate(initialLoadProvider);
    }

    // The scene titles of the chapter as the server keeps them.
    std::vector<std::string> serverOrder() {
        std::vector<std::string> out;
        for (const Chapter& c : await(client().projects.getChaptersAndScenesForDraft(draftId)))
            if (c.id == chapterId && c.scenes) {
                std::vector<Scene> list(c.scenes->begin(), c.scenes->end());
                std::stable_sort(list.begin(), list.end(),
                                 [](const Scene& a, const Scene& b) { return a.sortOrder < b.sortOrder; });
                for (const Scene& s : list) out.push_back(s.title);
            }
        return out;
    }

    // ---- the tree --------------------------------------------------------------------------
    SectionTreeView* books() { return tree()->sectionView(WSSection::books); }
    WorkspaceTreeModel* booksModel() { return qobject_cast<WorkspaceTreeModel*>(books()->model()); }
    const TreeNode* row(const char* scene) { return tree()->findNode(idTextOf(scenes[scene])); }
    QRect rowRect(const TreeNode* node) {
        if (!node || !booksModel()) return {};
        const QRect r = books()->visualRect(booksModel()->indexOf(node));
        return books()->viewport()->rect().contains(r) ? r : QRect();
    }
    // The rows of the chapter's scenes, top to bottom.
    std::vector<std::string> treeOrder() {
        std::vector<std::string> out;
        if (const TreeNode* chapter = tree()->findNode(idTextOf(chapterId)))
            for (const auto& child : chapter->children) out.push_back(child->data->label.toStdString());
        return out;
    }
    // Every level down to the chapter opened, its scene rows laid out and in sight.
    bool chapterOpen() {
        if (!tree() || !tree()->isReady() || books()->isAnimating()) return false;
        const TreeNode* chapter = tree()->findNode(idTextOf(chapterId));
        if (!chapter) return false;
        for (const TreeNode* n = chapter; n && n->data; n = n->parent)
            if (!tree()->isExpanded(*n)) tree()->toggle(*n);
        for (const auto& child : chapter->children)
            if (rowRect(child.get()).isEmpty()) return false;
        return !chapter->children.empty();
    }
    // A point on the row's label, at the given height within it (0 top, 1 bottom), on screen.
    QPoint onRow(const char* scene, double height) {
        const QRect r = rowRect(row(scene));
        return books()->viewport()->mapToGlobal(QPoint(r.left() + 50, r.top() + int(r.height() * height)));
    }

    // Takes one picture while the drag shows where the row would land.
    void shootWhileDragging(const QString& name, const std::function<bool()>& showsTarget) {
        auto* poll = new QTimer(studio.get());
        auto taken = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, name, showsTarget, taken] {
            if (*taken || !showsTarget()) return;
            *taken = true;
            poll->stop();
            saveShot(*studio, name);
        });
        poll->start(40);
    }

    // ---- the corkboard ---------------------------------------------------------------------
    CorkboardView* board() { return studio->findChild<CorkboardView*>(); }
    std::vector<std::string> boardOrder() {
        std::vector<std::string> out;
        if (board())
            for (SceneCard* card : board()->cards()) out.push_back(card->scene().title);
        return out;
    }
    SceneCard* card(const char* title) {
        if (board())
            for (SceneCard* c : board()->cards())
                if (c->scene().title == title && c->isVisible()) return c;
        return nullptr;
    }

    void goOffline() {
        machine.server.kill();
        machine.network->report(QStringLiteral("none"));
    }
    void comeBack() {
        machine.server.restart();
        machine.network->report(QStringLiteral("wifi"));
    }
    std::size_t queued() { return container().read(writeQueueProvider).count(); }

    UuidValue draftId;
    UuidValue chapterId;
    std::map<std::string, UuidValue> scenes;
};

TEST_F(WorkspaceAuthorE2E, PlanningTabsFollowRenamesFromAnotherStudio) {
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(*studio, "Salt Roads", project));
    Timeline timeline;
    timeline.projectId = project.id;
    timeline.name = "Spring";
    timeline.coordinateMode = TimelineCoordinateMode::timestamp;
    timeline.startTimestamp = DateTime::local(2024, 1, 1);
    timeline.endTimestamp = DateTime::local(2024, 12, 31);
    timeline.createdAt = DateTime::now();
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
    ASSERT_TRUE(waitForServer([&] {
        return tree() && tree()->isReady() && tree()->findNode(idTextOf(timeline.id)) &&
               tree()->findNode(idTextOf(map.id)) && tree()->findNode(idTextOf(researchBoard.id)) &&
               tree()->findNode(idTextOf(plot.id));
    }));
    // Opened from their rows, as a double click does.
    for (const UuidValue& id : {timeline.id, map.id, researchBoard.id, plot.id})
        tree()->onRowDoubleTap(*tree()->findNode(idTextOf(id)));
    const QString tabs[] = {QStringLiteral("timeline:") + idTextOf(timeline.id),
                            QStringLiteral("mindMap:") + idTextOf(map.id),
                            QStringLiteral("researchBoard:") + idTextOf(researchBoard.id),
                            QStringLiteral("plot:") + idTextOf(plot.id)};
    ASSERT_TRUE(waitForServer([&] {
        for (const QString& tab : tabs)
            if (!controller().tab(tab)) return false;
        return true;
    }));
    EXPECT_EQ(controller().tab(tabs[0])->title(), QStringLiteral("Spring"));

    // Renamed elsewhere, after this studio's own writes stopped counting as their echo.
    tessarine_testing::runFor(std::chrono::milliseconds(5500));
    timeline.name = "Seasons";
    timeline.events.reset();
    timeline.lanes.reset();
    await(client().timeline.updateTimeline(timeline));
    map.name = "Crew and passengers";
    await(client().mindMap.updateMindMap(map));
    researchBoard.name = "Ports of call";
    await(client().researchBoard.updateResearchBoard(researchBoard));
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
        std::string titles;
        for (const QString& tab : tabs) titles += controller().tab(tab)->title().toStdString() + "|";
        return titles;
    }();
    saveShot(*studio, QStringLiteral("planning_tabs_renamed_1280"));
}

}  // namespace
