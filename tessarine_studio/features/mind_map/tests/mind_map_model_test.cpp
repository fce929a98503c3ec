// The mind map's JSON: key order, defaults, legacy colours, failures and deep copies.

#include "features/mind_map/mind_map_model.h"

#include "core/preferences/tessarine_palette.h"
#include "ui/theme/tessarine_colors.h"

#include <gtest/gtest.h>
namespace tessarine_studio {
namespace {

using tessarine_client::Json;

// Takes mind-map content through reading, writing and copying, and compares the exact JSON text
// where key order and number format matter. Reading is lenient about absent optional keys and
// unknown colour names, but a wrong type or a missing required key rejects the whole content with
// MindMapFormatError. Writing always yields one normal form, so text that has been written once
// comes back unchanged.
TEST(MindMapModel, EmptyTextIsAnEmptyMapWrittenCompactly) {
    const MindMapContent content = MindMapContent::deserialize("");
    EXPECT_TRUE(content.nodes.empty());
    EXPECT_TRUE(content.links.empty());
    EXPECT_EQ(content.serialize(), R"({"nodes":[],"links":[]})");
}

TEST(MindMapModel, NodeKeysInOrderAndEntityKeysOnlyWhenSet) {
    MindMapNode node{.id = QStringLiteral("a"), .text = QStringLiteral("Heist"), .position = QPointF(2500, 2500)};
    // The colour and collapsed flag were never set, so this also fixes their defaults, and whole
    // coordinates are written with a decimal part.
    EXPECT_EQ(tessarine_client::dumpJson(node.toJson()),
              R"({"id":"a","text":"Heist","x":2500.0,"y":2500.0,"colorKey":"primary","collapsed":false})");
    node.entityKind = QStringLiteral("worldNode");
    node.entityId = QStringLiteral("0b7c7a52-3f3a-4d0b-9a53-1d2f7d1a2b3c");
    node.entityTitle = QStringLiteral("Lighthouse");
    node.worldNodeType = QStringLiteral("location");
    const Json j = node.toJson();
    // The keys are gathered by iteration since the order is under test; a lookup by name would
    // pass in any order.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "text", "x", "y", "colorKey", "collapsed", "entityKind", "entityId",
                                              "entityTitle", "worldNodeType"}));
}

TEST(MindMapModel, RoundTripKeepsEveryFieldAndWholeNumbersAsReals) {
    // The whole number 100 and the null type are there to be normalised. The link ends at b, which
    // no node has, and must survive because reading does not check link ends.
    const std::string stored =
        R"({"nodes":[{"id":"a","text":"Line one\nline \"two\"","x":100,"y":-3.25,"colorKey":"sage","collapsed":true,)"
        R"("entityKind":"scene","entityId":"n1","entityTitle":"T","worldNodeType":null}],)"
        R"("links":[{"id":"l","fromNodeId":"a","toNodeId":"b"}]})";
    const MindMapContent content = MindMapContent::deserialize(stored);
    ASSERT_EQ(content.nodes.size(), 1u);
    EXPECT_EQ(content.nodes[0].position, QPointF(100, -3.25));
    EXPECT_EQ(content.nodes[0].color, MindMapNodeColor::sage);
    EXPECT_TRUE(content.nodes[0].collapsed);
    // A null optional key reads as absent and is then left out on writing.
    EXPECT_FALSE(content.nodes[0].worldNodeType.has_value());
    EXPECT_EQ(
        content.serialize(),
        R"({"nodes":[{"id":"a","text":"Line one\nline \"two\"","x":100.0,"y":-3.25,"colorKey":"sage","collapsed":true,)"
        R"("entityKind":"scene","entityId":"n1","entityTitle":"T"}],)"
        R"("links":[{"id":"l","fromNodeId":"a","toNodeId":"b"}]})");
    // The first write differs from the stored text, so stability is checked from the written form
    // onwards.
    EXPECT_EQ(MindMapContent::deserialize(content.serialize()).serialize(), content.serialize());
}

