/*
 * Checks the context menu entries of tree rows, the row record those entries are given, and the
 * rules for dropping planning rows, all without creating a widget. Menu contributions go into a
 * Registries object inside KindTree values and come back merged through treeMenuFor, while the
 * other tests build entries, nodes and folders by hand and pass them straight to the functions
 * under test. No entry is ever run here, so their handlers do nothing.
 */
#include "core/registry/registries.h"
#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/tree/tree_menu.h"
#include "features/workspace/tree/tests/tree_fixtures.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tree_fixtures;

namespace {

// Flattens a menu to one string, so a single comparison covers both content and order. Entries are
// joined with '|', a divider becomes a dash, and an empty menu gives "".
std::string labels(const std::vector<TreeMenuItem>& entries) {
    QStringList out;
    for (const auto& e : entries) out << (e.sort == TreeMenuItem::Sort::divider ? QStringLiteral("\u2014") : e.label);
    return out.join(QLatin1Char('|')).toStdString();
}

QCoro::Task<void> nothing(TreeRequest) { co_return; }

// The builder lambda runs only after this function has returned, so it holds its own copy of the
// names. That copies pointers, which is enough because the callers pass string literals, and those
// live as long as the program.
TreeMenuContribution contribution(const char* nodeKind, int place, std::vector<const char*> names) {
    return {QString::fromLatin1(nodeKind), place, [names](const TreeRow& row, const tc::Project*) {
                std::vector<TreeMenuItem> out;
                for (const char* n : names) out.push_back(treeItem(QString::fromLatin1(n), QString(), &nothing));
                // What the entries were asked for shows in the last one's argument.
                if (!out.empty()) out.back().argument = row.kind + QLatin1Char('/') + row.section;
                return out;
            }};
}

}  // namespace

// Entries from several features land in one menu by place, then in the order they were added;
// a section's header has a menu of its own.
TEST(WorkspaceTreeMenuTest, ContributionsMergeByPlaceAndSectionsHaveTheirOwn) {
    Registries registries;
    KindTree first;
    // Place 20 is added before place 0, so a merge that merely kept the order of adding would show
    // Rename first.
    first.menus.push_back(contribution("scene", 20, {"Rename", "Delete"}));
    first.menus.push_back(contribution("scene", 0, {"Open"}));
    first.menus.push_back(contribution("section:books", 0, {"New Book"}));
    registries.addTree(std::move(first), Q("one"));
    KindTree second;
    // Place 0 is used a second time, by another tree. The tie goes to the earlier addition, so
    // places 0, 0, 10, 20 read Open, Split, Preview, then Rename and Delete.
    second.menus.push_back(contribution("scene", 0, {"Split"}));
    second.menus.push_back(contribution("scene", 10, {"Preview"}));
    registries.addTree(std::move(second), Q("two"));

    WSNode scene;
    scene.kind = QStringLiteral("scene");
    scene.id = uidText("s");
    const auto entries = treeMenuFor(registries, treeRowOf(scene, 0), nullptr);
    EXPECT_EQ(labels(entries), "Open|Split|Preview|Rename|Delete");
    // The last entry is Delete, the end of the place 20 contribution, so its argument shows which
    // row that builder was given. The node sets no listedIn, and its row still reports the books
    // section.
    EXPECT_EQ(entries.back().argument, Q("scene/books"));
    EXPECT_EQ(labels(treeMenuFor(registries, treeSectionRow(WSSection::books), nullptr)), "New Book");
    EXPECT_EQ(labels(treeMenuFor(registries, treeSectionRow(WSSection::world), nullptr)), "");
    // The copy keeps the scene's id and differs in kind alone, so the empty menu shows that
    // contributions are matched by kind.
    WSNode chapter = scene;
    chapter.kind = QStringLiteral("chapter");
    EXPECT_TRUE(treeMenuFor(registries, treeRowOf(chapter, 0), nullptr).empty());
}

TEST(WorkspaceTreeMenuTest, KeysFindTheirEntryInSubmenusToo) {
    // Rename is put only inside the submenu and Delete only at the top level, so the two lookups
    // cover both depths.
    TreeMenuItem rename = treeItem(Q("Rename"), QString(), &nothing, TreeKey::rename);
    TreeMenuItem remove = treeDangerItem(Q("Delete"), QString(), &nothing, TreeKey::remove);
    const std::vector<TreeMenuItem> entries{treeOpenItem(), treeSubmenu(Q("More"), QString(), {rename}), treeDivider(),
                                            remove};
    ASSERT_TRUE(treeKeyEntry(entries, TreeKey::rename));
    EXPECT_EQ(treeKeyEntry(entries, TreeKey::rename)->label, Q("Rename"));
    EXPECT_EQ(treeKeyEntry(entries, TreeKey::remove)->label, Q("Delete"));
    EXPECT_TRUE(treeKeyEntry(entries, TreeKey::remove)->danger);
    // The open entry in the list does not answer to activate. Asking for none gives null too,
    // instead of settling on some entry.
    EXPECT_EQ(treeKeyEntry(entries, TreeKey::activate), nullptr);
    EXPECT_EQ(treeKeyEntry(entries, TreeKey::none), nullptr);
}

