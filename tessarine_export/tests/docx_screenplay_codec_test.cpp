/*
 * Tests the DOCX codec in both directions: hand-written document XML is decoded, and scripts are
 * encoded, checked by fragments of their XML and read back. Most results are compared as one
 * string made of every block's id, type and text, so a single check covers order, numbering and
 * typing. Decoded blocks get new ids, docx-1, docx-2 and so on, so scripts that come back are
 * compared by that string or by single fields and not as whole documents.
 */
#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_emphasis.h"

#include "common/zip_writer.h"

#include "script_test_support.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

// The paragraphs go in as they are, so callers pass finished XML with its entities already
// escaped.
QString docxBody(const QString& paragraphs) {
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           u"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"_s +
           paragraphs + u"</w:body></w:document>"_s;
}

// An empty style leaves out w:pPr altogether, which makes a paragraph without a style and not one
// with an empty style name.
QString docxPara(const QString& style, const QString& text) {
    const QString pPr = style.isEmpty() ? QString() : u"<w:pPr><w:pStyle w:val=\""_s + style + u"\"/></w:pPr>"_s;
    return u"<w:p>"_s + pPr + u"<w:r><w:t>"_s + text + u"</w:t></w:r></w:p>"_s;
}

// A refused document is reported as a failure with its error, and an empty script is returned so
// that the calling test can go on without reading an empty optional.
ScriptDocument docxReadXml(const QString& xml) {
    QString error;
    auto doc = DocxScreenplayCodec::decodeXml(xml, &error);
    EXPECT_TRUE(doc.has_value()) << error.toStdString();
    return doc.value_or(ScriptDocument());
}

// One action block with the text Rain. gives "docx-1 action:Rain."; further blocks follow after a
// bar. Line breaks in a text stay as they are.
QString docxShape(const ScriptDocument& doc) {
    QStringList parts;
    for (const auto& b : doc.blocks()) parts << b.id() + u' ' + scriptElementTypeName(b.type()) + u':' + b.text();
    return parts.join(u'|');
}

}  // namespace

// The text is stronger than the style: "INT. HALL" is a scene heading even in a Dialogue
// paragraph, and so is the lower-case "i/e car" in an Action one. INT must stand as a word of its
// own, so "INTO THE WOODS" stays action. Among the styles, DialogueCue has to be a character and
// not dialogue, while near misses such as CueLine and Dialog fall back to action.
TEST(DocxScreenplayDecode, TypeFromStyleAndText) {
    struct Case {
        QString style;
        QString text;
        T type;
    } cases[] = {
        {u"Heading1"_s, u"Night falls"_s, T::sceneHeading},
        {u""_s, u"EXT. ROOF"_s, T::sceneHeading},
        {u"Dialogue"_s, u"INT. HALL"_s, T::sceneHeading},
        {u""_s, u"INTO THE WOODS"_s, T::action},
        {u"SceneHeading"_s, u"x"_s, T::sceneHeading},
        {u"DialogueCue"_s, u"MARA"_s, T::character},
        {u"Cue"_s, u"MARA"_s, T::character},
        {u"CueLine"_s, u"MARA"_s, T::action},
        {u"Dialog"_s, u"Hi."_s, T::action},
        {u"ParentheticalLine"_s, u"(beat)"_s, T::parenthetical},
        {u"Character"_s, u"JO"_s, T::character},
        {u"Dialogue"_s, u"Hi."_s, T::dialogue},
        {u"TRANSITION"_s, u"CUT TO:"_s, T::transition},
        {u"Normal"_s, u"Rain."_s, T::action},
        {u"Action"_s, u"i/e car"_s, T::sceneHeading},
    };
    for (const auto& c : cases) {
        const auto doc = docxReadXml(docxBody(docxPara(c.style, c.text)));
        // ASSERT leaves the test here on a wrong count, before blocks()[0] is read.
        ASSERT_EQ(doc.blocks().size(), 1) << c.style.toStdString();
        EXPECT_EQ(doc.blocks()[0].type(), c.type) << c.style.toStdString() << " / " << c.text.toStdString();
    }
}

