/*
 * Checks the parts of the workspace tree that work without its widget: deciding whether a changed
 * section keeps its view, stepping through visible rows, storing expansion and section sizes,
 * counting reorder steps and turning rows into tabs. Most trees are written as short outlines that
 * parseTree turns into nodes. SectionSignatures remembers the structure from the previous call for
 * a section, so the order of update calls is part of what those tests check. The storage tests
 * write real preference files into a temporary directory.
 */
#include "core/preferences/preference_store.h"
#include "features/workspace/tree/tree_expansion_service.h"
#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/tree/tree_structure.h"
#include "features/workspace/tree/tests/tree_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessarine_studio;
using namespace tree_fixtures;

namespace {

// A tree from "key[child,child[grandchild]],key" outlines; keys double as labels.
QSet<QString> keys(std::initializer_list<const char*> list) {
    QSet<QString> out;
    for (const char* k : list) out.insert(Q(k));
    return out;
}

// Keeps the order given, which the set from keys() loses; isSubsequence depends on that order.
std::vector<QString> keyList(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* k : list) out.push_back(Q(k));
    return out;
}

// Reads the outline one character at a time, with the open parents on a stack above an unnamed
// root. For "a[b,c]" the '[' adds a to the root and makes it the parent, ',' adds b, and ']' adds
// c and returns to the root. Brackets must balance, and each '[' must follow a key directly,
// because it opens the node added last.
TreeRoot parseTree(const char* outlineText) {
    const QString text = Q(outlineText);
    auto root = std::make_unique<TreeNode>();
    root->key = QStringLiteral("/");
    std::vector<TreeNode*> stack{root.get()};
    QString token;
    TreeNode* last = nullptr;
    auto flush = [&] {
        // A separator right after ']' finds nothing buffered. In "book[draft],book2" the ']' has
        // already added draft, so the ',' must not add a node with an empty key.
        if (token.isEmpty()) return;
        WSNode n;
        n.kind = QStringLiteral("scene");
        n.id = token;
        n.label = token;
        last = stack.back()->add(token, n);
        token.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('[')) {
            flush();
            stack.push_back(last);
        } else if (c == QLatin1Char(']')) {
            flush();
            stack.pop_back();
        } else if (c == QLatin1Char(',')) flush();
        else token += c;
    }
    // A key at the very end has no separator behind it, like book2 in "book[draft],book2", and
    // would be lost without this call.
    flush();
    return root;
}

}  // namespace

TEST(WorkspaceTreeUpdateTest, KeepOrRecreateTheSectionView) {
    // kept means that the second update returns the same signature as the first, which lets the
    // section's view stay; a different one calls for a new view.
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        QSet<QString> expanded;
        bool kept;
    };
    const QSet<QString> open = keys({"book", "draft", "ch1", "ch2"});
    // Removals keep the signature. An addition keeps it only at the end of a parent that already
    // has children and is expanded and visible: s3 after s1,s2 passes, while s0 before them, or s0
    // as the only child of ch1, does not. With only ch1 in the expanded set its parents are
    // closed, so ch1 counts as hidden.
    const Case cases[] = {
        {"plain data change", "book[draft[ch1[s1,s2]]]", "book[draft[ch1[s1,s2]]]", open, true},
        {"scene appended to an expanded chapter", "book[draft[ch1[s1,s2]]]", "book[draft[ch1[s1,s2,s3]]]", open, true},
        {"first scene of a chapter", "book[draft[ch1,ch2[s1]]]", "book[draft[ch1[s0],ch2[s1]]]", open, false},
        {"new book at the top level", "book[draft]", "book[draft],book2", open, false},
        {"insertion before existing children", "book[draft[ch1[s1,s2]]]", "book[draft[ch1[s0,s1,s2]]]", open, false},
        {"append under a collapsed parent", "book[draft[ch1[s1]]]", "book[draft[ch1[s1,s2]]]", keys({"book", "draft"}),
         false},
        {"append under a hidden expanded parent", "book[draft[ch1[s1]]]", "book[draft[ch1[s1,s2]]]", keys({"ch1"}),
         false},
        {"chapter moved to another part", "book[draft[p1[ch1],p2]]", "book[draft[p1,p2[ch1]]]", open, false},
        {"reordered", "book[draft[ch1,ch2]]", "book[draft[ch2,ch1]]", open, false},
        {"removal with children", "book[draft[ch1[s1,s2],ch2]]", "book[draft[ch2]]", open, true},
        {"removal of a leaf", "book[draft[ch1[s1,s2]]]", "book[draft[ch1[s2]]]", open, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each case, so the first update has nothing to compare with and must
        // return the plain structure signature.
        SectionSignatures signatures;
        const TreeRoot before = parseTree(c.before);
        const auto first = signatures.update(WSSection::books, *before, c.expanded);
        EXPECT_EQ(first, structureSignature(*before));
        // The parsed tree is a temporary that is gone after this statement, so whatever update
        // keeps for the next comparison must not point into it.
        const auto second = signatures.update(WSSection::books, *parseTree(c.after), c.expanded);
        EXPECT_EQ(second == first, c.kept);
    }
}