TEST(MindMapModel, ColourReading) {
    // The legacy numbers are matched to theme colours, so the palette is set first to keep the
    // expected names from depending on what ran earlier.
    TessarineColors::apply(TessarinePalette::classic());
    struct Case {
        const char* extra;
        MindMapNodeColor expected;
    };
    // A null colorKey counts as absent and lets the legacy number through, while an unknown name
    // does not: it falls back to primary. 13147466 is 0xC89D4A with no alpha bits and still gives
    // gold, so alpha plays no part in the match.
    const Case cases[] = {
        {R"("colorKey":"gold","color":4287253066)",
         MindMapNodeColor::gold},  // the legacy key only when colorKey is absent
        {R"("colorKey":null,"color":4287253066)", MindMapNodeColor::red},  // 0xFF8A4A4A
        {R"("color":4294967295)", MindMapNodeColor::grey},                 // opaque white: nearest is grey
        {R"("color":13147466)", MindMapNodeColor::gold},                   // gold's RGB with alpha 0
        {R"("colorKey":"Gold")", MindMapNodeColor::primary},               // names are case-sensitive
        {R"("colorKey":"violet")", MindMapNodeColor::primary},
        {R"("collapsed":null)", MindMapNodeColor::primary},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"id":"a","text":"","x":0,"y":0,)") + c.extra + "}";
        const MindMapNode node = MindMapNode::fromJson(tessarine_client::parseJson(text));
        EXPECT_EQ(node.color, c.expected) << c.extra;
        EXPECT_FALSE(node.collapsed) << c.extra;
    }
}

TEST(MindMapModel, UnreadableContentFailsWholly) {
    // Each text breaks one rule. Empty text is a valid empty map, yet an object without links
    // fails. A null collapsed is accepted in the colour cases, but the string "yes" is not, and a
    // legacy colour must be a number even though an unknown colorKey name is tolerated.
    const char* cases[] = {
        "not json",
        "[]",
        R"({"nodes":[]})",
        R"({"nodes":{},"links":[]})",
        R"({"nodes":[{"id":1,"text":"","x":0,"y":0}],"links":[]})",
        R"({"nodes":[{"id":"a","x":0,"y":0}],"links":[]})",
        R"({"nodes":[{"id":"a","text":"","x":"0","y":0}],"links":[]})",
        R"({"nodes":[{"id":"a","text":"","x":0,"y":0,"collapsed":"yes"}],"links":[]})",
        R"({"nodes":[],"links":[{"id":"l","fromNodeId":"a"}]})",
        R"({"nodes":[{"id":"a","text":"","x":0,"y":0,"color":"red"}],"links":[]})",
    };
    // One bad node or link is enough to lose everything, and syntax errors surface as the same
    // exception type, so callers have one type to catch.
    for (const char* text : cases) EXPECT_THROW(MindMapContent::deserialize(text), MindMapFormatError) << text;
}

TEST(MindMapModel, CloneIsDeep) {
    MindMapContent source;
    source.nodes.push_back({.id = QStringLiteral("a"), .text = QStringLiteral("A"), .position = QPointF(1, 2)});
    source.nodes.push_back({.id = QStringLiteral("b"), .text = QStringLiteral("B"), .position = QPointF(3, 4)});
    source.links.push_back({QStringLiteral("l"), QStringLiteral("a"), QStringLiteral("b")});
    MindMapContent copy = source.clone();
    // One edit in each node shows that neither is shared with the source, which must keep its old
    // position and default colour.
    copy.nodes[0].position = QPointF(9, 9);
    copy.nodes[1].color = MindMapNodeColor::red;
    EXPECT_EQ(source.nodes[0].position, QPointF(1, 2));
    EXPECT_EQ(source.nodes[1].color, MindMapNodeColor::primary);
    EXPECT_EQ(copy.nodes[1].id, QStringLiteral("b"));
    EXPECT_EQ(copy.links[0].toNodeId, QStringLiteral("b"));
}

}  // namespace
}  // namespace tessarine_studio
