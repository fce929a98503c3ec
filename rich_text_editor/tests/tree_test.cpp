// The node tree: lines, blocks and leaves as changes are composed into a document.
#include "delta_literals.h"
#include "delta/errors.h"
#include "document/document.h"
#include "tree_invariants.h"

#include <gmock/gmock.h>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

// The tree's text form, one root child per entry.
std::vector<std::string> shape(const Document& document) {
    std::vector<std::string> out;
    for (const Node* n = document.root().first(); n; n = n->next()) out.push_back(n->toString());
    return out;
}

// Composes a change and checks the whole tree after it. A failed ASSERT only leaves this helper,
// so the calling test runs on with the failure recorded and the change printed.
void compose(Document& document, const char* change) {
    document.compose(delta(change), ChangeSource::Local);
    ASSERT_EQ(test_support::checkInvariants(document), "") << change;
}

TEST(NodeTree, InsertingANewlineSplitsTheLine) {
    Document document;
    compose(document, R"([{"insert":"a\nb"}])");
    // The new document already ends in a newline, and that one closes b.
    EXPECT_THAT(shape(document), ::testing::ElementsAre("¶ ⟨a⟩ ⏎", "¶ ⟨b⟩ ⏎"));
}

TEST(NodeTree, BulletNewlineMakesABlock) {
    auto document = load(R"([{"insert":"x\n"}])");
    // The bulleted newline goes in after x and closes it, so x moves into the block, while the old
    // plain newline is left behind as an empty line in the root.
    compose(*document, R"([{"retain":1},{"insert":"\n","attributes":{"list":"bullet"}}])");
    const auto s = shape(*document);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_THAT(s[0], ::testing::StartsWith("§ {list: "));
    EXPECT_THAT(s[0], ::testing::HasSubstr("└ ¶ ⟨x⟩ ⏎"));
    EXPECT_EQ(s[1], "¶  ⏎");
}

TEST(NodeTree, BlocksMergeAndSplit) {
    auto document = load(R"([{"insert":"a\nb\nc\n"}])");
    compose(
        *document,
        R"([{"retain":1},{"retain":1,"attributes":{"list":"bullet"}},{"retain":1},{"retain":1,"attributes":{"list":"bullet"}},{"retain":1},{"retain":1,"attributes":{"list":"bullet"}}])");
    // The newlines sit at offsets 1, 3 and 5, and each retain with the attribute covers one of
    // them. Equal list values bring the three lines into one block.
    ASSERT_EQ(document->root().childCount(), 1);
    EXPECT_EQ(static_cast<const Block*>(document->root().first())->childCount(), 3);
    // Un-bulleting the middle line splits the block around it.
    compose(*document, R"([{"retain":3},{"retain":1,"attributes":{"list":null}}])");
    std::vector<NodeKind> kinds;
    for (const Node* n = document->root().first(); n; n = n->next()) kinds.push_back(n->kind());
    // Offset 3 is the newline of b, so b alone leaves, with a before it and c after it in blocks
    // of their own.
    EXPECT_THAT(kinds, ::testing::ElementsAre(NodeKind::Block, NodeKind::Line, NodeKind::Block));
}