TEST(WorkspaceTreeUpdateTest, TheSameStructureAgainKeepsTheSignatureTheLastChangeLeft) {
    const QSet<QString> open = keys({"book", "draft", "ch1"});
    SectionSignatures signatures;
    const auto first = signatures.update(WSSection::books, *parseTree("book[draft[ch1[s1,s2]]]"), open);
    // The signature handed back is still the one made when s1 was there, so after a removal it
    // stands for the view that was kept and not for the current outline.
    EXPECT_EQ(signatures.update(WSSection::books, *parseTree("book[draft[ch1[s2]]]"), open), first);  // a removal
    EXPECT_EQ(signatures.update(WSSection::books, *parseTree("book[draft[ch1[s2]]]"), open), first);  // a count changed
    // Measured against the last structure: s0 before s2 is an insertion, so the view is new.
    const TreeRoot inserted = parseTree("book[draft[ch1[s0,s2]]]");
    const auto after = signatures.update(WSSection::books, *inserted, open);
    EXPECT_NE(after, first);
    EXPECT_EQ(after, structureSignature(*inserted));
    // The replaced signature is now the one that stays when nothing changes.
    EXPECT_EQ(signatures.update(WSSection::books, *parseTree("book[draft[ch1[s0,s2]]]"), open), after);
}

TEST(WorkspaceTreeUpdateTest, SignatureDependsOnDepthAndKeysOnly) {
    EXPECT_EQ(structureSignature(*parseTree("a[b,c]")), structureSignature(*parseTree("a[b,c]")));
    // Both outlines list a, b, c in the same order; only the depth of c differs.
    EXPECT_NE(structureSignature(*parseTree("a[b,c]")), structureSignature(*parseTree("a[b[c]]")));
    EXPECT_NE(structureSignature(*parseTree("a,b")), structureSignature(*parseTree("b,a")));
    // The first list may skip entries of the second but not reorder them, and an empty list always
    // fits.
    EXPECT_TRUE(isSubsequence(keyList({"a", "c"}), keyList({"a", "b", "c"})));
    EXPECT_FALSE(isSubsequence(keyList({"c", "a"}), keyList({"a", "b", "c"})));
    EXPECT_TRUE(isSubsequence({}, keyList({"a"})));
}

