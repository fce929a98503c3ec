/*
 * Runs RTF sources through RtfToRich and checks either the Delta text that convert returns or the
 * section list that sections returns. Deltas are compared as whole strings, so the order of ops,
 * the order of attribute keys and the joining of equal runs are all part of what is expected.
 * Broken structure, such as a missing brace or a cut hex escape, still has to give a Delta;
 * numbers out of range and nesting past the limit have to throw ReadError. The tests share no
 * state and can run in any order.
 */
#include "features/import/readers/rtf_to_rich.h"

#include "common/read_error.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using tessarine_export::ReadError;

namespace {

// The source ends at its first NUL, so sources that need one, or that are built from repeated
// pieces, go to RtfToRich as a QByteArray instead.
QString rtf(const char* source) { return RtfToRich::convert(QByteArray(source)); }

}  // namespace

TEST(RtfToRich, ConversionTable) {
    struct Case {
        const char* source;
        const char* delta;
    };
    const std::vector<Case> cases = {
        {"", R"([{"insert":"\n"}])"},
        {"no brace at all", R"([{"insert":"\n"}])"},
        {"{\\rtf1 Hello}", R"([{"insert":"Hello"},{"insert":"\n"}])"},
        {"{\\rtf1 {\\b bold} plain}",
         R"([{"insert":"bold","attributes":{"bold":true}},{"insert":" plain"},{"insert":"\n"}])"},
        // Runs with equal attributes are one insert.
        {"{\\rtf1 one\\b0 two}", R"([{"insert":"onetwo"},{"insert":"\n"}])"},
        {"{\\rtf1 a\\par\\par b\\par\\par\\par}",
         R"([{"insert":"a"},{"insert":"\n"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"}])"},
        {"{\\rtf1{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red0;}{\\*\\generator x{\\b y}}{\\info{\\title T}}text}",
         R"([{"insert":"text"},{"insert":"\n"}])"},
        {"{\\rtf1{\\*\\shppict\\b x}after}", R"([{"insert":"after"},{"insert":"\n"}])"},
        {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link text}}}",
         R"([{"insert":"link text"},{"insert":"\n"}])"},
        {"{\\rtf1 \\'93q\\'94\\'81\\'E9\\'e9\\'zz!}",
         "[{\"insert\":\"\xe2\x80\x9cq\xe2\x80\x9d\xc2\x81\xc3\xa9\xc3\xa9!\"},{\"insert\":\"\\n\"}]"},
        {"{\\rtf1 \\u-10179?\\u-8704?!}", R"([{"insert":"😀!"},{"insert":"\n"}])"},
        {"{\\rtf1 a\\u233  ?b}", R"([{"insert":"aéb"},{"insert":"\n"}])"},
        {"{\\rtf1 \\\\\\{\\}\\~\\_\\-x}", "[{\"insert\":\"\\\\{}\xc2\xa0\xe2\x80\x91x\"},{\"insert\":\"\\n\"}]"},
        {"{\\rtf1 \\b  x\\~ y}", "[{\"insert\":\" x\xc2\xa0 y\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\"}]"},
        {"{\\rtf1 \\b x\\pard y}", R"([{"insert":"x","attributes":{"bold":true}},{"insert":"y"},{"insert":"\n"}])"},
        {"{\\rtf1 one\ntwo\\\nthree}", R"([{"insert":"onetwo"},{"insert":"\n"},{"insert":"three"},{"insert":"\n"}])"},
        {"{\\rtf1 a\\tab b\\line c}", R"([{"insert":"a\tb"},{"insert":"\n"},{"insert":"c"},{"insert":"\n"}])"},
        {"{\\rtf1 \\i\\ul\\strike\\b x\\ulnone\\striked0 y}",
         R"([{"insert":"x","attributes":{"bold":true,"italic":true,"underline":true,"strike":true}},{"insert":"y","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])"},
        {"{\\rtf1 unbalanced {\\b open",
         R"([{"insert":"unbalanced "},{"insert":"open","attributes":{"bold":true}},{"insert":"\n"}])"},
        {"{\\rtf1 in} out", R"([{"insert":"in"},{"insert":"\n"}])"},
        {"{\\rtf1 \\'9", R"([{"insert":"9"},{"insert":"\n"}])"},
    };
    // The source is printed on a mismatch because the cases have no names; EXPECT lets the
    // remaining rows run.
    for (const Case& c : cases) EXPECT_EQ(rtf(c.source), QString::fromUtf8(c.delta)) << c.source;
}

