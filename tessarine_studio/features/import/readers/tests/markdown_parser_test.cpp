/*
 * Checks MarkdownParser on strings in memory. parseFile cuts one text into sections at headings
 * and rules, parseFiles makes one section out of each given file, and both leave the content as
 * Markdown; toRichDelta turns such content into delta JSON in a separate step. Expected texts are
 * mostly UTF-8 literals in tables, and a failing row is reported by its name or its input. The
 * closing test feeds huge lines to the inline reader to guard its running time.
 */
#include "features/import/readers/markdown_parser.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace {

QStringList mdStrings(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

// content is the section's Markdown, not its delta. An empty string is a valid expectation, for a
// heading with nothing below it.
struct Expect {
    const char* title;
    SectionKind kind;
    const char* content;
};

// Returns void because ASSERT_EQ leaves the function by a plain return. A wrong count thus ends
// the check of this one case, and the caller goes on with the next. Ids are expected to be the
// positions, counted from 0.
void expectSections(const QList<ParsedSection>& got, const std::vector<Expect>& want, const char* what) {
    ASSERT_EQ(size_t(got.size()), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[qsizetype(i)].id, QString::number(i)) << what;
        EXPECT_EQ(got[qsizetype(i)].title, QString::fromUtf8(want[i].title)) << what << " #" << i;
        EXPECT_EQ(got[qsizetype(i)].kind, want[i].kind) << what << " #" << i;
        EXPECT_EQ(got[qsizetype(i)].content, QString::fromUtf8(want[i].content)) << what << " #" << i;
    }
}

constexpr auto chapter = SectionKind::chapter;
constexpr auto scene = SectionKind::scene;

}  // namespace

TEST(MarkdownParser, ParseFileTable) {
    struct Case {
        const char* what;
        const char* input;
        std::vector<Expect> sections;
    };
    // Front matter is skipped when closed by dashes or by three dots; left open, its first line
    // acts as a rule and "title: x" becomes ordinary text. A # that is indented or has no blank
    // after it opens no section. In the mark-only case nothing is left of the first line once its
    // marks are out, so the title falls back to the file name notes.md and does not move on to the
    // second line.
    const std::vector<Case> cases = {
        {"headings",
         "Intro text\n# One\nbody 1\n\n## Two\nbody 2\n#### Deep\n",
         {{"Intro text", scene, "Intro text"},
          {"One", chapter, "body 1"},
          {"Two", scene, "body 2"},
          {"Deep", scene, ""}}},
        {"crlf",
         "Intro text\r\n# One\r\nbody 1\r\n\r\n## Two\r\nbody 2\r\n#### Deep\r\n",
         {{"Intro text", scene, "Intro text"},
          {"One", chapter, "body 1"},
          {"Two", scene, "body 2"},
          {"Deep", scene, ""}}},
        {"front matter", "---\ntitle: x\nauthor: y\n---\n# A\ntext", {{"A", chapter, "text"}}},
        {"front matter dots", "---\ntitle: x\n...\nbody", {{"body", scene, "body"}}},
        {"unclosed front matter",
         "---\ntitle: x\n# A\ntext",
         {{"title: x", scene, "title: x"}, {"A", chapter, "text"}}},
        {"only scenes", "## S1\na\n## S2\nb", {{"S1", scene, "a"}, {"S2", scene, "b"}}},
        {"rule splits",
         "First part\nmore\n\n***\nSecond part",
         {{"First part", scene, "First part\nmore"}, {"Second part", scene, "Second part"}}},
        {"heading then heading", "# A\n# B\nx", {{"A", chapter, ""}, {"B", chapter, "x"}}},
        {"blank", "  \n\n ", {}},
        {"only rules", "---\n---\n---", {}},
        {"mark-only first line", "**\nsecond", {{"notes.md", scene, "**\nsecond"}}},
        {"not headings", "#NoSpace\n  # indented\n========", {{"NoSpace", scene, "#NoSpace\n  # indented\n========"}}},
        {"heading spaces trimmed", "#    Spaced   \nx", {{"Spaced", chapter, "x"}}},
        {"setext dash is a rule", "Title\n---\nbody", {{"Title", scene, "Title"}, {"body", scene, "body"}}},
    };
    for (const Case& c : cases)
        expectSections(MarkdownParser::parseFile(QString::fromUtf8(c.input), QStringLiteral("notes.md")), c.sections,
                       c.what);
}

