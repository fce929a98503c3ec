/*
 * Drives the real workspace tree widget against an in-memory project and checks its sections,
 * keyboard and menu actions, drag and drop, remembered state and the tabs it opens. The fixture
 * fills a Registries object, puts it with the project and the preferences into a ProviderContainer
 * through overrides, and builds the tree on top. To change the project a test replaces the
 * contents of current, invalidates initialLoadProvider and waits for the tree to follow. Opening,
 * filing and reloading may finish later, so results are awaited before they are read. One test at
 * the end uses the row delegate alone to check how pictures are loaded.
 */
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/tree_entries.h"
#include "core/registry/workspace_tree_lists.h"
#include "features/structure/front_matter.h"
#include "features/structure/structure_tree.h"
#include "features/workspace/tree/book_entries.h"
#include "features/workspace/tree/tests/tree_fixtures.h"
#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/tree_row_delegate.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "ui/components/shell_message.h"
#include "ui/help/documentation_dialog.h"

#include <gtest/gtest.h>
#include <test_wait.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tessarine_studio;
using namespace tree_fixtures;

namespace {

using tc::UuidValue;

// A list another feature owns, as that feature hands it to the tree.
template <typename T>
void addList(Registries& registries, WorkspaceTreeList<T> list, std::vector<T> items) {
    // The provided function ignores the project it is asked about and always answers with loaded
    // data. It keeps its own copy of the items, because the parameter is gone by the time the tree
    // asks.
    registries.addCommand(
        list, Q("test"),
        std::function<AsyncValue<std::vector<T>>(const ConsumerRef&, UuidValue)>(
            [items](const ConsumerRef&, UuidValue) { return AsyncValue<std::vector<T>>::data(items); }));
}

// The test project; a later version may rename Storm and add an empty chapter, then its scene.
tc::Project makeProject(const char* stormTitle = "Storm", bool emptyChapter = false, bool firstScene = false) {
    // The title is replaced after the chapter is built from "Storm", so its id stays the one made
    // from that name. To the tree this is the same record renamed, and tests go on finding it with
    // node("Storm").
    auto storm = chapter("Storm", 0, {scene("Wake"), scene("Rain")}, "Part A");
    storm.title = stormTitle;
    // firstScene matters only together with emptyChapter; without that there is no third chapter
    // to put a scene in.
    std::vector<tc::Chapter> chapters{storm, chapter("Calm", 1, {scene("Dawn")})};
    if (emptyChapter)
        chapters.push_back(firstScene ? chapter("Empty", 2, {scene("First words")}) : chapter("Empty", 2));
    return project("Novel", {book("Saga", {draft("Draft One", true, {part("Part A", 0)}, chapters)})});
}

// Gives each test its own registry, preferences file, container, controller and shown tree. Tests
// may register more kinds afterwards; those that need a tree built with them call makeTree()
// again.
class WorkspaceTreeTest : public ::testing::Test {
protected:
    // The notes category is registered first but has place 4, while the four others take places 0
    // to 3 from the loop, so the order on screen shows that place decides and not the order of
    // adding. The tree is built last, since it needs the finished container.
    WorkspaceTreeTest() : prefs(dir.filePath(Q("workspace_tree_test.ini"))) {
        current = std::make_shared<std::optional<tc::Project>>(makeProject());
        // Notes are filed by recording where; a new one is made at the top level, then filed.
        KindTree notes;
        // Stands in for the real filing: it records the row's id and the destination as
        // "id>destination" and changes no data, so a test can compare what was asked for.
        notes.moves.push_back({Q("note"), [this](TreeRequest r) -> QCoro::Task<void> {
                                   moves.push_back(r.row.id + QLatin1Char('>') + r.argument);
                                   co_return;
                               }});
        // Creating a note always yields the same id and title, so the filing that follows can be
        // recognised by the id of "Fresh".
        addTreePlanningCreate(notes, Q("notes"), Q("New Note"), Q("note"),
                              [](ProviderContainer&, TreeRequest) -> QCoro::Task<std::optional<TreeCreated>> {
                                  co_return TreeCreated{uidText("Fresh"), Q("Fresh")};
                              });
        // A planning folder names its category by the server's name for the kind of its rows.
        notes.planning = planningCategory("notes", "Notes", "note", 4, planningItems({planned("Idea")}));
        registries->addTree(std::move(notes), Q("test"));
        // Each entry holds the category's name, its label and the kind of its rows. These
        // categories get no rows, so they appear as bare headings.
        const char* const others[][3] = {{"seaCharts", "Sea Charts", "seaChart"},
                                         {"pinBoards", "Pin Boards", "pinBoard"},
                                         {"ledgers", "Ledgers", "ledger"},
                                         {"charts", "Charts", "chart"}};
        for (int place = 0; place < 4; ++place) {
            KindTree category;
            category.planning = planningCategory(others[place][0], others[place][1], others[place][2], place);
            registries->addTree(std::move(category), Q("test"));
        }
        registries->addTree(structureTree(), Q("structure"));
        // Picture books as the studio has them until their feature comes.
        registries->addTree(pictureBookTree({}, {}, {}), Q("placeholder"));
        using C = tc::PlanningCategory;
        // Lore rows go to the world section, one of type folder and one of type character; the
        // type later decides the badge.
        KindTree lore;
        lore.sections.push_back(loreRows({sectionItem("Places", "folder"), sectionItem("Mara", "character")}));
        registries->addTree(std::move(lore), Q("test"));
        // The folder's category is note, which puts it under Notes, ahead of the rows that are in
        // no folder.
        addList(*registries, WorkspaceTreeLists::planningFolders, {folder("Drafts", C::note)});
        // The loader shares ownership of current instead of holding the fixture, and it reads the
        // value on each load. That is why replacing the contents and invalidating the provider is
        // enough to bring in another project.
        auto cur = current;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(&prefs),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            initialLoadProvider.overrideWith([cur](Ref) -> QCoro::Task<std::optional<tc::Project>> { co_return *cur; }),
            bookMatterSectionsProvider.overrideWith([](Ref, UuidValue) { return BookMatterSections{}; }),
        });
        makeTree();
    }
    // The body runs before the members are destroyed, so the tree goes while the container and the
    // controller it was built on still exist.
    ~WorkspaceTreeTest() override { delete tree; }

    // Replaces the widget but keeps the container, the controller and the preferences, so whatever
    // the new tree still knows came from those. It returns once the tree reports ready and the
    // queued events have been handled. References taken from the old tree are invalid afterwards.
    void makeTree() {
        delete tree;
        tree = new WorkspaceTree(*container, controller);
        tree->resize(320, 700);
        tree->show();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return tree->isReady(); }));
        tessarine_testing::drainEvents();
    }

    // Finds a row by the name its id was made from, which need not be its present label. The
    // reference points into the current tree and must not be kept across makeTree().
    const TreeNode& node(const char* name) {
        const TreeNode* n = tree->findNode(uidText(name));
        EXPECT_TRUE(n) << name;
        return *n;
    }

    // Hands the key straight to the tree, so the test does not depend on window focus, and expects
    // the tree to report it as handled.
    void press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        EXPECT_TRUE(tree->handleKey(&event));
    }

    // The order of these members matters, as they are destroyed from the bottom up: the container
    // goes before prefs, which one of its overrides points to, and prefs goes before the directory
    // that holds its file.
    QTemporaryDir dir;
    PreferenceStore prefs;
    std::shared_ptr<std::optional<tc::Project>> current;
    std::vector<QString> moves;
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    WorkspaceController controller;
    std::unique_ptr<ProviderContainer> container;
    WorkspaceTree* tree = nullptr;
};

}  // namespace

