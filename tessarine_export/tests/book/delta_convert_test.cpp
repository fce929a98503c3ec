/*
 * Pins what DeltaConvert makes of a delta, a JSON list of text inserts with attributes, in both
 * Markdown and HTML. One table drives both converters, so a row states two expected results for
 * one input. Input that is blank, malformed or not a list gives empty text, whereas a header or
 * list attribute of the wrong type must throw. A generated list of 20000 items checks that
 * numbering and closing tags hold up on long input.
 */
#include "book/delta_convert.h"

#include <gtest/gtest.h>

using tessarine_export::DeltaConvert;
using tessarine_export::DeltaTypeError;

namespace {

// Line formats such as list, header or blockquote sit on the insert that holds the line feed and
// apply to the text before it. The what field only labels a failure.
struct Case {
    const char* what;
    const char* delta;
    const char* markdown;
    const char* html;
};

}  // namespace

TEST(DeltaConvertTest, MarkdownAndHtmlTable) {
    // When formats compete on one line, list beats header and header beats quote. Header levels
    // are clamped to 1 to 6, so 9 gives six hashes and 0 gives one. An ordered list counts on only
    // while its lines are adjacent: a and b get 1 and 2, the paragraph p ends the list, and c
    // starts at 1 again.
    const Case cases[] = {
        {"blank", "   ", "", ""},
        {"not JSON", "[{", "", ""},
        {"not a list", R"J({"insert":"x"})J", "", ""},
        {"embeds and junk skipped", R"J([1,{"insert":{"image":"x"}},{"insert":"Hi\n"}])J", "Hi", "<p>Hi</p>"},
        {"ordered lists restart",
         R"J([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"p\n"},{"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"d"},{"insert":"\n","attributes":{"list":"ordered"}}])J",
         "1. a\n2. b\np\n\n1. c\n2. d",
         "<ol>\n  <li>a</li>\n  <li>b</li>\n</ol>\n<p>p</p>\n<ol>\n  <li>c</li>\n  <li>d</li>\n</ol>"},
        {"ordered then bullet",
         R"J([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])J",
         "1. a\n- b", "<ol>\n  <li>a</li>\n</ol>\n<ul>\n  <li>b</li>\n</ul>"},
        {"header clamped high", R"J([{"insert":"T"},{"insert":"\n","attributes":{"header":9}}])J", "###### T",
         "<h6>T</h6>"},
        {"header clamped low", R"J([{"insert":"T"},{"insert":"\n","attributes":{"header":0}}])J", "# T", "<h1>T</h1>"},
        {"header wins over quote", R"J([{"insert":"T"},{"insert":"\n","attributes":{"header":2,"blockquote":true}}])J",
         "## T", "<h2>T</h2>"},
        {"list wins over header", R"J([{"insert":"T"},{"insert":"\n","attributes":{"header":2,"list":"bullet"}}])J",
         "- T", "<ul>\n  <li>T</li>\n</ul>"},
        {"quote", R"J([{"insert":"q"},{"insert":"\n","attributes":{"blockquote":true}}])J", "> q",
         "<blockquote>q</blockquote>"},
        {"trailing spaces", R"J([{"insert":"keep   \nnext\n"}])J", "keep\n\nnext", "<p>keep   </p>\n<p>next</p>"},
        {"spaces only paragraph", R"J([{"insert":"   \nx\n"}])J", "x", "<p>x</p>"},
        {"bold link",
         R"J([{"insert":"go","attributes":{"bold":true,"link":"https://e.x/?a=1&b=\"2\""}},{"insert":"\n"}])J",
         "[**go**](https://e.x/?a=1&b=\"2\")",
         "<p><a href=\"https://e.x/?a=1&amp;b=&quot;2&quot;\"><strong>go</strong></a></p>"},
        {"unsafe link dropped",
         R"J([{"insert":"x","attributes":{"link":"javascript:alert(1)"}},{"insert":"\n"}])J", "x", "<p>x</p>"},
        {"data link dropped", R"J([{"insert":"x","attributes":{"link":" data:text/html,<b>"}},{"insert":"\n"}])J",
         "x", "<p>x</p>"},
        {"link target cannot close the link early",
         R"J([{"insert":"x","attributes":{"link":"https://e.x/a b)<c>"}},{"insert":"\n"}])J",
         "[x](https://e.x/a%20b%29%3Cc%3E)", "<p><a href=\"https://e.x/a b)&lt;c&gt;\">x</a></p>"},
        {"raw HTML in a heading is text",
         R"J([{"insert":"<script>alert(1)</script>"},{"insert":"\n","attributes":{"header":1}}])J",
         "# &lt;script&gt;alert(1)&lt;/script&gt;", "<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"},
        {"mailto link", R"J([{"insert":"m","attributes":{"link":"MAILTO:a@b.c"}},{"insert":"\n"}])J",
         "[m](MAILTO:a@b.c)", "<p><a href=\"MAILTO:a@b.c\">m</a></p>"},
        {"escape", R"J([{"insert":"a < b & c\n"}])J", "a &lt; b & c", "<p>a &lt; b &amp; c</p>"},
        {"all inline",
         R"J([{"insert":"x","attributes":{"code":true,"bold":true,"italic":true,"underline":true,"strike":true}},{"insert":"\n"}])J",
         "~~***`x`***~~", "<p><s><u><em><strong><code>x</code></strong></em></u></s></p>"},
        {"flags must be exactly true", R"J([{"insert":"x","attributes":{"bold":"true","italic":1}},{"insert":"\n"}])J",
         "x", "<p>x</p>"},
        {"no final line feed", R"J([{"insert":"a\nlast"}])J", "a\n\nlast", "<p>a</p>\n<p>last</p>"},
        {"footnotes dropped", R"J([{"insert":"n","attributes":{"footnote":"note"}},{"insert":"\n"}])J", "n",
         "<p>n</p>"},
        {"control characters dropped from HTML", "[{\"insert\":\"a\\u0001b\\n\"}]",
         "a\x01"
         "b",
         "<p>ab</p>"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(DeltaConvert::toMarkdown(c.delta), c.markdown) << c.what;
        EXPECT_EQ(DeltaConvert::toHtml(c.delta), c.html) << c.what;
    }
    // An absent delta counts as an empty one and is no error.
    EXPECT_EQ(DeltaConvert::toMarkdown(std::nullopt), "");
    EXPECT_EQ(DeltaConvert::toHtml(std::nullopt), "");
}

