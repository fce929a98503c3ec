// The mind-map canvas's state and operations: history, adding, editing, deleting, linking,
// box select, find, the viewport, the key table and the painter's geometry.

#include "features/mind_map/mind_map_canvas_model.h"
#include "features/mind_map/mind_map_painter.h"

#include "delta/delta.h"
#include "document/document.h"
#include "protocol/json.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <numbers>

namespace tessarine_studio {
namespace mind_map_canvas_model_test {

// Every node text measures 68 × 24, so every node box is 100 × 40.
QSizeF fixedMeasure(const QString&) { return QSizeF(68, 24); }

// The position is the top left corner of the node's box, not its centre: with the fixed text size
// a node at (1000, 1000) covers 1000 to 1100 by 1000 to 1040 and has its centre at (1050, 1020).
MindMapNode node(const char* id, const char* text, QPointF position, bool collapsed = false) {
    MindMapNode n;
    n.id = QString::fromLatin1(id);
    n.text = QString::fromUtf8(text);
    n.position = position;
    n.collapsed = collapsed;
    return n;
}

// The direction matters: `from` is the parent and `to` the child when the model walks a branch.
// The link's own id is random, as no test compares it.
MindMapLink link(const char* from, const char* to) {
    return MindMapLink{QUuid::createUuid().toString(QUuid::WithoutBraces), QString::fromLatin1(from),
                       QString::fromLatin1(to)};
}

// The tests edit `content` directly and see the model's edits in it, so both work on the same map.
// `content` has to be declared before `model`, which is initialised from it. The callback captures
// `this`, so a fixture must stay where it was made. `reports` counts how often the model announces
// a change.
struct Fixture {
    MindMapContent content;
    int reports = 0;
    MindMapCanvasModel model{content, [this](MindMapContent&) { ++reports; }, fixedMeasure};
};

TEST(MindMapCanvasModel, HistoryKeepsTheLastHundredStepsAndANewChangeEmptiesRedo) {
    Fixture f;
    f.content.nodes.push_back(node("a", "A", {2500, 2500}));
    // Three colours in turn, so no step sets the colour a node already has: change 1 gives sage,
    // change 2 gold, change 3 red, and change 101 gold again.
    const MindMapNodeColor cycle[] = {MindMapNodeColor::sage, MindMapNodeColor::gold, MindMapNodeColor::red};
    for (int i = 0; i < 101; ++i) {
        f.model.updateNodeColor(QStringLiteral("a"), cycle[i % 3]);
        // Written past the model, so it adds neither a history step nor a report.
        f.content.nodes[0].position.rx() += 1;  // make every state distinct
    }
    EXPECT_EQ(f.reports, 101);
    EXPECT_EQ(f.model.undoDepth(), 100);
    for (int i = 0; i < 100; ++i) f.model.undo();
    // Of 101 steps the first was dropped, so the hundredth undo lands on the state before change
    // 2, which is sage. The redo after it brings back gold.
    EXPECT_FALSE(f.model.canUndo());
    // The oldest change stays: the map is as after the first change, not as it started.
    EXPECT_EQ(f.content.nodes[0].color, MindMapNodeColor::sage);
    EXPECT_TRUE(f.model.canRedo());
    f.model.redo();
    EXPECT_EQ(f.content.nodes[0].color, MindMapNodeColor::gold);
    // A fresh change after an undo starts a new future, so the 99 steps that could still be redone
    // are discarded.
    f.model.updateNodeColor(QStringLiteral("a"), MindMapNodeColor::grey);
    EXPECT_FALSE(f.model.canRedo());
    f.model.undo();
    EXPECT_EQ(f.content.nodes[0].color, MindMapNodeColor::gold);
    // Undo and redo report as well: 101 changes, 100 undos, one redo, the grey change and its undo
    // make 304.
    EXPECT_EQ(f.reports, 101 + 100 + 1 + 1 + 1);
}

TEST(MindMapCanvasModel, UndoOfADeletionBringsTheBranchBackAndRedoClearsAStaleSelection) {
    Fixture f;
    f.content.nodes = {node("r", "Root", {2500, 2500}), node("c", "Child", {2700, 2500}),
                       node("g", "Grandchild", {2900, 2500})};
    f.content.links = {link("r", "c"), link("c", "g")};
    // Deleting the middle node takes its whole branch and both links with it, leaving the root
    // alone, and all of that is one step to undo.
    f.model.deleteNode(QStringLiteral("c"));
    EXPECT_EQ(f.content.nodes.size(), 1u);
    EXPECT_TRUE(f.content.links.empty());
    f.model.undo();
    EXPECT_EQ(f.content.nodes.size(), 3u);
    EXPECT_EQ(f.content.links.size(), 2u);
    // Selects a node that the redo is about to remove; an id left in the selection would point at
    // nothing.
    f.model.tapNode(QStringLiteral("g"));
    f.model.redo();  // the branch is gone again, and with it the selection
    EXPECT_FALSE(f.model.selectedNodeId().has_value());
}

TEST(MindMapCanvasModel, ChildrenFanOutFromTheDirectionAwayFromTheCentre) {
    Fixture f;
    // The parent lies straight to the right of the canvas centre (2500, 2500), so the direction
    // away from the centre is 0 degrees.
    f.content.nodes.push_back(node("p", "Parent", {2680, 2500}));
    // The first child takes that direction and later ones alternate around it in steps of 30
    // degrees, each at a distance of 180. The second child, at -30, lands at about (2835.9, 2410).
    const double expected[] = {0, -30, 30, -60, 60};
    for (int i = 0; i < 5; ++i) {
        // Adding a child starts editing the new node, so each round selects the parent again first
        // and ends the editing afterwards.
        f.model.tapNode(QStringLiteral("p"));
        f.model.addChildNode();
        f.model.stopEditing();
        const QPointF at = f.content.nodes.back().position;
        const double rad = expected[i] * std::numbers::pi / 180;
        SCOPED_TRACE(i);
        EXPECT_NEAR(at.x(), 2680 + 180 * std::cos(rad), 1e-9);
        EXPECT_NEAR(at.y(), 2500 + 180 * std::sin(rad), 1e-9);
        EXPECT_EQ(f.content.nodes.back().text, QStringLiteral("New Node"));
    }
    EXPECT_EQ(f.content.nodes[1].position, QPointF(2860, 2500));

    Fixture centred;
    // The parent is 0.5 away from the centre, too near to give a direction. The child then goes
    // straight to the right: 2500.4 + 180 = 2680.4 at the same height.
    centred.content.nodes.push_back(node("c", "Centre", {2500.4, 2500.3}));  // closer than 1 to the centre
    centred.model.tapNode(QStringLiteral("c"));
    centred.model.addChildNode();
    EXPECT_NEAR(centred.content.nodes.back().position.x(), 2680.4, 1e-9);
    EXPECT_NEAR(centred.content.nodes.back().position.y(), 2500.3, 1e-9);
}

TEST(MindMapCanvasModel, AFreeSpotKeepsClearOfShownNodesOnly) {
    const QPointF centre(2500, 2500);
    Fixture empty;
    EXPECT_EQ(empty.model.freeSpotNear(centre), centre) << "an empty map has room at the point";

    Fixture f;
    // This box covers 2450 to 2550 by 2480 to 2520. A new box with its corner at the centre point
    // would start at (2500, 2500) and overlap it, so another spot is needed.
    f.content.nodes.push_back(node("c", "Centre", {2450, 2480}));
    const QPointF first = f.model.freeSpotNear(centre);
    EXPECT_NE(first, centre);
    // Measured with the text a new node gets, since the free spot must have room for the box that
    // will really be placed there.
    const QSizeF size = f.model.nodeSize(QStringLiteral("New Node"));
    EXPECT_FALSE(QRectF(first, size).intersects(f.model.nodeBox(f.content.nodes[0])));
    EXPECT_NEAR(std::hypot(first.x() - centre.x(), first.y() - centre.y()), 180, 1e-9) << "on the first ring";
    // Each new node takes another place, clear of all before it.
    for (int i = 0; i < 14; ++i) f.model.addNode(f.model.freeSpotNear(centre));
    f.model.stopEditing();
    // Checks each pair once, 15 nodes in all, so an overlap between two added nodes is found as
    // well as one with the first.
    for (std::size_t a = 0; a < f.content.nodes.size(); ++a)
        for (std::size_t b = a + 1; b < f.content.nodes.size(); ++b)
            EXPECT_FALSE(f.model.nodeBox(f.content.nodes[a]).intersects(f.model.nodeBox(f.content.nodes[b])))
                << a << " and " << b;

    // A node folded away under a collapsed parent takes no room.
    Fixture folded;
    folded.content.nodes.push_back(node("p", "Parent", {2000, 2000}, true));
    folded.content.nodes.push_back(node("h", "Hidden", {2450, 2480}));
    folded.content.links.push_back(link("p", "h"));
    // The hidden node sits where the blocking node sat above, yet the centre itself is returned,
    // because its parent is collapsed.
    EXPECT_EQ(folded.model.freeSpotNear(centre), centre);
}

TEST(MindMapCanvasModel, AddingAChildExpandsItsParentForGood) {
    Fixture f;
    f.content.nodes = {node("p", "Parent", {2700, 2500}, true), node("k", "Kid", {2900, 2500})};
    f.content.links = {link("p", "k")};
    f.model.tapNode(QStringLiteral("p"));
    // The parent starts collapsed; a child added to it would otherwise be hidden while its text is
    // being edited.
    f.model.addChildNode();
    EXPECT_FALSE(f.content.nodes[0].collapsed);
    EXPECT_EQ(f.model.editingNodeId(), f.content.nodes.back().id);
    f.model.escape();  // ends editing, text unchanged: no step
    // Removes the new node but leaves the parent open: the expansion is not part of the step that
    // undo takes back.
    f.model.undo();
    EXPECT_EQ(f.content.nodes.size(), 2u);
    EXPECT_FALSE(f.content.nodes[0].collapsed);
}

TEST(MindMapCanvasModel, DeleteQuestions) {
    Fixture f;
    f.content.nodes = {node("a", "A", {}), node("b", "B", {}), node("c", "C", {}), node("d", "D", {}),
                       node("e", "E", {})};
    // The question counts the whole branch, not just direct children: "a" has two of its own, b
    // and d, and c below b makes three. "b" has one, and "e" has none and gets the plain question.
    f.content.links = {link("a", "b"), link("b", "c"), link("a", "d")};
    struct Case {
        const char* id;
        const char* title;
        const char* message;
    };
    for (const Case& c : {Case{"a", "Delete branch?", "This node and its 3 child nodes will be removed."},
                          Case{"b", "Delete branch?", "This node and its 1 child nodes will be removed."},
                          Case{"e", "Delete node?", "This node will be removed from the mind map."}}) {
        const auto q = f.model.deleteQuestion(QString::fromLatin1(c.id));
        ASSERT_TRUE(q) << c.id;
        EXPECT_EQ(q->title, QString::fromLatin1(c.title)) << c.id;
        EXPECT_EQ(q->message, QString::fromLatin1(c.message)) << c.id;
    }
    // An unknown id gives no question at all, so there is nothing to confirm.
    EXPECT_FALSE(f.model.deleteQuestion(QStringLiteral("missing")));
}

TEST(MindMapCanvasModel, ASecondLinkBetweenTwoNodesIsRefusedWithoutAReport) {
    Fixture f;
    f.content.nodes = {node("a", "A", {}), node("b", "B", {})};
    f.content.links = {link("a", "b")};
    // Tries both directions, because a link from a to b also rules out one from b to a.
    for (const auto& [from, to] : {std::pair{"a", "b"}, std::pair{"b", "a"}}) {
        f.model.tapNode(QString::fromLatin1(from));
        f.model.toggleLink();
        ASSERT_TRUE(f.model.linkMode());
        // The node selected when link mode began is the start, and this tap names the end. A
        // refused link still ends the mode and clears the selection.
        f.model.tapNode(QString::fromLatin1(to));
        EXPECT_FALSE(f.model.linkMode());
        EXPECT_FALSE(f.model.selectedNodeId());
    }
    EXPECT_EQ(f.content.links.size(), 1u);
    EXPECT_EQ(f.reports, 0);
    EXPECT_FALSE(f.model.canUndo());
    // The same three calls with an unlinked node succeed, which shows that the refusals above came
    // from the existing link and not from the way of calling.
    f.content.nodes.push_back(node("c", "C", {}));
    f.model.tapNode(QStringLiteral("a"));
    f.model.toggleLink();
    f.model.tapNode(QStringLiteral("c"));
    EXPECT_EQ(f.content.links.size(), 2u);
    EXPECT_EQ(f.reports, 1);
}

TEST(MindMapCanvasModel, EditingStoresTheTypedTextOnlyWhenItChanged) {
    Fixture f;
    f.content.nodes = {node("a", "Plot", {}), node("b", "Cast", {})};
    // Starting and stopping without typing must leave no trace, neither a step to undo nor a
    // report.
    f.model.startEditing(QStringLiteral("a"));
    f.model.stopEditing();
    EXPECT_FALSE(f.model.canUndo());
    EXPECT_EQ(f.reports, 0);
    f.model.startEditing(QStringLiteral("a"));
    f.model.setEditText(QString());
    f.model.stopEditing();
    EXPECT_EQ(f.content.nodes[0].text, QString());  // an empty text is kept as typed
    EXPECT_EQ(f.reports, 1);
    // Another node double-clicked while typing: the typed text is kept first.
    f.model.startEditing(QStringLiteral("a"));
    f.model.setEditText(QStringLiteral("  Heist plot "));
    f.model.startEditing(QStringLiteral("b"));
    // The spaces at both ends are kept: the text is stored exactly as typed.
    EXPECT_EQ(f.content.nodes[0].text, QStringLiteral("  Heist plot "));
    EXPECT_EQ(f.model.editingNodeId(), QStringLiteral("b"));
    // Tab while typing keeps the text, then adds the child.
    f.model.setEditText(QStringLiteral("Crew"));
    f.model.addChildNode();
    EXPECT_EQ(f.content.nodes[1].text, QStringLiteral("Crew"));
    EXPECT_EQ(f.content.nodes.size(), 3u);
    // The new child hangs below "b", the node that was being edited, and its link is the last one
    // added.
    EXPECT_EQ(f.content.links.back().fromNodeId, QStringLiteral("b"));
}

TEST(MindMapCanvasModel, KeysWhileTypingEditTheText) {
    struct Case {
        const char* name;
        int key;
        int modifiers;
        bool editing;
        MindMapKeyCommand expected;
    };
    using C = MindMapKeyCommand;
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // While typing, keys that belong to the text give no command, but Tab, Escape and Ctrl+F still
    // act. Shortcuts with Ctrl need exactly the listed modifiers: Ctrl+Alt+F is not Ctrl+F.
    const Case cases[] = {
        {"Delete on the canvas", Qt::Key_Delete, 0, false, C::deleteNode},
        {"Delete while typing", Qt::Key_Delete, 0, true, C::none},
        {"Backspace while typing", Qt::Key_Backspace, 0, true, C::none},
        {"Backspace on the canvas", Qt::Key_Backspace, 0, false, C::none},
        {"Space while typing", Qt::Key_Space, 0, true, C::none},
        {"Space on the canvas", Qt::Key_Space, 0, false, C::toggleCollapse},
        {"Left while typing", Qt::Key_Left, 0, true, C::none},
        {"Shift+Right while typing", Qt::Key_Right, shift, true, C::none},
        {"Tab while typing", Qt::Key_Tab, 0, true, C::addChild},
        {"Escape while typing", Qt::Key_Escape, 0, true, C::escape},
        {"Ctrl+Z", Qt::Key_Z, ctrl, false, C::undo},
        {"Ctrl+Shift+Z", Qt::Key_Z, ctrl | shift, false, C::redo},
        {"Ctrl+Y", Qt::Key_Y, ctrl, false, C::redo},
        {"Ctrl+F", Qt::Key_F, ctrl, true, C::openSearch},
        {"Ctrl+L", Qt::Key_L, ctrl, false, C::toggleLink},
        {"Ctrl+=", Qt::Key_Equal, ctrl, false, C::zoomIn},
        {"Ctrl+-", Qt::Key_Minus, ctrl, false, C::zoomOut},
        {"Ctrl+0", Qt::Key_0, ctrl, false, C::fit},
        {"Shift+Z is just a letter", Qt::Key_Z, shift, false, C::none},
        {"Ctrl+Alt+F needs exactly Ctrl", Qt::Key_F, ctrl | Qt::AltModifier, false, C::none},
    };
    // The last two arguments say that a node is selected and that it has children. Both are true
    // for the whole table, so a `none` in it comes from the key, the modifiers or the typing; the
    // two checks that follow turn them off.
    for (const Case& c : cases)
        EXPECT_EQ(mindMapKeyAction(c.key, c.modifiers, c.editing, true, true).command, c.expected) << c.name;
    EXPECT_EQ(mindMapKeyAction(Qt::Key_Tab, 0, false, false, false).command, C::none) << "Tab without a selection";
    EXPECT_EQ(mindMapKeyAction(Qt::Key_Space, 0, false, true, false).command, C::none) << "Space on a leaf";
    struct Nudge {
        int key, modifiers;
        QPointF delta;
    };
    // One press moves by 8, or by 40 with Shift. Down is positive, as on the screen.
    for (const Nudge& n : {Nudge{Qt::Key_Left, 0, {-8, 0}}, Nudge{Qt::Key_Down, 0, {0, 8}},
                           Nudge{Qt::Key_Up, shift, {0, -40}}, Nudge{Qt::Key_Right, shift, {40, 0}}}) {
        const auto a = mindMapKeyAction(n.key, n.modifiers, false, true, false);
        EXPECT_EQ(a.command, C::nudge);
        EXPECT_EQ(a.nudge, n.delta);
    }
    // The model itself ignores a nudge while a node is being edited.
    Fixture f;
    f.content.nodes = {node("a", "A", {10, 10})};
    f.model.startEditing(QStringLiteral("a"));
    // Checked on the model as well as in the key table, since a nudge can be asked for without a
    // key press.
    f.model.nudgeSelection({8, 0});
    EXPECT_EQ(f.content.nodes[0].position, QPointF(10, 10));
    f.model.stopEditing();
    // The node is still selected after its editing ends, so the same nudge now moves it from 10 to
    // 18.
    f.model.nudgeSelection({8, 0});
    EXPECT_EQ(f.content.nodes[0].position, QPointF(18, 10));
}

TEST(MindMapCanvasModel, ABranchBecomesABulletListThatTheTextEditorLoads) {
    Fixture f;
    f.content.nodes = {node("p", "Plot", {}), node("a1", "Act 1", {}), node("h", "Hook", {}), node("a2", "Act 2", {}),
                       node("x", "", {})};
    // The last link leads from "x" back to the root. The walk must visit each node once, or it
    // would never end.
    f.content.links = {link("p", "a1"), link("a1", "h"), link("p", "a2"), link("a2", "x"),
                       link("x", "p")};  // a cycle back
    f.model.tapNode(QStringLiteral("p"));
    const auto note = f.model.branchOutline();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title, QStringLiteral("Plot Outline"));
    // The branch is written depth first, so Hook comes right after Act 1 and before Act 2. The
    // list attributes sit on the line break and not on the text, with the depth as indent and none
    // at the top level. The node without text becomes a single space.
    EXPECT_EQ(note->delta, R"([{"insert":"Plot"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"Act 1"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
                           R"({"insert":"Hook"},{"insert":"\n","attributes":{"list":"bullet","indent":2}},)"
                           R"({"insert":"Act 2"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
                           R"({"insert":" "},{"insert":"\n","attributes":{"list":"bullet","indent":2}}])");
    // Loading the result into the editor's own document shows that it is a valid delta, beyond
    // matching the expected string.
    const auto document = rich_text_editor::Document::fromDelta(
        rich_text_editor::Delta::fromJson(tessarine_client::parseJson(note->delta)));
    EXPECT_EQ(document->toPlainText(), QStringLiteral("Plot\nAct 1\nHook\nAct 2\n \n"));
    EXPECT_EQ(f.reports, 0);  // the map itself does not change