TEST_F(WorkspaceTreeTest, ShowsTheThreeSectionsOfTheProject) {
    // The outline covers all rows, expanded or not: nothing has been opened at this point. Labels
    // include what the tree adds, such as the chapter number and "(Active)".
    EXPECT_EQ(outline(*tree->sectionRoot(WSSection::books)),
              "Saga[Front Matter,Draft One (Active)[Part A[1. Storm[Wake,Rain]],2. Calm[Dawn]],Back Matter]");
    EXPECT_EQ(outline(*tree->sectionRoot(WSSection::world)), "Places,Mara");
    EXPECT_EQ(outline(*tree->sectionRoot(WSSection::planning)),
              "Sea Charts,Pin Boards,Ledgers,Charts,Notes[Drafts,Idea]");
    // The header: the project's name, its help topic and the sidebar's collapse button.
    EXPECT_EQ(tree->findChild<QLabel*>(Q("treeProjectName"))->text(), Q("Novel"));
    const auto* help = tree->findChild<HelpIconButton*>(Q("treeHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->topicId(), Q("workspace"));
    EXPECT_EQ(tree->findChild<QToolButton*>(Q("collapseSidebar"))->toolTip(), Q("Collapse sidebar"));
}

TEST_F(WorkspaceTreeTest, ArrowsSelectAndEnterOpensTheScene) {
    press(Qt::Key_Down);  // nothing selected: the first row
    EXPECT_EQ(tree->selectedId(), uidText("Saga"));
    // Each toggle opens one more level, down to the scenes of Storm. Leaving one out would change
    // which row the five presses below end on.
    tree->toggle(node("Saga"));
    tree->toggle(node("Draft One"));
    // The part is fetched by its key, which is "part:" followed by its id.
    tree->toggle(*tree->findKey(Q("part:") + uidText("Part A")));
    tree->toggle(node("Storm"));
    for (int i = 0; i < 5; ++i) press(Qt::Key_Down);  // Front Matter, Draft, Part, Storm, Wake
    EXPECT_EQ(tree->selectedId(), uidText("Wake"));
    press(Qt::Key_Return);
    // The tab may open only after the key press has returned, so it is awaited. The wait is an
    // ASSERT because the next line dereferences the tab.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller.isTabOpen(Q("scene:") + uidText("Wake")); }));
    EXPECT_EQ(controller.tab(Q("scene:") + uidText("Wake"))->title(), Q("Wake"));
    // A chapter opens under its bare title.
    tree->onRowDoubleTap(node("Calm"));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller.isTabOpen(Q("chapter:") + uidText("Calm")); }));
    EXPECT_EQ(controller.tab(Q("chapter:") + uidText("Calm"))->title(), Q("Calm"));
}

