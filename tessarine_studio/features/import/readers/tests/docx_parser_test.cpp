/*
 * Builds small Word packages in memory, hands their bytes to DocxParser::parse and compares the
 * returned sections by title, kind, id and content. Content is delta JSON compared as text, so the
 * expected strings also pin the order of inserts, the joining of runs and the place of attributes.
 * The helpers wrap a paragraph or a run in markup and turn a ReadError into its message, so good
 * and bad input can both be checked in tables. Two tests at the end read documents written by
 * pandoc and LibreOffice and skip themselves where the program is not installed.
 */
#include "features/import/readers/docx_parser.h"

#include "common/xml_reader.h"
#include "docx_fixture.h"
#include "features/import/readers/delta_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tessarine_studio;
using docx_fixture::docx;
using docx_fixture::para;
using tessarine_export::ReadError;
using tessarine_export::XmlDocument;

namespace {

// An empty string means that parse threw nothing, so a case that expects a reason fails on it.
// Exceptions of other types are not caught here and fail the calling test.
QString errorOf(const QByteArray& bytes) {
    try {
        DocxParser::parse(bytes);
    } catch (const ReadError& e) {
        return e.message();
    }
    return {};
}

// Both arguments go into the markup as they are: properties is a piece of XML, and text must
// already be escaped.
QByteArray run(const QByteArray& properties, const QByteArray& text) {
    return "<w:r><w:rPr>" + properties + "</w:rPr><w:t>" + text + "</w:t></w:r>";
}

// Gives an empty string when there is no section, so a comparison fails with a readable difference
// instead of reading past the end of an empty list.
QString deltaOfOneParagraph(const QByteArray& inner) {
    const auto sections = DocxParser::parse(docx("<w:p>" + inner + "</w:p>"));
    return sections.isEmpty() ? QString() : sections[0].deltaJson;
}

}  // namespace

TEST(DocxParser, SplitsAtHeadingsWithKindsTitlesAndIds) {
    // Levels 1 to 4 each open a section, and the text before the first heading forms one more:
    // five for four headings. The leading section takes its title from its own text and its place
    // in the count, so One gets id 1 and Four gets id 4.
    const QByteArray body = para("Before any heading") + para("One", "Heading1") + para("First") + para("Second") +
                            para("Two", "Heading2") + para("Three", "Heading3") + para("x") + para("Four", "Heading4") +
                            para("y");
    const auto sections = DocxParser::parse(docx(body));
    // ASSERT and not EXPECT: a wrong count ends the test here, before the indexed reads below
    // could run past the end of the list.
    ASSERT_EQ(sections.size(), 5);
    EXPECT_EQ(sections[0].title, QStringLiteral("Before any heading"));
    EXPECT_EQ(sections[0].kind, SectionKind::scene);
    EXPECT_EQ(sections[1].id, QStringLiteral("1"));
    EXPECT_EQ(sections[1].title, QStringLiteral("One"));
    EXPECT_EQ(sections[1].kind, SectionKind::chapter);
    // The line end is an insert of its own after each paragraph's text. The heading's text is
    // absent because it went into the title.
    EXPECT_EQ(sections[1].deltaJson,
              QStringLiteral(R"([{"insert":"First"},{"insert":"\n"},{"insert":"Second"},{"insert":"\n"}])"));
    // A heading directly followed by another gives one empty line.
    EXPECT_EQ(sections[2].deltaJson, QStringLiteral(R"([{"insert":"\n"}])"));
    EXPECT_EQ(sections[2].kind, SectionKind::scene);
    EXPECT_EQ(sections[3].kind, SectionKind::scene);
    EXPECT_EQ(sections[4].title, QStringLiteral("Four"));
    EXPECT_EQ(sections[4].id, QStringLiteral("4"));
}

TEST(DocxParser, BlankHeadingsAndDerivedTitles) {
    // Twenty times five characters less the last blank make 99, too long for a title. The cut
    // keeps 57 characters and adds the ellipsis U+2026, hence the size of 58 below.
    const QByteArray longText = QByteArray("word ").repeated(20).trimmed();
    // A heading of blanks with content below it stays and is called Untitled, an empty one without
    // content is dropped, and Next stays without content because it has a title of its own.
    const auto sections = DocxParser::parse(docx(para(longText) + para("  ", "Heading1") + para("content") +
                                                 para("", "Heading1") + para("Next", "Heading2")));
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title.size(), 58);
    EXPECT_TRUE(sections[0].title.endsWith(QChar(0x2026)));
    EXPECT_EQ(sections[1].title, QStringLiteral("Untitled"));
    // The blank heading with nothing under it vanished without taking an id.
    EXPECT_EQ(sections[2].id, QStringLiteral("2"));
    EXPECT_EQ(sections[2].title, QStringLiteral("Next"));
}