// \plain resets the character format (it did nothing, leaving text after a bold heading bold).
TEST(RtfToRich, PlainResetsTheFourStyles) {
    // No style is switched off one by one here, so only \plain can keep "body" free of the four
    // attributes. The space after \par ends the control word and is no part of the text.
    EXPECT_EQ(
        rtf("{\\rtf1 \\b\\i\\ul\\strike Title\\plain\\par body}"),
        QStringLiteral(R"([{"insert":"Title","attributes":{"bold":true,"italic":true,"underline":true,"strike":true}},)"
                       R"({"insert":"\n"},{"insert":"body"},{"insert":"\n"}])"));
}

// The declared count of fallback units is honoured: \uc0 (macOS, Scrivener) writes none, and
// skipping one unit anyway ate the next character.
TEST(RtfToRich, HonoursTheDeclaredFallbackCount) {
    const char* macos =
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n\\cocoatextscaling0\\cocoaplatform0{"
        "\\fonttbl\\f0\\fswiss\\fcharset0 "
        "Helvetica;}\n{\\colortbl;\\red255\\green255\\blue255;}\n{\\*\\expandedcolortbl;;}\n"
        "\\pard\\tx720\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf0 \\uc0\\u8220 Caf\\u233 , na\\u239 ve "
        "\\u8212  "
        "\\u-10179 \\u-8704  done.\\u8221 \\\n\\b Bold\\b0  end.}";
    EXPECT_EQ(
        RtfToRich::convert(QByteArray(macos)),
        QString::fromUtf8(
            R"([{"insert":"“Café, naïve — 😀 done.”"},{"insert":"\n"},{"insert":"Bold","attributes":{"bold":true}},{"insert":" end."},{"insert":"\n"}])"));
    // \uc2 skips two units; the count is scoped to its group; a brace ends the fallback.
    EXPECT_EQ(rtf("{\\rtf1 {\\uc2\\u233\\'65\\'65x}\\u233 ?y{\\u233}z}"),
              QStringLiteral(R"([{"insert":"éxéyéz"},{"insert":"\n"}])"));
}

TEST(RtfToRich, ErrorsAndDeepNesting) {
    // Twenty nines exceed a signed 64-bit integer. The parameter belongs to \b, so the range
    // matters even where the number only switches a style.
    EXPECT_THROW(rtf("{\\rtf1 \\b99999999999999999999 x}"), ReadError);
    // 1114112 is 0x110000, one past the last Unicode code point.
    EXPECT_THROW(rtf("{\\rtf1 \\u1114112 x}"), ReadError);
    // Adding 65536 to -70000 still leaves -4464, so no UTF-16 unit corresponds to it.
    EXPECT_THROW(rtf("{\\rtf1 \\u-70000 x}"), ReadError);
    // The smallest signed 64-bit value still fits, so it must parse without overflowing when the
    // sign is applied.
    EXPECT_NO_THROW(rtf("{\\rtf1 \\b-9223372036854775808 x}"));

    const QByteArray deep =
        "{\\rtf1 " + QByteArray("{").repeated(100'000) + "x" + QByteArray("}").repeated(100'000) + "}";
    // Written as try and catch because the message is checked too, so that a ReadError raised for
    // some other reason does not pass.
    try {
        RtfToRich::convert(deep);
        ADD_FAILURE() << "100,000 nested groups were accepted";
    } catch (const ReadError& e) {
        EXPECT_TRUE(e.message().contains(u"deeper than 1000")) << e.message().toStdString();
    }
    // The outer \rtf1 group comes on top of the 1000 inner ones, so 1001 open groups must still
    // read.
    const QByteArray allowed = "{\\rtf1 " + QByteArray("{").repeated(1000) + "x" + QByteArray("}").repeated(1000) + "}";
    EXPECT_EQ(RtfToRich::convert(allowed), QStringLiteral(R"([{"insert":"x"},{"insert":"\n"}])"));
}

// Headings, by outline level or by a "heading N" style of the stylesheet, split the text into
// sections: chapters at level 1, scenes below.
TEST(RtfToRich, HeadingsBecomeSections) {
    // The two heading styles differ in case, "heading 1" and "Heading 2", so style names have to
    // match regardless of it.
    QByteArray doc = "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1\\b\\sbasedon0 heading 1;}{\\s2 Heading 2;}}";
    for (int i = 0; i < 60; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 3 == 0) {
            doc += "\\pard\\s1 Chapter " + n + "\\par\\pard\\s0 Text " + n + ".\\par";
        } else if (i % 3 == 1) {
            // Outline levels count from 0, so \outlinelevel1 is a second-level heading and makes a
            // scene. The \pard before "Body" drops the level; without it the body would be read as
            // another heading.
            doc += "\\pard\\outlinelevel1 Scene " + n + "\\par\\pard Body " + n + ".\\par";
        } else {
            doc += "\\pard\\s2 Scene " + n + "\\par";  // a heading with nothing under it
        }
    }
    doc += "}";
    const QList<DocxSection> sections = RtfToRich::sections(doc);
    // Sixty headings give sixty sections and no leading one, since nothing precedes the first
    // heading. The assertion stops the test before the loop could index past a shorter list.
    ASSERT_EQ(sections.size(), 60);
    for (int i = 0; i < 60; ++i) {
        const DocxSection& s = sections[i];
        EXPECT_EQ(s.kind, i % 3 == 0 ? SectionKind::chapter : SectionKind::scene) << i;
        EXPECT_EQ(s.title, (i % 3 == 0 ? QStringLiteral("Chapter %1") : QStringLiteral("Scene %1")).arg(i)) << i;
    }
    EXPECT_EQ(sections[0].deltaJson, QStringLiteral(R"([{"insert":"Text 0."},{"insert":"\n"}])"));
    EXPECT_EQ(sections[1].deltaJson, QStringLiteral(R"([{"insert":"Body 1."},{"insert":"\n"}])"));
    // A heading followed directly by another keeps its section, with a lone line end as the body.
    EXPECT_EQ(sections[2].deltaJson, QStringLiteral(R"([{"insert":"\n"}])"));

    // Text before the first heading is a section of its own; a file without headings is one.
    const auto lead = RtfToRich::sections("{\\rtf1 Opening words.\\par\\pard\\outlinelevel0 One\\par\\pard Text.}");
    ASSERT_EQ(lead.size(), 2);
    EXPECT_EQ(lead[0].title, QStringLiteral("Opening words."));
    EXPECT_EQ(lead[1].title, QStringLiteral("One"));
    EXPECT_EQ(lead[1].kind, SectionKind::chapter);
    EXPECT_EQ(RtfToRich::sections("{\\rtf1 Just text.}").size(), 1);
    // An empty document gives no section at all, although convert returns a line end even for
    // empty input.
    EXPECT_TRUE(RtfToRich::sections("{\\rtf1 }").isEmpty());
}

