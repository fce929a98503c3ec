// The edit rules through the document's insert, delete, replace and format, as a case table.
#include "delta/errors.h"
#include "document/document.h"
#include "tree_invariants.h"

#include <gmock/gmock.h>

using namespace rich_text_editor;

namespace {

// Selects the document call for a case and thereby how its data is read. Insert and InsertEmbed
// ignore the length; Delete ignores the data.
enum class Kind { Insert, InsertEmbed, Replace, Delete, Format };

// One row of the table: load the document, make one edit, compare the whole content. The pointers
// refer to string literals, which live as long as the program, so the framework can copy rows
// freely.
struct RuleCase {
    // Becomes part of the test's name, so it must be unique in the table and consist of letters,
    // digits and underscores.
    const char* name;
    const char* document;
    Kind kind;
    // Counts characters from the document start, with each newline and each embed as one. In the
    // heading "Title" the newline is at 5, so an insert at 5 goes to the end of the line.
    int index;
    int length;
    const char* data;  // text, embed JSON, or the attribute as {"key": value}
    // The complete content after the edit as Delta JSON, not just the changed part. Runs with
    // equal attributes have to be written joined, as in "abc" for a bold "c" typed after a bold
    // "ab".
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class RuleCases : public testing::TestWithParam<RuleCase> {};

// Every row gets a fresh document, so rows cannot influence each other and may be added in any
// position. The edit goes through the public document calls, which means a row checks the joint
// result of the rules rather than one rule alone.
TEST_P(RuleCases, GiveTheDocument) {
    const RuleCase& c = GetParam();
    auto document = Document::fromJson(Json::parse(c.document));
    // Converted for every kind, although only Insert and Replace use it. For the other kinds it is
    // JSON text or a filler and has no effect.
    const QString text = QString::fromUtf8(c.data);
    switch (c.kind) {
        case Kind::Insert:
            // A newline splits the line and both parts need a format: at 2 in the heading "Title"
            // it gives the headings "Ti" and "tle", while at 5 the new empty line loses the header
            // but keeps its alignment. A typed space can also change text before it: at 25 it
            // turns the 21 characters of the address from 4 on into a link, with the scheme and
            // host in lower case only in the link's value.
            document->insert(c.index, text);
            break;
        case Kind::InsertEmbed:
            // The embed's type decides what happens to the line. A video at 2 in the heading
            // "abcd" forces line breaks around itself: "ab" and "cd" remain headings and the
            // video's own line is plain. On an empty line it takes that line without adding
            // another. An image stays inside the text and splits nothing.
            document->insert(c.index, Embeddable::fromJson(Json::parse(c.data)));
            break;
        case Kind::Replace:
            // Selected text must be gone before the rules judge what surrounds the typed text. In
            // "go ", an address and "XY", the selection starts at 16; typing "b" over it has to
            // yield the address ending in "b", linked as a whole, with neither "XY" left over nor
            // "b" lost.
            document->replace(c.index, c.length, LeafValue(text));
            break;
        case Kind::Delete:
            // The range is a request that the rules may shrink to protect newlines. In the
            // document of an image line, "abc" and "def", deleting 1+5 covers the image's newline,
            // "abc" and its newline, yet only four characters go: one newline has to stay so that
            // "def" does not move up beside the image. Likewise, deleting 2+1 from "ab" and its
            // newline changes nothing.
            document->remove(c.index, c.length);
            break;
        case Kind::Format: {
            // The data must be an object with one key; only its first entry is read. A null value
            // is kept as it is, since {"link":null} is how a row asks for a link to be removed.
            const Json attr = Json::parse(c.data);
            const auto attribute = Attribute::fromKeyValue(attr.begin().key(), attr.begin().value());
            // Keys outside the registry give no attribute, so a misspelled key in a row stops here
            // instead of dereferencing an empty optional.
            ASSERT_TRUE(attribute.has_value());
            // With length 0 the attribute decides whether anything happens. A null link at 4 in "x
            // link y" clears the link from the whole word at 2 to 5, while bold at a caret leaves
            // the content alone. With a length, a line format such as a header applies to the
            // line's newline, even though the range only covers its text.
            document->format(c.index, c.length, *attribute);
            break;
        }
    }
    // Both sides are compared as text. Parsing and dumping the expected JSON removes differences
    // in spacing, but the order of keys within an operation still counts.
    EXPECT_EQ(document->toDelta().toString(), Json::parse(c.expected).dump());
    // Equal content does not prove a sound tree, so the node structure is checked separately after
    // the edit.
    EXPECT_EQ(test_support::checkInvariants(*document), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EditRules, RuleCases, testing::Values(
    // Line breaks in headings, lists and quotations.
    RuleCase{"EnterInsideAHeadingGivesTwoHeadings",
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])", Kind::Insert, 2, 0, "\n",
        R"([{"insert":"Ti"},{"insert":"\n","attributes":{"header":1}},{"insert":"tle"},{"insert":"\n","attributes":{"header":1}}])"},
    RuleCase{"EnterAtAHeadingEndKeepsOtherLineFormats",
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1,"align":"center"}}])", Kind::Insert, 5, 0, "\n",
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1,"align":"center"}},{"insert":"\n","attributes":{"align":"center"}}])"},
    RuleCase{"EnterOnTheEmptyLastItemLeavesTheList",
        R"([{"insert":"a"},{"insert":"\n\n","attributes":{"list":"bullet"}}])", Kind::Insert, 2, 0, "\n",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"\n"}])"},
    RuleCase{"EnterOnAnEmptyItemBeforeAnotherAddsAnItem",
        R"([{"insert":"a"},{"insert":"\n\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])",
        Kind::Insert, 2, 0, "\n",
        R"([{"insert":"a"},{"insert":"\n\n\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
    RuleCase{"ThreeLinesPastedInAQuotationStayQuoted",
        R"([{"insert":"abcd"},{"insert":"\n","attributes":{"blockquote":true}}])", Kind::Insert, 2, 0, "x\ny\nz",
        R"([{"insert":"abx"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"y"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"zcd"},{"insert":"\n","attributes":{"blockquote":true}}])"},
    RuleCase{"LinesPastedOverASelectionInAQuotedHeadingMoveTheHeadingUp",
        R"([{"insert":"abcdef"},{"insert":"\n","attributes":{"header":2,"blockquote":true}}])", Kind::Replace, 1, 2, "x\ny",
        R"([{"insert":"ax"},{"insert":"\n","attributes":{"header":2,"blockquote":true}},{"insert":"ydef"},{"insert":"\n","attributes":{"blockquote":true}}])"},

    // Inline styles of typed text.
    RuleCase{"TypingAfterBoldContinuesBold",
        R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"}])", Kind::Insert, 2, 0, "c",
        R"([{"insert":"abc","attributes":{"bold":true}},{"insert":"\n"}])"},
    RuleCase{"TypingRightAfterALinkDoesNotExtendIt",
        R"([{"insert":"go","attributes":{"link":"https://a.io"}},{"insert":" x\n"}])", Kind::Insert, 2, 0, "!",
        R"([{"insert":"go","attributes":{"link":"https://a.io"}},{"insert":"! x\n"}])"},
    RuleCase{"TypingAtALineStartTakesTheFirstCharacterStyleWithoutItsLink",
        R"([{"insert":"a\n"},{"insert":"b","attributes":{"italic":true,"link":"https://x.io"}},{"insert":"c\n"}])",
        Kind::Insert, 2, 0, "Z",
        R"([{"insert":"a\n"},{"insert":"Z","attributes":{"italic":true}},{"insert":"b","attributes":{"italic":true,"link":"https://x.io"}},{"insert":"c\n"}])"},
    RuleCase{"TypingOnAnEmptyLineContinuesTheItalicBefore",
        R"([{"insert":"ab","attributes":{"italic":true}},{"insert":"\n\n"}])", Kind::Insert, 3, 0, "x",
        R"([{"insert":"ab","attributes":{"italic":true}},{"insert":"\n"},{"insert":"x","attributes":{"italic":true}},{"insert":"\n"}])"},

    // Links made while typing.
    RuleCase{"ASpaceAfterAnAddressLinksItInTheParsersForm",
        R"([{"insert":"see HTTPS://Example.com/a\n"}])", Kind::Insert, 25, 0, " ",
        R"([{"insert":"see "},{"insert":"HTTPS://Example.com/a","attributes":{"link":"https://example.com/a"}},{"insert":" \n"}])"},
    RuleCase{"ASpaceAfterAnotherSchemeLinksNothing",
        R"([{"insert":"ftp://x.org\n"}])", Kind::Insert, 11, 0, " ", R"([{"insert":"ftp://x.org \n"}])"},
    RuleCase{"ALetterInsideALinkedAddressRelinksIt",
        R"([{"insert":"https://a.io","attributes":{"link":"https://a.io"}},{"insert":"\n"}])", Kind::Insert, 9, 0, "b",
        R"([{"insert":"https://ab.io","attributes":{"link":"https://ab.io"}},{"insert":"\n"}])"},
    RuleCase{"TypingOverASelectionNextToAnAddressKeepsTheTypedText",
        R"([{"insert":"go https://a.io/XY\n"}])", Kind::Replace, 16, 2, "b",
        R"([{"insert":"go "},{"insert":"https://a.io/b","attributes":{"link":"https://a.io/b"}},{"insert":"\n"}])"},
    RuleCase{"ASpaceTypedOverASelectionLinksTheAddressBeforeIt",
        R"([{"insert":"https://a.ioXY\n"}])", Kind::Replace, 12, 2, " ",
        R"([{"insert":"https://a.io","attributes":{"link":"https://a.io"}},{"insert":" \n"}])"},

    // Embeds.
    RuleCase{"AVideoInAHeadingStandsOnItsOwnLine",
        R"([{"insert":"abcd"},{"insert":"\n","attributes":{"header":2}}])", Kind::InsertEmbed, 2, 0, R"({"video":"v.mp4"})",
        R"([{"insert":"ab"},{"insert":"\n","attributes":{"header":2}},{"insert":{"video":"v.mp4"}},{"insert":"\ncd"},{"insert":"\n","attributes":{"header":2}}])"},
    RuleCase{"AVideoOnAnEmptyLineTakesThatLine",
        R"([{"insert":"a\n\nb\n"}])", Kind::InsertEmbed, 2, 0, R"({"video":"v.mp4"})",
        R"([{"insert":"a\n"},{"insert":{"video":"v.mp4"}},{"insert":"\nb\n"}])"},
    RuleCase{"AnImageGoesInPlace",
        R"([{"insert":"abcd\n"}])", Kind::InsertEmbed, 2, 0, R"({"image":"p.png"})",
        R"([{"insert":"ab"},{"insert":{"image":"p.png"}},{"insert":"cd\n"}])"},

    // Deletions.
    RuleCase{"TheFinalNewlineIsNeverDeleted", R"([{"insert":"ab\n"}])", Kind::Delete, 2, 1, R"("")",
        R"([{"insert":"ab\n"}])"},
    RuleCase{"DeletingAListItemsNewlineJoinsTheNextLineIntoTheItem",
        R"([{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"next\n"}])", Kind::Delete, 4, 1, "",
        R"([{"insert":"itemnext"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
    RuleCase{"DeletingAnEmptyLineBeforeAHeadingKeepsTheHeading",
        R"([{"insert":"a\n\nHead"},{"insert":"\n","attributes":{"header":1}}])", Kind::Delete, 2, 1, "",
        R"([{"insert":"a\nHead"},{"insert":"\n","attributes":{"header":1}}])"},
    RuleCase{"BackspaceAfterAnImageLineDoesNotPullTextBesideTheImage",
        R"([{"insert":"a\n"},{"insert":{"image":"p.png"}},{"insert":"\nnext\n"}])", Kind::Delete, 3, 1, "",
        R"([{"insert":"a\n"},{"insert":{"image":"p.png"}},{"insert":"\nnext\n"}])"},
    RuleCase{"DeleteAtALineEndDoesNotPullAnImageLineUp",
        R"([{"insert":"a\n"},{"insert":{"image":"p.png"}},{"insert":"\nnext\n"}])", Kind::Delete, 1, 1, "",
        R"([{"insert":"a\n"},{"insert":{"image":"p.png"}},{"insert":"\nnext\n"}])"},
    RuleCase{"DeletingFromAnImageLineEndKeepsTheImageLine",
        R"([{"insert":{"image":"p.png"}},{"insert":"\nabc\ndef\n"}])", Kind::Delete, 1, 5, "",
        R"([{"insert":{"image":"p.png"}},{"insert":"\ndef\n"}])"},
    RuleCase{"AnEmptyLineAfterAnImageLineGoesInsteadOfTheImagesNewline",
        R"([{"insert":{"image":"p.png"}},{"insert":"\n","attributes":{"align":"center"}},{"insert":"\nnext\n"}])", Kind::Delete, 1, 1, "",
        R"([{"insert":{"image":"p.png"}},{"insert":"\n","attributes":{"align":"center"}},{"insert":"next\n"}])"},
    RuleCase{"DeletingTheImageItselfLeavesAnEmptyLine",
        R"([{"insert":"a\n"},{"insert":{"image":"p.png"}},{"insert":"\nb\n"}])", Kind::Delete, 2, 1, "",
        R"([{"insert":"a\n\nb\n"}])"},
    RuleCase{"AnImageInsideTextIsNoImageLine",
        R"([{"insert":"a"},{"insert":{"image":"p.png"}},{"insert":"\nb\n"}])", Kind::Delete, 2, 1, "",
        R"([{"insert":"a"},{"insert":{"image":"p.png"}},{"insert":"b\n"}])"},

    // Formatting.
    RuleCase{"ANullLinkAtACaretInsideALinkRemovesTheLink",
        R"([{"insert":"x "},{"insert":"link","attributes":{"link":"https://a.io"}},{"insert":" y\n"}])", Kind::Format, 4, 0,
        R"({"link":null})", R"([{"insert":"x link y\n"}])"},
    RuleCase{"BoldAtACaretChangesNothing", R"([{"insert":"ab\n"}])", Kind::Format, 1, 0, R"({"bold":true})",
        R"([{"insert":"ab\n"}])"},
    RuleCase{"AHeadingOnAListLineEndsTheList",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])", Kind::Format, 0, 1, R"({"header":1})",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"header":1}}])"},
    RuleCase{"AStyleLandsOnTheEmbed", R"([{"insert":{"image":"p.png"}},{"insert":"\n"}])", Kind::Format, 0, 1,
        R"({"style":"width: 20"})",
        R"([{"insert":{"image":"p.png"},"attributes":{"style":"width: 20"}},{"insert":"\n"}])"}
), [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(EditRules, AFormatNoRuleTakesFails) {
    auto document = Document::fromJson(Json::parse(R"([{"insert":"ab\n"}])"));
    try {
        // The attribute is built directly because its scope matters: with AttributeScope::Ignore
        // it is neither an inline nor a block format, and no format rule accepts it.
        document->format(0, 1, Attribute("width", AttributeScope::Ignore, "9"));
        // Only reached when format returns normally. Without this line the test would pass even if
        // nothing was thrown.
        ADD_FAILURE() << "formatted";
    } catch (const FormatError& e) {
        // The full message is pinned, including the "RuleType.format" spelling of the rule type,
        // so rewording the error breaks this test.
        EXPECT_STREQ(e.what(), "Apply delta rules failed. No matching rule found for type: RuleType.format");
    }
    // The error must come before any change is made, which leaves the document usable after the
    // exception.
    EXPECT_EQ(document->toDelta().toString(), R"([{"insert":"ab\n"}])");
}

// Only the type of each rule is compared, so swapping two insert rules would pass here and has to
// be caught by the case table. Adding or removing a rule means adjusting both the total and the
// count of its group: 4 + 9 + 4 = 17.
TEST(EditRules, TheSharedListHoldsTheSeventeenRulesInOrder) {
    const auto& rules = Rules::instance().defaultRules();
    ASSERT_EQ(rules.size(), 17u);
    std::vector<RuleType> kinds;
    for (const auto& rule : rules) kinds.push_back(rule->type());
    std::vector<RuleType> expected(4, RuleType::Format);
    expected.insert(expected.end(), 9, RuleType::Insert);
    expected.insert(expected.end(), 4, RuleType::Delete);
    EXPECT_EQ(kinds, expected);
    // Rules::instance() is shared by the whole process. A test that leaves custom rules behind
    // would make this check fail if it ran earlier in the same program.
    EXPECT_TRUE(Rules::instance().customRules().empty());
}

}  // namespace
