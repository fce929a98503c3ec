#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/tree/tree_menu.h"
#include "features/workspace/tree/tests/tree_fixtures.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tree_fixtures;

namespace {

std::string labels(const std::vector<TreeMenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << (e.sort == TreeMenuEntry::Sort::divider ? QStringLiteral("\u2014") : e.label);
    return out.join(QLatin1Char('|')).toStdString();
}

WSNode node(WSKind kind, QString id = uidText("n")) {
    WSNode n;
    n.kind = kind;
    n.id = std::move(id);
    n.label = Q("Label");
    return n;
}

}  // namespace

TEST(WorkspaceTreeMenuTest, EntriesPerKind) {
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
    e1 = e0;
    e1.id = uid("e1");
    e1.sortOrder = 1;
    s0.episodes = tc::RecordList<tc::ScreenplayEpisode>{e0, e1};
    seasonProject.screenplaySeasons = tc::RecordList<tc::ScreenplaySeason>{s0, s1};

    struct Case {
        const char* name;
        WSNode node;
        const char* expected;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"book", node(WSKind::book), "Open|Preview…|Formatting Theme…|New Draft|Rename Book|—|Delete Book"});
    WSNode active = node(WSKind::draft);
    active.isActive = true;
    cases.push_back(
        {"active draft", active, "New Chapter|New Part|Open Corkboard|Open Plot Grid|Rename Draft|—|Delete Draft"});
    cases.push_back({"other draft", node(WSKind::draft),
                     "Set Active|New Chapter|New Part|Open Corkboard|Open Plot Grid|Rename Draft|—|Delete Draft"});
    cases.push_back({"part", node(WSKind::part), "New Chapter|Move Up|Move Down|Rename Part|—|Delete Part"});
    WSNode chapterWithDraft = node(WSKind::chapter);
    chapterWithDraft.draftId = uidText("d");
    cases.push_back({"chapter", chapterWithDraft, "Open|New Scene|Rename|Move to Part…|—|Delete"});
    cases.push_back({"chapter without draft", node(WSKind::chapter), "Open|New Scene|Rename|—|Delete"});
    cases.push_back({"scene", node(WSKind::scene), "Open|Rename|—|Delete"});
    cases.push_back({"front matter", node(WSKind::frontMatter, {}), "Add Page"});
    cases.push_back({"custom page", node(WSKind::customPage), "Edit|—|Delete"});
    cases.push_back({"picture book", node(WSKind::pictureBook), "Open|New Page"});
    cases.push_back({"picture book page", node(WSKind::pictureBookPage), "Open|—|Delete Page"});
    cases.push_back({"comic book", node(WSKind::comicBook), "Open"});
    cases.push_back({"loose screenplay", node(WSKind::screenplayDocument), "Open"});
    WSNode firstEpisode = node(WSKind::screenplayDocument);
    firstEpisode.episode = std::make_shared<tc::ScreenplayEpisode>(e0);
    cases.push_back({"first episode", firstEpisode, "Open|Edit Episode Details|Move Later|—|Delete Episode"});
    WSNode lastEpisode = firstEpisode;
    lastEpisode.episode = std::make_shared<tc::ScreenplayEpisode>(e1);
    cases.push_back({"last episode", lastEpisode, "Open|Edit Episode Details|Move Earlier|—|Delete Episode"});
    WSNode firstSeason = node(WSKind::screenplaySeason);
    firstSeason.season = std::make_shared<tc::ScreenplaySeason>(s0);
    cases.push_back({"first season", firstSeason, "New Episode|Edit Season|Move Later|—|Delete Season"});
    WSNode lastSeason = node(WSKind::screenplaySeason);
    lastSeason.season = std::make_shared<tc::ScreenplaySeason>(s1);
    cases.push_back({"last season", lastSeason, "New Episode|Edit Season|Move Earlier|—|Delete Season"});
    WSNode worldFolder = node(WSKind::world);
    worldFolder.isFolder = true;
    cases.push_back({"world folder", worldFolder, "Add Folder|Add Node|Rename|—|Delete"});
    cases.push_back({"world node", node(WSKind::world), "Open|Add Folder|Add Node|—|Delete"});
    WSNode cat = node(WSKind::planningCat, {});
    cat.planningCat = WSPlanningCat::timelines;
    cases.push_back({"planning category", cat, "Add Folder|New Timeline"});
    WSNode folderNode = node(WSKind::planningFolder);
    folderNode.planningCat = WSPlanningCat::notes;
    cases.push_back({"planning folder", folderNode, "Add Folder|New Note|Rename|—|Delete"});
    cases.push_back({"mind map", node(WSKind::mindMap), "Open|Rename|—|Delete"});
    cases.push_back({"research board", node(WSKind::researchBoard), "Open|Rename|—|Delete"});
    cases.push_back({"timeline", node(WSKind::timeline), "Open|—|Delete"});
    cases.push_back({"plot", node(WSKind::plot), "Open|Rename|—|Delete"});
    cases.push_back({"note", node(WSKind::note), "Open|Rename|—|Delete"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(menuEntriesFor(c.node, &seasonProject)), c.expected);
    }
    // A project with one season offers neither move.
    auto single = seasonProject;
    single.screenplaySeasons = tc::RecordList<tc::ScreenplaySeason>{s0};
    EXPECT_EQ(labels(menuEntriesFor(firstSeason, &single)), "New Episode|Edit Season|—|Delete Season");
}

