/*
 * Checks how stored scene text becomes a rich text document, and how words and characters are
 * counted. Each parsing case compares the document's Delta, dumped as JSON, with an exact string,
 * so merged inserts and the closing newline are part of the result. Content that is not a usable
 * Delta list still has to give a document, built from what text can be recovered.
 */
#include "features/structure/parse_rich_document.h"

#include "delta/json.h"
#include "document/document.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;

struct ParseCase {
    const char* name;
    QString stored;
    std::string expectedDelta;  // the document's Delta as JSON
};

// The result ends in a newline even where the input has none. In the retain case the retain and
// the image are left out, and the remaining "ab" and "cd" join into one insert, "abcd\n".
TEST(ParseRichDocument, ReadsStoredContentOrFallsBackToItsText) {
    const std::vector<ParseCase> cases = {
        {"empty", u""_s, R"([{"insert":"\n"}])"},
        {"blanks", u"  \n\t "_s, R"([{"insert":"\n"}])"},
        {"empty list", u"[]"_s, R"([{"insert":"\n"}])"},
        {"not json", u"Once upon a time"_s, R"([{"insert":"Once upon a time\n"}])"},
        {"plain text with its newline", u"Line\n"_s, R"([{"insert":"Line\n"}])"},
        {"delta", uR"([{"insert":"Hi "},{"insert":"there","attributes":{"bold":true}},{"insert":"\n"}])"_s,
         R"([{"insert":"Hi "},{"insert":"there","attributes":{"bold":true}},{"insert":"\n"}])"},
        {"delta without final newline", uR"([{"insert":"Hi"}])"_s, R"([{"insert":"Hi\n"}])"},
        {"embed last gets a newline", uR"([{"insert":"A\n"},{"insert":{"divider":"hr"}}])"_s,
         R"([{"insert":"A\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])"},
        {"retain falls back to inserts",
         uR"([{"insert":"ab"},{"retain":3},{"insert":{"image":"x"}},{"insert":"cd"}])"_s, R"([{"insert":"abcd\n"}])"},
        {"non-map elements dropped", uR"([{"insert":"ab"},{"delete":1},7,"x"])"_s, R"([{"insert":"ab\n"}])"},
        {"object shown as text", uR"({"insert":"x"})"_s, R"([{"insert":"{\"insert\":\"x\"}\n"}])"},
        {"footnote attribute kept", uR"([{"insert":"*","attributes":{"footnote":"See p. 4"}},{"insert":"\n"}])"_s,
         R"([{"insert":"*","attributes":{"footnote":"See p. 4"}},{"insert":"\n"}])"},
    };
    for (const ParseCase& c : cases) {
        const auto document = parseRichDocument(c.stored);
        ASSERT_NE(document, nullptr) << c.name;
        // The comparison is textual, so key order and spacing in the expected JSON matter too.
        EXPECT_EQ(rich_text_editor::dumpJson(document->toDelta().toJson()), c.expectedDelta) << c.name;
    }
}

TEST(ParseRichDocument, OneMegabyteOfTextIsOneDocument) {
    QString big;
    big.reserve(1 << 20);
    while (big.size() < (1 << 20)) big += QStringLiteral("word ");
    const auto document = parseRichDocument(big);
    // The loop stops at 209716 words of 5 units, 1048580 in all, just past 1 << 20. The closing
    // newline adds one more.
    EXPECT_EQ(document->length(), big.size() + 1);
}

struct CountCase {
    const char* name;
    QString text;
    int words;
    int characters;
};

// Characters are counted after trimming, and only ordinary blanks are dropped inside the text.
// "one  two\nthree" has 14 units, less two blanks gives 12, so the inner line break counts while
// an outer one does not.
TEST(SceneCounts, WordsSplitAtWhitespaceRunsCharactersDropOnlyBlanks) {
    const std::vector<CountCase> cases = {
        {"empty", u""_s, 0, 0},
        {"blanks only", u"  \n \t\n"_s, 0, 0},
        {"double blank and line break", u"one  two\nthree"_s, 3, 12},
        {"two letters, blank, newline, third", u"a b\nc"_s, 3, 4},
        {"surrounding whitespace trimmed", u"\n  word \n"_s, 1, 4},
        {"a tab separates and counts as a character", u"a\tb"_s, 2, 3},
        {"no-break space separates", QStringLiteral("a\u00A0b"), 2, 3},
        {"lone embed is a word", QStringLiteral("x \uFFFC y"), 3, 3},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(countWords(c.text), c.words) << c.name;
        EXPECT_EQ(countCharacters(c.text), c.characters) << c.name;
    }
}

}  // namespace
}  // namespace tessarine_studio