TEST_F(WorkspaceTreeTest, ExpansionAndCollapsedSectionsSurviveANewTree) {
    tree->toggle(node("Saga"));
    tree->toggle(node("Draft One"));
    tree->toggleSection(WSSection::world);
    // Stored as soon as the section is toggled, under the sections scope and the project's id, and
    // separately from the expanded rows.
    EXPECT_EQ(prefs.getString(TreeExpansionService::keyFor(TreeExpansionService::kSectionsScope, uidText("Novel"))),
              QStringLiteral("[\"world\"]"));
    EXPECT_TRUE(tree->collapsedBar(WSSection::world)->isVisible());
    // The second tree shares only the stored preferences and the fixture's objects with the first.
    // Calm was never opened and must stay closed.
    makeTree();
    EXPECT_TRUE(tree->collapsedSections().contains(WSSection::world));
    EXPECT_TRUE(tree->collapsedBar(WSSection::world)->isVisible());
    EXPECT_TRUE(tree->isExpanded(node("Saga")));
    EXPECT_TRUE(tree->isExpanded(node("Draft One")));
    EXPECT_FALSE(tree->isExpanded(node("Calm")));
    // The collapsed section's rows are skipped by the arrows.
    for (const TreeNode* row : tree->visibleRows()) EXPECT_NE(row->data->kind, QStringLiteral("lore"));
}

