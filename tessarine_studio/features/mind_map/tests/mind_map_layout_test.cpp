// The mind map's tree functions, node size, radial layout and overlap separation, checked on
// worked examples and against a plain recursive reading of the rules on random maps.

#include "features/mind_map/mind_map_layout.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <numbers>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace tessarine_studio {
namespace {

// Checks the layout code in two ways: against coordinates worked out by hand, and against
// LiteralLayout and literalSeparation, two slow second implementations kept in this file.
// Hand-made maps go through expectAt, which allows an error of 1e-9. Random maps and boxes go
// through dump, which compares full digits as text. The literal versions must therefore do their
// floating-point steps in an order that rounds like the tested code, since a formula that is
// merely equal on paper can fail.
MindMapContent mapOf(std::initializer_list<QString> nodes, std::initializer_list<std::pair<QString, QString>> links) {
    MindMapContent c;
    for (const QString& n : nodes) c.nodes.push_back({.id = n, .text = n});
    int i = 0;
    // Link order is kept because it decides the order of children, and through that the walk order
    // and each child's place around the circle. Duplicate links and missing ends go in unchecked.
    for (const auto& [from, to] : links) c.links.push_back({QStringLiteral("l%1").arg(++i), from, to});
    return c;
}

std::vector<QString> ids(const MindMapIdSet& set) { return set.ids(); }

// Exact, printable: every digit of each coordinate.
std::vector<std::string> dump(const MindMapPositions& positions) {
    std::vector<std::string> out;
    // Seventeen significant digits tell any two different doubles apart. The strings keep the
    // order of entries(), so a comparison of two dumps also fails on a different order.
    for (const auto& [id, p] : positions.entries())
        out.push_back(id.toStdString() + " " + QString::number(p.x(), 'g', 17).toStdString() + " " +
                      QString::number(p.y(), 'g', 17).toStdString());
    return out;
}
std::vector<QString> list(std::initializer_list<QString> items) {
    std::vector<QString> out;
    for (const QString& s : items) out.push_back(s);
    return out;
}

void expectAt(const MindMapPositions& p, const QString& id, QPointF expected) {
    const QPointF* at = p.find(id);
    // The assertion returns from this helper only, which keeps a missing id from being
    // dereferenced below while the calling test goes on to its next check.
    ASSERT_TRUE(at) << id.toStdString();
    EXPECT_NEAR(at->x(), expected.x(), 1e-9) << id.toStdString();
    EXPECT_NEAR(at->y(), expected.y(), 1e-9) << id.toStdString();
}

TEST(MindMapTree, ChildrenDescendantsSubtreeAndRoot) {
    // A link to a missing node still names a child; a link from one is ignored.
    const auto c = mapOf({u"A"_s, u"B"_s, u"C"_s, u"D"_s}, {{u"A"_s, u"B"_s},
                                                            {u"B"_s, u"D"_s},
                                                            {u"A"_s, u"C"_s},
                                                            {u"A"_s, u"ghost"_s},
                                                            {u"ghost"_s, u"A"_s},
                                                            {u"A"_s, u"C"_s}});
    const auto children = mindMapChildIds(c);
    // Children stand in link order and a repeated link repeats the child, so C appears twice here
    // but once among the descendants below.
    EXPECT_EQ(*children.find(u"A"_s), list({u"B"_s, u"C"_s, u"ghost"_s, u"C"_s}));
    EXPECT_FALSE(children.contains(u"ghost"_s));
    EXPECT_EQ(ids(mindMapDescendants(c, u"A"_s)),
              list({u"B"_s, u"D"_s, u"C"_s, u"ghost"_s}));  // a branch before its next sibling
    // A subtree starts with the node itself, which the descendants of A above leave out.
    EXPECT_EQ(ids(mindMapSubtree(c, u"B"_s)), list({u"B"_s, u"D"_s}));
    // The link from ghost counts here although the child lists ignore it; without it A would be
    // the root for having no incoming link.
    EXPECT_EQ(mindMapRootId(c), u"A"_s);  // every node is some link's target: the first node
}

TEST(MindMapTree, RootRules) {
    EXPECT_FALSE(mindMapRootId(MindMapContent{}).has_value());
    EXPECT_EQ(mindMapRootId(mapOf({u"A"_s, u"B"_s}, {{u"A"_s, u"B"_s}, {u"B"_s, u"A"_s}})), u"A"_s);
    // X comes first but is a link's target, so the choice falls on A, the node without an incoming
    // link.
    EXPECT_EQ(mindMapRootId(mapOf({u"X"_s, u"A"_s}, {{u"A"_s, u"X"_s}})), u"A"_s);
}

TEST(MindMapTree, CyclesEndAndHiddenNodes) {
    const auto cycle = mapOf({u"A"_s, u"B"_s}, {{u"A"_s, u"B"_s}, {u"B"_s, u"A"_s}});
    // A is listed among its own descendants because the cycle leads back to it; the walk stops
    // there since B is already in the set.
    EXPECT_EQ(ids(mindMapDescendants(cycle, u"A"_s)), list({u"B"_s, u"A"_s}));

    auto c = mapOf({u"R"_s, u"A"_s, u"A1"_s, u"A2"_s, u"B"_s},
                   {{u"R"_s, u"A"_s}, {u"A"_s, u"A1"_s}, {u"A1"_s, u"A2"_s}, {u"R"_s, u"B"_s}});
    c.nodes[1].collapsed = true;  // A
    // The collapsed node itself stays visible, and so does B, which hangs from R and not from A.
    EXPECT_EQ(ids(mindMapHiddenNodeIds(c)), list({u"A1"_s, u"A2"_s}));
    c.nodes[2].collapsed = true;  // A1, below a collapsed node: nothing more is hidden
    EXPECT_EQ(ids(mindMapHiddenNodeIds(c)), list({u"A1"_s, u"A2"_s}));
}

TEST(MindMapTree, NodeSizeAddsPaddingAndMeasuresASpaceForNothing) {
    QStringList measured;
    const auto fake = [&](const QString& text) {
        measured << text;
        return QSizeF(10.0 * text.size(), 20);
    };
    // Five characters give 50 by 20, and the padding adds 32 across and 16 down. Empty text is
    // measured as one space: 10 + 32 = 42.
    EXPECT_EQ(measureMindMapNode(u"Vault"_s, fake), QSizeF(82, 36));
    EXPECT_EQ(measureMindMapNode(u""_s, fake), QSizeF(42, 36));
    // The log also proves that each size takes exactly one measurement.
    EXPECT_EQ(measured, QStringList({u"Vault"_s, u" "_s}));
}

TEST(MindMapLayout, WorkedExamples) {
    expectAt(mindMapAutoLayout(mapOf({u"A"_s}, {})), u"A"_s, {2500, 2500});

    // C and D share the turn, which starts straight up at -90 degrees. C has -90 to 90 and sits at
    // its middle, 0 degrees, to the right; D sits at 180. B cannot be reached from A, so it opens
    // the row at y 3160.
    const auto four = mindMapAutoLayout(mapOf({u"A"_s, u"B"_s, u"C"_s, u"D"_s}, {{u"A"_s, u"C"_s}, {u"A"_s, u"D"_s}}));
    expectAt(four, u"A"_s, {2500, 2500});
    expectAt(four, u"C"_s, {2720, 2500});
    expectAt(four, u"D"_s, {2280, 2500});
    expectAt(four, u"B"_s, {2350, 3160});

    // An only child owns the whole turn from -90 to 270 degrees. Its middle is 90, which is
    // straight down because y grows downwards.
    expectAt(mindMapAutoLayout(mapOf({u"R"_s, u"K"_s}, {{u"R"_s, u"K"_s}})), u"K"_s, {2500, 2720});

    // X carries two leaves, Y one: X takes two thirds of the turn.
    const auto shares =
        mindMapAutoLayout(mapOf({u"R"_s, u"X"_s, u"Y"_s, u"x1"_s, u"x2"_s},
                                {{u"R"_s, u"X"_s}, {u"R"_s, u"Y"_s}, {u"X"_s, u"x1"_s}, {u"X"_s, u"x2"_s}}));
    // X spans 240 degrees from -90, so its middle is 30 degrees. Y takes the remaining 120, from
    // 150 to 270, with its middle at 210.
    const double xMid = -std::numbers::pi / 2 + (2 * std::numbers::pi * 2 / 3) / 2;
    expectAt(shares, u"X"_s, {2500 + 220 * std::cos(xMid), 2500 + 220 * std::sin(xMid)});
    const double yMid = -std::numbers::pi / 2 + 2 * std::numbers::pi * 2 / 3 + (2 * std::numbers::pi / 3) / 2;
    expectAt(shares, u"Y"_s, {2500 + 220 * std::cos(yMid), 2500 + 220 * std::sin(yMid)});

    const auto cycle = mindMapAutoLayout(mapOf({u"A"_s, u"B"_s}, {{u"A"_s, u"B"_s}, {u"B"_s, u"A"_s}}));
    expectAt(cycle, u"A"_s, {2500, 2500});
    expectAt(cycle, u"B"_s, {2500, 2720});
    EXPECT_EQ(cycle.size(), 2u);

    EXPECT_EQ(mindMapAutoLayout(MindMapContent{}).size(), 0u);
}

// The rules read literally: weights walk every path.
struct LiteralLayout {
    const MindMapContent& content;
    // The initializer reads content, so content has to stay declared above it: members are
    // initialized in declaration order.
    MindMapIdMap<std::vector<QString>> children = mindMapChildIds(content);
    MindMapPositions positions;
    // Shared by the whole placing walk, unlike the seen set in leaves, which belongs to one path.
    std::set<QString> placed;