// Inline flags of the wrong type are ignored, as the table shows for a bold of "true", but header
// and list decide the shape of the line, so a text, a fraction or a number in the wrong place must
// throw from both converters.
TEST(DeltaConvertTest, WrongAttributeTypesFail) {
    for (const char* delta : {R"J([{"insert":"x"},{"insert":"\n","attributes":{"header":"2"}}])J",
                              R"J([{"insert":"x"},{"insert":"\n","attributes":{"header":2.5}}])J",
                              R"J([{"insert":"x"},{"insert":"\n","attributes":{"list":1}}])J"}) {
        EXPECT_THROW(DeltaConvert::toMarkdown(delta), DeltaTypeError) << delta;
        EXPECT_THROW(DeltaConvert::toHtml(delta), DeltaTypeError) << delta;
    }
}

TEST(DeltaConvertTest, LargeInputConvertsInOnePass) {
    std::string delta = "[";
    for (int i = 0; i < 20000; ++i) {
        // The comma goes before every item but the first; a trailing one would break the JSON, and
        // broken JSON converts to empty text.
        if (i) delta += ',';
        delta += R"J({"insert":"word word word"},{"insert":"\n","attributes":{"list":"ordered"}})J";
    }
    delta += "]";
    const std::string md = DeltaConvert::toMarkdown(delta);
    EXPECT_NE(md.find("20000. word word word"), std::string::npos);
    // The closing tag has five characters, so a last match at size minus 5 means that the output
    // ends with it, with no line feed after it.
    EXPECT_EQ(DeltaConvert::toHtml(delta).rfind("</ol>"), DeltaConvert::toHtml(delta).size() - 5);
}