TEST(DocxScreenplayDecode, ParagraphsAndIds) {
    // Paragraphs that are empty or hold only spaces make no block and use up no number, so B is
    // docx-2 although it is the fourth paragraph. The tab adds nothing to the text: " Ra", "i" and
    // "n. " join to "Rain.".
    const QString xml =
        docxBody(docxPara({}, u"A"_s) + docxPara({}, u"   "_s) + u"<w:p/>"_s + docxPara({}, u"B"_s) +
                 // Three runs, a tab between; the text is trimmed.
                 u"<w:p><w:r><w:t xml:space=\"preserve\"> Ra</w:t></w:r><w:r><w:tab/><w:t>i</w:t></w:r>"
                 u"<w:r><w:t>n. </w:t></w:r></w:p>"
                 // A style without w:val falls back to val; the first non-empty one counts.
                 u"<w:p><w:pPr><w:pStyle/><w:pStyle val=\"Character\"/></w:pPr><w:r><w:t>JO</w:t></w:r></w:p>"
                 u"<w:p><w:r><w:t>x &amp; &lt;y&gt; \"z\"</w:t></w:r></w:p>"_s);
    EXPECT_EQ(docxShape(docxReadXml(xml)),
              u"docx-1 action:A|docx-2 action:B|docx-3 action:Rain.|docx-4 character:JO|docx-5 action:x & <y> \"z\""_s);
    // A body without paragraphs is a valid, empty script and not an error.
    EXPECT_EQ(docxReadXml(docxBody({})), ScriptDocument());
}

// The writer puts line breaks as break elements; they read back as line breaks. Page and
// column breaks are no part of the text.
TEST(DocxScreenplayDecode, BreaksAndNestedParagraphs) {
    // Only the plain break between One and two survives: the page break leaves "twothree", and the
    // break at the end is trimmed away. The outer paragraph of the second pair has no style of its
    // own, so it takes Character from the paragraph nested in it, and it comes before that one in
    // block order.
    const QString xml = docxBody(
        u"<w:p><w:r><w:t>One</w:t><w:br/><w:t>two</w:t><w:br w:type=\"page\"/><w:t>three</w:t>"
        u"<w:br/></w:r></w:p>"
        u"<w:p><w:r><w:t>Outer </w:t></w:r><w:r><w:txbxContent>"
        u"<w:p><w:pPr><w:pStyle w:val=\"Character\"/></w:pPr><w:r><w:t>BOX</w:t></w:r></w:p>"
        u"</w:txbxContent></w:r></w:p>"_s);
    // A paragraph in a text box is one of its own and also counts for the paragraph around it.
    EXPECT_EQ(docxShape(docxReadXml(xml)),
              u"docx-1 action:One\ntwothree|docx-2 character:Outer BOX|docx-3 character:BOX"_s);
}