// A row hands its kind's entries what they read of it.
TEST(WorkspaceTreeMenuTest, ARowCarriesWhatItsEntriesRead) {
    WSNode n;
    n.kind = QStringLiteral("lore");
    n.listedIn = WSSection::books;
    n.id = uidText("doc");
    // Label and name differ on purpose: the row must carry the bare name "Pilot", not the numbered
    // label.
    n.label = Q("1x01 \u00B7 Pilot");
    n.linkedId = uidText("e");
    n.ownerId = uidText("season");
    n.name = Q("Pilot");
    n.sortOrder = 3;
    const TreeRow row = treeRowOf(n, 2);
    EXPECT_EQ(row.kind, Q("lore"));
    EXPECT_EQ(row.section, Q("books"));
    EXPECT_EQ(row.id, uidText("doc"));
    EXPECT_EQ(row.linkedId, uidText("e"));
    EXPECT_EQ(row.ownerId, uidText("season"));
    EXPECT_EQ(row.name, Q("Pilot"));
    EXPECT_EQ(row.sortOrder, 3);
    // The child count is the second argument of treeRowOf; the node itself does not hold one.
    EXPECT_EQ(row.childCount, 2);

    WSNode folder;
    folder.kind = QStringLiteral("planningFolder");
    folder.id = uidText("f");
    folder.planningCat = Q("pinBoards");
    // For a planning folder the row's type is its planning category, and its section is planning
    // although listedIn was not set.
    EXPECT_EQ(treeRowOf(folder, 0).type, Q("pinBoards"));
    EXPECT_EQ(treeRowOf(folder, 0).section, Q("planning"));
}

TEST(WorkspaceTreeDropTest, DropRules) {
    // Dropping reads the folders' parents only, not their category.
    using C = tc::PlanningCategory;
    // One chain of three (deep in child in top), one folder on its own, and two that name each
    // other as parent. Walking up from either of the last two never reaches a top-level folder, so
    // a walk has to stop by itself.
    const std::vector<tc::PlanningFolder> folders{
        folder("top", C::note),   folder("child", C::note, "top"),     folder("deep", C::note, "child"),
        folder("other", C::note), folder("loop a", C::note, "loop b"), folder("loop b", C::note, "loop a")};
    // A null name leaves the id empty, which is how the category rows and the "row without id"
    // case are made.
    auto planning = [](QString kind, const char* name, const QString& cat) {
        WSNode n;
        n.kind = kind;
        n.id = name ? uidText(name) : QString();
        n.planningCat = cat;
        return n;
    };
    const QString N = Q("memos");
    const WSNode memoRow = planning(QStringLiteral("memo"), "a memo", N);
    const WSNode memosCat = planning(QStringLiteral("planningCat"), nullptr, N);
    const WSNode chartCat = planning(QStringLiteral("planningCat"), nullptr, Q("seaCharts"));
    const WSNode top = planning(QStringLiteral("planningFolder"), "top", N);
    const WSNode child = planning(QStringLiteral("planningFolder"), "child", N);
    const WSNode deep = planning(QStringLiteral("planningFolder"), "deep", N);
    const WSNode other = planning(QStringLiteral("planningFolder"), "other", N);
    const WSNode loopA = planning(QStringLiteral("planningFolder"), "loop a", N);
    struct Case {
        const char* name;
        WSNode dragged;
        WSNode target;
        bool accepted;
    };
    // A folder may not land in itself or below itself. Dragging top onto deep walks deep, child,
    // top, meets the dragged folder and is refused; dragging child onto top finds no child above
    // top and is accepted.
    const Case cases[] = {
        {"memo onto a memo folder", memoRow, top, true},
        {"memo onto the sea-chart category", memoRow, chartCat, false},
        {"memo onto its category", memoRow, memosCat, true},
        {"memo onto a memo row", memoRow, memoRow, false},
        {"folder onto itself", top, top, false},
        {"folder onto its child", top, child, false},
        {"folder onto a deeper descendant", top, deep, false},
        {"folder onto its parent", child, top, true},
        {"folder onto another folder", top, other, true},
        {"folder onto its category", child, memosCat, true},
        {"folder onto a folder in a loop", top, loopA, true},
        {"row without id", planning(QStringLiteral("memo"), nullptr, N), top, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canDropOn(c.dragged, c.target, folders), c.accepted);
    }
    // A folder target gives its own id as the destination; a category gives an empty one, which
    // stands for no folder.
    EXPECT_EQ(dropFolderOf(top), uidText("top"));
    EXPECT_TRUE(dropFolderOf(memosCat).isEmpty());
    EXPECT_FALSE(isDescendantFolder(folders, uidText("loop a"), uidText("top")));  // ends on the loop
}