TEST(WorkspaceTreeUpdateTest, NavigateByClampsAndStartsAtTheFirstRow) {
    const TreeRoot books = parseTree("book[draft[ch1[s1]]],other");
    const TreeRoot world = parseTree("w1,w2");
    std::map<WSSection, const TreeNode*> roots{{WSSection::books, books.get()}, {WSSection::world, world.get()}};
    const QSet<QString> expanded = keys({"book", "draft"});
    auto isExpanded = [&](const TreeNode& n) { return expanded.contains(n.key); };
    // The second argument names the collapsed sections, none here. ch1 is listed because draft is
    // expanded, but its child s1 is not, since ch1 itself is closed.
    const auto visible = visibleNodes(roots, {}, isExpanded);
    QStringList shown;
    for (auto* n : visible) shown << n->key;
    EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(), "book,draft,ch1,other,w1,w2");
    struct Case {
        const char* selected;
        int step;
        const char* expected;
    };
    // The visible rows have indexes 0 to 5. From ch1 at 2 a step of 1 gives 3, other; from w2 at 5
    // it stays at 5. With no selection, or one that is not visible, the result is row 0 whatever
    // the direction.
    const Case cases[] = {
        {"", 1, "book"},      {"", -1, "book"},    {"w2", 1, "w2"},
        {"book", -1, "book"}, {"ch1", 1, "other"}, {"s1", 1, "book"},  // hidden selection counts as none
        {"other", -1, "ch1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + std::to_string(c.step));
        const int at = navigateTarget(visible, Q(c.selected), c.step);
        // The result is used as an index below, so a negative one has to end the test here.
        ASSERT_GE(at, 0);
        EXPECT_EQ(visible[at]->key, Q(c.expected));
    }
    // A collapsed section's rows are skipped.
    const auto withoutBooks = visibleNodes(roots, {WSSection::books}, isExpanded);
    ASSERT_EQ(withoutBooks.size(), 2u);
    EXPECT_EQ(withoutBooks[0]->key, Q("w1"));
    // With no rows there is nothing to select, and -1 says so.
    EXPECT_EQ(navigateTarget({}, QString(), 1), -1);
}

TEST(WorkspaceTreeExpansionTest, RoundTripsAndTreatsUnreadableValuesAsAbsent) {
    // Declared before the store, so the directory is removed only after the store that uses a file
    // in it is gone.
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(Q("tree_expansion_test.ini")));
    TreeExpansionService service(&prefs);
    const QString project = uidText("P");
    const QString ws = TreeExpansionService::kWorkspaceScope;
    EXPECT_TRUE(service.load(ws, project).isEmpty());
    service.save(TreeExpansionService::kSectionsScope, project, keys({"world"}));
    // The scope and the project id both go into the key, so the two scopes do not overwrite each
    // other; the value is a JSON array of row keys.
    EXPECT_EQ(prefs.getString(Q("tree_expansion_workspace_sections_") + project), QStringLiteral("[\"world\"]"));
    service.save(ws, project, keys({"b", "a"}));
    EXPECT_EQ(service.load(ws, project), keys({"a", "b"}));
    // One wrong element spoils the whole value: "[\"a\", 3]" loads as nothing, not as a alone.
    for (const char* bad : {"not json", "{\"a\":1}", "[\"a\", 3]", ""}) {
        SCOPED_TRACE(bad);
        prefs.setString(TreeExpansionService::keyFor(ws, project), Q(bad));
        EXPECT_TRUE(service.load(ws, project).isEmpty());
    }
}