TEST(DocxScreenplayDecode, RefusedXml) {
    for (const QString& xml :
         {u"<w:document>"_s, u"not xml"_s, u"<!DOCTYPE d [<!ENTITY e \"x\">]><d><p><t>&e;</t></p></d>"_s}) {
        QString error;
        EXPECT_FALSE(DocxScreenplayCodec::decodeXml(xml, &error).has_value()) << xml.toStdString();
        // A refusal must also say why, since the caller gets no other sign of the cause.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DocxScreenplayEncode, Parts) {
    const ScriptDocument doc(
        ScriptFormatProfile::stage,
        {block(u"a"_s, T::sceneHeading, u"INT. A"_s), block(u"b"_s, T::action, u"Rain &\nsnow <\"x\">"_s),
         block(u"c"_s, T::songLyric, u"la"_s), block(u"d"_s, T::dialogue, u""_s)});
    // The parts come as an ordered list of names and bytes. The indexes 0, 3, 4 and 5 used below
    // rest on the order that the next check fixes.
    const auto parts = DocxScreenplayCodec::packageParts(doc, u"A & B's"_s);
    QStringList names;
    for (const auto& [name, bytes] : parts) names << name;
    EXPECT_EQ(names, (QStringList{u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"word/_rels/document.xml.rels"_s,
                                  u"word/document.xml"_s, u"word/styles.xml"_s, u"docProps/core.xml"_s}));
    const QString types = QString::fromUtf8(parts[0].second);
    EXPECT_TRUE(types.contains(
        u"<Override PartName=\"/word/styles.xml\" "
        u"ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"_s));
    const QString main = QString::fromUtf8(parts[3].second);
    EXPECT_TRUE(main.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"_s));
    // A line break in the text splits it into two w:t elements with a w:br between them, all in
    // one run. The spacing is in twentieths of a point, so 240 is 12 points, the same as the font
    // size of 24 half-points checked in the styles.
    EXPECT_TRUE(main.contains(
        u"<w:p><w:pPr><w:pStyle w:val=\"Action\"/><w:spacing w:before=\"240\"/></w:pPr><w:r>"
        u"<w:t xml:space=\"preserve\">Rain &amp;</w:t>"
        u"<w:br/><w:t xml:space=\"preserve\">snow &lt;&quot;x&quot;&gt;</w:t></w:r></w:p>"_s))
        << main.toStdString();
    EXPECT_TRUE(main.contains(u"<w:pStyle w:val=\"SceneHeading\"/>"_s));
    // A block with empty text is still written, with an empty w:t. Reading drops it again, which
    // is why four blocks go in and three come back at the end of this test.
    EXPECT_TRUE(main.contains(
        u"<w:pStyle w:val=\"Dialogue\"/><w:spacing w:before=\"240\"/></w:pPr><w:r><w:t xml:space=\"preserve\"></w:t>"_s));
    // The title page comes first, and the script starts on a page of its own.
    EXPECT_TRUE(main.contains(u"<w:pStyle w:val=\"TitleTitle\"/></w:pPr><w:r><w:t xml:space=\"preserve\">A &amp; B's"_s));
    // The break belongs to the first script paragraph and not to the title page, and the space
    // above is 0 because that paragraph opens a page.
    EXPECT_TRUE(main.contains(u"<w:pStyle w:val=\"SceneHeading\"/><w:pageBreakBefore/><w:spacing w:before=\"0\"/>"_s));
    // The section properties have to be the last element in the body.
    EXPECT_TRUE(main.endsWith(u"w:gutter=\"0\"/></w:sectPr></w:body></w:document>\n"_s));
    const QString styles = QString::fromUtf8(parts[4].second);
    EXPECT_TRUE(styles.contains(
        u"<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Action\"><w:name w:val=\"Action\"/>"_s));
    EXPECT_TRUE(styles.contains(u"<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/><w:sz w:val=\"24\"/>"_s));
    // The indents are in twentieths of a point as well: 1440 is one inch on the left and 2160 is
    // one and a half inches on the right.
    EXPECT_TRUE(styles.contains(
        u"w:styleId=\"Dialogue\"><w:name w:val=\"Dialogue\"/><w:qFormat/><w:pPr><w:ind w:left=\"1440\" w:right=\"2160\"/>"_s));
    EXPECT_LT(styles.indexOf(u"\"Action\""_s), styles.indexOf(u"\"SceneHeading\""_s));
    const QString core = QString::fromUtf8(parts[5].second);
    EXPECT_TRUE(core.contains(u"<dc:title>A &amp; B's</dc:title><dc:creator>Tessarine</dc:creator>"_s));
    // An empty title still gives the title element, with nothing in it.
    EXPECT_TRUE(QString::fromUtf8(DocxScreenplayCodec::packageParts(ScriptDocument(), QString())[5].second)
                    .contains(u"<dc:title></dc:title>"_s));

    // Every part reads as XML; the main part reads back as the script.
    for (const auto& [name, bytes] : parts) {
        // decodeXml also returns a value for parts that hold no script paragraphs, so here it
        // serves as a check that each part is well formed.
        QString error;
        EXPECT_TRUE(DocxScreenplayCodec::decodeXml(QString::fromUtf8(bytes), &error).has_value()) << name.toStdString();
    }
    // The title page leaves no block behind. The song lyric comes back as action, so its type does
    // not survive the trip.
    EXPECT_EQ(docxShape(docxReadXml(main)),
              u"docx-1 sceneHeading:INT. A|docx-2 action:Rain &\nsnow <\"x\">|docx-3 action:la"_s);
}

TEST(DocxScreenplayEncode, ForbiddenCharactersAreDropped) {
    // U+0001, the form feed U+000C and a low surrogate without its partner must go, while the
    // clapper board, a complete surrogate pair, must stay. The lone surrogate is added as a QChar
    // because a string literal cannot hold one.
    const ScriptDocument doc(ScriptFormatProfile::screen,
                             {block(u"a"_s, T::action, u"a\u0001b"_s + QChar(char16_t(0xdc00)) + u"c🎬\u000c"_s)});
    const auto parts = DocxScreenplayCodec::packageParts(doc, u"t\u0007"_s);
    EXPECT_EQ(docxShape(docxReadXml(QString::fromUtf8(parts[3].second))), u"docx-1 action:abc🎬"_s);
    EXPECT_TRUE(QString::fromUtf8(parts[5].second).contains(u"<dc:title>t</dc:title>"_s));
}

TEST(DocxScreenplayArchive, WrittenPackageReadsBack) {
    // Two types change on the way. The shot comes back as action, and the act becomes a scene
    // heading because its text begins with "ext.", which outweighs the style.
    const ScriptDocument doc(
        ScriptFormatProfile::screen,
        {block(u"a"_s, T::sceneHeading, u"INT. A"_s), block(u"b"_s, T::character, u"MARA"_s),
         block(u"c"_s, T::parenthetical, u"(beat)"_s), block(u"d"_s, T::dialogue, u"Hi & <bye>."_s),
         block(u"e"_s, T::transition, u"CUT TO:"_s), block(u"f"_s, T::shot, u"ANGLE"_s),
         block(u"g"_s, T::act, u"ext. act two"_s), block(u"h"_s, T::action, u"Rain.\nSnow."_s)});
    QString error;
    // No title fields are asked for here, and the title page must still stay out of the blocks.
    const auto back = DocxScreenplayCodec::decode(DocxScreenplayCodec::encode(doc, u"Pilot"_s), &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_EQ(docxShape(*back),
              u"docx-1 sceneHeading:INT. A|docx-2 character:MARA|docx-3 parenthetical:(beat)|"
              u"docx-4 dialogue:Hi & <bye>.|docx-5 transition:CUT TO:|docx-6 action:ANGLE|"
              u"docx-7 sceneHeading:ext. act two|docx-8 action:Rain.\nSnow."_s);
}

TEST(DocxScreenplayArchive, OddArchives) {
    // Builds an archive with a single entry, so the other parts of a real package are absent and
    // decoding must manage with the main part alone.
    const auto zip = [](const QByteArray& main, const char* name = "word/document.xml") {
        ZipWriter writer;
        writer.add(name, main);
        return writer.finish();
    };
    QString error;
    EXPECT_FALSE(DocxScreenplayCodec::decode("not a zip", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the message of the previous refusal cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(DocxScreenplayCodec::decode(zip("<w:document><w:body>"), &error).has_value());
    EXPECT_TRUE(error.contains(u"line"_s)) << error.toStdString();
    // No main part: an empty script, not an error.
    EXPECT_EQ(DocxScreenplayCodec::decode(zip("<x/>", "word/other.xml")), ScriptDocument());
    // Malformed UTF-8 becomes replacement characters.
    const auto odd =
        DocxScreenplayCodec::decode(zip(docxBody(docxPara({}, u"caf"_s)).toUtf8().replace("caf", "caf\xff")));
    // The byte 0xFF occurs nowhere in valid UTF-8. It is put in after toUtf8(), since a QString
    // could not carry it through the conversion.
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(docxShape(*odd), u"docx-1 action:caf\uFFFD"_s);
}

// Laid out as a screenplay: no blank line inside a speech, page breaks where the paginator puts
// them, styles as run properties, and the title page read back as such.
TEST(DocxScreenplayEncode, ScreenplayLayoutStylesAndTitlePage) {
    // These three blocks and the speech after them take indexes 0 to 3, so the action numbered i
    // lands at index 4 + i.
    ScriptBlocks blocks{block(u"h"_s, T::sceneHeading, u"INT. A"_s), block(u"c"_s, T::character, u"MARA"_s),
                        block(u"p"_s, T::parenthetical, u"(low)"_s)};
    // Emphasis ranges leave out their end: in "Hi there." 0 to 2 covers "Hi" and 3 to 8 covers
    // "there", so the space and the full stop stay plain.
    blocks.append(ScriptBlock(u"d"_s, T::dialogue, u"Hi there."_s,
                              withEmphasis({}, {{0, 2, kBold}, {3, 8, kItalic | kUnderline}})));
    for (int i = 0; i < 30; ++i) blocks.append(block(u"a"_s + QString::number(i), T::action, u"Rain."_s));
    const ScriptDocument doc(ScriptFormatProfile::screen, blocks);
    const ScriptTitleFields title{{u"Title"_s, u"GULL ROCK"_s}, {u"Author"_s, u"Ana"_s}, {u"Contact"_s, u"a\nb"_s}};
    const QString main = QString::fromUtf8(DocxScreenplayCodec::packageParts(doc, title)[3].second);
    EXPECT_TRUE(main.contains(u"<w:pStyle w:val=\"Parenthetical\"/><w:spacing w:before=\"0\"/>"_s));
    EXPECT_TRUE(main.contains(u"<w:pStyle w:val=\"Dialogue\"/><w:spacing w:before=\"0\"/>"_s));
    EXPECT_TRUE(main.contains(u"<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Hi</w:t></w:r>"_s));
    EXPECT_TRUE(main.contains(
        u"<w:r><w:rPr><w:i/><w:u w:val=\"single\"/></w:rPr><w:t xml:space=\"preserve\">there</w:t></w:r>"_s));
    // The title page, then page 1 (heading, speech, 25 actions: 55 lines), page 2 from action 25.
    EXPECT_EQ(main.count(u"<w:pageBreakBefore/>"_s), 2);
    // The second break is on an ordinary action paragraph. It replaces the usual space above with
    // 0, as at the start of page 1.
    EXPECT_TRUE(main.contains(u"<w:pStyle w:val=\"Action\"/><w:pageBreakBefore/><w:spacing w:before=\"0\"/></w:pPr><w:r>"
                              u"<w:t xml:space=\"preserve\">Rain.</w:t></w:r></w:p>"_s));
    EXPECT_EQ(ScreenplayPaginator::paginate(doc).size(), 2u);
    // The heading, a blank line and three lines of speech make 5, and 25 actions with a blank line
    // before each make 50, which fills the 55 lines. The next action is number 25, at index 4 + 25
    // = 29.
    EXPECT_EQ(ScreenplayPaginator::paginate(doc)[1].firstBlock, 29u);

    ScriptTitleFields readTitle;
    QString error;
    const auto back = DocxScreenplayCodec::decode(DocxScreenplayCodec::encode(doc, title), &error, &readTitle);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    // The fields must return in their order, and the contact keeps its line break.
    EXPECT_EQ(readTitle, title);
    EXPECT_EQ(back->blocks().size(), doc.blocks().size());
    EXPECT_EQ(back->blocks()[3].text(), u"Hi there."_s);
    // The runs in the document XML are turned back into the same ranges, so emphasis survives
    // although the text was cut into several runs.
    EXPECT_EQ(emphasisOf(back->blocks()[3]), (EmphasisRuns{{0, 2, kBold}, {3, 8, kItalic | kUnderline}}));
}
