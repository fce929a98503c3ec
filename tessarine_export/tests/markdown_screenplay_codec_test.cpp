/*
 * Checks MarkdownScreenplayCodec in both directions: marked lines read into script blocks, and
 * blocks written as marked lines. Results are compared as one string made by shape, or as the
 * exact text written. The text has no place for ids, so decode numbers the blocks by position and
 * the round trips compare types and texts alone.
 */
#include "screenplay/markdown_screenplay_codec.h"

#include "script_test_support.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

// Folds a script into one string, such as "dialogue:one|dialogue:two", so a single comparison
// covers number, order, types and texts. An empty script gives an empty string. A bar inside a
// text would look like a break between blocks, so the table texts have none.
QString shape(const ScriptDocument& doc) {
    QStringList parts;
    for (const auto& b : doc.blocks()) parts << scriptElementTypeName(b.type()) + u':' + b.text();
    return parts.join(u'|');
}

}  // namespace

TEST(MarkdownScreenplayDecode, LineTable) {
    // One blank belongs to the mark and the rest to the text, so "##  mara" reads as " MARA".
    // "###" and "#Heading" are no marks and stay action with their signs. A rule between two lines
    // is dropped without parting them: "One." and "Two." stay one action. Unlike the Fountain
    // reader, this one keeps the "TO:" of a transition.
    struct Case {
        const char* name;
        QString text;
        QString shape;
    } cases[] = {
        {"empty", u""_s, u""_s},
        {"marks", u"# INT. A\n## mara\n> Hi. \n@ CUT TO:\n(beat)\nRain."_s,
         u"sceneHeading:INT. A|character:MARA|dialogue:Hi.|transition:CUT TO:|parenthetical:(beat)|action:Rain."_s},
        {"front matter is action", u"---\ntitle: Pilot\n---\n\nRain."_s, u"action:title: Pilot|action:Rain."_s},
        {"fence lines dropped", u"```\n# INT. A\n```"_s, u"sceneHeading:INT. A"_s},
        {"rule inside an action", u"One.\n---\nTwo."_s, u"action:One.\nTwo."_s},
        {"open parentheses are action", u"(beat\n\nbeat)"_s, u"action:(beat|action:beat)"_s},
        {"deeper headings and no blank", u"### Act one\n\n#Heading"_s, u"action:### Act one|action:#Heading"_s},
        {"two blanks after the cue mark", u"##  mara"_s, u"character: MARA"_s},
        {"every quote line is a block", u"> one\n> two"_s, u"dialogue:one|dialogue:two"_s},
        {"action keeps inner indent", u"  Rain.\n    Snow.  \n"_s, u"action:Rain.\n    Snow."_s},
    };
    for (const auto& c : cases) EXPECT_EQ(shape(MarkdownScreenplayCodec::decode(c.text)), c.shape) << c.name;
}

TEST(MarkdownScreenplayDecode, IdsCountBlocksInOrder) {
    // No blank lines here: the marks alone part the blocks. Ids count from md-1 and an unmarked
    // line counts like any other block.
    const auto doc = MarkdownScreenplayCodec::decode(u"Rain.\n# INT. A\n> Hi."_s);
    ASSERT_EQ(doc.blocks().size(), 3);
    EXPECT_EQ(doc.blocks()[0].id(), u"md-1"_s);
    EXPECT_EQ(doc.blocks()[1].id(), u"md-2"_s);
    EXPECT_EQ(doc.blocks()[2].id(), u"md-3"_s);
    EXPECT_EQ(doc.profile(), ScriptFormatProfile::screen);
}

TEST(MarkdownScreenplayEncode, Table) {
    // Brackets are completed on whichever side lacks one, so "(beat" and "beat)" are both written
    // as "(beat)", and a lone ")" becomes "()". A type without a mark is written plain.
    struct Case {
        const char* name;
        T type;
        QString text;
        QString written;
    } cases[] = {
        {"heading", T::sceneHeading, u" INT. A "_s, u"# INT. A\n"_s},
        {"cue upper case", T::character, u"mara"_s, u"## MARA\n"_s},
        {"dialogue", T::dialogue, u"Hi."_s, u"> Hi.\n"_s},
        {"transition", T::transition, u"CUT"_s, u"@ CUT\n"_s},
        {"parenthetical wrapped", T::parenthetical, u"beat"_s, u"(beat)\n"_s},
        {"parenthetical closed", T::parenthetical, u"(beat"_s, u"(beat)\n"_s},
        {"parenthetical opened", T::parenthetical, u"beat)"_s, u"(beat)\n"_s},
        {"parenthetical kept", T::parenthetical, u"(beat)"_s, u"(beat)\n"_s},
        {"lone bracket", T::parenthetical, u")"_s, u"()\n"_s},
        {"other types plain", T::songLyric, u"la la"_s, u"la la\n"_s},
        {"blank block skipped", T::action, u"  "_s, u"\n"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkdownScreenplayCodec::encode(
                      ScriptDocument(ScriptFormatProfile::screen, {block(u"x"_s, c.type, c.text)})),
                  c.written)
            << c.name;
    }
    EXPECT_EQ(MarkdownScreenplayCodec::encode(ScriptDocument()), u"\n"_s);
    // The blank block in the middle leaves no gap of its own: one empty line stands between its
    // neighbours, not two. The ">" goes before the first line of the dialogue only.
    const ScriptDocument two(ScriptFormatProfile::screen,
                             {block(u"a"_s, T::action, u"One."_s), block(u"b"_s, T::action, u" "_s),
                              block(u"c"_s, T::dialogue, u"Two.\nThree."_s)});
    EXPECT_EQ(MarkdownScreenplayCodec::encode(two), u"One.\n\n> Two.\nThree.\n"_s);
}

TEST(MarkdownScreenplayRoundTrip, OpenParentheticalStaysAParenthetical) {
    // Decode takes "(beat" for action, as the table above shows. The type survives because encode
    // adds the closing bracket.
    const ScriptDocument doc(ScriptFormatProfile::screen, {block(u"p"_s, T::parenthetical, u"(beat"_s)});
    EXPECT_EQ(shape(MarkdownScreenplayCodec::decode(MarkdownScreenplayCodec::encode(doc))), u"parenthetical:(beat)"_s);
}

TEST(MarkdownScreenplayRoundTrip, RandomScriptsKeepTypesAndTexts) {
    QRandomGenerator rng(4107);
    for (int round = 0; round < 200; ++round) {
        const ScriptDocument doc = randomScript(rng, 1 + rng.bounded(8));
        const QString text = MarkdownScreenplayCodec::encode(doc);
        const ScriptDocument back = MarkdownScreenplayCodec::decode(text);
        // Shapes are compared, not documents: the ids of doc are not in the text, and the new ones
        // are checked by position below.
        ASSERT_EQ(shape(back), shape(doc)) << "round " << round << "\n" << text.toStdString();
        for (qsizetype i = 0; i < back.blocks().size(); ++i) {
            EXPECT_EQ(back.blocks()[i].id(), u"md-"_s + QString::number(i + 1));
        }
    }
}

TEST(MarkdownScreenplayRoundTrip, OtherTypesComeBackAsAction) {
    // Act and shot have no mark, so nothing in the written text tells them from action.
    const ScriptDocument doc(ScriptFormatProfile::stage,
                             {block(u"a"_s, T::act, u"ACT ONE"_s), block(u"s"_s, T::shot, u"CLOSE ON"_s)});
    EXPECT_EQ(shape(MarkdownScreenplayCodec::decode(MarkdownScreenplayCodec::encode(doc))),
              u"action:ACT ONE|action:CLOSE ON"_s);
}