// The text before the first heading is titled with its first line, trimmed where the text is and
// cut past 60 characters.
TEST(RtfToRich, TextBeforeTheFirstHeadingIsTitledWithItsFirstLine) {
    const QByteArray spaces(80, ' ');
    // A line over 60 characters keeps its first 57 and gains an ellipsis: x and 70 y make 71, cut
    // to x, 56 y and the ellipsis. Trailing spaces go only at the end of the whole text. Before
    // \par they count, so abc and 80 spaces make 83 characters, cut to abc, 54 spaces and the
    // ellipsis.
    const struct {
        const char* what;
        QByteArray rtf;
        QString title;
    } cases[] = {
        {"blank lines first", "{\\rtf1 \\par \\par Opening\\par More}", QStringLiteral("Opening")},
        {"the text's end trims", "{\\rtf1 abc" + spaces + "}", QStringLiteral("abc")},
        {"a line's end does not", "{\\rtf1 abc" + spaces + "\\par next}",
         QStringLiteral("abc") + QString(54, u' ') + QChar(0x2026)},
        {"cut past 60", "{\\rtf1 x" + QByteArray(70, 'y') + "\\par}",
         QStringLiteral("x") + QString(56, u'y') + QChar(0x2026)},
        {"runs join", "{\\rtf1 {\\b One} two\\par}", QStringLiteral("One two")},
    };
    for (const auto& c : cases) {
        const QList<DocxSection> sections = RtfToRich::sections(c.rtf);
        // None of the sources has a heading, so all the text falls into one section, whose title
        // is then read by index.
        ASSERT_EQ(sections.size(), 1) << c.what;
        EXPECT_EQ(sections[0].title, c.title) << c.what;
    }
}