    // Passing seen by value gives every path its own history, so a node reached by two paths
    // counts in both. The cost grows with the number of paths, which limits this to small maps.
    double leaves(const QString& id, std::set<QString> seen) {
        std::vector<QString> kids;
        if (const auto* k = children.find(id))
            for (const QString& c : *k)
                if (!seen.count(c)) kids.push_back(c);
        // A node whose children all lie on the current path counts as one leaf, which is what ends
        // a cycle: with A and B linked both ways, B seen from A weighs 1.
        if (kids.empty()) return 1;
        // The id joins the set after its children were filtered, so a node linked to itself still
        // counts itself once as a child.
        seen.insert(id);
        double sum = 0;
        for (const QString& kid : kids) sum += leaves(kid, seen);
        return sum;
    }
    void place(const QString& id, double start, double end, int depth) {
        // The first path to arrive fixes the position. This check is needed besides the filter
        // below, because an earlier sibling's branch may place a later sibling after the list was
        // made; that sibling's share then stays empty.
        if (!placed.insert(id).second) return;
        if (depth == 0) positions.set(id, {2500, 2500});
        else {
            const double mid = (start + end) / 2, r = depth * 220.0;
            // Nothing here asks whether the id belongs to a node, so a link to a missing node
            // gives that id a position as well.
            positions.set(id, {2500 + r * std::cos(mid), 2500 + r * std::sin(mid)});
        }
        std::vector<QString> kids;
        if (const auto* k = children.find(id))
            for (const QString& c : *k)
                if (!placed.count(c)) kids.push_back(c);
        if (kids.empty()) return;
        // The root arrives with an empty range and swaps in the full turn; deeper nodes divide the
        // range they were given.
        const double ws = depth == 0 ? -std::numbers::pi / 2 : start, we = depth == 0 ? 3 * std::numbers::pi / 2 : end;
        double total = 0;
        // The history starts with the parent alone, so a weight may run back through ancestors
        // that are already placed.
        for (const QString& kid : kids) total += leaves(kid, {id});
        double cursor = ws;
        for (const QString& kid : kids) {
            const double share = (we - ws) * leaves(kid, {id}) / total;
            place(kid, cursor, cursor + share, depth + 1);
            cursor += share;
        }
    }
    MindMapPositions run() {
        if (content.nodes.empty()) return positions;
        place(*mindMapRootId(content), 0, 0, 0);
        // The counter advances only for nodes the walk did not reach, so the row has no gaps: x is
        // 2350, then 2510, then 2670.
        int k = 0;
        for (const MindMapNode& n : content.nodes)
            if (!positions.contains(n.id)) positions.set(n.id, {2350.0 + 160 * k++, 3160});
        return positions;
    }
};

MindMapContent randomMap(QRandomGenerator& random, int nodes, int links) {
    MindMapContent c;
    for (int i = 0; i < nodes; ++i) c.nodes.push_back({.id = QString::number(i), .text = {}});
    for (int i = 0; i < links; ++i) {
        // The upper bound is exclusive, so both ends run from 0 to nodes. Self-links, repeated
        // links and cycles can all come up.
        const int from = random.bounded(nodes + 1), to = random.bounded(nodes + 1);  // nodes names a missing id
        c.links.push_back({QString::number(1000 + i), QString::number(from), QString::number(to)});
    }
    return c;
}

TEST(MindMapLayout, EqualsTheLiteralRulesOnRandomMapsWithCycles) {
    // The fixed seed makes a failing round repeat on the next run.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 400; ++round) {
        const int nodes = 1 + random.bounded(9);
        const MindMapContent c = randomMap(random, nodes, random.bounded(2 * nodes + 2));
        const auto expected = LiteralLayout{c}.run();
        const auto actual = mindMapAutoLayout(c);
        ASSERT_EQ(dump(actual), dump(expected)) << "round " << round << ": " << c.serialize();
    }
}

