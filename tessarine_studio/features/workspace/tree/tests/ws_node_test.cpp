#include "features/workspace/tree/ws_node.h"
#include "features/workspace/tree/tests/tree_fixtures.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tree_fixtures;

namespace {

tc::FrontMatterPage matterPage(const char* name, tc::FrontMatterPageType type, const char* title) {
    tc::FrontMatterPage p;
    p.id = uid(name);
    p.pageType = type;
    if (title) p.title = title;
    return p;
}

}  // namespace

TEST(WorkspaceTreeRootsTest, IdTextIsTheLowerCaseUuidAsTheProtocolWritesIt) {
    for (const tc::UuidValue& id :
         {tc::UuidValue::random(), tc::UuidValue(), tc::UuidValue::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")}) {
        EXPECT_EQ(idText(id), QString::fromStdString(id.toString()));
        EXPECT_EQ(idText(id), idText(id).toLower());
    }
    EXPECT_EQ(idText(std::optional<tc::UuidValue>()), QString());
}

TEST(WorkspaceTreeRootsTest, BooksListMatterDraftsPartsBySortOrderAndChapters) {
    // Parts stored out of order; one chapter names a part that is not in its draft. Chapter sort
    // orders count from 0, their labels from 1.
    auto d1 = draft("Draft One", true, {part("Part B", 5), part("Part A", 0)},
                    {chapter("Storm", 2, {scene("Wake"), scene("Empty", 0)}, "Part B"),
                     chapter("Loose", 0, {}, "Gone Part"), chapter("Opening", 1, {}, "Part A")});
    auto d2 = draft("Draft Two", false, {}, {});
    auto p = project("Novel", {book("Saga", {d1, d2})});
    BooksInputs in;
    in.project = &p;
    in.matter[uidText("Saga")] = {{matterPage("tp", tc::FrontMatterPageType::titlePage, "  ")},
                                  {matterPage("bl", tc::FrontMatterPageType::blank, nullptr),
                                   matterPage("ack", tc::FrontMatterPageType::acknowledgements, "Thanks")}};
    in.wordCounts[uidText("Empty")] = 12;  // stored 0, typed since
    in.wordCounts[uidText("Wake")] = 0;
    const TreeRoot root = buildBooksRoot(in);
    EXPECT_EQ(outline(*root),
              "Saga[Front Matter[Title Page],Draft One (Active)[Part A[2. Opening],Part B[3. Storm[Wake,Empty]],"
              "1. Loose],Draft Two,Back Matter[Blank Page,Thanks]]");
    const TreeNode* saga = root->children[0].get();
    EXPECT_EQ(saga->key, uidText("Saga"));
    EXPECT_EQ(saga->children[0]->key, Q("fm:") + uidText("Saga"));
    EXPECT_EQ(saga->children.back()->key, Q("bm:") + uidText("Saga"));
    const TreeNode* draftNode = saga->children[1].get();
    EXPECT_EQ(draftNode->children[0]->key, Q("part:") + uidText("Part A"));
    const TreeNode* storm = draftNode->children[1]->children[0].get();
    EXPECT_EQ(storm->data->label, Q("Storm"));
    EXPECT_EQ(storm->data->draftId, uidText("Draft One"));
    EXPECT_EQ(storm->children[0]->key, uidText("Wake"));  // scenes are keyed by their ids
    EXPECT_EQ(storm->children[1]->key, uidText("Empty"));
    EXPECT_TRUE(storm->children[0]->data->isEmpty);   // live 0 beats stored 10
    EXPECT_FALSE(storm->children[1]->data->isEmpty);  // live 12 beats stored 0
    // A book whose matter has not loaded still has both groups, empty.
    in.matter.clear();
    EXPECT_EQ(outline(*buildBooksRoot(in)).substr(0, 28), "Saga[Front Matter,Draft One ");
}

TEST(WorkspaceTreeRootsTest, ScreenplayEntriesSeasonsAndEpisodes) {
    auto p = project("Show", {});
    p.type = tc::ProjectType::screenplay;
    BooksInputs in;
    in.project = &p;
    // No documents, no seasons: the start node alone.
    TreeRoot root = buildBooksRoot(in);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->key, Q("screenplay-project:") + uidText("Show"));
    EXPECT_EQ(root->children[0]->data->label, Q("Start screenplay"));
    EXPECT_EQ(root->children[0]->data->kind, QStringLiteral("screenplayProject"));

    tc::ScreenplaySeason season;
    season.id = uid("S1");
    season.name = "Season One";
    tc::ScreenplayEpisode e1, e2;
    e1.id = uid("E1");
    e1.code = "E1";
    e2.id = uid("E2");
    e2.code = "E2";
    season.episodes = tc::RecordList<tc::ScreenplayEpisode>{e1, e2};
    tc::ScreenplayDocument loose, first, second;
    loose.id = uid("Loose doc");
    loose.title = "Pilot notes";
    first.id = uid("First");
    first.title = "Old";
    first.episodeId = uid("E1");
    second.id = uid("Second");
    second.title = "Arrival";
    second.episodeId = uid("E1");  // the last document of an episode wins
    p.screenplayDocuments = tc::RecordList<tc::ScreenplayDocument>{loose, first, second};
    p.screenplaySeasons = tc::RecordList<tc::ScreenplaySeason>{season};
    root = buildBooksRoot(in);
    EXPECT_EQ(outline(*root), "Pilot notes,Season One[E1 \u00B7 Arrival]");
    EXPECT_EQ(root->children[1]->key, Q("season:") + uidText("S1"));
    EXPECT_EQ(root->children[1]->children[0]->data->id, uidText("Second"));
    EXPECT_TRUE(root->children[1]->children[0]->data->episode);

    // A fiction project never shows the start node.
    p.type = tc::ProjectType::fiction;
    p.screenplayDocuments.reset();
    p.screenplaySeasons.reset();
    EXPECT_TRUE(buildBooksRoot(in)->children.empty());
}