TEST(WorkspaceTreeExpansionTest, SectionSizesLoadAsFlexWeights) {
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(Q("tree_sizes_test.ini")));
    WorkspaceSectionSizes sizes(&prefs);
    const QString project = uidText("P");
    struct Case {
        const char* stored;
        std::optional<std::array<int, 3>> flex;
    };
    // A share becomes a weight by multiplying by 1000 and rounding, held between 1 and 100000. So
    // 0.0004 would round to 0 and is raised to 1, 0.4996 gives 500, and 150 would give 150000 and
    // is capped.
    const Case cases[] = {
        {"[0.5,0.25,0.25]", std::array<int, 3>{500, 250, 250}},
        {"[0.0004,0.5,0.4996]", std::array<int, 3>{1, 500, 500}},
        {"[150,0.5,0.5]", std::array<int, 3>{100000, 500, 500}},
        {"[0.5,0.5]", std::nullopt},
        {"[0.25,0.25,0.25,0.25]", std::nullopt},
        {"[0.5,\"x\",0.5]", std::nullopt},
        {"{bad json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs.setString(WorkspaceSectionSizes::keyFor(project), Q(c.stored));
        const auto loaded = sizes.load(project);
        // Either step may refuse a value, the load or the conversion; the cases do not tell which
        // one did.
        const auto flex = loaded ? WorkspaceSectionSizes::flexFromShares(*loaded) : std::nullopt;
        EXPECT_EQ(flex, c.flex);
    }
    prefs.remove(WorkspaceSectionSizes::keyFor(project));
    EXPECT_FALSE(sizes.load(project));
    sizes.save(project, {0.2, 0.3, 0.5});
    EXPECT_EQ(sizes.load(project), (std::vector<double>{0.2, 0.3, 0.5}));

    const double inf = std::numeric_limits<double>::infinity();
    // The shares need not add up to 1: these sum to 2 and may be saved. Each must be finite and
    // above zero, and two are too few.
    EXPECT_TRUE(WorkspaceSectionSizes::sharesSavable({1.0, 0.5, 0.5}));
    EXPECT_FALSE(WorkspaceSectionSizes::sharesSavable({0.0, 0.5, 0.5}));
    EXPECT_FALSE(WorkspaceSectionSizes::sharesSavable({-0.1, 0.5, 0.5}));
    EXPECT_FALSE(WorkspaceSectionSizes::sharesSavable({inf, 0.5, 0.5}));
    EXPECT_FALSE(WorkspaceSectionSizes::sharesSavable({std::nan(""), 0.5, 0.5}));
    EXPECT_FALSE(WorkspaceSectionSizes::sharesSavable({0.5, 0.5}));
}

TEST(WorkspaceTreeDropTest, ReorderStepsCountTheGapTheRowLeaves) {
    struct Case {
        int from, insert, count, steps;
    };
    // insert is the gap counted while the row is still in its place, so moving down takes one off.
    // From 0 to gap 3 is 3 - 0 - 1 = 2 steps, while from 2 to gap 0 is simply -2. Gaps 1 and 2
    // around row 1 both give 0.
    const Case cases[] = {
        {0, 2, 3, 1},   // below the second of three
        {0, 3, 3, 2},   // after the last
        {0, -1, 3, 2},  // no row: after the last
        {2, 0, 3, -2},  // before the first
        {1, 1, 3, 0},   {1, 2, 3, 0},  // on either side of itself
        {-1, 0, 3, 0},  // not among the rows
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessarine_studio::reorderSteps(c.from, c.insert, c.count), c.steps)
            << c.from << " to " << c.insert;
}

TEST(WorkspaceTreeTabsTest, EveryOpenableRowGivesItsTabWithTheRowsTitle) {
    using namespace tessarine_studio;
    TreeNode root;
    WSNode cat;
    cat.kind = QStringLiteral("planningCat");
    // The category row gives no tab itself, but the memo below it must still be found, so the
    // expected list has only two entries.
    TreeNode* category = root.add(QStringLiteral("cat:memos"), cat);
    WSNode n;
    n.kind = QStringLiteral("memo");
    n.planningCat = QStringLiteral("memos");
    n.id = QStringLiteral("n1");
    n.label = QStringLiteral("Harbour");
    category->add(n.id, n);
    WSNode t;
    t.kind = QStringLiteral("ledger");
    t.planningCat = QStringLiteral("ledgers");
    t.id = QStringLiteral("t1");
    t.label = QStringLiteral("Tides");
    root.add(t.id, t);
    QStringList seen;
    for (const WorkspaceTab& tab : tabsOfRows(root)) seen << tab.id() + QLatin1Char('=') + tab.title();
    // A tab's id is the row's kind and id joined by a colon, and the tabs come in the order of the
    // rows.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("memo:n1=Harbour"), QStringLiteral("ledger:t1=Tides")}));
}