TEST_F(WorkspaceTreeTest, ARenameKeepsTheViewAndANewFirstSceneReplacesIt) {
    tree->toggle(node("Saga"));
    // Model and signature are noted before the reload. The same model afterwards means the view
    // was kept, and with it its scroll position and selection have no reason to be lost.
    auto* model = tree->sectionView(WSSection::books)->model();
    const auto signature = tree->signature(WSSection::books);
    current->emplace(makeProject("Storm Rising"));
    container->invalidate(initialLoadProvider);
    // The row is looked up again on every try, as the reload may replace the nodes.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return node("Storm").data->label == Q("Storm Rising"); }));
    EXPECT_EQ(tree->sectionView(WSSection::books)->model(), model);
    EXPECT_EQ(tree->signature(WSSection::books), signature);
    EXPECT_TRUE(tree->isExpanded(node("Saga")));

    // Two reloads, each awaited: first the chapter without scenes, then its scene. That way the
    // scene arrives as the first child of a row already in the tree; one reload with both would
    // only add a chapter complete with its contents.
    current->emplace(makeProject("Storm Rising", true));
    container->invalidate(initialLoadProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return tree->findNode(uidText("Empty")) != nullptr; }));
    current->emplace(makeProject("Storm Rising", true, true));
    container->invalidate(initialLoadProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return tree->findNode(uidText("First words")) != nullptr; }));
    EXPECT_NE(tree->signature(WSSection::books), signature);
    EXPECT_TRUE(tree->isExpanded(node("Saga")));  // the new view has the remembered expansion again
}

TEST_F(WorkspaceTreeTest, DropFilesANoteAndOtherCategoriesRefuseIt) {
    // These are copies of the row data, so they stay valid whatever the drops do to the tree.
    const WSNode noteNode = *node("Idea").data;
    const WSNode folderNode = *node("Drafts").data;
    const WSNode seaCharts = *tree->findKey(Q("cat:seaCharts"))->data;
    auto* model = qobject_cast<WorkspaceTreeModel*>(tree->sectionView(WSSection::planning)->model());
    std::unique_ptr<QMimeData> mime(model->mimeData({model->indexOf(&node("Idea"))}));
    // Row -1 means a drop on the item itself, not between its children. A note is refused by the
    // category of another kind and accepted by a folder of its own.
    EXPECT_FALSE(
        model->canDropMimeData(mime.get(), Qt::MoveAction, -1, 0, model->indexOf(tree->findKey(Q("cat:seaCharts")))));
    EXPECT_TRUE(model->canDropMimeData(mime.get(), Qt::MoveAction, -1, 0, model->indexOf(&node("Drafts"))));
    // Calling handleDrop directly passes by the model's check above, so the tree has to refuse the
    // wrong category itself. The refused drop goes first, and the single recorded move below must
    // be the second one.
    tree->handleDrop(noteNode, seaCharts);
    tree->handleDrop(noteNode, folderNode);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !moves.empty(); }));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], uidText("Idea") + QLatin1Char('>') + uidText("Drafts"));
}