// A heading's title is the text of every w:t of its paragraph in order, runs split by their
// attributes and texts nested deeper alike; tabs and breaks are no part of it.
TEST(DocxParser, HeadingTitleJoinsTheTextsOfItsParagraph) {
    // In the first case the text " One" keeps its leading blank though its run does not ask for
    // white space to be preserved. Trimming applies to the joined title and not to the single
    // texts, or "A ", "B" and " C" would close up to ABC.
    const struct {
        const char* what;
        QByteArray inner;
        QString title;
    } cases[] = {
        {"runs of other attributes", "<w:r><w:t>Chap</w:t></w:r>" + run("<w:b/>", "ter") + run("<w:i/>", " One"),
         QStringLiteral("Chapter One")},
        {"a tab and a break between texts", "<w:r><w:t>One</w:t><w:tab/><w:t>Two</w:t><w:br/><w:t>Three</w:t></w:r>",
         QStringLiteral("OneTwoThree")},
        {"a text nested deeper, between runs",
         "<w:r><w:t xml:space=\"preserve\">A </w:t></w:r><w:smartTag><w:r><w:t>B</w:t></w:r></w:smartTag>"
         "<w:r><w:t xml:space=\"preserve\"> C</w:t></w:r>",
         QStringLiteral("A B C")},
        {"trimmed", "<w:r><w:t xml:space=\"preserve\">  Spaced  </w:t></w:r>", QStringLiteral("Spaced")},
        {"references decoded", "<w:r><w:t>Fish &amp; Chips &#x2014; &#169;</w:t></w:r>",
         QStringLiteral("Fish & Chips \u2014 \u00a9")},
    };
    for (const auto& c : cases) {
        // The paragraph after the heading gives the section a content to compare: it must hold
        // body alone, which shows that no part of the title leaks into the text.
        const auto sections = DocxParser::parse(
            docx("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" + c.inner + "</w:p>" + para("body")));
        ASSERT_EQ(sections.size(), 1) << c.what;
        EXPECT_EQ(sections[0].title, c.title) << c.what;
        EXPECT_EQ(sections[0].deltaJson, QStringLiteral(R"([{"insert":"body"},{"insert":"\n"}])")) << c.what;
    }
}