TEST(WorkspaceTreeRootsTest, PictureBookPagesAreNumberedAcrossSpreadsInOrder) {
    auto p = project("Pics", {});
    tc::PictureBookDocument doc;
    doc.id = uid("PB");
    doc.title = "Moon";
    p.pictureBookDocuments = tc::RecordList<tc::PictureBookDocument>{doc};
    BooksInputs in;
    in.project = &p;
    EXPECT_EQ(outline(*buildBooksRoot(in)), "Moon");  // spreads not loaded: no pages
    auto spread = [](const char* name, std::int64_t order, std::vector<std::pair<const char*, std::int64_t>> pages) {
        tc::PictureBookSpread s;
        s.id = uid(name);
        s.sortOrder = order;
        tc::RecordList<tc::PictureBookPage> list;
        for (auto [n, o] : pages) {
            tc::PictureBookPage pg;
            pg.id = uid(n);
            pg.sortOrder = o;
            list.push_back(pg);
        }
        s.pages = list;
        return s;
    };
    in.spreads[uidText("PB")] = {spread("s2", 1, {{"c", 0}}), spread("s1", 0, {{"b", 1}, {"a", 0}})};
    const TreeRoot root = buildBooksRoot(in);
    EXPECT_EQ(outline(*root), "Moon[Page 1,Page 2,Page 3]");
    const auto& pages = root->children[0]->children;
    EXPECT_EQ(pages[0]->key, Q("picture-book-page:") + uidText("a"));
    EXPECT_EQ(pages[2]->data->id, uidText("c"));
    EXPECT_EQ(pages[2]->data->pictureBookTitle, Q("Moon"));
    EXPECT_FALSE(pages[2]->data->tab());  // pages open through their picture book
}

TEST(WorkspaceTreeRootsTest, WorldListsFoldersFirstByNameAndDropsOrphansAndCycles) {
    using T = tc::WorldNodeType;
    const TreeRoot root = buildWorldRoot({
        worldNode("beta", T::folder),
        worldNode("Alpha", T::character),
        worldNode("alpha2", T::folder),
        worldNode("Zed", T::location, "beta"),
        worldNode("inner", T::folder, "beta"),
        worldNode("Lost", T::character, "nowhere"),
        worldNode("Under lost", T::character, "Lost"),
        worldNode("Loop A", T::folder, "Loop B"),
        worldNode("Loop B", T::folder, "Loop A"),
    });
    EXPECT_EQ(outline(*root), "alpha2,beta[inner,Zed],Alpha");
    EXPECT_TRUE(root->children[0]->data->isFolder);
    EXPECT_FALSE(root->children[0]->data->isOpenable());
    const auto tab = root->children[2]->data->tab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->kind(), QStringLiteral("worldNode"));
    EXPECT_EQ(tab->worldNodeType(), QStringLiteral("character"));
}