TEST_F(WorkspaceTreeTest, AScenePicksUpAndLandsOnlyBetweenTheScenesOfItsChapter) {
    auto* model = qobject_cast<WorkspaceTreeModel*>(tree->sectionView(WSSection::books)->model());
    const QModelIndex storm = model->indexOf(&node("Storm"));
    const QModelIndex calm = model->indexOf(&node("Calm"));
    EXPECT_TRUE(model->flags(model->indexOf(&node("Wake"))) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model->flags(storm) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> mime(model->mimeData({model->indexOf(&node("Wake"))}));
    // row is the gap before the child with that index, so with two scenes in Storm row 2 is the
    // end of the chapter. Row -1 is a drop on the chapter itself, which is refused, as is any gap
    // under Calm or the draft.
    struct Case {
        int row;
        QModelIndex parent;
        bool accepted;
    };
    for (const Case& c : {Case{0, storm, true}, Case{2, storm, true}, Case{-1, storm, false}, Case{0, calm, false},
                          Case{1, model->indexOf(&node("Draft One")), false}})
        EXPECT_EQ(model->canDropMimeData(mime.get(), Qt::MoveAction, c.row, 0, c.parent), c.accepted)
            << c.row << " under " << model->nodeAt(c.parent)->key.toStdString();

    std::vector<int> steps;
    // A request for any scene but Wake records 99, which the comparison at the end would not
    // accept.
    QObject::connect(model, &WorkspaceTreeModel::reorderRequested,
                     [&](const WSNode& scene, int by) { steps.push_back(scene.id == uidText("Wake") ? by : 99); });
    // Wake is at 0 and gap 2 is counted with Wake still in place, so it moves 2 - 0 - 1 = 1 step.
    // Gap 1 lies directly below Wake and comes to 0 steps, for which no signal is sent.
    model->dropMimeData(mime.get(), Qt::MoveAction, 2, 0, storm);  // below Rain
    model->dropMimeData(mime.get(), Qt::MoveAction, 1, 0, storm);  // where it is: nothing
    model->dropMimeData(mime.get(), Qt::MoveAction, 0, 0, calm);   // another chapter: refused
    EXPECT_EQ(steps, std::vector<int>{1});
}

// A kind only this test knows brings its own planning category: its rows stand in the category's
// place with its badge, are filed like any planning row and open the kind's tabs.
TEST_F(WorkspaceTreeTest, AKindsOwnPlanningCategoryListsItsRowsAndOpensThem) {
    KindSpec sketch;
    sketch.storedName = Q("sketch");
    sketch.label = Q("Sketch");
    TreePlanningCategory category;
    category.name = Q("sketches");
    category.label = Q("Sketches");
    category.nodeKind = Q("sketch");
    category.icon = Q("brush");
    category.colour = QColor(Qt::red);
    category.place = 1;  // after the pin boards, registered before it at the same place
    // The item is captured by value in the list function below, which the tree calls later.
    const TreePlanningItem harbour{uidText("Harbour"), {}, Q("Harbour"), {}};
    category.list = [harbour](const ConsumerRef&, const tc::UuidValue&) { return TreePlanningList{true, {harbour}}; };
    sketch.tree.planning = category;
    // The container holds the same registry object, so no new container is needed; makeTree() then
    // builds a tree that has the category from its start.
    registries->addKind(std::move(sketch), Q("sketches"));
    makeTree();

    EXPECT_EQ(outline(*tree->sectionRoot(WSSection::planning)),
              "Sea Charts,Pin Boards,Sketches[Harbour],Ledgers,Charts,Notes[Drafts,Idea]");
    const WSNode& row = *node("Harbour").data;
    // The kind sets no icon of its own here: the row takes icon and colour from the category, and
    // the category's heading shows the same icon.
    EXPECT_EQ(kindIcon(row), Q("brush"));
    EXPECT_EQ(kindColor(row), QColor(Qt::red));
    EXPECT_EQ(kindIcon(*tree->findKey(Q("cat:sketches"))->data), Q("brush"));
    // The row's type is the category's name, "sketches", while the tab opened below is named after
    // the row kind, "sketch".
    EXPECT_EQ(treeRowOf(row, 0).type, Q("sketches"));
    EXPECT_TRUE(isTreeDraggable(row));
    tree->onRowDoubleTap(node("Harbour"));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller.isTabOpen(Q("sketch:") + uidText("Harbour")); }));
    EXPECT_EQ(controller.tab(Q("sketch:") + uidText("Harbour"))->title(), Q("Harbour"));
}

TEST_F(WorkspaceTreeTest, OpenPlanningTabsTakeTheirRecordsTitle) {
    // Both tabs open under titles that differ from their records, and the project is then reloaded
    // unchanged. The note's tab takes the record's title, while the scene's keeps its own, because
    // the scene itself was not renamed between the loads.
    controller.openTab(WorkspaceTab(QStringLiteral("note"), uidText("Idea"), Q("Old idea")));
    controller.openTab(WorkspaceTab(QStringLiteral("scene"), uidText("Wake"), Q("Left to its editor")));
    container->invalidate(initialLoadProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return controller.tab(Q("note:") + uidText("Idea"))->title() == Q("Idea"); }));
    EXPECT_EQ(controller.tab(Q("scene:") + uidText("Wake"))->title(), Q("Left to its editor"));
}