TEST(DocxParser, HeadingLevelsFromStylesIdsAndOutlineLevels) {
    // Maps style ids to heading levels. The word heading may stand inside a longer name, in either
    // case of its first letter, and one digit after it counts: Subheading 2 gives 2, and heading
    // 10 gives 1. Where the name says nothing, the id Heading7 still yields 7. A style without a
    // level is left out of the map, not entered with 0.
    const auto styles = DocxParser::parseHeadingStyles(docx_fixture::stylesXml(
        docx_fixture::style("Custom", "heading 1") + docx_fixture::style("Sub", "Subheading 2") +
        docx_fixture::style("Char", "Heading 1 Char") + docx_fixture::style("Ten", "heading 10") +
        docx_fixture::style("Heading7", "Something") + docx_fixture::style("Body", "Normal")));
    EXPECT_EQ(styles.value(QStringLiteral("Custom")), 1);
    EXPECT_EQ(styles.value(QStringLiteral("Sub")), 2);
    EXPECT_EQ(styles.value(QStringLiteral("Char")), 1);
    EXPECT_EQ(styles.value(QStringLiteral("Ten")), 1);
    EXPECT_EQ(styles.value(QStringLiteral("Heading7")), 7);
    EXPECT_FALSE(styles.contains(QStringLiteral("Body")));

    // A level of nullopt means no heading, while 0 is a value of its own, reached from outline
    // level -1. Outline values count from zero, so 0 gives 1 and 8 gives 9.
    struct Case {
        QByteArray properties;
        std::optional<int> level;
    };
    // Custom is found through the map built above. Heading1 and heading5 are not in it and are
    // read from the id itself, which may start with a capital or a small letter but may not be in
    // capitals throughout or have a blank before the digit. Body has no level, so in the last row
    // the paragraph's outline level 1 decides and gives 2.
    const std::vector<Case> cases = {
        {"<w:pStyle w:val=\"Custom\"/>", 1},
        {"<w:pStyle w:val=\"Heading1\"/>", 1},
        {"<w:pStyle w:val=\"heading5\"/>", 5},
        {"<w:pStyle w:val=\"HEADING1\"/>", std::nullopt},
        {"<w:pStyle w:val=\"Heading 1\"/>", std::nullopt},
        {"<w:outlineLvl w:val=\"0\"/>", 1},
        {"<w:outlineLvl w:val=\"8\"/>", 9},
        {"<w:outlineLvl w:val=\"9\"/>", std::nullopt},
        {"<w:outlineLvl w:val=\"-1\"/>", 0},
        {"<w:outlineLvl/>", std::nullopt},
        {"<w:pStyle w:val=\"Body\"/><w:outlineLvl w:val=\"1\"/>", 2},
    };
    for (const Case& c : cases) {
        // getLevel takes the paragraph element, so the paragraph is the root here and no package
        // is needed. The prefix w is not declared, which XmlDocument has to accept for this to
        // work.
        const XmlDocument doc = XmlDocument::parse(QByteArray("<w:p><w:pPr>" + c.properties + "</w:pPr></w:p>"));
        EXPECT_EQ(DocxParser::getLevel(*doc.root(), styles), c.level) << c.properties.toStdString();
    }

    // Outline level -1 and 9 are body text; 0 opens a chapter.
    const QByteArray outline = "<w:p><w:pPr><w:outlineLvl w:val=\"%1\"/></w:pPr><w:r><w:t>T</w:t></w:r></w:p>";
    // replace changes the array it is called on, so each paragraph starts from a fresh copy of the
    // pattern. The three paragraphs after the chapter heading must stay in its section, as a, T
    // and T.
    const auto sections =
        DocxParser::parse(docx(QByteArray(outline).replace("%1", "0") + para("a") +
                               QByteArray(outline).replace("%1", "9") + QByteArray(outline).replace("%1", "-1")));
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].kind, SectionKind::chapter);
    EXPECT_EQ(sections[0].deltaJson,
              QStringLiteral(
                  R"([{"insert":"a"},{"insert":"\n"},{"insert":"T"},{"insert":"\n"},{"insert":"T"},{"insert":"\n"}])"));

    // A styles part naming "heading 1" makes its paragraphs chapters whatever the id.
    const auto styled =
        DocxParser::parse(docx(para("Title", "Custom") + para("text"), docx_fixture::style("Custom", "heading 1")));
    ASSERT_EQ(styled.size(), 1);
    EXPECT_EQ(styled[0].kind, SectionKind::chapter);
}

TEST(DocxParser, RunFlagsInOrderWithOffMeaningOff) {
    // attributes is the exact JSON object expected, or null when the insert must carry no
    // attributes key. Key order matters to the comparison: bold, italic, underline, strike,
    // whatever the order of the elements in the run.
    struct Case {
        QByteArray properties;
        const char* attributes;
    };
    // An element without a value switches its flag on; false, 0 and off switch it off. The value
    // of an underline names a line style instead: none means no underline, while wave and double
    // both become a plain true. Double strike and capitals are dropped.
    const std::vector<Case> cases = {
        {"", nullptr},
        {"<w:b/>", R"({"bold":true})"},
        {"<w:b w:val=\"false\"/>", nullptr},
        {"<w:b w:val=\"0\"/>", nullptr},
        {"<w:b w:val=\"off\"/>", nullptr},
        {"<w:b w:val=\"on\"/>", R"({"bold":true})"},
        {"<w:i/><w:b/>", R"({"bold":true,"italic":true})"},
        {"<w:u/>", R"({"underline":true})"},
        {"<w:u w:val=\"none\"/>", nullptr},
        {"<w:u w:val=\"wave\"/>", R"({"underline":true})"},
        {"<w:strike/><w:u w:val=\"double\"/><w:i w:val=\"1\"/><w:b w:val=\"true\"/>",
         R"({"bold":true,"italic":true,"underline":true,"strike":true})"},
        {"<w:dstrike/><w:caps/>", nullptr},
    };
    for (const Case& c : cases) {
        const QString expected =
            c.attributes
                ? QStringLiteral(R"([{"insert":"x","attributes":%1},{"insert":"\n"}])").arg(QLatin1String(c.attributes))
                : QStringLiteral(R"([{"insert":"x"},{"insert":"\n"}])");
        EXPECT_EQ(deltaOfOneParagraph(run(c.properties, "x")), expected) << c.properties.toStdString();
    }
}