TEST(MarkdownParser, LongFirstLineTitleIsCutInUtf16) {
    const QString line = QStringLiteral("a").repeated(70);
    const auto sections = MarkdownParser::parseFile(line, QStringLiteral("f"));
    ASSERT_EQ(sections.size(), 1);
    // The 70 letters are cut to 57 and an ellipsis, 58 in all. The call below shows that square
    // brackets are stripped as stars are.
    EXPECT_EQ(sections[0].title, QStringLiteral("a").repeated(57) + QChar(0x2026));
    EXPECT_EQ(MarkdownParser::titleFromContent(QStringLiteral("*[Title]*"), QStringLiteral("fb")),
              QStringLiteral("Title"));
}

// A section's title is its first line without marks, trimmed and cut past 60 characters; only
// the first words are read, whatever the line's length.
TEST(MarkdownParser, TitleIsTheFirstLineWithoutItsMarks) {
    const QString x = QStringLiteral("x");
    // The limit counts what is left once marks and outer white space are gone: 59 x and a y stay
    // whole, 61 x become 57 and an ellipsis. With "abc " taking 4 places, 53 of the 60 d fit. The
    // last row is a single line of 5 times 2^20 characters, of which the title needs the first
    // dozen words.
    const struct {
        const char* what;
        QString body;
        QString title;
    } cases[] = {
        {"marks go", QStringLiteral("  **bold**  start\nrest"), QStringLiteral("bold  start")},
        {"white space after the words goes", QStringLiteral("abc") + QString(80, u' ') + QStringLiteral("\nrest"),
         QStringLiteral("abc")},
        {"60 characters once the mark is out", x.repeated(59) + QStringLiteral("*y"), x.repeated(59) + u'y'},
        {"61 are cut", x.repeated(61), x.repeated(57) + QChar(0x2026)},
        {"a mark does not count", QStringLiteral("a*b*c ") + QStringLiteral("d").repeated(60),
         QStringLiteral("abc ") + QStringLiteral("d").repeated(53) + QChar(0x2026)},
        {"a line of marks is no title", QStringLiteral("** **\nSecond"), QStringLiteral("fallback")},
        {"blank", QStringLiteral(" \n\t"), QStringLiteral("fallback")},
        {"a one-line book", QStringLiteral("word ").repeated(1 << 20), QStringLiteral("word ").repeated(12).left(57) + QChar(0x2026)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkdownParser::titleFromContent(c.body, QStringLiteral("fallback")), c.title) << c.what;
}

TEST(MarkdownParser, ParseFilesNamesAndKinds) {
    struct Case {
        const char* name;
        const char* title;
        SectionKind kind;
    };
    // The extension md goes in either case of letters, while draft.txt keeps its own, and a name
    // with nothing before the extension becomes Untitled. Part with a digit is a chapter but Part
    // Two is a scene; Research 2 counts as a chapter too.
    const std::vector<Case> cases = {
        {"Chapter One.md", "Chapter One", chapter},
        {"ch.3.md", "ch.3", chapter},
        {"Part 2.md", "Part 2", chapter},
        {"Prologue.md", "Prologue", scene},
        {"Part Two.md", "Part Two", scene},
        {"Research 2.md", "Research 2", chapter},
        {".md", "Untitled", scene},
        {"NOTES.MD", "NOTES", scene},
        {"draft.txt", "draft.txt", scene},
        {"CH 12.md", "CH 12", chapter},
    };
    QList<MarkdownFile> files;
    // The text holds a rule between two lines and must come back in one piece, trimmed at both
    // ends: parseFiles does not split inside a file, unlike parseFile.
    for (const Case& c : cases) files.push_back({QString::fromUtf8(c.name), QStringLiteral("  text\n---\nmore \n")});
    const auto sections = MarkdownParser::parseFiles(files);
    ASSERT_EQ(size_t(sections.size()), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(sections[qsizetype(i)].title, QString::fromUtf8(cases[i].title));
        EXPECT_EQ(sections[qsizetype(i)].kind, cases[i].kind) << cases[i].name;
        EXPECT_EQ(sections[qsizetype(i)].content, QStringLiteral("text\n---\nmore"));
    }
    EXPECT_TRUE(MarkdownParser::parseFiles({}).isEmpty());
}

TEST(MarkdownParser, SplitOnHr) {
    // Pieces are trimmed. When nothing but blanks or rules is there, the input comes back
    // unchanged as the one entry, so these callers do not get an empty list.
    EXPECT_EQ(MarkdownParser::splitOnHr(QStringLiteral("one\n---\ntwo")), mdStrings({"one", "two"}));
    EXPECT_EQ(MarkdownParser::splitOnHr(QStringLiteral("  just text \n")), mdStrings({"just text"}));
    EXPECT_EQ(MarkdownParser::splitOnHr(QStringLiteral(" \n ")), mdStrings({" \n "}));
    EXPECT_EQ(MarkdownParser::splitOnHr(QStringLiteral("---\n***")), mdStrings({"---\n***"}));
    // Dashes with blanks between them are no rule and stay text, while three different marks in a
    // row are one. The carriage returns next to the cut go with the trimming; the one inside the
    // first piece stays.
    EXPECT_EQ(MarkdownParser::splitOnHr(QStringLiteral("a\r\n- - -\r\n_-*\r\nb")), mdStrings({"a\r\n- - -", "b"}));
}

TEST(MarkdownParser, ToRichDeltaTable) {
    struct Case {
        const char* input;
        const char* delta;
    };
    // A blank line ends a paragraph and several in a row count as one, while a single line feed
    // stays inside the insert, as does a line of spaces. Empty input still gives one line end.
    // Pairs of marks do not reach across a line feed, and marks inside a matched pair stay as
    // text: "a *b* c" comes out bold with its stars.
    const std::vector<Case> cases = {
        {"", R"([{"insert":"\n"}])"},
        {"one **two**", R"([{"insert":"one "},{"insert":"two","attributes":{"bold":true}},{"insert":"\n"}])"},
        {"a\n\n\nb", R"([{"insert":"a"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"}])"},
        {"a\r\n\r\nb", R"([{"insert":"a"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"}])"},
        {"- one\n- two",
         R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
        {"***x***", R"([{"insert":"x","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])"},
        {"___x___ __y__ ~~z~~ _w_",
         R"([{"insert":"x","attributes":{"bold":true,"italic":true}},{"insert":" "},{"insert":"y","attributes":{"bold":true}},{"insert":" "},{"insert":"z","attributes":{"strike":true}},{"insert":" "},{"insert":"w","attributes":{"italic":true}},{"insert":"\n"}])"},
        {"**a *b* c**", R"([{"insert":"a *b* c","attributes":{"bold":true}},{"insert":"\n"}])"},
        {"*Bold* start\n* item\n*",
         R"([{"insert":"Bold","attributes":{"italic":true}},{"insert":" start"},{"insert":"\n"},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"\n"}])"},
        {"-x\n#y\n+ z",
         R"([{"insert":"x\ny"},{"insert":"\n"},{"insert":"z"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
        {"**a\nb**", R"([{"insert":"**a\nb**"},{"insert":"\n"}])"},
        {"snake_case_name",
         R"([{"insert":"snake"},{"insert":"case","attributes":{"italic":true}},{"insert":"name"},{"insert":"\n"}])"},
        {"lone * star and 2*3",
         R"([{"insert":"lone "},{"insert":" star and 2","attributes":{"italic":true}},{"insert":"3"},{"insert":"\n"}])"},
        {"a * b", R"([{"insert":"a * b"},{"insert":"\n"}])"},
        {"## Heading\n\n>quote", R"([{"insert":"# Heading"},{"insert":"\n"},{"insert":"quote"},{"insert":"\n"}])"},
        {"**", R"([{"insert":"**"},{"insert":"\n"}])"},
        {"a\n  \nb", R"([{"insert":"a\n  \nb"},{"insert":"\n"}])"},
        {"\xf0\x9f\x98\x80 *\xc3\xa9*",
         R"([{"insert":"😀 "},{"insert":"é","attributes":{"italic":true}},{"insert":"\n"}])"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkdownParser::toRichDelta(QString::fromUtf8(c.input)).toStdString(), std::string(c.delta))
            << c.input;
}

// Bullets and numbers become list lines, nested by the marker's column; an indented line goes on
// with its item, a paragraph ends the list, and marks inside items still apply.
TEST(MarkdownParser, ListItemsBecomeListLines) {
    struct Case {
        const char* input;
        const char* delta;
    };
    // The item's number is not kept, and 2) works like 2. does. Markers in columns 0, 2 and 4 give
    // no indent, 1 and 2. The line "and tar" is joined to its item with a blank, and a blank line
    // between two items adds no line of its own.
    const std::vector<Case> cases = {
        {"1. Wake\n2) **Row** out\n10. Land",
         R"([{"insert":"Wake"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"Row","attributes":{"bold":true}},{"insert":" out"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"Land"},{"insert":"\n","attributes":{"list":"ordered"}}])"},
        {"- Nets\n  - mended\n    1. twice\n- Oars",
         R"([{"insert":"Nets"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"mended"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},{"insert":"twice"},{"insert":"\n","attributes":{"list":"ordered","indent":2}},{"insert":"Oars"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
        {"Take:\n* rope\n  and tar\nThen sail.",
         R"([{"insert":"Take:"},{"insert":"\n"},{"insert":"rope and tar"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"Then sail."},{"insert":"\n"}])"},
        {"- one\n\n- two",
         R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
        // Not items: no space after the marker, nothing after it, a number run past nine digits.
        {"-\n1.5 knots\n1234567890. x", R"([{"insert":"1.5 knots\n1234567890. x"},{"insert":"\n"}])"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkdownParser::toRichDelta(QString::fromUtf8(c.input)).toStdString(), std::string(c.delta))
            << c.input;
}

TEST(MarkdownParser, WordCount) {
    ParsedSection section;
    section.content = QStringLiteral("** __ ~~ ``");
    EXPECT_EQ(section.wordCount(), 0);
    section.content = QStringLiteral("**two words**");
    EXPECT_EQ(section.wordCount(), 2);
    // A no-break space separates words just as a line feed does.
    section.content = QStringLiteral("one\u00a0two\nthree");
    EXPECT_EQ(section.wordCount(), 3);
    // A mark joins what stands on either side of it.
    section.content = QStringLiteral("a*b a * b [link](x)");
    // With the marks out, a*b is one word, the lone star is none, and [link](x) has no blank
    // inside it and counts one: together with the single a and b that makes 4.
    EXPECT_EQ(section.wordCount(), 4);
}

// Unclosed marks on a one-megabyte line must not make the inline reader quadratic: each of these
// would take minutes with a backtracking scan from every mark.
TEST(MarkdownParser, UnclosedMarksOnAHugeLineStayLinear) {
    // The units are repeated up to about 2^20 characters, 262144 times for one of four characters.
    // No time is measured, so a quadratic scan would show as a run of minutes and not as a failed
    // check.
    for (const QString& unit : {QStringLiteral("**a "), QStringLiteral("*"), QStringLiteral("_a"),
                                QStringLiteral("~~x"), QStringLiteral("***b")}) {
        const QString line = unit.repeated((1 << 20) / unit.size());
        const QString delta = MarkdownParser::toRichDelta(line);
        // The result is checked loosely: the delta must still close with a plain line end, and the
        // huge line followed by a short one must give a single section.
        EXPECT_TRUE(delta.endsWith(QStringLiteral(R"({"insert":"\n"}])")));
        EXPECT_EQ(MarkdownParser::parseFile(line + QStringLiteral("\nend"), QStringLiteral("f")).size(), 1);
    }
}
