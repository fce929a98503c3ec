// Loading documents from Delta JSON, writing them back, and the errors of bad input.
#include "delta_literals.h"
#include "delta/errors.h"
#include "document/document.h"
#include "tree_invariants.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

// Loads Delta JSON into a Document, writes it back and compares the two as dumped text, with the
// node tree checked for consistency along the way. Fixture files cover whole documents, and small
// tables cover single rules such as the newline added at the end or around a video. The remaining
// tests pin the exception type, and for some inputs the exact message, that unusable content
// gives. Embeds are also built and decoded on their own, without a document.
Json readFixture(const std::string& name) {
    std::ifstream in(std::string(TESSARINE_TEST_DATA) + "/" + name);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Json::parse(buffer.str());
}

TEST(DocumentLoad, FixturesRoundTripThroughToDelta) {
    for (const char* name : {"headers_and_lists.json", "code_and_quotes.json", "embeds.json"}) {
        SCOPED_TRACE(name);
        const Json json = readFixture(name);
        auto document = Document::fromJson(json);
        EXPECT_EQ(test_support::checkInvariants(*document), "");
        // Both sides pass through dumpJson, so formatting in the fixture file cannot cause a
        // difference.
        EXPECT_EQ(dumpJson(document->toDelta().toJson()), dumpJson(json));
    }
}

TEST(DocumentLoad, FixtureTreeHasTheExpectedShape) {
    auto document = Document::fromJson(readFixture("headers_and_lists.json"));
    // The document owns the tree, so it has to outlive this reference and the node pointers taken
    // from it.
    const Root& root = document->root();
    // Title, paragraph, "Things to pack", bullets, nested bullet, bullet, ordered, checked, aside, end.
    std::vector<std::string> shape;
    for (const Node* n = root.first(); n; n = n->next()) {
        // A block is noted with its child count, so two neighbouring bullets give "block2". The
        // nested bullet differs in its attributes and therefore splits the list: what follows it
        // starts another block, although it is a bullet like the first two.
        if (n->isBlock()) shape.push_back("block" + std::to_string(static_cast<const Block*>(n)->childCount()));
        else shape.push_back("line");
    }
    // The aside line's "align" makes a block of its own.
    EXPECT_THAT(shape, ::testing::ElementsAre("line", "line", "line", "block2", "block1", "block1", "block2", "block1",
                                              "block1", "line"));
    // The cast is unchecked and relies on the first child being a plain line, which is the first
    // entry of the shape above.
    const auto* title = static_cast<const Line*>(root.first());
    // A line's text includes the newline that ends it.
    EXPECT_EQ(title->toPlainText(), u"Chapter One\n"_qs);
    EXPECT_EQ(title->style().attribute("header")->value(), 1);
}

TEST(DocumentLoad, EdgeCases) {
    struct Case {
        const char* input;
        // What toDelta() must give back. It differs from the input only where loading adds a
        // newline.
        const char* delta;
        // Counts newline characters in the plain text. In the video row "text\n" has one and the
        // "\n\n" after the video has two, so the count is 3 although the input has one.
        int lines;
        // True for a lone newline, even one with a list attribute. A lone image with its newline
        // is not empty.
        bool empty;
    } cases[] = {
        {R"([{"insert":"\n"}])", R"([{"insert":"\n"}])", 1, true},
        {R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])",
         R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])", 1, false},
        {R"([{"insert":"a\nb\n"}])", R"([{"insert":"a\nb\n"}])", 2, false},
        // A newline goes before the video and after it; the library merges them into the text.
        {R"([{"insert":"text"},{"insert":{"video":"v"}},{"insert":"\n"}])",
         R"([{"insert":"text\n"},{"insert":{"video":"v"}},{"insert":"\n\n"}])", 3, false},
        {R"([{"insert":{"image":"pic"}},{"insert":"\n"}])", R"([{"insert":{"image":"pic"}},{"insert":"\n"}])", 1,
         false},
        {R"([{"insert":"x","attributes":{"footnote":"note"}},{"insert":"\n"}])",
         R"([{"insert":"x","attributes":{"footnote":"note"}},{"insert":"\n"}])", 1, false},
        {R"([{"insert":"\n","attributes":{"list":"bullet"}}])", R"([{"insert":"\n","attributes":{"list":"bullet"}}])",
         1, true},
        // Content without its final newline gets one, in the content and the tree alike.
        {R"([{"insert":"abc"}])", R"([{"insert":"abc\n"}])", 1, false},
        {R"([{"insert":"abc\ndef"}])", R"([{"insert":"abc\ndef\n"}])", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto document = Document::fromJson(parse(c.input));
        EXPECT_EQ(dumpJson(document->toDelta().toJson()), c.delta);
        EXPECT_EQ(document->isEmpty(), c.empty);
        EXPECT_EQ(document->toPlainText().count(QLatin1Char('\n')), c.lines);
        EXPECT_EQ(test_support::checkInvariants(*document), "");
    }
}