TEST(DocxParser, ParagraphContentLinksRevisionsBreaksAndTabs) {
    // Link text and inserted text are kept without their wrappers and deleted text is left out.
    // The two remaining runs have equal attributes and so are joined.
    EXPECT_EQ(deltaOfOneParagraph("<w:hyperlink r:id=\"x\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
                                  "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"
                                  "<w:ins><w:r><w:t> added</w:t></w:r></w:ins>"),
              QStringLiteral(R"([{"insert":"link added"},{"insert":"\n"}])"));
    // A break counts as text, so a paragraph holding just a page break is not empty: one line feed
    // comes from the break, the second is the paragraph's line end.
    EXPECT_EQ(deltaOfOneParagraph("<w:r><w:br w:type=\"page\"/></w:r>"),
              QStringLiteral(R"([{"insert":"\n"},{"insert":"\n"}])"));
    // A tab between words stays a tab; runs with equal attributes are one insert.
    EXPECT_EQ(deltaOfOneParagraph("<w:r><w:t>one</w:t><w:tab/><w:t>two</w:t></w:r>"),
              QStringLiteral(R"([{"insert":"one\ttwo"},{"insert":"\n"}])"));
    // Empty paragraphs vanish.
    const auto sections = DocxParser::parse(docx(para("a") + "<w:p/>" + para("b")));
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].deltaJson,
              QStringLiteral(R"([{"insert":"a"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"}])"));
}

TEST(DocxParser, TableCellsAreReadInOrder) {
    // The second cell holds a paragraph and then another table, so the reader has to descend
    // through a cell without changing the order. Rows and cells leave no trace in the delta; their
    // paragraphs become ordinary lines.
    const QByteArray table = "<w:tbl><w:tblPr/><w:tr><w:tc>" + para("cell 1") + "</w:tc><w:tc>" + para("cell 2") +
                             "<w:tbl><w:tr><w:tc>" + para("nested") + "</w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>";
    const auto sections = DocxParser::parse(docx(para("before") + table + para("after")));
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].deltaJson,
              QStringLiteral(R"([{"insert":"before"},{"insert":"\n"},{"insert":"cell 1"},{"insert":"\n"},)"
                             R"({"insert":"cell 2"},{"insert":"\n"},{"insert":"nested"},{"insert":"\n"},)"
                             R"({"insert":"after"},{"insert":"\n"}])"));
}

TEST(DocxParser, MatchesBodyAndTextByPrefixedNameOthersByLocalName) {
    // Body and text elements under another prefix are not found; runs and paragraphs are.
    std::vector<zip_fixture::Entry> entries = {
        {"word/document.xml", docx_fixture::documentXml("<x:p><x:r><x:t>hidden</x:t></x:r></x:p>", "x")}};
    // The document part exists, but its elements carry the prefix x, so parse reports a missing
    // body instead of returning an empty list.
    EXPECT_TRUE(errorOf(zip_fixture::build(entries)).contains(u"no body"));
    // The first run, its properties and its text carry the prefix q and are read like their w
    // counterparts, so local comes out bold. The plain run after it stays a separate insert
    // because its attributes differ.
    const auto sections =
        DocxParser::parse(docx("<w:p><q:r><q:rPr><q:b/></q:rPr><q:t>local</q:t></q:r><w:r><w:t>!</w:t></w:r></w:p>"));
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].deltaJson,
              QStringLiteral(R"([{"insert":"local","attributes":{"bold":true}},{"insert":"!"},{"insert":"\n"}])"));
}