// A note made from a folder's menu is created, then filed in that folder. The folder's id is
// handed on unharmed: a copy of it made inside the awaited call was once released twice.
TEST_F(WorkspaceTreeTest, NewNoteFromAFolderIsFiledThereAndItsIdStaysIntact) {
    // This reference belongs to the tree and must not be used after the delete further down;
    // folderId and keep are there for the checks that follow it.
    const TreeNode& drafts = node("Drafts");
    QString folderId = drafts.data->id;  // shares the row's text
    const QString keep = folderId;       // a second owner: a count one short frees nothing
    // Reads the reference count of the string's shared buffer from Qt's internal header. Copies of
    // a QString share one buffer, so the count tells how many of them are still alive.
    const auto owners = [&] { return folderId.data_ptr().d_ptr()->ref_.loadRelaxed(); };
    TreeMenuItem create;
    for (const TreeMenuItem& e : tree->menuEntries(drafts))
        if (e.label == Q("New Note")) create = e;
    // An entry that was not found leaves create without a handler, and this stops the test before
    // it is run.
    ASSERT_TRUE(create.run);
    tree->runAction(create, &drafts);
    // Waiting for the move alone is not enough: a command still running could hold another copy of
    // the id and raise the count checked below.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !moves.empty() && tree->runningCommands() == 0; }));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], uidText("Fresh") + QLatin1Char('>') + uidText("Drafts"));
    // With the tree gone, only the test's two copies hold the text.
    delete tree;
    // Cleared so that the fixture's destructor has nothing left to delete.
    tree = nullptr;
    // The two are folderId and keep. The text in moves was joined from several parts, so it has a
    // buffer of its own and does not count.
    EXPECT_EQ(owners(), 2) << "the folder id was released more often than it was copied";
    EXPECT_EQ(keep, uidText("Drafts"));
}

TEST_F(WorkspaceTreeTest, MenusOfferTheirEntriesAndOneStillToComeSaysSo) {
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(tree->buildContextMenu(node("Draft One")));
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(),
              "DRAFT ONE|New Chapter|New Part|Open Corkboard|Open Plot Grid|Rename Draft|-|Delete Draft");
    // The first action is only a heading, the row's label in capitals, and cannot be chosen.
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    // An entry whose feature is still to come says so.
    WSNode book;
    book.kind = QStringLiteral("pictureBook");
    book.id = uidText("Picture book");
    // The row is made by hand and is not in the tree; menuEntries needs only its data, so a kind
    // without any rows in the project can be tried too.
    TreeNode row;
    row.data = book;
    const auto entries = tree->menuEntries(row);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].label, Q("New Page"));
    tree->runAction(entries[1], &row);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return currentShellMessage(tree) == Q("Not available yet."); }));
}

namespace {

// A feature only this test knows: a kind with its tab, and an entry it adds to another kind's rows.
QCoro::Task<void> sketchScene(TreeRequest r) {
    // The tab is tied to the scene's id but has the kind "sketch", so it gets its own tab id and
    // does not clash with a tab of the scene itself.
    r.host->openTab(QStringLiteral("sketch"), r.row.id, QStringLiteral("Sketch of ") + r.row.label);
    co_return;
}

// Registers the kind with the two things it brings: a builder for the content of its tabs and a
// menu entry for scene rows. Place 30 puts that entry after the scene's own Delete.
void registerSceneSketches(Registries& registries) {
    KindSpec sketch;
    sketch.storedName = QStringLiteral("sketch");
    sketch.label = QStringLiteral("Sketch");
    sketch.icon = QStringLiteral("brush");
    sketch.tab = [](ProviderContainer&, const TabContentRequest& request) {
        return TabContent{new QLabel(QStringLiteral("Sketch ") + request.targetId), nullptr};
    };
    sketch.tree.menus.push_back({QStringLiteral("scene"), 30, [](const TreeRow&, const tc::Project*) {
                                     return std::vector<TreeMenuItem>{treeItem(
                                         QStringLiteral("Sketch This Scene"), QStringLiteral("brush"), &sketchScene)};
                                 }});
    registries.addKind(std::move(sketch), QStringLiteral("sketches"));
}

}  // namespace