TEST(DocumentLoad, EmbedObjectsReadTheirFirstKeyOnly) {
    auto document = Document::fromJson(parse(R"([{"insert":{"image":"a","width":"9"}},{"insert":"\n"}])"));
    SegmentLeafNode found = document->querySegmentLeafNode(0);
    // Stops the test here if there is no leaf or it is no embed, because the next line casts and
    // dereferences it.
    ASSERT_TRUE(found.leaf && found.leaf->isEmbed());
    const Embeddable& embed = static_cast<Embed*>(found.leaf)->embeddable();
    // The "width" entry leaves no trace. "image" comes first both as written and in alphabetical
    // order, so the result does not depend on which of these orders the JSON object keeps.
    EXPECT_EQ(embed.type(), "image");
    EXPECT_EQ(embed.data(), "a");
}

TEST(DocumentLoad, FromDeltaKeepsTheDeltaAsItIs) {
    Delta delta;
    // The video stands directly between "a" and "b\n". Loading through fromJson puts newlines
    // around a video, while fromDelta must return this delta unaltered.
    delta.insert(u"a"_qs).insertData(parse(R"({"video":"v"})")).insert(u"b\n"_qs);
    auto document = Document::fromDelta(delta);
    EXPECT_EQ(document->toDelta(), delta);
}

TEST(DocumentLoad, BadInputFailsWithTheFormatsMessages) {
    struct Case {
        const char* input;
        const char* message;
    } cases[] = {
        {R"([])", "Document Delta cannot be empty."},
        {R"([{"retain":1}])", "Document can only contain insert operations but retain found."},
        {R"([{"insert":"a\n"},{"delete":1}])", "Document can only contain insert operations but delete found."},
        {R"([{"attributes":{"bold":true}}])", "Invalid data for Delta operation."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        try {
            Document::fromJson(parse(c.input));
            // Reached only if loading did not throw. It records a failure and lets the loop go on
            // to the next input.
            ADD_FAILURE() << "loaded";
        } catch (const InvalidArgumentError& e) {
            // Compares the characters of the whole message, so any rewording of it has to be made
            // here too.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // An embed takes its type from the first key, and an empty object has none, hence a
    // StateError. The three inputs after it have the wrong kind of value: a number or null as
    // content, and an operation that is not an object.
    EXPECT_THROW(Document::fromJson(parse(R"([{"insert":{}},{"insert":"\n"}])")), StateError);
    EXPECT_THROW(Document::fromJson(parse(R"([{"insert":5},{"insert":"\n"}])")), TypeError);
    EXPECT_THROW(Document::fromJson(parse(R"([{"insert":null}])")), TypeError);
    EXPECT_THROW(Document::fromJson(parse(R"(["x"])")), TypeError);
}

TEST(DocumentLoad, CustomEmbedsDecodeTheirText) {
    Embeddable embed = CustomBlockEmbed::fromJsonString(u"{\"mention\":\"node-7\"}"_qs);
    EXPECT_EQ(embed.type(), "mention");
    EXPECT_EQ(embed.data(), "node-7");
    EXPECT_EQ(dumpJson(BlockEmbed::video(u"v.mp4"_qs).toJson()), R"({"video":"v.mp4"})");
    // The text must decode to an object whose value is itself text. An array, a number as value
    // and text that does not parse all end in the same exception type, so a caller needs one
    // handler.
    EXPECT_THROW(CustomBlockEmbed::fromJsonString(u"[1]"_qs), TypeError);
    EXPECT_THROW(CustomBlockEmbed::fromJsonString(u"{\"a\":1}"_qs), TypeError);
    EXPECT_THROW(CustomBlockEmbed::fromJsonString(u"not json"_qs), TypeError);
}

}  // namespace
