// HTML from the clipboard: the clean-up before conversion, and the conversion of what word
// processors and web pages put there.
#include "common/delta_x.h"
#include "controller/clipboard/html_paste.h"
#include "tree_invariants.h"

#include <QFile>

#include <gmock/gmock.h>

using namespace rich_text_editor;

namespace {

// Checks pasted HTML in two stages: the clean-up that rewrites the body, and the conversion of
// HTML to a Delta. The clean-up rows compare markup with markup, the conversion rows compare
// deltas, and the fixture files go through the whole paste path in one call. The last tests feed
// in malformed markup, a charset declaration and entities, and look at the plain text that
// results.
QString readData(const QString& name) {
    QFile file(QStringLiteral(TESSARINE_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Joins the text of a delta and puts one placeholder character for each embed, since text() is
// asked only of text operations.
QString plainText(const Delta& delta) {
    QString text;
    for (const auto& op : delta) text += op.isText() ? op.text() : QStringLiteral("\uFFFC");
    return text;
}

struct CleanCase {
    const char* name;
    const char* html;
    // The markup expected between the body tags, which the test adds itself. Newlines within text
    // turn into breaks, except at its end: "one\n\ntwo\n" gets two, not three. A paragraph gets
    // its break inside, before the closing tag, and only if something other than a list or heading
    // follows.
    const char* body;
};

void PrintTo(const CleanCase& c, std::ostream* out) { *out << c.name; }

class CleanCases : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanCases, PrepareTheBody) {
    const CleanCase& c = GetParam();
    const std::optional<QString> cleaned = cleanPastedHtml(QString::fromUtf8(c.html));
    // The clean-up returns no value when there is no body, so this has to stop the test before the
    // result is dereferenced.
    ASSERT_TRUE(cleaned.has_value());
    // The comparison is made on exact markup: attribute order, letter case and quoting must come
    // through the clean-up as they went in.
    EXPECT_EQ(cleaned->toStdString(), std::string("<body>") + c.body + "</body>");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PastedHtml, CleanCases, testing::Values(
    CleanCase{"NewlinesInTextBecomeBreaks", "<div>one\n\ntwo\n</div>", "<div>one<br><br>two</div>"},
    CleanCase{"ScriptAndStyleTextIsLeftAlone", "<div>x<style>a\nb</style><script>c\nd</script></div>",
        "<div>x<style>a\nb</style><script>c\nd</script></div>"},
    CleanCase{"WhiteSpaceTextIsLeftAlone", "<div>a</div>\n  \n<div>b</div>", "<div>a</div>\n  \n<div>b</div>"},
    CleanCase{"APositiveMarginIndentsInAnyUnit", "<p style=\"MARGIN-LEFT: 1.5em\">a</p>", "<p style=\"MARGIN-LEFT: 1.5em\">    a</p>"},
    CleanCase{"ANegativeFirstLineIndentAloneDoesNot", "<p style=\"text-indent:-0.25in\">a</p>", "<p style=\"text-indent:-0.25in\">a</p>"},
    CleanCase{"AnIndentClassInAnyCaseIndents", "<p class=\"first Body-Indent\">a</p>", "<p class=\"first Body-Indent\">    a</p>"},
    CleanCase{"AnEmptyIndentedParagraphStaysEmpty", "<p class=\"indent\"> </p>", "<p class=\"indent\"> </p>"},
    CleanCase{"AParagraphThatMoreFollowsGetsABreak", "<p>a</p><p>b</p>", "<p>a<br></p><p>b</p>"},
    CleanCase{"TextAfterAParagraphCounts", "<div><p>a</p>tail</div>", "<div><p>a<br></p>tail</div>"},
    CleanCase{"NoBreakBeforeAListOrAHeading", "<p>a</p><ul><li>x</li></ul><p>b</p><h2>t</h2>",
        "<p>a</p><ul><li>x</li></ul><p>b</p><h2>t</h2>"},
    CleanCase{"NoBreakForAlignedOrRightToLeftParagraphs",
        "<p align=\"center\">a</p><p style=\"text-align: right\">b</p><p dir=\"RTL\">c</p><p style=\"direction: rtl\">d</p><p>e</p>",
        "<p align=\"center\">a</p><p style=\"text-align: right\">b</p><p dir=\"RTL\">c</p><p style=\"direction: rtl\">d</p><p>e</p>"},
    CleanCase{"NoSecondBreak", "<p>a<br></p><p>b</p>", "<p>a<br></p><p>b</p>"}
), [](const testing::TestParamInfo<CleanCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(PastedHtml, WithoutABodyNothingIsCleaned) { EXPECT_FALSE(cleanPastedHtml(u"   "_qs).has_value()); }

// Both fields are file names relative to the test data directory.
struct FixtureCase {
    const char* html;
    const char* delta;
};

class Fixtures : public testing::TestWithParam<FixtureCase> {};

TEST_P(Fixtures, GiveTheirDeltas) {
    const Delta expected = Delta::fromJson(Json::parse(readData(QString::fromUtf8(GetParam().delta)).toStdString()));
    // Runs the whole paste path, whereas the conversion rows further down call DeltaX::fromHtml
    // directly.
    EXPECT_EQ(pastedHtmlToDelta(readData(QString::fromUtf8(GetParam().html))), expected);
}

INSTANTIATE_TEST_SUITE_P(PastedHtml, Fixtures,
                         testing::Values(FixtureCase{"html/word_processor.html", "html/word_processor.json"},
                                         FixtureCase{"html/web_page.html", "html/web_page.json"}));

struct ConvertCase {
    const char* name;
    const char* html;
    // The expected delta as JSON. White space from source layout shrinks to one space, so "\n
    // one\n   two" gives "one two", while the four spaces before "four" contain no newline and
    // stay. Inline content alone gets no final newline. A heading inside a quotation keeps only
    // the header attribute, because it replaces the quotation's.
    const char* expected;
};

void PrintTo(const ConvertCase& c, std::ostream* out) { *out << c.name; }

class ConvertCases : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertCases, Convert) {
    const ConvertCase& c = GetParam();
    // The input skips the paste clean-up, so a failure here points to the converter itself.
    EXPECT_EQ(DeltaX::fromHtml(QString::fromUtf8(c.html)), Delta::fromJson(Json::parse(c.expected)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FromHtml, ConvertCases, testing::Values(
    ConvertCase{"InlineContentEndsNoLine", "<span>inline only</span>", R"([{"insert":"inline only"}])"},
    ConvertCase{"StyleWeightsOverrideTheirElements",
        R"(<b style="font-weight:normal;" id="docs-internal-guid-1"><span style="font-weight:700">Bold</span><span> plain</span></b>)",
        R"([{"insert":"Bold","attributes":{"bold":true}},{"insert":" plain"}])"},
    ConvertCase{"SourceLayoutIsOneSpaceAndLeadingSpacesStay", "<p>\n   one\n   two</p><p>    four</p>",
        R"([{"insert":"one two\n    four\n"}])"},
    ConvertCase{"AnEmptyBlockWithABreakIsOneEmptyLine", "<div>a</div><div><br></div><div>b</div>",
        R"([{"insert":"a\n\nb\n"}])"},
    ConvertCase{"SubscriptAndStrike", "<p>H<sub>2</sub>O <s>gone</s></p>",
        R"([{"insert":"H"},{"insert":"2","attributes":{"script":"sub"}},{"insert":"O "},{"insert":"gone","attributes":{"strike":true}},{"insert":"\n"}])"},
    ConvertCase{"AnInnerHeadingReplacesTheQuotation", "<blockquote><h3>t</h3></blockquote>",
        R"([{"insert":"t"},{"insert":"\n","attributes":{"header":3}}])"},
    ConvertCase{"EmptyInputIsNothing", "", "[]"}
), [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(FromHtml, MalformedHtmlLosesNoText) {
    // Unclosed and crossed tags, stray brackets and ampersands, content after the body's end, and
    // a comment that never closes. The exact delta is left open; only the words have to survive.
    const char* inputs[] = {
        "<p><b>bold <i>both</p> after </b> tail",
        "<<<>>> & &&; <p <p>words</q></table>",
        "<html><body><ul><li>one<li>two</ul></td></tr></body></body><p>last",
        "<div style=\"font-weight:\">\xF0\x9F\x98\x80 emoji</div><!-- open comment",
    };
    // Row i belongs to input i, so the two arrays must grow together. Each row needs three
    // entries, since a missing one would be a null pointer; that is why "emoji" appears twice.
    const char* words[][3] = {
        {"bold", "both", "tail"}, {"words", "&", ">"}, {"one", "two", "last"}, {"emoji", "\xF0\x9F\x98\x80", "emoji"}};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        const QString text = plainText(pastedHtmlToDelta(QString::fromUtf8(inputs[i])));
        for (const char* word : words[i]) {
            // The failure message carries the input, the missing word and the whole text, as the
            // loops give no other hint of which pair failed.
            EXPECT_TRUE(text.contains(QString::fromUtf8(word)))
                << inputs[i] << " lost " << word << ": " << text.toStdString();
        }
    }
}

TEST(FromHtml, ADeclaredCharsetDoesNotReDecodeTheText) {
    // The input is a QString and thus already decoded. Applying the declared charset again would
    // garble the accented letter and the curly quotes.
    const Delta delta = DeltaX::fromHtml(u"<meta charset=\"iso-8859-1\"><p>Caf\u00e9 \u201cquoted\u201d</p>"_qs);
    EXPECT_EQ(plainText(delta), u"Caf\u00e9 \u201cquoted\u201d\n"_qs);
}

TEST(FromHtml, EntitiesAreNeverFetchedOrDefined) {
    // The document type declares an entity that refers to a local file, and the paragraph uses it.
    const Delta delta =
        DeltaX::fromHtml(u"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p>a &e; &amp; &nbsp;b</p>"_qs);
    const QString text = plainText(delta);
    // Text from the declared file must not turn up in the result.
    EXPECT_FALSE(text.contains(u"root"_qs));
    EXPECT_TRUE(text.contains(u"a "_qs));
    // The named entities of HTML still work next to the declared one: an ampersand, then a space
    // and a no-break space before "b".
    EXPECT_TRUE(text.contains(u"& \u00a0b"_qs));
}

}  // namespace