TEST(WorkspaceTreeRootsTest, PlanningGroupsFoldersAndItemsPerCategory) {
    using C = tc::PlanningCategory;
    std::vector<TreePlanningCategory> categories;
    for (const char* name : {"mindMaps", "researchBoards", "timelines", "plots", "notes"})
        categories.push_back(planningCategory(name));
    PlanningInputs in;
    for (const TreePlanningCategory& c : categories) in.categories.push_back({&c, {}});
    in.folders = {folder("Research", C::note), folder("archive", C::note, "Research"),
                  folder("Mind folder", C::mindMap), folder("Cycle A", C::note, "Cycle B"),
                  folder("Cycle B", C::note, "Cycle A")};
    in.categories[4].items = planningItems({note("zeta"), note("Alpha note"), note("filed", "archive"),
                                            note("stray", "Mind folder"), note("in cycle", "Cycle A")});
    const TreeRoot root = buildPlanningRoot(in);
    ASSERT_EQ(root->children.size(), 5u);
    EXPECT_EQ(root->children[0]->key, Q("cat:mindMaps"));
    EXPECT_EQ(root->children[4]->key, Q("cat:notes"));
    // A note whose folder is of another category stands at the top level; folders in a cycle
    // and what they hold stay out.
    EXPECT_EQ(outline(*root->children[4]), "Research[archive[filed]],Alpha note,stray,zeta");
    EXPECT_EQ(outline(*root->children[0]), "Mind folder");
    const TreeNode* filed = root->children[4]->children[0]->children[0]->children[0].get();
    EXPECT_EQ(filed->data->kind, QStringLiteral("note"));
    EXPECT_EQ(filed->data->planningCat, Q("notes"));
    EXPECT_TRUE(filed->data->isOpenable());
    EXPECT_EQ(filed->data->tab()->kind(), Q("note"));
}

TEST(WorkspaceTreeRootsTest, OpenableKindsAndTheirTabs) {
    struct Case {
        QString kind;
        bool openable;
        std::optional<QString> tab;
        QString planningCat;  // a planning item is one by its category
    };
    const Case cases[] = {
        {QStringLiteral("book"), true, QStringLiteral("book")},
        {QStringLiteral("pictureBookPage"), true, std::nullopt},
        {QStringLiteral("screenplaySeason"), false, std::nullopt},
        {QStringLiteral("frontMatter"), false, std::nullopt},
        {QStringLiteral("customPage"), false, std::nullopt},
        {QStringLiteral("draft"), false, std::nullopt},
        {QStringLiteral("part"), false, std::nullopt},
        {QStringLiteral("chapter"), true, QStringLiteral("chapter")},
        {QStringLiteral("scene"), true, QStringLiteral("scene")},
        {QStringLiteral("planningFolder"), false, std::nullopt},
        {QStringLiteral("timeline"), true, QStringLiteral("timeline"), QStringLiteral("timelines")},
        {QStringLiteral("note"), true, QStringLiteral("note"), QStringLiteral("notes")},
        {QStringLiteral("note"), false, std::nullopt},  // outside a category: no row the tree knows
    };
    for (const Case& c : cases) {
        WSNode n;
        n.kind = c.kind;
        n.planningCat = c.planningCat;
        n.id = uidText("x");
        n.label = Q("Storm");
        n.displayLabel = Q("3. Storm");
        SCOPED_TRACE(c.kind.toStdString());
        EXPECT_EQ(n.isOpenable(), c.openable);
        const auto tab = n.tab();
        EXPECT_EQ(tab.has_value(), c.tab.has_value());
        if (tab) {
            EXPECT_EQ(tab->kind(), *c.tab);
            EXPECT_EQ(tab->title(), Q("Storm"));  // never the display label
        }
        n.id.clear();
        EXPECT_FALSE(n.tab());
    }
    EXPECT_EQ(sectionOf(QStringLiteral("scene")), WSSection::books);
    EXPECT_EQ(sectionOf(QStringLiteral("world")), WSSection::world);
    EXPECT_EQ(sectionOf(QStringLiteral("planningCat")), WSSection::planning);
}