// The tree shows what a kind it has never heard of adds, and its entry runs from the menu.
// A kind's rows of the world section show its badges and open its tab with the row's type, both
// from the row and from an entry that opens a row it names (a record just made).
TEST_F(WorkspaceTreeTest, AKindsWorldRowsShowTheirBadgeAndOpenItsTabWithTheirType) {
    KindSpec lore;
    lore.storedName = Q("lore");
    // Only characters get an icon from the kind; for other types the answer is an empty string.
    lore.typeIcon = [](QStringView type) { return type == u"character" ? Q("person") : QString(); };
    KindTree entries;
    entries.menus.push_back({Q("lore"), 0, [](const TreeRow&, const tc::Project*) {
                                 return std::vector<TreeMenuItem>{treeItem(Q("Open Fresh"), Q("add"), [](TreeRequest r) -> QCoro::Task<void> {
                                     // Starting from a copy of the clicked row carries its type
                                     // along, and only id and label are replaced. That is why the
                                     // new tab below is of type character as well, although no row
                                     // for "Fresh" exists.
                                     TreeRow fresh = r.row;
                                     fresh.id = uidText("Fresh");
                                     fresh.label = Q("Fresh");
                                     r.host->openRow(fresh);
                                     co_return;
                                 })};
                             }});
    lore.tree = std::move(entries);
    registries->addKind(std::move(lore), Q("lore"));
    makeTree();

    const WSNode& mara = *node("Mara").data;
    EXPECT_EQ(kindIcon(mara), Q("person"));
    EXPECT_EQ(kindColor(mara), QColor::fromRgba(0xFF5BA4E6));
    EXPECT_EQ(treeRowOf(mara, 0).section, Q("world"));
    EXPECT_EQ(treeRowOf(mara, 0).type, Q("character"));
    // World rows are not draggable, unlike the planning row in the test before.
    EXPECT_FALSE(isTreeDraggable(mara));
    tree->onRowDoubleTap(node("Mara"));
    const QString maraTab = Q("lore:") + uidText("Mara");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller.isTabOpen(maraTab); }));
    EXPECT_EQ(controller.tab(maraTab)->type(), Q("character"));
    EXPECT_EQ(controller.tab(maraTab)->icon(*registries), Q("person"));

    std::unique_ptr<QMenu> menu(tree->buildContextMenu(node("Mara")));
    ASSERT_TRUE(menu);
    QAction* fresh = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == Q("Open Fresh")) fresh = a;
    ASSERT_TRUE(fresh);
    // Triggering the action takes the path a click in the menu would take, from the entry's
    // handler through the host to the controller.
    fresh->trigger();
    const QString freshTab = Q("lore:") + uidText("Fresh");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller.isTabOpen(freshTab); }));
    EXPECT_EQ(controller.tab(freshTab)->type(), Q("character"));
}

TEST_F(WorkspaceTreeTest, AThrowawayKindsEntryShowsOnAnotherKindsRowsAndOpensItsTab) {
    // The tree is not rebuilt here: the menu is put together when it is asked for, so an entry
    // registered after the tree was made still appears.
    registerSceneSketches(*registries);
    std::unique_ptr<QMenu> menu(tree->buildContextMenu(node("Wake")));
    ASSERT_TRUE(menu);
    QStringList texts;
    QAction* sketch = nullptr;
    for (QAction* a : menu->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == Q("Sketch This Scene")) sketch = a;
    }
    EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), "WAKE|Open|Rename|-|Delete|Sketch This Scene");
    ASSERT_TRUE(sketch);
    sketch->trigger();
    const QString tab = Q("sketch:") + uidText("Wake");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller.isTabOpen(tab); }));
    EXPECT_EQ(controller.tab(tab)->title(), Q("Sketch of Wake"));
    EXPECT_EQ(controller.tab(tab)->icon(*registries), Q("brush"));
}