TEST(DocxParser, CountsInUtf16) {
    // Both counts are derived from deltaJson, so no parse is needed. Line ends separate words but
    // are not counted as characters: 5 for hello, 3 for one and 6 for " three" make 14.
    DocxSection section;
    section.deltaJson =
        QStringLiteral(R"([{"insert":"hello"},{"insert":"\n"},{"insert":"one"},{"insert":" three"},{"insert":"\n"}])");
    EXPECT_EQ(section.wordCount(), 3);
    EXPECT_EQ(section.charCount(), 14);
    section.deltaJson = QStringLiteral(R"([{"insert":"😀 é"},{"insert":{"image":"x"}},{"insert":"\n"}])");
    // The emoji is a surrogate pair and counts 2, the blank and the é count 1 each, which makes 4.
    // The image insert holds an object and not a string, and adds nothing to either count.
    EXPECT_EQ(section.wordCount(), 2);
    EXPECT_EQ(section.charCount(), 4);
    section.deltaJson = QStringLiteral("not json");
    EXPECT_EQ(section.wordCount(), 0);
    EXPECT_EQ(section.charCount(), 0);
}

TEST(DocxParser, StylesPartMissingOrDamagedStillReadsTheDocument) {
    const QByteArray body = para("One", "Heading1") + para("text");
    // The null array stands for a package without the part, the other for a part cut off inside a
    // tag. In both cases the level has to come from the id Heading1 alone.
    for (const QByteArray& styles : {QByteArray(), QByteArray("<w:style w:styleId=")}) {
        std::vector<zip_fixture::Entry> entries = {{"word/document.xml", docx_fixture::documentXml(body)}};
        if (!styles.isNull()) entries.push_back({"word/styles.xml", styles});
        const auto sections = DocxParser::parse(zip_fixture::build(entries));
        ASSERT_EQ(sections.size(), 1);
        EXPECT_EQ(sections[0].kind, SectionKind::chapter);
    }
}

// List paragraphs keep their list on their line end: numbered or bulleted by the numbering part's
// format for their level, from their own numbering or their style's, nested by level. Numbering 0,
// the format "none" and headings are no list; without a numbering part a list shows bullets.
TEST(DocxParser, ListParagraphsBecomeListLines) {
    // An empty argument leaves its element out. The level sits inside the numbering element, so a
    // level given without a number is dropped as well.
    auto listed = [](const QByteArray& text, const QByteArray& numId, const QByteArray& level = {},
                     const QByteArray& styleId = {}) {
        const QByteArray style = styleId.isEmpty() ? QByteArray() : "<w:pStyle w:val=\"" + styleId + "\"/>";
        const QByteArray ilvl = level.isEmpty() ? QByteArray() : "<w:ilvl w:val=\"" + level + "\"/>";
        const QByteArray num = numId.isEmpty() ? QByteArray()
                                               : "<w:numPr>" + ilvl + "<w:numId w:val=\"" + numId + "\"/></w:numPr>";
        return "<w:p><w:pPr>" + style + num + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    // Rope, tarred and Last share numbering 1 and differ by level. Oars has no numbering of its
    // own and gets number 2 through its style. Nets names no level and is read at level 0. Cove
    // has both a number and a heading style; the heading wins, so it opens the second section.
    const QByteArray body = para("Chapter", "Heading1") + para("Pack:") + listed("Rope", "1", "0") +
                            listed("tarred", "1", "1") + listed("Oars", {}, {}, "ListBullet") + listed("Nets", "4") +
                            listed("Quiet", "3") + listed("Plain", "0") + listed("Cove", "1", {}, "Heading2") +
                            listed("Last", "1", "2");
    const QByteArray styles = docx_fixture::style("Heading1", "heading 1") + docx_fixture::style("Heading2", "heading 2") +
                              "<w:style w:type=\"paragraph\" w:styleId=\"ListBullet\"><w:name w:val=\"List Bullet\"/>"
                              "<w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style>";
    // A w:num points to an abstract definition by id, which holds a format for each level. Numbers
    // 2 and 4 share definition 11, a bullet, but number 4 overrides level 0 with upperLetter, so
    // Nets comes out ordered while Oars stays a bullet. Decimal, roman and letter formats become
    // ordered alike; the kind of numeral is not kept.
    const QByteArray numbering =
        "<?xml version=\"1.0\"?><w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:abstractNum w:abstractNumId=\"10\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl><w:lvl w:ilvl=\"2\"><w:numFmt w:val=\"lowerRoman\"/>"
        "</w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"11\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"12\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"none\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"10\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"11\"/></w:num>"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"12\"/></w:num>"
        "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"11\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
        "<w:numFmt w:val=\"upperLetter\"/></w:lvl></w:lvlOverride></w:num></w:numbering>";
    const QByteArray file = zip_fixture::build({{"word/document.xml", docx_fixture::documentXml(body)},
                                                {"word/styles.xml", docx_fixture::stylesXml(styles)},
                                                {"word/numbering.xml", numbering}});
    const auto sections = DocxParser::parse(file);
    ASSERT_EQ(sections.size(), 2);
    // The list attribute sits on the line end and not on the text. At level 0 indent is left out,
    // as Rope shows against tarred.
    EXPECT_EQ(sections[0].deltaJson.toStdString(),
              R"([{"insert":"Pack:"},{"insert":"\n"},)"
              R"({"insert":"Rope"},{"insert":"\n","attributes":{"list":"ordered"}},)"
              R"({"insert":"tarred"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
              R"({"insert":"Oars"},{"insert":"\n","attributes":{"list":"bullet"}},)"
              R"({"insert":"Nets"},{"insert":"\n","attributes":{"list":"ordered"}},)"
              R"({"insert":"Quiet"},{"insert":"\n"},{"insert":"Plain"},{"insert":"\n"}])");
    EXPECT_EQ(sections[1].title, QStringLiteral("Cove"));
    EXPECT_EQ(sections[1].deltaJson.toStdString(),
              R"([{"insert":"Last"},{"insert":"\n","attributes":{"list":"ordered","indent":2}}])");
    // The seven are Pack:, Rope, tarred, Oars, Nets, Quiet and Plain; the title Chapter is not
    // counted.
    EXPECT_EQ(sections[0].wordCount(), 7);

    // No numbering part: the list still shows, as bullets.
    const auto bare = DocxParser::parse(docx(listed("Rope", "1", "0")));
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].deltaJson.toStdString(), R"([{"insert":"Rope"},{"insert":"\n","attributes":{"list":"bullet"}}])");
}

