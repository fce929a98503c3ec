/*
 * Builds small projects, lists and folders in memory, hands them to the tree builders through
 * their input structs, and checks the trees that come back. Each builder test compares the whole
 * shape through outline, which writes a node's label followed by its children in square brackets,
 * and then looks at single nodes for what the outline leaves out: keys, ids, tabs, icons. The
 * inputs hold plain pointers to the project and the row sources, so those locals must live until
 * the last build of a test. The last test needs no tree and checks bare nodes one kind at a time.
 */
#include "features/workspace/tree/ws_node.h"
#include "features/workspace/tree/tree_node_kinds.h"
#include "features/workspace/tree/tree_menu.h"
#include "features/workspace/tree/tests/tree_fixtures.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tree_fixtures;

namespace {

// A null title leaves the page's title as it was constructed, which is how a page without a title
// is made here. The guard also keeps a null pointer from being assigned as text.
tc::FrontMatterPage matterPage(const char* name, tc::FrontMatterPageType type, const char* title) {
    tc::FrontMatterPage p;
    p.id = uid(name);
    p.pageType = type;
    if (title) p.title = title;
    return p;
}

}  // namespace

TEST(WorkspaceTreeRootsTest, IdTextIsTheLowerCaseUuidAsTheProtocolWritesIt) {
    // The third id is parsed from upper-case digits, so it shows that the case of the input does
    // not carry through to the text.
    for (const tc::UuidValue& id :
         {tc::UuidValue::random(), tc::UuidValue(), tc::UuidValue::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")}) {
        EXPECT_EQ(idText(id), QString::fromStdString(id.toString()));
        EXPECT_EQ(idText(id), idText(id).toLower());
    }
    // An absent id gives empty text instead of an error. QString compares null and empty as equal,
    // so this does not tell the two apart.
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
    // The first list is the front matter, the second the back matter. The title of two spaces
    // counts as none, so that page shows the name of its type, Title Page, as the null title shows
    // Blank Page; Thanks is kept.
    in.matter[uidText("Saga")] = {{matterPage("tp", tc::FrontMatterPageType::titlePage, "  ")},
                                  {matterPage("bl", tc::FrontMatterPageType::blank, nullptr),
                                   matterPage("ack", tc::FrontMatterPageType::acknowledgements, "Thanks")}};
    // Live counts are looked up by the scene's id text. An entry of 0 has to count as present: if
    // it were read as missing, Wake would fall back to its stored count and not be empty.
    in.wordCounts[uidText("Empty")] = 12;  // stored 0, typed since
    in.wordCounts[uidText("Wake")] = 0;
    const TreeRoot root = buildBooksRoot(in);
    // Part A has order 0 and Part B order 5, so A comes first. Storm has sort order 2 and is shown
    // as 3. Loose has the lowest order, 0, yet follows the parts, because the part it names is not
    // in the draft and it hangs directly under the draft.
    EXPECT_EQ(outline(*root),
              "Saga[Front Matter[Title Page],Draft One (Active)[Part A[2. Opening],Part B[3. Storm[Wake,Empty]],"
              "1. Loose],Draft Two,Back Matter[Blank Page,Thanks]]");
    const TreeNode* saga = root->children[0].get();
    EXPECT_EQ(saga->key, uidText("Saga"));
    // The book and its two matter groups all take their keys from one book id; the prefixes keep
    // the three apart.
    EXPECT_EQ(saga->children[0]->key, Q("fm:") + uidText("Saga"));
    EXPECT_EQ(saga->children.back()->key, Q("bm:") + uidText("Saga"));
    const TreeNode* draftNode = saga->children[1].get();
    EXPECT_EQ(draftNode->children[0]->key, Q("part:") + uidText("Part A"));
    const TreeNode* storm = draftNode->children[1]->children[0].get();
    // The label is the bare title, while the outline above shows the numbered one, 3. Storm.
    EXPECT_EQ(storm->data->label, Q("Storm"));
    EXPECT_EQ(storm->data->draftId, uidText("Draft One"));
    EXPECT_EQ(storm->children[0]->key, uidText("Wake"));  // scenes are keyed by their ids
    EXPECT_EQ(storm->children[1]->key, uidText("Empty"));
    EXPECT_TRUE(storm->children[0]->data->isEmpty);   // live 0 beats stored 10
    EXPECT_FALSE(storm->children[1]->data->isEmpty);  // live 12 beats stored 0
    // A book whose matter has not loaded still has both groups, empty.
    in.matter.clear();
    // The first 28 characters end just after Draft One, enough to show that no bracket of pages
    // follows Front Matter.
    EXPECT_EQ(outline(*buildBooksRoot(in)).substr(0, 28), "Saga[Front Matter,Draft One ");
}

TEST(WorkspaceTreeRootsTest, TheKindsRowsStandAboveTheBooksByPlaceWithTheirChildren) {
    auto p = project("Show", {book("Saga", {})});
    // An empty tab makes a row that opens nothing, as Group does below.
    const auto leaf = [](const char* name, const char* tab) {
        TreeBooksRow r;
        r.key = Q("key:") + Q(name);
        r.nodeKind = Q("lore");
        r.id = uidText(name);
        r.label = Q(name);
        r.tabKind = Q(tab);
        r.icon = Q("theaters_outlined");
        r.colour = QColor::fromRgba(0xFF9A6A4F);
        return r;
    };
    // Both sources capture leaf by reference and run only inside buildBooksRoot, so leaf must
    // still be in scope at each build.
    TreeBooksSource later{10, [&](const tc::Project&) { return std::vector<TreeBooksRow>{leaf("Late", "lore")}; }};
    TreeBooksSource first{0, [&](const tc::Project& shown) {
                              TreeBooksRow group = leaf("Group", "");
                              group.sortOrder = 2;
                              TreeBooksRow inner = leaf("Inner", "lore");
                              inner.ownerId = uidText("Group");
                              inner.linkedId = uidText("Linked");
                              inner.name = Q("Inner record");
                              group.children.push_back(inner);
                              // The first row is labelled with the name of the project passed in,
                              // so Show in the outline proves that the source was given the
                              // project being built.
                              return std::vector<TreeBooksRow>{leaf(shown.name.c_str(), "lore"), group};
                          }};
    BooksInputs in;
    in.project = &p;
    in.leading = {&first, &later};
    const TreeRoot root = buildBooksRoot(in);
    // Stops the test here if the count is wrong, since the lines below index the children. The
    // four are Show, Group and Late from the sources, then the book.
    ASSERT_EQ(root->children.size(), 4u);
    EXPECT_EQ(outline(*root).substr(0, 30), "Show,Group[Inner],Late,Saga[Fr");
    EXPECT_EQ(root->children[1]->key, Q("key:Group"));
    const WSNode& group = *root->children[1]->data;
    EXPECT_EQ(sectionOf(group), WSSection::books);
    EXPECT_FALSE(group.isOpenable());  // a row that names no tab opens none
    EXPECT_EQ(treeNodeKindOf(group).icon(group), Q("theaters_outlined"));
    const WSNode& inner = *root->children[1]->children[0]->data;
    ASSERT_TRUE(inner.tab());
    // A tab's id is made of the tab kind and the record id, not of the row's key, which starts
    // with key: here.
    EXPECT_EQ(inner.tab()->id(), Q("lore:") + uidText("Inner"));
    const TreeRow row = treeRowOf(inner, 0);
    EXPECT_EQ(row.section, Q("books"));
    EXPECT_EQ(row.ownerId, uidText("Group"));
    EXPECT_EQ(row.linkedId, uidText("Linked"));
    EXPECT_EQ(row.name, Q("Inner record"));
    // The 1 passed in does not replace the sort order 2 that the row was given by its source.
    EXPECT_EQ(treeRowOf(group, 1).sortOrder, 2);
    // Without a project the kinds are not asked.
    in.project = nullptr;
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
    // Spreads and pages are both stored out of order. Sorted, s1 gives a and b, then s2 gives c.
    // Page c has order 0 within its spread but becomes Page 3, because the numbering runs on from
    // one spread to the next.
    in.spreads[uidText("PB")] = {spread("s2", 1, {{"c", 0}}), spread("s1", 0, {{"b", 1}, {"a", 0}})};
    const TreeRoot root = buildBooksRoot(in);
    EXPECT_EQ(outline(*root), "Moon[Page 1,Page 2,Page 3]");
    const auto& pages = root->children[0]->children;
    EXPECT_EQ(pages[0]->key, Q("picture-book-page:") + uidText("a"));
    EXPECT_EQ(pages[2]->data->id, uidText("c"));
    // WorkspaceTree::openNode uses this as the title of the owner's tab when a page is opened.
    EXPECT_EQ(pages[2]->data->openedInTitle, Q("Moon"));
    EXPECT_FALSE(pages[2]->data->tab());  // pages open through their picture book
}

TEST(WorkspaceTreeRootsTest, ASectionListsFoldersFirstByNameAndDropsOrphansAndCycles) {
    const TreeSectionSource source = loreRows({});
    SectionInputs in;
    in.sources.push_back({&source,
                          {
                              sectionItem("beta", "folder"),
                              sectionItem("Alpha", "character"),
                              sectionItem("alpha2", "folder"),
                              sectionItem("Zed", "location", "beta"),
                              sectionItem("inner", "folder", "beta"),
                              sectionItem("Lost", "character", "nowhere"),
                              sectionItem("Under lost", "character", "Lost"),
                              sectionItem("Loop A", "folder", "Loop B"),
                              sectionItem("Loop B", "folder", "Loop A"),
                          }});
    const TreeRoot root = buildSectionRoot(in);
    // Folders come before items at each level, so inner precedes Zed within beta. Lost names a
    // folder that does not exist and is dropped, and Under lost goes with it. Loop A and Loop B
    // each name the other as parent, so neither can be reached from the top.
    EXPECT_EQ(outline(*root), "alpha2,beta[inner,Zed],Alpha");
    const WSNode& folder = *root->children[0]->data;
    EXPECT_TRUE(folder.isFolder);
    EXPECT_FALSE(folder.isOpenable());
    const WSNode& alpha = *root->children[2]->data;
    EXPECT_EQ(alpha.kind, QStringLiteral("lore"));
    EXPECT_EQ(sectionOf(alpha), WSSection::world);
    // The row's badge is its list's.
    EXPECT_EQ(treeNodeKindOf(alpha).icon(alpha), QStringLiteral("person"));
    EXPECT_EQ(treeNodeKindOf(alpha).colour(alpha), QColor::fromRgba(0xFF5BA4E6));
    const auto tab = alpha.tab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->kind(), QStringLiteral("lore"));
    EXPECT_EQ(tab->type(), QStringLiteral("character"));
    // Two lists of one section are sorted together.
    const TreeSectionSource other = loreRows({});
    in.sources.push_back({&other, {sectionItem("Aardvark", "fauna")}});
    // Aardvark comes from the second list but lands before Alpha from the first, and still after
    // the folders.
    EXPECT_EQ(outline(*buildSectionRoot(in)), "alpha2,beta[inner,Zed],Aardvark,Alpha");
}