TEST(MindMapLayout, CrossLinkedLayersAndALongCycleFinish) {
    // 60 layers of two nodes, each linked to both of the next: 2^60 paths, each counted once.
    MindMapContent c;
    c.nodes.push_back({.id = u"root"_s, .text = {}});
    for (int layer = 0; layer < 60; ++layer)
        for (int k = 0; k < 2; ++k) c.nodes.push_back({.id = QStringLiteral("%1.%2").arg(layer).arg(k), .text = {}});
    for (int k = 0; k < 2; ++k) c.links.push_back({u"r%1"_s.arg(k), u"root"_s, QStringLiteral("0.%1").arg(k)});
    for (int layer = 0; layer + 1 < 60; ++layer)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                c.links.push_back({QStringLiteral("x%1%2%3").arg(layer).arg(a).arg(b),
                                   QStringLiteral("%1.%2").arg(layer).arg(a),
                                   QStringLiteral("%1.%2").arg(layer + 1).arg(b)});
    // The remainder closes the ring: c299 links back to c0.
    for (int i = 0; i < 300; ++i) {
        c.nodes.push_back({.id = QStringLiteral("c%1").arg(i), .text = {}});
        c.links.push_back(
            {QStringLiteral("cl%1").arg(i), QStringLiteral("c%1").arg(i), QStringLiteral("c%1").arg((i + 1) % 300)});
    }
    // Added after the links to the first layer, which makes the cycle the root's last child and
    // puts it at the end of the turn.
    c.links.push_back({u"toCycle"_s, u"root"_s, u"c0"_s});
    // LiteralLayout cannot serve as a check here, as it would walk all those paths one by one.
    const auto positions = mindMapAutoLayout(c);
    EXPECT_EQ(positions.size(), c.nodes.size());
    // Each half of the first layer carries 2^59 leaves and the cycle one: the halves share the
    // turn evenly and the cycle gets a sliver straight up, at the end of the turn.
    expectAt(positions, u"0.0"_s, {2720, 2500});
    expectAt(positions, u"0.1"_s, {2280, 2500});
    const QPointF* cycle = positions.find(u"c0"_s);
    ASSERT_TRUE(cycle);
    EXPECT_NEAR(cycle->x(), 2500, 1e-6);
    EXPECT_NEAR(cycle->y(), 2280, 1e-6);
}