TEST(WorkspaceTreeMenuTest, WorldAddNodeGroupsNeverOfferFolders) {
    const auto entries = worldAddEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].action, TreeAction::addWorldFolder);
    const auto& groups = entries[1].children;
    EXPECT_EQ(labels(groups), "Characters & Society|Places|Nature|History & Events|Items & Magic");
    EXPECT_EQ(labels(groups[0].children),
              "Add Character|Add Culture|Add Religion|Add Government|Add Education|Add Language|Add Sport");
    EXPECT_EQ(labels(groups[3].children), "Add Historical Event|Add War|Add Time");
    int types = 0;
    for (const auto& g : groups)
        for (const auto& e : g.children) {
            ++types;
            EXPECT_NE(e.worldType, tc::WorldNodeType::folder);
        }
    EXPECT_EQ(types, 21);
}

TEST(WorkspaceTreeMenuTest, KeysRenameAndDeleteByKind) {
    struct Case {
        WSKind kind;
        TreeAction rename;
        TreeAction remove;
    };
    const Case cases[] = {
        {WSKind::book, TreeAction::renameBook, TreeAction::deleteBook},
        {WSKind::scene, TreeAction::renameScene, TreeAction::deleteScene},
        {WSKind::timeline, TreeAction::none, TreeAction::deleteTimeline},
        {WSKind::part, TreeAction::none, TreeAction::none},
        {WSKind::mindMap, TreeAction::renameMindMap, TreeAction::deleteMindMap},
        {WSKind::customPage, TreeAction::none, TreeAction::none},
        {WSKind::world, TreeAction::none, TreeAction::deleteWorldNode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wsKindName(c.kind).toStdString());
        EXPECT_EQ(renameActionFor(node(c.kind)), c.rename);
        EXPECT_EQ(deleteActionFor(node(c.kind)), c.remove);
        EXPECT_EQ(deleteActionFor(node(c.kind, {})), TreeAction::none);
    }
}

TEST(WorkspaceTreeDropTest, DropRules) {
    using C = tc::PlanningCategory;
    const std::vector<tc::PlanningFolder> folders{
        folder("top", C::note),   folder("child", C::note, "top"),     folder("deep", C::note, "child"),
        folder("other", C::note), folder("loop a", C::note, "loop b"), folder("loop b", C::note, "loop a")};
    auto planning = [](WSKind kind, const char* name, WSPlanningCat cat) {
        WSNode n;
        n.kind = kind;
        n.id = name ? uidText(name) : QString();
        n.planningCat = cat;
        return n;
    };
    const auto N = WSPlanningCat::notes;
    const WSNode noteRow = planning(WSKind::note, "a note", N);
    const WSNode notesCat = planning(WSKind::planningCat, nullptr, N);
    const WSNode mindCat = planning(WSKind::planningCat, nullptr, WSPlanningCat::mindMaps);
    const WSNode top = planning(WSKind::planningFolder, "top", N);
    const WSNode child = planning(WSKind::planningFolder, "child", N);
    const WSNode deep = planning(WSKind::planningFolder, "deep", N);
    const WSNode other = planning(WSKind::planningFolder, "other", N);
    const WSNode loopA = planning(WSKind::planningFolder, "loop a", N);
    struct Case {
        const char* name;
        WSNode dragged;
        WSNode target;
        bool accepted;
    };
    const Case cases[] = {
        {"note onto a note folder", noteRow, top, true},
        {"note onto the mind-map category", noteRow, mindCat, false},
        {"note onto its category", noteRow, notesCat, true},
        {"note onto a note row", noteRow, noteRow, false},
        {"folder onto itself", top, top, false},
        {"folder onto its child", top, child, false},
        {"folder onto a deeper descendant", top, deep, false},
        {"folder onto its parent", child, top, true},
        {"folder onto another folder", top, other, true},
        {"folder onto its category", child, notesCat, true},
        {"folder onto a folder in a loop", top, loopA, true},
        {"row without id", planning(WSKind::note, nullptr, N), top, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canDropOn(c.dragged, c.target, folders), c.accepted);
    }
    EXPECT_EQ(dropFolderOf(top), uidText("top"));
    EXPECT_TRUE(dropFolderOf(notesCat).isEmpty());
    EXPECT_FALSE(isDescendantFolder(folders, uidText("loop a"), uidText("top")));  // ends on the loop
}

TEST(WorkspaceTreeDropTest, PartMovesSwapNeighboursBySortOrder) {
    auto p = project("Novel",
                     {book("Saga", {draft("D", true, {part("third", 9), part("first", 0), part("second", 5)}, {})})});
    const QString d = uidText("D");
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
    EXPECT_FALSE(movedPartOrder(p, uidText("missing draft"), uidText("first"), false));
    EXPECT_FALSE(movedPartOrder(p, d, uidText("missing part"), false));
}