TEST(WorkspaceTreeRootsTest, PlanningGroupsFoldersAndItemsPerCategory) {
    using C = tc::PlanningCategory;
    // A folder names its category by the server's name for the kind of its rows, so the two
    // categories that hold folders here carry two of those names.
    const std::vector<TreePlanningCategory> categories{
        planningCategory("mindMaps", "Mind Maps", "mindMap", 0), planningCategory("pinBoards", "Pin Boards", "pinBoard", 1),
        planningCategory("ledgers", "Ledgers", "ledger", 2), planningCategory("charts", "Charts", "chart", 3),
        planningCategory("notes", "Notes", "note", 4)};
    PlanningInputs in;
    // Takes the address of each element, which stays valid because the vector is const and cannot
    // reallocate.
    for (const TreePlanningCategory& c : categories) in.categories.push_back({&c, {}});
    in.folders = {folder("Research", C::note), folder("archive", C::note, "Research"),
                  folder("Mind folder", C::mindMap), folder("Cycle A", C::note, "Cycle B"),
                  folder("Cycle B", C::note, "Cycle A")};
    // Index 4 is notes, by the order of the list above. The two odd records differ: stray names a
    // mind map folder and moves to the top level, while in cycle names a notes folder that is
    // itself unreachable, and so disappears with it.
    in.categories[4].items = planningItems({planned("zeta"), planned("Alpha note"), planned("filed", "archive"),
                                            planned("stray", "Mind folder"), planned("in cycle", "Cycle A")});
    const TreeRoot root = buildPlanningRoot(in);
    ASSERT_EQ(root->children.size(), 5u);
    EXPECT_EQ(root->children[0]->key, Q("cat:mindMaps"));
    EXPECT_EQ(root->children[4]->key, Q("cat:notes"));
    // A record whose folder is of another category stands at the top level; folders in a cycle
    // and what they hold stay out.
    EXPECT_EQ(outline(*root->children[4]), "Research[archive[filed]],Alpha note,stray,zeta");
    EXPECT_EQ(outline(*root->children[0]), "Mind folder");
    // A category with no folders and no items still has its node, with nothing under it.
    EXPECT_EQ(outline(*root->children[1]), "");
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
    // Openable and having a tab are separate questions: a picture book page can be opened but has
    // no tab of its own, since it opens in its owner's. The two memo cases share a kind and differ
    // only in category, which alone decides the result.
    const Case cases[] = {
        {QStringLiteral("book"), true, QStringLiteral("book")},
        {QStringLiteral("pictureBookPage"), true, std::nullopt},
        {QStringLiteral("frontMatter"), false, std::nullopt},
        {QStringLiteral("customPage"), false, std::nullopt},
        {QStringLiteral("draft"), false, std::nullopt},
        {QStringLiteral("part"), false, std::nullopt},
        {QStringLiteral("chapter"), true, QStringLiteral("chapter")},
        {QStringLiteral("scene"), true, QStringLiteral("scene")},
        {QStringLiteral("planningFolder"), false, std::nullopt},
        {QStringLiteral("ledger"), true, QStringLiteral("ledger"), QStringLiteral("ledgers")},
        {QStringLiteral("memo"), true, QStringLiteral("memo"), QStringLiteral("memos")},
        {QStringLiteral("memo"), false, std::nullopt},  // outside a category: no row the tree knows
    };
    for (const Case& c : cases) {
        WSNode n;
        n.kind = c.kind;
        n.planningCat = c.planningCat;
        n.id = uidText("x");
        n.label = Q("Storm");
        // Differs from the label on purpose, so that the title check below can tell which of the
        // two the tab took.
        n.displayLabel = Q("3. Storm");
        SCOPED_TRACE(c.kind.toStdString());
        EXPECT_EQ(n.isOpenable(), c.openable);
        const auto tab = n.tab();
        EXPECT_EQ(tab.has_value(), c.tab.has_value());
        if (tab) {
            EXPECT_EQ(tab->kind(), *c.tab);
            EXPECT_EQ(tab->title(), Q("Storm"));  // never the display label
        }
        // A node without an id gives no tab, whatever its kind, so the openable kinds are run
        // through this too.
        n.id.clear();
        EXPECT_FALSE(n.tab());
    }
    // This overload finds the section from the name of the kind alone, without a node.
    EXPECT_EQ(sectionOf(QStringLiteral("scene")), WSSection::books);
    EXPECT_EQ(sectionOf(QStringLiteral("planningCat")), WSSection::planning);
}