MindMapPositions literalSeparation(const MindMapIdSet& anchored, const MindMapPositions& positions) {
    std::vector<std::pair<QString, QPointF>> copy = positions.entries();
    // The cap bounds the work when boxes keep pushing each other, so the result may still hold
    // overlaps.
    for (int pass = 0; pass < 24; ++pass) {
        bool moved = false;
        // Boxes move in place, so a later box in the same pass already sees where the earlier ones
        // went. Changing the entry order can change the outcome.
        for (auto& [id, p] : copy) {
            // An anchored box never moves, but the inner loop still lets it push others.
            if (anchored.contains(id)) continue;
            double px = 0, py = 0;
            for (const auto& [other, q] : copy) {
                if (other == id) continue;
                const double ox = std::min(p.x() + 184, q.x() + 184) - std::max(p.x(), q.x());
                const double oy = std::min(p.y() + 74, q.y() + 74) - std::max(p.y(), q.y());
                // Boxes that only share an edge have an overlap of 0 and do not push.
                if (ox <= 0 || oy <= 0) continue;
                // The push follows the axis with the smaller overlap, vertical on a tie, and goes
                // 1 beyond it to leave a gap. Pushes from all neighbours add up before the box
                // moves.
                if (ox >= oy) py += (oy + 1) * (p.y() >= q.y() ? 1 : -1);
                else px += (ox + 1) * (p.x() >= q.x() ? 1 : -1);
            }
            if (px != 0 || py != 0) {
                p = QPointF(p.x() + px, p.y() + py);
                moved = true;
            }
        }
        if (!moved) break;
    }
    MindMapPositions result;
    for (const auto& [id, p] : copy)
        if (!anchored.contains(id)) result.set(id, p);
    return result;
}