// A paragraph without text leaves nothing to hold, so the list is empty and does not contain a
// section with a bare line end.
TEST(DocxParser, EmptyDocumentGivesNoSections) { EXPECT_TRUE(DocxParser::parse(docx("<w:p/><w:sectPr/>")).isEmpty()); }

TEST(DocxParser, ForeignDamagedAndHostileFilesGiveTheirError) {
    // ZIP keeps its directory at the end of the file, so the first half of this archive lacks it
    // and is refused as no archive at all.
    const QByteArray good = docx(QByteArray(para("Some text in the document. ")).repeated(50));
    // Entity c stands for ten b, b for ten a and a for ten letters, 1000 characters in full. That
    // is little, so the case does not rest on a size limit: the declaration itself is the expected
    // reason.
    QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file must exist with its content written out and closed, so that the entity below points
    // at something readable. Otherwise the check that its text stays out of the messages would
    // prove nothing.
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-LOCAL-FILE");
    secret.close();
    const QByteArray xxe =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file://" + secret.fileName().toUtf8() +
        "\">]><w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // Two rows fail although word/document.xml is sound: a declaration in the styles part is an
    // error, where plain damage there is tolerated, and an entry name with two dots spoils the
    // package even though the reader needs no such part. The last row holds 32 MiB of blanks,
    // which pack down far beyond the 200 times named in the message.
    const std::vector<Case> cases = {
        {"renamed PDF", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n"),
         "not a ZIP archive"},
        {"cut in half", good.left(good.size() / 2), "not a ZIP archive"},
        {"renamed ODT",
         zip_fixture::build({{"mimetype", "application/vnd.oasis.opendocument.text", false},
                             {"content.xml", "<office:document-content/>"}}),
         "no word/document.xml"},
        {"not well-formed", zip_fixture::build({{"word/document.xml", "<w:document><w:body><w:p></w:body>"}}),
         "damaged"},
        {"billion laughs", zip_fixture::build({{"word/document.xml", laughs}}), "document type declaration"},
        {"external entity", zip_fixture::build({{"word/document.xml", xxe}}), "document type declaration"},
        {"doctype in styles",
         zip_fixture::build({{"word/document.xml", docx_fixture::documentXml(para("a"))},
                             {"word/styles.xml", "<!DOCTYPE x><w:styles/>"}}),
         "word/styles.xml"},
        {"zip slip",
         zip_fixture::build({{"word/document.xml", docx_fixture::documentXml(para("a"))}, {"../../evil", "x"}}),
         "\"..\""},
        {"bomb", zip_fixture::build({{"word/document.xml", QByteArray(32 << 20, ' ')}}), "200 times"},
    };
    for (const Case& c : cases) {
        const QString error = errorOf(c.bytes);
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(u"SECRET-LOCAL-FILE"));
    }
}