    f.model.tapNode(QStringLiteral("x"));
    // The title is taken from the selected node's text, and "x" has none, so the general title is
    // used.
    EXPECT_EQ(f.model.branchOutline()->title, QStringLiteral("Mind Map Outline"));
}

TEST(MindMapCanvasModel, BoxSelectTakesOverlappingVisibleNodesOnly) {
    Fixture f;
    f.content.nodes = {node("in", "In", {100, 100}), node("edge", "Edge", {300, 100}),
                       node("hid", "Hidden", {150, 120}), node("par", "Parent", {1000, 1000}, true)};
    f.content.links = {link("par", "hid")};
    f.model.toggleMarqueeMode();
    // The box drawn covers 50 to 300 by 50 to 200. "in" lies inside it and "hid" does too, but
    // "hid" is folded away under the collapsed "par" and is left out.
    f.model.marqueeStart({50, 50});
    f.model.marqueeUpdate({300, 200});  // touches "edge" (x 300) only along its left side
    f.model.finishMarquee();
    EXPECT_EQ(f.model.selectedIds(), std::vector<QString>{QStringLiteral("in")});
    // A finished box ends the mode, so the next drag is not another selection.
    EXPECT_FALSE(f.model.marqueeMode());
    // Without a start point the mode stays on.
    f.model.toggleMarqueeMode();
    f.model.finishMarquee();
    EXPECT_TRUE(f.model.marqueeMode());
}

TEST(MindMapCanvasModel, ViewportZoomAndFit) {
    Fixture f;
    f.model.zoomBy(1.25);  // no size yet: nothing
    EXPECT_EQ(f.model.scale(), 1.0);
    f.model.setViewSize({1000, 800});
    f.model.setTransform(1.8, {0, 0});
    // 1.8 × 1.25 would be 2.25, so the scale stops at its upper limit of 2.
    f.model.zoomBy(1.25);
    EXPECT_DOUBLE_EQ(f.model.scale(), 2.0);
    const QPointF t = f.model.translation();
    f.model.zoomBy(1.25);
    // At the limit a further zoom must not shift the view either; a translation computed for a
    // scale that is not applied would make the map drift.
    EXPECT_EQ(f.model.translation(), t);
    f.model.setTransform(0.11, {0, 0});
    f.model.zoomBy(0.8);
    // 0.11 × 0.8 would be 0.088, so the scale stops at its lower limit of 0.1.
    EXPECT_DOUBLE_EQ(f.model.scale(), 0.1);

    f.model.fitToView();  // no nodes: the centred view
    EXPECT_EQ(f.model.scale(), 1.0);
    // The canvas centre (2500, 2500) lands in the middle of the 1000 × 800 view, which makes the
    // translation (-2000, -2100).
    EXPECT_EQ(f.model.translation(), QPointF(500, 400) - QPointF(2500, 2500));

    f.content.nodes = {node("r", "Root", {1000, 1000}), node("k", "Kid", {4000, 4000})};
    f.content.links = {link("r", "k")};
    // Set past the model, so the two toggles below go through it and end in the same collapsed
    // state.
    f.content.nodes[0].collapsed = true;
    f.model.toggleCollapse(QStringLiteral("r"));
    f.model.toggleCollapse(QStringLiteral("r"));  // collapsed again, through the model
    f.model.fitToView();                          // only the root's 100 × 40: min(1000/260, 800/200) clamps to 2
    EXPECT_DOUBLE_EQ(f.model.scale(), 2.0);
    // The root's centre (1050, 1020) goes to the middle of the view: 500 - 2100 and 400 - 2040
    // give (-1600, -1640).
    EXPECT_EQ(f.model.translation(), QPointF(500, 400) - 2.0 * QPointF(1050, 1020));
}

TEST(MindMapCanvasModel, AMapOpensCentredWhenItFitsAndFittedWhenItDoesNot) {
    Fixture f;
    f.model.openingView();  // no size yet: nothing
    EXPECT_EQ(f.model.scale(), 1.0);
    EXPECT_EQ(f.model.translation(), QPointF());
    f.model.setViewSize({1000, 800});
    // Every node inside the centred view: the centred view at scale 1.
    f.content.nodes = {node("r", "Root", {2450, 2480}), node("k", "Kid", {2800, 2700})};
    f.content.links = {link("r", "k")};
    // At scale 1 the centred view shows 2000 to 3000 by 2100 to 2900. The kid's box ends at (2900,
    // 2740), so nothing has to be fitted.
    f.model.openingView();
    EXPECT_EQ(f.model.scale(), 1.0);
    EXPECT_EQ(f.model.translation(), QPointF(500, 400) - QPointF(2500, 2500));
    // A node beyond the right edge: fitted (union 2450..3600 × 2480..2740 plus 160).
    f.content.nodes[1].position = QPointF(3500, 2700);
    f.model.openingView();
    // The kid now ends at x 3600, beyond 3000. The width decides: 1000 / 1310 is about 0.76, while
    // the height would allow 800 / 420, about 1.9.
    const double s = std::min(1000.0 / (1150 + 160), 800.0 / (260 + 160));
    EXPECT_DOUBLE_EQ(f.model.scale(), s);
    // (3025, 2610) is the middle of the area that holds both boxes, and it is put in the middle of
    // the view.
    EXPECT_EQ(f.model.translation(), QPointF(500, 400) - s * QPointF(3025, 2610));
    // Hidden under a collapsed root, the far node does not count.
    f.content.nodes[0].collapsed = true;
    f.model.toggleCollapse(QStringLiteral("r"));
    f.model.toggleCollapse(QStringLiteral("r"));
    f.model.openingView();
    EXPECT_EQ(f.model.scale(), 1.0);
}

TEST(MindMapCanvasModel, FindMatchesTrimmedQueriesAndRevealsCollapsedBranches) {
    Fixture f;
    f.content.nodes = {node("r", "Story", {2500, 2500}, true), node("a", "Plot twist", {2700, 2500}),
                       node("b", "Cast", {2700, 2600}), node("c", "subplot", {2900, 2500})};
    f.content.links = {link("r", "a"), link("r", "b"), link("a", "c")};
    f.model.setViewSize({1000, 800});
    f.model.setTransform(0.5, {0, 0});
    f.model.openSearch();
    // The query is trimmed and its case ignored, and it matches inside words: "Plot twist" and
    // "subplot" are found, "Story" and "Cast" are not.
    f.model.runSearch(QStringLiteral("  PLOT "));
    EXPECT_EQ(f.model.searchMatches(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(f.model.searchIndex(), 0);
    EXPECT_EQ(f.model.selectedNodeId(), QStringLiteral("a"));
    EXPECT_FALSE(f.content.nodes[0].collapsed);  // revealed
    // Opening the collapsed root changes the map and is reported like other changes, yet undo does
    // not offer it.
    EXPECT_EQ(f.reports, 1);
    EXPECT_FALSE(f.model.canUndo());  // not a step of the history
    EXPECT_EQ(f.model.scale(), 0.5);
    // The match is centred at the scale already set: its box centre (2750, 2520) times 0.5 is
    // taken from (500, 400), giving (-875, -860).
    EXPECT_EQ(f.model.translation(), QPointF(500, 400) - 0.5 * QPointF(2750, 2520));
    std::vector<int> counter;
    for (int i = 0; i < 3; ++i) {
        // With two matches the index wraps around: from the first it goes to the second, the first
        // and the second again. The counter is the index plus one.
        f.model.nextMatch();
        counter.push_back(f.model.searchIndex() + 1);
    }
    EXPECT_EQ(counter, (std::vector<int>{2, 1, 2}));
    f.model.escape();
    EXPECT_FALSE(f.model.searchOpen());
    EXPECT_EQ(f.model.searchMatches().size(), 2u);  // Escape only hides the box
    // Closing the search drops the matches, unlike Escape.
    f.model.closeSearch();
    EXPECT_TRUE(f.model.searchMatches().empty());
}

TEST(MindMapCanvasModel, ADragIsOneStepAndOneReport) {
    Fixture f;
    f.content.nodes = {node("a", "A", {100, 100}), node("b", "B", {300, 100})};
    f.model.setViewSize({1000, 800});
    f.model.setTransform(2.0, {0, 0});
    f.model.branchSelect(QStringLiteral("a"));
    f.model.tapCanvas();
    f.model.startNodeDrag(QStringLiteral("b"));
    // Movements arrive in screen units and are divided by the scale, so ten steps of (4, 2) add up
    // to 20 × 10 on the map.
    for (int i = 0; i < 10; ++i) f.model.updateNodeDrag(QStringLiteral("b"), {4, 2});
    // Nothing is reported while the node moves; the end of the drag makes the one report.
    EXPECT_EQ(f.reports, 0);
    f.model.endNodeDrag();
    EXPECT_EQ(f.reports, 1);
    EXPECT_EQ(f.content.nodes[1].position, QPointF(320, 110));  // 40 × 20 on screen at scale 2
    EXPECT_EQ(f.model.undoDepth(), 1);
    // A single undo returns the node to where the drag began, not to the last of the ten
    // positions.
    f.model.undo();
    EXPECT_EQ(f.content.nodes[1].position, QPointF(300, 100));
}

TEST(MindMapPainter, EdgePointsAndCurves) {
    const QRectF box(0, 0, 100, 40);  // centre (50, 20)
    struct Case {
        QPointF target, expected;
    };
    // The point lies where the line from the box's centre to the target crosses the border. Toward
    // (150, 120) the line runs at 45 degrees and meets the lower edge first, 20 down and 20
    // across, at (70, 40). A target at the centre gives no direction, so the centre itself is the
    // answer.
    for (const Case& c : {Case{{50, 20}, {50, 20}}, Case{{250, 20}, {100, 20}}, Case{{50, -200}, {50, 0}},
                          Case{{150, 120}, {70, 40}}, Case{{-50, 20}, {0, 20}}}) {
        const QPointF p = mindMapEdgePoint(box, c.target);
        EXPECT_NEAR(p.x(), c.expected.x(), 1e-9) << c.target.x() << "," << c.target.y();
        EXPECT_NEAR(p.y(), c.expected.y(), 1e-9);
    }
    // Side by side at one height: a straight line between the facing edges.
    const auto side = mindMapLinkCurve(box, QRectF(300, 0, 100, 40));
    // The link leaves the right edge of the first box and enters the left edge of the second.
    // Control points at the same height keep the curve flat.
    EXPECT_EQ(side.start, QPointF(100, 20));
    EXPECT_EQ(side.end, QPointF(300, 20));
    EXPECT_EQ(side.control1.y(), 20);
    EXPECT_EQ(side.control2.y(), 20);
    // One above the other: vertical.
    const auto above = mindMapLinkCurve(box, QRectF(0, 200, 100, 40));
    // Here the facing edges are the lower one of the first box and the upper one of the second,
    // and the control point shares their x of 50.
    EXPECT_EQ(above.start, QPointF(50, 40));
    EXPECT_EQ(above.end, QPointF(50, 200));
    EXPECT_EQ(above.control1.x(), 50);
    // Dark fills take white text, light ones ink.
    EXPECT_EQ(mindMapNodeTextColor(QColor(0x14, 0x18, 0x38)), QColor(Qt::white));
    EXPECT_EQ(mindMapNodeTextColor(QColor(0xF0, 0xE0, 0x90)), QColor::fromRgba(0xFF0A0B12));
}

}  // namespace mind_map_canvas_model_test
}  // namespace tessarine_studio