TEST(MindMapSeparation, WorkedExamples) {
    MindMapPositions same;
    same.set(u"a"_s, {100, 100});
    same.set(u"b"_s, {100, 100});
    // Both boxes overlap by 184 across and 74 down, so a moves vertically, and equal coordinates
    // count as being below. When b is examined, a is already at 175 and the overlap is -1, so b
    // stays.
    const auto apart = mindMapSeparateOverlaps({}, same);
    expectAt(apart, u"a"_s, {100, 175});  // pushed down by 74 + 1 in the first pass
    expectAt(apart, u"b"_s, {100, 100});

    MindMapPositions sideways;
    sideways.set(u"anchor"_s, {0, 0});
    sideways.set(u"m"_s, {-174, 24});  // overlaps by 10 across and 50 down
    MindMapIdSet anchored;
    anchored.insert(u"anchor"_s);
    const auto moved = mindMapSeparateOverlaps(anchored, sideways);
    EXPECT_FALSE(moved.contains(u"anchor"_s));
    // The smaller overlap is the one across, and m lies to the left, so it moves by -(10 + 1) from
    // -174 to -185.
    expectAt(moved, u"m"_s, {-185, 24});
}

TEST(MindMapSeparation, EqualsTheLiteralRulesOnCrowdedRandomBoxes) {
    QRandomGenerator random(77);
    for (int round = 0; round < 60; ++round) {
        MindMapPositions positions;
        MindMapIdSet anchored;
        const int count = 2 + random.bounded(40);
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(i);
            positions.set(id, {random.bounded(600.0) - 100, random.bounded(300.0) - 50});
            // About a quarter of the boxes are anchored, so pushes from fixed and from moving
            // boxes mix in one round.
            if (random.bounded(4) == 0) anchored.insert(id);
        }
        ASSERT_EQ(dump(mindMapSeparateOverlaps(anchored, positions)), dump(literalSeparation(anchored, positions)))
            << "round " << round;
    }
}

}  // namespace
}  // namespace tessarine_studio
