// The project tree's menus as the studio's features fill them: every row's entries in order,
// the keys, and the books section's header in both kinds of project.

#include "app/registered_features.h"
#include "core/registry/registries.h"
#include "features/structure/structure_tree.h"
#include "features/workspace/tree/tests/tree_fixtures.h"
#include "features/workspace/tree/tree_menu.h"

#include "protocol/definitions/screenplay_records.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tree_fixtures;

namespace {

// Joins the top-level labels with a bar and writes a divider as a long dash, so one string
// comparison checks the entries, their order and the dividers together. Children of an entry are
// left out, and an empty menu gives an empty string.
std::string menuLabels(const std::vector<TreeMenuItem>& entries) {
    QStringList out;
    for (const auto& e : entries) out << (e.sort == TreeMenuItem::Sort::divider ? QStringLiteral("\u2014") : e.label);
    return out.join(QLatin1Char('|')).toStdString();
}

// Unless a test passes an id, rows of every kind share the same one, so the expected menus can
// differ only through the kind and the fields a test sets afterwards. Passing {} makes a row
// without an id, as the front matter and planning category cases do.
WSNode rowNode(QString kind, QString id = uidText("n")) {
    WSNode n;
    n.kind = kind;
    n.id = std::move(id);
    n.label = Q("Label");
    return n;
}

class TreeMenusTest : public ::testing::Test {
protected:
    // Registers the studio's real features rather than fakes, so a changed menu entry in a feature
    // shows up here. GoogleTest builds a new fixture for each test, so every test starts with
    // freshly filled registries.
    TreeMenusTest() { registerFeatures(registries); }

    std::vector<TreeMenuItem> menu(const WSNode& n, const tc::Project* project = nullptr) const {
        return treeMenuFor(registries, treeRowOf(n, 0), project);
    }
    // Answers with the label of the entry the key would run, or "none" when the row has no id or
    // its menu has no entry for that key. The menu is built without a project.
    QString keyLabel(const WSNode& n, TreeKey key) const {
        const auto entries = menu(n);
        const TreeMenuItem* e = n.hasId() ? treeKeyEntry(entries, key) : nullptr;
        return e ? e->label : QStringLiteral("none");
    }

    Registries registries;
};

}  // namespace