TEST(NodeTree, ChangingTheListKindMovesTheLineToItsOwnBlock) {
    auto document = load(
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    ASSERT_EQ(document->root().childCount(), 2);
    // Offset 3 is the newline of b; once its list value equals that of a, the two blocks must
    // become one.
    compose(*document, R"([{"retain":3},{"retain":1,"attributes":{"list":"ordered"}}])");
    ASSERT_EQ(document->root().childCount(), 1);
    EXPECT_EQ(static_cast<const Block*>(document->root().first())->childCount(), 2);
}

TEST(NodeTree, DeletingANewlineJoinsIntoTheSecondLine) {
    auto document = load(R"([{"insert":"ab\ncd"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    compose(*document, R"([{"retain":2},{"delete":1}])");
    // The newline at offset 2 closed the plain line, so the bulleted one is what remains, and its
    // style decides where the joined line goes.
    ASSERT_EQ(document->root().childCount(), 1);
    ASSERT_TRUE(document->root().first()->isBlock());
    EXPECT_EQ(document->toPlainText(), u"abcd\n"_qs);
}

TEST(NodeTree, FormattingSplitsAndMergesLeaves) {
    auto document = load(R"([{"insert":"abc\n"}])");
    compose(*document, R"([{"retain":1},{"retain":1,"attributes":{"bold":true}}])");
    EXPECT_THAT(shape(*document), ::testing::ElementsAre("¶ ⟨a⟩ → ⟨b⟩bold → ⟨c⟩ ⏎"));
    const auto* line = static_cast<const Line*>(document->root().first());
    EXPECT_EQ(line->first()->next()->next()->offset(), 2);
    // With bold gone the three leaves have the same style again and must merge back into one.
    compose(*document, R"([{"retain":1},{"retain":1,"attributes":{"bold":null}}])");
    EXPECT_THAT(shape(*document), ::testing::ElementsAre("¶ ⟨abc⟩ ⏎"));
}

TEST(NodeTree, OffsetsFollowInsertions) {
    auto document = load(R"([{"insert":"abc"},{"insert":"def","attributes":{"italic":true}},{"insert":"\n"}])");
    const auto* line = static_cast<const Line*>(document->root().first());
    const Node* italic = line->first()->next();
    EXPECT_EQ(italic->offset(), 3);
    compose(*document, R"([{"insert":"XY","attributes":{"bold":true}}])");
    // The pointer was taken before the change, so the node itself must survive it. Two characters
    // in front move it from 3 to 5, and with length 3 it covers document offsets 5 to 7.
    EXPECT_EQ(italic->offset(), 5);
    EXPECT_EQ(italic->documentOffset(), 5);
    EXPECT_TRUE(italic->containsOffset(7));
}

TEST(NodeTree, QueryChildAtTheLineEnd) {
    auto document = load(R"([{"insert":"ab"},{"insert":"c","attributes":{"bold":true}},{"insert":"\n"}])");
    const auto* line = static_cast<const Line*>(document->root().first());
    // The leaves cover offsets 0 to 2, and offset 3 is the newline, which belongs to no leaf. An
    // inclusive query falls back to the end of the last leaf, offset 1 within c; an exclusive one
    // finds nothing.
    ChildQuery inclusive = line->queryChild(3, true);
    ASSERT_FALSE(inclusive.isEmpty());
    EXPECT_EQ(inclusive.node, line->last());
    EXPECT_EQ(inclusive.offset, 1);
    EXPECT_TRUE(line->queryChild(3, false).isEmpty());
    EXPECT_TRUE(line->queryChild(9, true).isEmpty());
    EXPECT_TRUE(line->queryChild(-1, true).isEmpty());
}

TEST(NodeTree, ManyLinesUseThePositionIndex) {
    QString text;
    for (int i = 0; i < 500; ++i) text += QStringLiteral("line %1\n").arg(i);
    Delta content;
    content.insert(text);
    auto document = Document::fromDelta(content);
    ASSERT_GT(document->root().childCount(), 100);
    // Edits in the middle keep every offset exact.
    for (int i = 0; i < 50; ++i) {
        // Each round adds two characters and removes two, so the length stays at 4390 and the
        // largest offset used, 49 * 53 + 3 = 2600, remains inside. A removal can take a newline
        // and join two lines.
        document->compose(Delta().retain(i * 37).insert(u"Z\n"_qs), ChangeSource::Local);
        document->compose(Delta().retain(i * 53 + 3).remove(2), ChangeSource::Local);
    }
    EXPECT_EQ(test_support::checkInvariants(*document), "");
    const int probe = document->length() / 2;
    ChildQuery q = document->queryChild(probe);
    ASSERT_TRUE(q.node);
    EXPECT_EQ(q.node->documentOffset() + q.offset, probe);
}

TEST(NodeTree, UnwrapOutsideABlockIsRefused) {
    // Formatting a root line with a null block attribute must not try to leave a block.
    auto document = load(R"([{"insert":"a\n"}])");
    compose(*document, R"([{"retain":1},{"retain":1,"attributes":{"list":null}}])");
    EXPECT_THAT(shape(*document), ::testing::ElementsAre("¶ ⟨a⟩ ⏎"));
}

}  // namespace
