// The Mermaid text of a mind map and the file name an export proposes.

#include "features/mind_map/mind_map_mermaid.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tessarine_studio {
namespace {

// Feeds small maps to the Mermaid writer and compares the whole text, so indentation, node order
// and the final line break all count. The export name is checked separately, on strings with
// characters that file names cannot hold.
MindMapContent mapOf(std::initializer_list<std::pair<QString, QString>> nodes,
                     std::initializer_list<std::pair<QString, QString>> links) {
    MindMapContent c;
    for (const auto& [id, text] : nodes) c.nodes.push_back({.id = id, .text = text});
    int i = 0;
    for (const auto& [from, to] : links) c.links.push_back({QStringLiteral("l%1").arg(++i), from, to});
    return c;
}

TEST(MindMapMermaid, Texts) {
    struct Case {
        QString name;
        MindMapContent content;
        QString mapName;
        QString expected;
    };
    // A map without nodes writes its name as the root, indented by 2 spaces; otherwise the root
    // node's text stands at 3, its children at 5 and each further level 2 deeper. In the
    // unreachable case Kid is written under A, the first branch to reach it, so its links from r
    // and lost add nothing, and Lost follows the root's own children. Quoted child nodes need an
    // id such as n1 before the bracket, while plain text stands alone.
    const Case cases[] = {
        {u"empty map"_s, {}, u"Heist"_s, u"mindmap\n  root((Heist))\n"_s},
        {u"example"_s,
         mapOf({{u"s"_s, u"Story"_s}, {u"p"_s, u"Plot"_s}, {u"c"_s, u"Cast"_s}, {u"h"_s, u"Hero"_s}},
               {{u"s"_s, u"p"_s}, {u"s"_s, u"c"_s}, {u"c"_s, u"h"_s}}),
         u"Map"_s, u"mindmap\n   root((Story))\n     Plot\n     Cast\n       Hero\n"_s},
        {u"unreachable nodes hang under the root, each node once, missing ones skipped"_s,
         mapOf({{u"r"_s, u"Root"_s}, {u"a"_s, u"A"_s}, {u"lost"_s, u"Lost"_s}, {u"kid"_s, u"Kid"_s}},
               {{u"r"_s, u"a"_s},
                {u"r"_s, u"ghost"_s},
                {u"a"_s, u"kid"_s},
                {u"kid"_s, u"a"_s},
                {u"lost"_s, u"kid"_s},
                {u"r"_s, u"kid"_s}}),
         u"Map"_s, u"mindmap\n   root((Root))\n     A\n       Kid\n     Lost\n"_s},
        {u"line breaks and double quotes; backslashes kept as they are"_s,
         mapOf({{u"r"_s, u"Say \"hi\"\nthen go"_s}, {u"a"_s, u"C:\\path"_s}}, {{u"r"_s, u"a"_s}}), u"Map"_s,
         u"mindmap\n   root((Say 'hi' then go))\n     C:\\path\n"_s},
        {u"shape characters and a leading :: are quoted"_s,
         mapOf({{u"r"_s, u"Act (one)"_s},
                {u"a"_s, u"[draft]"_s},
                {u"b"_s, u"::icon"_s},
                {u"c"_s, u"{x}"_s},
                {u"d"_s, u"Plain: fine"_s}},
               {{u"r"_s, u"a"_s}, {u"r"_s, u"b"_s}, {u"r"_s, u"c"_s}, {u"r"_s, u"d"_s}}),
         u"Map"_s,
         u"mindmap\n   root((\"Act (one)\"))\n     n1[\"[draft]\"]\n     n2[\"::icon\"]\n     n3[\"{x}\"]\n     Plain: fine\n"_s},
        {u"a map name with parentheses"_s, {}, u"Heist (v2)"_s, u"mindmap\n  root((\"Heist (v2)\"))\n"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildMindMapMermaid(c.content, c.mapName), c.expected) << c.name.toStdString();
}

TEST(MindMapMermaid, ExportBaseName) {
    // The outer spaces go as well as the colon and question mark, while the inner space stays.
    EXPECT_EQ(mindMapExportBaseName(u" Act: one? "_s), u"Act one"_s);
    EXPECT_EQ(mindMapExportBaseName(QStringLiteral("a<b>c\"d/e\\f|g*h\ti")), u"abcdefghi"_s);
    // When no character survives the result is empty, so a caller has to be ready to supply a name
    // of its own.
    EXPECT_EQ(mindMapExportBaseName(u"???"_s), u""_s);
}

}  // namespace
}  // namespace tessarine_studio