TEST_F(TreeMenusTest, EntriesPerKind) {
    auto seasonProject = project("Show", {});
    tc::ScreenplaySeason s0, s1;
    s0.id = uid("s0");
    s0.sortOrder = 0;
    s1.id = uid("s1");
    s1.sortOrder = 1;
    tc::ScreenplayEpisode e0, e1;
    e0.id = uid("e0");
    e0.seasonId = s0.id;
    e0.sortOrder = 0;
    // Copied so that both episodes belong to the same season; only the id and the sort order then
    // set them apart.
    e1 = e0;
    e1.id = uid("e1");
    e1.sortOrder = 1;
    // Both episodes go into the first season before it is copied into the project's list below.
    // The second season stays without episodes.
    s0.episodes = tc::RecordList<tc::ScreenplayEpisode>{e0, e1};
    seasonProject.screenplaySeasons = tc::RecordList<tc::ScreenplaySeason>{s0, s1};

    struct Case {
        const char* name;
        WSNode node;
        const char* expected;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"book", rowNode(QStringLiteral("book")), "Open|Preview…|Formatting Theme…|New Draft|Rename Book|—|Delete Book"});
    // The active draft and the other draft differ in this flag alone, which is what removes "Set
    // Active" from the expected menu.
    WSNode active = rowNode(QStringLiteral("draft"));
    active.isActive = true;
    cases.push_back(
        {"active draft", active, "New Chapter|New Part|Open Corkboard|Open Plot Grid|Rename Draft|—|Delete Draft"});
    cases.push_back({"other draft", rowNode(QStringLiteral("draft")),
                     "Set Active|New Chapter|New Part|Open Corkboard|Open Plot Grid|Rename Draft|—|Delete Draft"});
    cases.push_back({"part", rowNode(QStringLiteral("part")), "New Chapter|Move Up|Move Down|Rename Part|—|Delete Part"});
    // The draft id is the only difference from the next chapter case, and it is what brings in
    // "Move to Part…".
    WSNode chapterWithDraft = rowNode(QStringLiteral("chapter"));
    chapterWithDraft.draftId = uidText("d");
    cases.push_back({"chapter", chapterWithDraft, "Open|New Scene|Rename|Move to Part…|—|Delete"});
    cases.push_back({"chapter without draft", rowNode(QStringLiteral("chapter")), "Open|New Scene|Rename|—|Delete"});
    cases.push_back({"scene", rowNode(QStringLiteral("scene")), "Open|Rename|—|Delete"});
    cases.push_back({"front matter", rowNode(QStringLiteral("frontMatter"), {}), "Add Page"});
    cases.push_back({"custom page", rowNode(QStringLiteral("customPage")), "Edit|—|Delete"});
    cases.push_back({"picture book", rowNode(QStringLiteral("pictureBook")), "Open|New Page"});
    cases.push_back({"picture book page", rowNode(QStringLiteral("pictureBookPage")), "Open|—|Delete Page"});
    cases.push_back({"comic book", rowNode(QStringLiteral("comicBook")), "Open"});
    cases.push_back({"loose screenplay", rowNode(QStringLiteral("screenplayDocument")), "Open"});
    // An episode's screenplay row as the screenplay feature lists it: its episode, season and place.
    const auto episodeRow = [](const tc::ScreenplayEpisode& e) {
        WSNode n = rowNode(QStringLiteral("screenplayDocument"));
        n.listedIn = WSSection::books;
        // These links set an episode's row apart from the loose screenplay above, which has the
        // same kind but offers only "Open".
        n.linkedId = idText(e.id);
        n.ownerId = idText(e.seasonId);
        n.sortOrder = int(e.sortOrder);
        return n;
    };
    // The row keeps the shared id from rowNode, so the sort order is the one value that tells the
    // first season's row from the last one's.
    const auto seasonRow = [](const tc::ScreenplaySeason& s) {
        WSNode n = rowNode(QStringLiteral("screenplaySeason"));
        n.listedIn = WSSection::books;
        n.sortOrder = int(s.sortOrder);
        return n;
    };
    // With two episodes at orders 0 and 1, each stands at one end of its season and so offers a
    // single move: the first can only go later, the last only earlier. The two seasons below work
    // the same way.
    WSNode firstEpisode = episodeRow(e0);
    cases.push_back({"first episode", firstEpisode, "Open|Edit Episode Details|Move Later|—|Delete Episode"});
    WSNode lastEpisode = episodeRow(e1);
    cases.push_back({"last episode", lastEpisode, "Open|Edit Episode Details|Move Earlier|—|Delete Episode"});
    WSNode firstSeason = seasonRow(s0);
    cases.push_back({"first season", firstSeason, "New Episode|Edit Season|Move Later|—|Delete Season"});
    WSNode lastSeason = seasonRow(s1);
    cases.push_back({"last season", lastSeason, "New Episode|Edit Season|Move Earlier|—|Delete Season"});
    WSNode worldRow = rowNode(QStringLiteral("world"));
    worldRow.listedIn = WSSection::world;
    // A folder in the world section can be renamed but not opened, while a node can be opened but
    // has no rename entry. Both take new folders and nodes.
    WSNode worldFolder = worldRow;
    worldFolder.isFolder = true;
    cases.push_back({"world folder", worldFolder, "Add Folder|Add Node|Rename|—|Delete"});
    cases.push_back({"world node", worldRow, "Open|Add Folder|Add Node|—|Delete"});
    // The category row has no id and offers only additions; the folder row below has one and adds
    // rename and delete.
    WSNode cat = rowNode(QStringLiteral("planningCat"), {});
    cat.planningCat = Q("timelines");
    cases.push_back({"planning category", cat, "Add Folder|New Timeline"});
    WSNode folderNode = rowNode(QStringLiteral("planningFolder"));
    folderNode.planningCat = Q("notes");
    cases.push_back({"planning folder", folderNode, "Add Folder|New Note|Rename|—|Delete"});
    // The count is exact, so a feature that adds or drops a planning category has to change it
    // here as well.
    ASSERT_EQ(registries.treePlanning().size(), 5u);
    for (const TreePlanningCategory* c : registries.treePlanning()) {
        WSNode each = rowNode(QStringLiteral("planningFolder"));
        each.planningCat = c->name;
        const auto entries = menu(each);
        // The five entries are Add Folder, the category's own New entry, Rename, the divider and
        // Delete; the divider counts as one. A wrong size ends the test here, before the second
        // entry is read and before the table of cases runs.
        ASSERT_EQ(entries.size(), 5u) << c->name.toStdString();
        EXPECT_EQ(entries[1].label.left(4), Q("New ")) << c->name.toStdString();
    }
    cases.push_back({"mind map", rowNode(QStringLiteral("mindMap")), "Open|Rename|—|Delete"});
    cases.push_back({"research board", rowNode(QStringLiteral("researchBoard")), "Open|Rename|—|Delete"});
    cases.push_back({"timeline", rowNode(QStringLiteral("timeline")), "Open|—|Delete"});
    cases.push_back({"plot", rowNode(QStringLiteral("plot")), "Open|Rename|—|Delete"});
    cases.push_back({"note", rowNode(QStringLiteral("note")), "Open|Rename|—|Delete"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuLabels(menu(c.node, &seasonProject)), c.expected);
    }
    // A project with one season offers neither move.
    auto single = seasonProject;
    // The row is the same first season as before and only the project changes, so the missing
    // "Move Later" comes from the project's list of seasons.
    single.screenplaySeasons = tc::RecordList<tc::ScreenplaySeason>{s0};
    EXPECT_EQ(menuLabels(menu(firstSeason, &single)), "New Episode|Edit Season|—|Delete Season");
}

