// Markdown to Delta.
#include "common/delta_x.h"
#include "tree_invariants.h"

#include <QFile>

#include <gmock/gmock.h>

using namespace rich_text_editor;

namespace {

// Converts Markdown to a Delta and compares it with expected JSON, one rule per table row. A
// longer chapter is read from a pair of fixture files. The last test gives up on exact output and
// asks only that the words of broken input survive and that the result ends in a newline.
struct MarkdownCase {
    const char* name;
    const char* markdown;
    // The expected delta as JSON. Block attributes sit on the newline that ends a line, so two
    // quoted lines give two newlines with the attribute. A nested item takes the outer list's kind
    // plus an indent, and a list in a quotation keeps only the quotation. JSON that contains a
    // parenthesis followed by a quote needs a raw string delimiter such as J, or the literal would
    // end there.
    const char* expected;
};

// Makes reports show the row's name instead of its pointer values.
void PrintTo(const MarkdownCase& c, std::ostream* out) { *out << c.name; }

class MarkdownCases : public testing::TestWithParam<MarkdownCase> {};

TEST_P(MarkdownCases, Convert) {
    const MarkdownCase& c = GetParam();
    // Compares parsed deltas, so spacing and key order in the expected JSON do not matter, but the
    // way the text is split into operations does.
    EXPECT_EQ(DeltaX::fromMarkdown(QString::fromUtf8(c.markdown)), Delta::fromJson(Json::parse(c.expected)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FromMarkdown, MarkdownCases, testing::Values(
    MarkdownCase{"AHeadingThenAParagraph", "# Title\n\nText",
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"Text\n"}])"},
    MarkdownCase{"ASoftLineBreakIsKept", "line one\nline two", R"([{"insert":"line one\nline two\n"}])"},
    MarkdownCase{"ABulletList", "- a\n- b",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
    MarkdownCase{"ANestedListIsIndentedAndTheOuterKindWins", "- a\n  1. b",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"indent":1,"list":"bullet"}}])"},
    MarkdownCase{"ALooseNumberedList", "1. a\n\n2. b",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}}])"},
    MarkdownCase{"AListInsideAQuotationIsQuoted", "> - a\n> - b",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"b"},{"insert":"\n","attributes":{"blockquote":true}}])"},
    MarkdownCase{"AFencedCodeBlockKeepsItsLanguage", "```json\n{\"a\": `1`}\nx\n```",
        R"([{"insert":"{\"a\": `1`}"},{"insert":"\n","attributes":{"code-block":true,"x-md-codeblock-lang":"json"}},{"insert":"x"},{"insert":"\n","attributes":{"code-block":true,"x-md-codeblock-lang":"json"}}])"},
    MarkdownCase{"ALanguageNameTakesItsLastPart", "```plain-text\nq\n```",
        R"([{"insert":"q"},{"insert":"\n","attributes":{"code-block":true,"x-md-codeblock-lang":"text"}}])"},
    MarkdownCase{"EmphasisStaysInline", "a *b* c",
        R"([{"insert":"a "},{"insert":"b","attributes":{"italic":true}},{"insert":" c\n"}])"},
    MarkdownCase{"StrongAndInlineCode", "**b** `f()`",
        R"J([{"insert":"b","attributes":{"bold":true}},{"insert":" "},{"insert":"f()","attributes":{"code":true}},{"insert":"\n"}])J"},
    MarkdownCase{"AnImageParagraphIsTheImageAndABreak", "![a *picture*](pic.png)",
        R"([{"insert":{"image":"pic.png"}},{"insert":"\n"}])"},
    MarkdownCase{"ARuleIsADivider", "a\n\n---\n\nb",
        R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])"},
    MarkdownCase{"ALinkCarriesItsTarget", "[go](https://a.io/?q=1&amp;r=2)",
        R"([{"insert":"go","attributes":{"link":"https://a.io/?q=1&r=2"}},{"insert":"\n"}])"},
    MarkdownCase{"AHardBreakIsAPlainNewlineInsideTheBlock", "> a  \n> b",
        R"([{"insert":"a\nb"},{"insert":"\n","attributes":{"blockquote":true}}])"},
    MarkdownCase{"EveryQuotedLineIsQuoted", "> a\n> b",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"b"},{"insert":"\n","attributes":{"blockquote":true}}])"},
    MarkdownCase{"TwoQuotationsHaveAPlainLineBetween", "> a\n\n> b",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"\n"},{"insert":"b"},{"insert":"\n","attributes":{"blockquote":true}}])"},
    MarkdownCase{"AFourthLevelHeadingIsPlain", "#### x", R"([{"insert":"x\n"}])"},
    MarkdownCase{"EntitiesAreCharacters", "&amp; &copy; &#233; &#x41; &bogus;", R"([{"insert":"& © é A &bogus;\n"}])"},
    MarkdownCase{"InlineHtmlComesThroughAsText", "a <b>x</b>", R"([{"insert":"a <b>x</b>\n"}])"},
    MarkdownCase{"AnHtmlBlockKeepsItsLines", "<div>\nx\n</div>\n\nafter", R"([{"insert":"<div>\nx\n</div>\nafter\n"}])"},
    MarkdownCase{"EmptyTextGivesNothing", "", "[]"}
), [](const testing::TestParamInfo<MarkdownCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(FromMarkdown, AChapterFixture) {
    QFile markdown(QStringLiteral(TESSARINE_TEST_DATA "/markdown/chapter.md"));
    QFile expected(QStringLiteral(TESSARINE_TEST_DATA "/markdown/chapter.json"));
    // Stops before reading, so that a missing fixture is reported as such and not as a conversion
    // or parse error.
    ASSERT_TRUE(markdown.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The Markdown bytes are decoded as UTF-8 here, while the JSON goes to its parser as raw
    // bytes.
    EXPECT_EQ(DeltaX::fromMarkdown(QString::fromUtf8(markdown.readAll())),
              Delta::fromJson(Json::parse(expected.readAll().toStdString())));
}

TEST(FromMarkdown, BrokenMarkdownLosesNoText) {
    // Holds emphasis, inline code and a link that are never closed, an empty list item, and a
    // fence that runs to the end of the input.
    const Delta delta = DeltaX::fromMarkdown(u"**unclosed *mixed `code\n> [link](\n- \n```\nfence never ends"_qs);
    QString text;
    // Asks for text() without testing the kind of operation, which suits an input with no image
    // and no rule. New input that yields an embed would need the test first.
    for (const auto& op : delta) text += op.text();
    // The words come from each of the unfinished constructs, so a parser that drops one of them is
    // caught by name.
    for (const char* word : {"unclosed", "mixed", "code", "link", "fence never ends"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
    }
    // The input stops inside the open fence without a newline, yet the result must end with one,
    // as a document's last line does.
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
}

}  // namespace