// With pandoc at hand, the text read equals pandoc's plain text of the same document, apart from
// what this reader carries differently (headings become titles, strike-through is an attribute).
TEST(DocxParser, AgreesWithPandocOnAPandocDocument) {
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty()) GTEST_SKIP() << "pandoc is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString md = dir.filePath(QStringLiteral("in.md"));
    const QString out = dir.filePath(QStringLiteral("out.docx"));
    QFile file(md);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "# Chapter One\n\nIt was a *dark* and **stormy** night.\n\nThe rain fell ~~softly~~.\n\n"
        "## A scene\n\nShe said \xe2\x80\x9chello\xe2\x80\x9d to the caf\xc3\xa9.\n\n# Chapter Two\n\nThe end.\n");
    file.close();
    QProcess convert;
    convert.start(pandoc, {md, QStringLiteral("-o"), out});
    // waitForFinished also gives false when the program could not be started. The exit code then
    // tells a failed conversion from a good one before the file is opened.
    ASSERT_TRUE(convert.waitForFinished(60'000));
    ASSERT_EQ(convert.exitCode(), 0);
    QFile docxFile(out);
    ASSERT_TRUE(docxFile.open(QIODevice::ReadOnly));
    const auto sections = DocxParser::parse(docxFile.readAll());
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title, QStringLiteral("Chapter One"));
    EXPECT_EQ(sections[0].kind, SectionKind::chapter);
    EXPECT_EQ(sections[1].kind, SectionKind::scene);
    QString ours;
    for (const auto& s : sections) ours += delta_text::joinedText(s.deltaJson).value_or(QString());
    QProcess plain;
    plain.start(pandoc, {out, QStringLiteral("-t"), QStringLiteral("plain"), QStringLiteral("--wrap=none")});
    ASSERT_TRUE(plain.waitForFinished(60'000));
    QString theirs = QString::fromUtf8(plain.readAllStandardOutput());
    // Headings are titles here, not text; strike-through is an attribute here, tildes there.
    theirs.remove(QStringLiteral("~~"));
    // Titles are taken out together with the blank line that follows them in the plain output, so
    // the same words inside a sentence would stay.
    for (const auto& s : sections) theirs.remove(s.title + QStringLiteral("\n\n"));
    // simplified turns each run of white space into one blank, since line ends and blank lines are
    // laid out differently on the two sides.
    EXPECT_EQ(ours.simplified().toStdString(), theirs.simplified().toStdString());
}

// A document written by LibreOffice, when it is installed: headings by its own style names,
// emphasis by its own run properties.
TEST(DocxParser, ReadsADocumentWrittenByLibreOffice) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile html(dir.filePath(QStringLiteral("book.html")));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write(
        "<html><body><h1>Chapter One</h1><p>It was a <b>dark</b> and <i>stormy</i> night.</p>"
        "<h2>A scene</h2><p>The end.</p></body></html>");
    html.close();
    QProcess convert;
    // A profile inside the temporary directory keeps the conversion apart from the user's settings
    // and from a LibreOffice already running. The output is named after the input, so book.html
    // becomes book.docx in the output directory.
    convert.start(
        soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                  QStringLiteral("--outdir"), dir.path(), html.fileName()});
    ASSERT_TRUE(convert.waitForFinished(120'000));
    QFile docxFile(dir.filePath(QStringLiteral("book.docx")));
    ASSERT_TRUE(docxFile.open(QIODevice::ReadOnly)) << "soffice wrote no document";
    const auto sections = DocxParser::parse(docxFile.readAll());
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, QStringLiteral("Chapter One"));
    EXPECT_EQ(sections[0].kind, SectionKind::chapter);
    // Looks for the bold insert alone, as the rest of the delta may vary with the runs that
    // LibreOffice writes.
    EXPECT_TRUE(sections[0].deltaJson.contains(QStringLiteral(R"({"insert":"dark","attributes":{"bold":true}})")))
        << sections[0].deltaJson.toStdString();
    EXPECT_EQ(sections[1].title, QStringLiteral("A scene"));
    EXPECT_EQ(sections[1].kind, SectionKind::scene);
}