TEST_F(TreeMenusTest, SectionHeadersFollowTheProjectsType) {
    auto novel = project("Novel", {});
    // A copy of the novel with only the type changed, so a difference between the two headers can
    // come from nothing else.
    auto show = novel;
    show.type = tc::ProjectType::screenplay;
    auto header = [&](WSSection s, const tc::Project* p) {
        return menuLabels(treeMenuFor(registries, treeSectionRow(s), p));
    };
    EXPECT_EQ(header(WSSection::books, &novel), "New Book|New Picture Book|New Comic Book|New Screenplay");
    EXPECT_EQ(header(WSSection::books, &show), "New Screenplay|New Season");
    EXPECT_EQ(header(WSSection::world, &novel), "Add Folder|Add Node|—|Manage Templates");
    // The planning header has no menu of its own; its additions sit on the category rows.
    EXPECT_EQ(header(WSSection::planning, &novel), "");
}

TEST_F(TreeMenusTest, WorldAddNodeGroupsNeverOfferFolders) {
    const auto entries = treeMenuFor(registries, treeSectionRow(WSSection::world), nullptr);
    // Stops the test before the first two entries are read by index.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, Q("Add Folder"));
    EXPECT_TRUE(entries[0].argument.isEmpty());  // a folder
    const auto& groups = entries[1].children;
    EXPECT_EQ(menuLabels(groups), "Characters & Society|Places|Nature|History & Events|Items & Magic");
    EXPECT_EQ(menuLabels(groups[0].children),
              "Add Character|Add Culture|Add Religion|Add Government|Add Education|Add Language|Add Sport");
    EXPECT_EQ(menuLabels(groups[3].children), "Add Historical Event|Add War|Add Time");
    int types = 0;
    for (const auto& g : groups)
        for (const auto& e : g.children) {
            ++types;
            EXPECT_FALSE(e.argument.isEmpty());
            EXPECT_NE(e.argument, Q("folder"));
        }
    // Seven types under the first group and three under the fourth are checked by name above; the
    // total leaves eleven for the other three groups together.
    EXPECT_EQ(types, 21);
}

TEST_F(TreeMenusTest, KeysRenameAndDeleteByKind) {
    struct Case {
        QString kind;
        const char* rename;
        const char* remove;
    };
    // A key can offer less than the menu does: a part has rename and delete entries and a custom
    // page has a delete entry, yet the keys give "none" for them. A timeline and a world node have
    // no rename entry at all.
    const Case cases[] = {
        {QStringLiteral("book"), "Rename Book", "Delete Book"}, {QStringLiteral("scene"), "Rename", "Delete"},
        {QStringLiteral("timeline"), "none", "Delete"},         {QStringLiteral("part"), "none", "none"},
        {QStringLiteral("mindMap"), "Rename", "Delete"},        {QStringLiteral("customPage"), "none", "none"},
        {QStringLiteral("world"), "none", "Delete"},            {QStringLiteral("note"), "Rename", "Delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        EXPECT_EQ(keyLabel(rowNode(c.kind), TreeKey::rename), Q(c.rename));
        EXPECT_EQ(keyLabel(rowNode(c.kind), TreeKey::remove), Q(c.remove));
        EXPECT_EQ(keyLabel(rowNode(c.kind, {}), TreeKey::remove), Q("none"));
    }
    // A custom page, which opens no tab, is edited by a double click.
    EXPECT_EQ(keyLabel(rowNode(QStringLiteral("customPage")), TreeKey::activate), Q("Edit"));
}

TEST(TreePartMovesTest, PartMovesSwapNeighboursBySortOrder) {
    // The parts are listed out of order on purpose: by sort order 0, 5 and 9 they run first,
    // second, third. Moving "first" down swaps it with "second" and gives second,first,third,
    // which a swap by list position would not.
    auto p = project("Novel",
                     {book("Saga", {draft("D", true, {part("third", 9), part("first", 0), part("second", 5)}, {})})});
    const QString d = uidText("D");
    // Turns the ids back into names. "none" means that no order was returned, which differs from
    // the empty string an empty list would give; an id that matches no part adds nothing.
    auto names = [](const std::optional<std::vector<tc::UuidValue>>& ids) {
        if (!ids) return std::string("none");
        std::string out;
        for (const auto& id : *ids)
            for (const char* n : {"first", "second", "third"})
                if (id == uid(n)) out += (out.empty() ? "" : ",") + std::string(n);
        return out;
    };
    struct Case {
        const char* part;
        bool up;
        const char* expected;
    };
    const Case cases[] = {
        {"first", false, "second,first,third"},
        {"first", true, "none"},
        {"third", false, "none"},
        {"third", true, "first,third,second"},
        {"second", true, "second,first,third"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.up ? " up" : " down"));
        EXPECT_EQ(names(movedPartOrder(p, d, uidText(c.part), c.up)), c.expected);
    }
    // An unknown draft or part gives no order, the same answer as a move past either end.
    EXPECT_FALSE(movedPartOrder(p, uidText("missing draft"), uidText("first"), false));
    EXPECT_FALSE(movedPartOrder(p, d, uidText("missing part"), false));
}
