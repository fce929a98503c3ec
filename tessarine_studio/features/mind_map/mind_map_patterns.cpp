/*
 * Offers the starting layouts for a new mind map as a table of templates, each with a builder that
 * takes the central text and returns finished content. Every builder begins with `centred`, so the
 * central node is at index 0, and the radial and fixed builders then append a node and its link
 * for each branch. Builders run on each use and draw new ids, so two maps made from one template
 * share none.
 */
#include "features/mind_map/mind_map_patterns.h"

#include <QUuid>

#include <cmath>
#include <numbers>

namespace tessarine_studio {

namespace {

using C = MindMapNodeColor;

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The fields not named here keep their defaults: not collapsed and tied to no entity. The painter
// takes the position as the box's top-left corner, so x and y do not mark its middle.
MindMapNode node(const QString& text, C color, double x, double y) {
    return MindMapNode{.id = newId(), .text = text, .position = QPointF(x, y), .color = color};
}

MindMapLink link(const MindMapNode& from, const MindMapNode& to) { return {newId(), from.id, to.id}; }

// Branch i of n on a circle of radius r, starting straight above the centre, clockwise.
QPointF radial(int i, int n, double r) {
    // The 90 degrees taken off put branch 0 at the top, and since y grows downwards, rising angles
    // run clockwise. With n = 4 and r = 100, branch 0 lands at (2500, 2400) and branch 1 at (2600,
    // 2500). n must not be 0.
    const double theta = (i * 360.0 / n - 90.0) * std::numbers::pi / 180.0;
    return {kMindMapCentre.x() + r * std::cos(theta), kMindMapCentre.y() + r * std::sin(theta)};
}

// Serves the "blank" template directly, which therefore starts with one teal node and no links.
MindMapContent centred(const QString& centralText) {
    MindMapContent c;
    c.nodes.push_back(node(centralText, C::teal, kMindMapCentre.x(), kMindMapCentre.y()));
    return c;
}

// Links every branch to the central node. With no branches the loop does not run, so `radial`
// never divides by zero, and the result is the central node alone.
MindMapContent radialPattern(const QString& centralText, const std::vector<const char*>& branches, double radius) {
    static constexpr C kColors[] = {C::sage, C::gold, C::red, C::teal, C::primary, C::grey};
    MindMapContent c = centred(centralText);
    const int n = int(branches.size());
    for (int i = 0; i < n; ++i) {
        const QPointF at = radial(i, n, radius);
        // Colours repeat after six, so a seventh branch would be sage again.
        c.nodes.push_back(node(QString::fromUtf8(branches[std::size_t(i)]), kColors[i % 6], at.x(), at.y()));
        // The link is made after the push, which may move the nodes in memory; references taken
        // before it could dangle.
        c.links.push_back(link(c.nodes.front(), c.nodes.back()));
    }
    return c;
}

// x and y are absolute surface coordinates, not offsets from the centre, so moving kMindMapCentre
// would leave these nodes behind.
struct Child {
    const char* text;
    C color;
    double x, y;
    int parent;  // index into the nodes made so far
};

MindMapContent fixedPattern(const QString& centralText, const std::vector<Child>& children) {
    MindMapContent c = centred(centralText);
    for (const Child& child : children) {
        c.nodes.push_back(node(QString::fromUtf8(child.text), child.color, child.x, child.y));
        // The parent must already be in the list, and the index is not checked. Index 0 is the
        // central node and the first child is 1, so a child can refer only to those listed before
        // it.
        c.links.push_back(link(c.nodes[std::size_t(child.parent)], c.nodes.back()));
    }
    return c;
}

MindMapPatternTemplate pattern(const char* id, const char* title, const char* description,
                               std::function<MindMapContent(const QString&)> builder) {
    return {QString::fromLatin1(id), QString::fromUtf8(title), QString::fromUtf8(description), std::move(builder)};
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference and
// pointers to its entries stay valid.
const std::vector<MindMapPatternTemplate>& MindMapPatternTemplate::all() {
    static const std::vector<MindMapPatternTemplate> patterns = {
        pattern("blank", "Blank", "Start from an empty canvas", centred),
        pattern("radial", "Classic Radial", "Central idea with branches radiating outward",
                [](const QString& t) {
                    // Six branches stand 60 degrees apart: "Idea 1" at (2500, 2230) above the
                    // centre, "Idea 4" at (2500, 2770) below it.
                    return radialPattern(t, {"Idea 1", "Idea 2", "Idea 3", "Idea 4", "Idea 5", "Idea 6"}, 270);
                }),
        pattern("character_map", "Character Map", "Explore personality, motivation, arc and more",
                [](const QString& t) {
                    return radialPattern(
                        t, {"Personality", "Motivation", "Backstory", "Relationships", "Character Arc", "Flaws"}, 280);
                }),
        pattern("plot_outline", "Plot Outline", "Three-act structure with setup, conflict, resolution",
                [](const QString& t) {
                    // Parents 1, 2 and 3 are the three acts, by their place in this list.
                    // Inserting a row above them, or reordering them, would hang the later rows
                    // under the wrong act.
                    return fixedPattern(t, {{"Act I", C::sage, 2210, 2500, 0},
                                            {"Act II", C::gold, 2500, 2210, 0},
                                            {"Act III", C::red, 2790, 2500, 0},
                                            {"Setup", C::grey, 1980, 2360, 1},
                                            {"Inciting Incident", C::grey, 1980, 2640, 1},
                                            {"Rising Action", C::grey, 2270, 2010, 2},
                                            {"Midpoint", C::grey, 2500, 1980, 2},
                                            {"Crisis", C::grey, 2730, 2010, 2},
                                            {"Climax", C::grey, 3020, 2360, 3},
                                            {"Resolution", C::grey, 3020, 2640, 3}});
                }),
        pattern(
            "world_building", "World Building", "Geography, history, culture, politics and more",
            [](const QString& t) {
                return radialPattern(t, {"Geography", "History", "Culture", "Politics", "Technology", "Religion"}, 280);
            }),
        pattern("scene_breakdown", "Scene Breakdown", "Setting, POV, goal, conflict, stakes and outcome",
                [](const QString& t) {
                    return radialPattern(t, {"Setting", "POV Character", "Goal", "Conflict", "Stakes", "Outcome"}, 280);
                }),
        pattern("pros_and_cons", "Pros & Cons", "Weigh the advantages and disadvantages of a decision",
                [](const QString& t) {
                    // Here 1 is "Pros" and 2 is "Cons", so each side's three entries hang under
                    // their own heading.
                    return fixedPattern(t, {{"Pros", C::sage, 2240, 2500, 0},
                                            {"Cons", C::red, 2760, 2500, 0},
                                            {"Pro 1", C::grey, 2010, 2350, 1},
                                            {"Pro 2", C::grey, 2000, 2500, 1},
                                            {"Pro 3", C::grey, 2010, 2650, 1},
                                            {"Con 1", C::grey, 2990, 2350, 2},
                                            {"Con 2", C::grey, 3000, 2500, 2},
                                            {"Con 3", C::grey, 2990, 2650, 2}});
                }),
        pattern("theme_exploration", "Theme Exploration", "Symbols, motifs, character and setting connections",
                [](const QString& t) {
                    // Five branches stand 72 degrees apart and take the colours from sage to
                    // primary, leaving grey unused.
                    return radialPattern(
                        t, {"Symbol", "Motif", "Character Reflection", "Setting Connection", "Subtheme"}, 280);
                }),
    };
    return patterns;
}

}  // namespace tessarine_studio