// Thumbnails and covers: loaded once per address, the badge when there is none or it fails.
TEST(TreeRowPictureTest, ThumbnailsLoadOnceAndFailuresKeepTheBadge) {
    QTemporaryDir dir;
    const QString png = dir.filePath(Q("thumb.png"));
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));

    WSNode note;
    note.kind = QStringLiteral("note");
    note.planningCat = QStringLiteral("notes");
    note.thumbnailPath = png;
    // Same kind and category as the note, but the file does not exist, so its load must end as
    // failed and the badge stays.
    WSNode missing = note;
    missing.thumbnailPath = dir.filePath(Q("gone.png"));
    WSNode scene;
    scene.kind = QStringLiteral("scene");
    scene.thumbnailPath = png;  // only planning items show thumbnails
    WSNode book;
    book.kind = QStringLiteral("book");

    int repaints = 0;
    // The second callback is called when a row needs painting again; counting its calls shows when
    // a load has finished.
    TreeRowDelegate delegate([] { return QString(); }, [&] { ++repaints; }, nullptr);
    EXPECT_EQ(delegate.picture(scene), TreeRowDelegate::Picture::none);
    EXPECT_EQ(delegate.picture(book), TreeRowDelegate::Picture::none);  // no cover
    // The state is asked for repeatedly because the picture is not there at once; asking is also
    // what sets off the load.
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return delegate.picture(note) == TreeRowDelegate::Picture::loaded; }));
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return delegate.picture(missing) == TreeRowDelegate::Picture::failed; }));
    // At least one repaint for each of the two finished loads, the one that succeeded and the one
    // that failed.
    EXPECT_GE(repaints, 2);

    // Gone from disk, the picture stays: it is not fetched again.
    ASSERT_TRUE(QFile::remove(png));
    const int before = repaints;
    EXPECT_EQ(delegate.picture(note), TreeRowDelegate::Picture::loaded);
    EXPECT_EQ(repaints, before);

    // A stored cover name is served from the image server; a web address is kept.
    book.coverPath = Q("saga.png");
    // Without an address there would be nothing to dereference on the next line, so this has to
    // hold first.
    ASSERT_TRUE(rowPictureUrl(book));
    EXPECT_TRUE(rowPictureUrl(book)->toString().endsWith(Q("/covers/saga.png")));
    book.coverPath = Q("https://example.com/c.jpg");
    EXPECT_EQ(rowPictureUrl(book)->toString(), Q("https://example.com/c.jpg"));
}

TEST_F(WorkspaceTreeTest, OpenSceneAndChapterTabsFollowARename) {
    controller.openTab(WorkspaceTab(QStringLiteral("scene"), uidText("Wake"), Q("Wake")));
    controller.openTab(WorkspaceTab(QStringLiteral("chapter"), uidText("Storm"), Q("Storm")));
    // Storm is renamed through the parameter and its first scene by hand in the copy. Both keep
    // their ids, which is how the open tabs are matched to their records.
    tc::Project renamed = makeProject("Storm Rising");
    (*(*(*(*renamed.books)[0].drafts)[0].chapters)[0].scenes)[0].title = "Waking";
    current->emplace(renamed);
    container->invalidate(initialLoadProvider);
    // Only the scene's tab is awaited; the chapter's title is read directly after it, so one
    // reload has to bring both up to date together.
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return controller.tab(Q("scene:") + uidText("Wake"))->title() == Q("Waking"); }));
    EXPECT_EQ(controller.tab(Q("chapter:") + uidText("Storm"))->title(), Q("Storm Rising"));
    // Tabs of other records keep their titles.
    EXPECT_FALSE(controller.isTabOpen(Q("scene:") + uidText("Rain")));
}
