// The starting patterns: order, shapes, positions, colours and fresh ids.

#include "features/mind_map/mind_map_patterns.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUuid>

namespace tessarine_studio {
namespace {

// Builds the starting patterns by id and checks the maps they produce: node and link counts, the
// centre, positions on the circle, and the links between texts. Each build takes the map's name,
// puts it on the first node and creates new ids, so the tests find nodes by index or by following
// links and never by a fixed id. The lookup returns a reference into the pattern list, which must
// therefore outlive the call, and throws on an unknown id so that a misspelt name fails the test.
const MindMapPatternTemplate& patternNamed(const char* id) {
    for (const auto& p : MindMapPatternTemplate::all())
        if (p.id == QLatin1String(id)) return p;
    throw std::runtime_error(id);
}

TEST(MindMapPatterns, EightInOrderBlankFirst) {
    QStringList ids;
    for (const auto& p : MindMapPatternTemplate::all()) ids << p.id;
    EXPECT_EQ(ids, QStringList({QStringLiteral("blank"), QStringLiteral("radial"), QStringLiteral("character_map"),
                                QStringLiteral("plot_outline"), QStringLiteral("world_building"),
                                QStringLiteral("scene_breakdown"), QStringLiteral("pros_and_cons"),
                                QStringLiteral("theme_exploration")}));
    // Index 6 is pros_and_cons in the order above; its title is spelt differently from its id.
    EXPECT_EQ(MindMapPatternTemplate::all()[6].title, QStringLiteral("Pros & Cons"));
}

TEST(MindMapPatterns, ShapesAndCentralNode) {
    struct Case {
        const char* id;
        std::size_t nodes, links;
    };
    // Every pattern has one link fewer than it has nodes, as a tree does; a lone central node has
    // none.
    for (const Case c : {Case{"blank", 1, 0}, Case{"radial", 7, 6}, Case{"character_map", 7, 6},
                         Case{"plot_outline", 11, 10}, Case{"world_building", 7, 6}, Case{"scene_breakdown", 7, 6},
                         Case{"pros_and_cons", 9, 8}, Case{"theme_exploration", 6, 5}}) {
        const MindMapContent content = patternNamed(c.id).build(QStringLiteral("Heist"));
        EXPECT_EQ(content.nodes.size(), c.nodes) << c.id;
        EXPECT_EQ(content.links.size(), c.links) << c.id;
        EXPECT_EQ(content.nodes[0].text, QStringLiteral("Heist")) << c.id;
        EXPECT_EQ(content.nodes[0].color, MindMapNodeColor::teal) << c.id;
        EXPECT_EQ(content.nodes[0].position, QPointF(2500, 2500)) << c.id;
    }
}

TEST(MindMapPatterns, RadialPositionsAndColours) {
    const MindMapContent radial = patternNamed("radial").build(QStringLiteral("x"));
    // Six nodes stand on a circle of radius 270 around (2500, 2500), clockwise from the top in
    // steps of 60 degrees. The second lies at -30 degrees: x is 2500 + 270 * cos 30 = 2733.83 and
    // y is 2500 - 135 = 2365.
    const QPointF expected[] = {{2500, 2230}, {2733.83, 2365}, {2733.83, 2635},
                                {2500, 2770}, {2266.17, 2635}, {2266.17, 2365}};
    const MindMapNodeColor colours[] = {MindMapNodeColor::sage, MindMapNodeColor::gold,    MindMapNodeColor::red,
                                        MindMapNodeColor::teal, MindMapNodeColor::primary, MindMapNodeColor::grey};
    // Node 0 is the centre, so circle node i is at index i + 1, while the link to it is at index
    // i.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(radial.nodes[i + 1].position.x(), expected[i].x(), 0.005) << i;
        EXPECT_NEAR(radial.nodes[i + 1].position.y(), expected[i].y(), 0.005) << i;
        EXPECT_EQ(radial.nodes[i + 1].color, colours[i]) << i;
        EXPECT_EQ(radial.links[i].fromNodeId, radial.nodes[0].id);
        EXPECT_EQ(radial.links[i].toNodeId, radial.nodes[i + 1].id);
    }
    const MindMapContent theme = patternNamed("theme_exploration").build(QStringLiteral("x"));
    // Five nodes on radius 280 stand 72 degrees apart. Index 2 is at -18 degrees: 2500 + 280 * cos
    // 18 = 2766.30. Index 4 is at 126 degrees, to the lower left. The tolerance of 0.005 fits
    // values rounded to two decimals.
    EXPECT_NEAR(theme.nodes[2].position.x(), 2766.30, 0.005);
    EXPECT_NEAR(theme.nodes[2].position.y(), 2413.48, 0.005);
    EXPECT_NEAR(theme.nodes[4].position.x(), 2335.42, 0.005);
    EXPECT_NEAR(theme.nodes[4].position.y(), 2726.52, 0.005);
}

TEST(MindMapPatterns, OutlinePatternLinksEachBeatToItsAct) {
    const MindMapContent outline = patternNamed("plot_outline").build(QStringLiteral("Heist"));
    // The lookup result is used without a check, so both ends of every link have to name a node of
    // the map.
    auto text = [&](const QString& id) { return outline.node(id)->text; };
    QStringList pairs;
    for (const auto& l : outline.links) pairs << text(l.fromNodeId) + QStringLiteral(">") + text(l.toNodeId);
    // The order is part of the check: the three acts are linked to the centre first, then the
    // beats act by act.
    EXPECT_EQ(pairs, QStringList({QStringLiteral("Heist>Act I"), QStringLiteral("Heist>Act II"),
                                  QStringLiteral("Heist>Act III"), QStringLiteral("Act I>Setup"),
                                  QStringLiteral("Act I>Inciting Incident"), QStringLiteral("Act II>Rising Action"),
                                  QStringLiteral("Act II>Midpoint"), QStringLiteral("Act II>Crisis"),
                                  QStringLiteral("Act III>Climax"), QStringLiteral("Act III>Resolution")}));
    EXPECT_EQ(outline.nodes[4].position, QPointF(1980, 2360));
    EXPECT_EQ(outline.nodes[4].color, MindMapNodeColor::grey);
}

TEST(MindMapPatterns, TwoBuildsShareNoIds) {
    const auto& pattern = patternNamed("pros_and_cons");
    const MindMapContent a = pattern.build(QStringLiteral("a")), b = pattern.build(QStringLiteral("b"));
    // The set drops duplicates, so its size reaches 2 * (9 + 8) = 34 only if no id repeats between
    // the builds, within one build, or between a node and a link.
    QSet<QString> ids;
    for (const auto* c : {&a, &b}) {
        for (const auto& n : c->nodes) ids.insert(n.id);
        for (const auto& l : c->links) ids.insert(l.id);
    }
    EXPECT_EQ(ids.size(), qsizetype(2 * (a.nodes.size() + a.links.size())));
    // Text that is not a UUID parses to a null one, which has no random version, so this checks
    // the format as well.
    EXPECT_EQ(QUuid::fromString(a.nodes[0].id).version(), QUuid::Random);
}

}  // namespace
}  // namespace tessarine_studio
