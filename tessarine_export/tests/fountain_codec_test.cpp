#include "screenplay/fountain_codec.h"

#include "script_test_support.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

struct Expected {
    T type;
    QString text;
};

void expectBlocks(const ScriptDocument& doc, const std::vector<Expected>& expected, const char* name) {
    ASSERT_EQ(doc.blocks().size(), static_cast<qsizetype>(expected.size())) << name << "\n"
                                                                            << describe(doc).toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(doc.blocks()[i].type(), expected[i].type) << name << " #" << i;
        EXPECT_EQ(doc.blocks()[i].text(), expected[i].text) << name << " #" << i;
    }
}

}  // namespace

TEST(FountainDecode, LineTable) {
    struct Case {
        const char* name;
        QString text;
        std::vector<Expected> blocks;
    } cases[] = {
        {"empty", u""_s, {}},
        {"only blanks, keys and comments", u"\n  \nTitle: x\n/* @tessarine:a */\n\t\n"_s, {}},
        {"title page at the top",
         u"Title: Pilot\nCredit: by\nAuthor: Ana\n\nINT. HOUSE - DAY"_s,
         {{T::sceneHeading, u"INT. HOUSE - DAY"_s}}},
        {"key in upper case at the top", u"TITLE: x\n\nRain."_s, {{T::action, u"Rain."_s}}},
        {"key below the title page is script",
         u"INT. LAB\n\nContact: the lab\n"_s,
         {{T::sceneHeading, u"INT. LAB"_s}, {T::action, u"Contact: the lab"_s}}},
        {"heading prefixes",
         u"ext roof\n\nI/E CAR\n\nINT./EXT. HALL\n\nEST. CITY\n\nINTERIOR\n"_s,
         {{T::sceneHeading, u"ext roof"_s},
          {T::sceneHeading, u"I/E CAR"_s},
          {T::sceneHeading, u"INT./EXT. HALL"_s},
          {T::sceneHeading, u"EST. CITY"_s},
          {T::action, u"INTERIOR"_s}}},
        {"forced heading",
         u".opening\n\n. spaced"_s,
         {{T::sceneHeading, u"opening"_s}, {T::sceneHeading, u"spaced"_s}}},
        {"lone full stop is action", u".\n"_s, {{T::action, u"."_s}}},
        {"byte-order mark is trimmed", u"\uFEFFINT. HOUSE\uFEFF\n"_s, {{T::sceneHeading, u"INT. HOUSE"_s}}},
        {"centred", u"> THE END <\n\n>THE END\n"_s, {{T::centeredText, u"THE END"_s}, {T::action, u">THE END"_s}}},
        {"transitions",
         u"CUT TO:\n\nSmash cut to:\n\nFADE OUT.\n"_s,
         {{T::transition, u"CUT"_s}, {T::transition, u"Smash cut"_s}, {T::transition, u"FADE OUT."_s}}},
        {"speech",
         u"MARA\n(softly)\nHello.\nStill here.\n"_s,
         {{T::character, u"MARA"_s},
          {T::parenthetical, u"(softly)"_s},
          {T::dialogue, u"Hello."_s},
          {T::dialogue, u"Still here."_s}}},
        {"cue before a blank line is action", u"MARA\n\nRain."_s, {{T::action, u"MARA"_s}, {T::action, u"Rain."_s}}},
        {"cue with a colon is never a cue", u"MARA:\nHello."_s, {{T::action, u"MARA:\nHello."_s}}},
        {"45-character cue",
         QString(45, u'A') + u"\nHi."_s,
         {{T::character, QString(45, u'A')}, {T::dialogue, u"Hi."_s}}},
        {"46-character line", QString(46, u'A') + u"\nHi."_s, {{T::action, QString(46, u'A') + u"\nHi."_s}}},
        {"ß is not upper case", u"STRAßE\nHi."_s, {{T::action, u"STRAßE\nHi."_s}}},
        {"two speeches",
         u"MARA\nHi.\n\nJO\nYo.\n"_s,
         {{T::character, u"MARA"_s}, {T::dialogue, u"Hi."_s}, {T::character, u"JO"_s}, {T::dialogue, u"Yo."_s}}},
        {"action keeps leading spaces",
         u"  Rain falls.\n    On the roof.   \n\nNext."_s,
         {{T::action, u"  Rain falls.\n    On the roof."_s}, {T::action, u"Next."_s}}},
        {"section marks", u"===\n***\nRain."_s, {{T::action, u"Rain."_s}}},
        {"line endings",
         u"INT. A\r\n\r\nRain.\rSnow.\r\n"_s,
         {{T::sceneHeading, u"INT. A"_s}, {T::action, u"Rain.\nSnow."_s}}},
    };
    for (const auto& c : cases) expectBlocks(FountainCodec::decode(c.text), c.blocks, c.name);
}

TEST(FountainDecode, IdsFromCommentsOrCounted) {
    const auto doc = FountainCodec::decode(
        u"INT. A\n\n/* @tessarine:x-1 */\n\n\nRain.\n\nMARA\n/*@tessarine:d 7  */\nHi.\n\nSnow.\n"_s);
    QStringList ids;
    for (const auto& b : doc.blocks()) ids << b.id();
    EXPECT_EQ(ids, (QStringList{u"1"_s, u"x-1"_s, u"2"_s, u"d 7"_s, u"3"_s}));
    EXPECT_EQ(FountainCodec::blockIdComment(u"/* @tessarine: */"), u" "_s);
    EXPECT_FALSE(FountainCodec::blockIdComment(u"/* @other:x */").has_value());
    EXPECT_FALSE(FountainCodec::blockIdComment(u"/* @tessarine:x"_s).has_value());
    for (const auto& b : doc.blocks()) EXPECT_TRUE(b.metadata().empty());
    EXPECT_EQ(doc.profile(), ScriptFormatProfile::screen);
}

TEST(FountainEncode, WritesTheExampleScript) {
    const ScriptDocument doc(
        ScriptFormatProfile::screen,
        {block(u"a1"_s, T::sceneHeading, u"Int. kitchen - day"_s), block(u"a2"_s, T::action, u"Rain."_s),
         block(u"a3"_s, T::character, u"mara"_s), block(u"a4"_s, T::dialogue, u"Hello."_s)});
    const QString text = FountainCodec::encode(doc, u" Pilot "_s);
    EXPECT_EQ(text,
              u"Title: Pilot\n\n\n/* @tessarine:a1 */\nINT. KITCHEN - DAY\n\n/* @tessarine:a2 */\nRain.\n\n"
              "/* @tessarine:a3 */\nMARA\n/* @tessarine:a4 */\nHello.\n"_s);
    const auto back = FountainCodec::decode(text);
    expectBlocks(back,
                 {{T::sceneHeading, u"INT. KITCHEN - DAY"_s},
                  {T::action, u"Rain."_s},
                  {T::character, u"MARA"_s},
                  {T::dialogue, u"Hello."_s}},
                 "example");
    EXPECT_EQ(back.blocks()[3].id(), u"a4"_s);
}

TEST(FountainEncode, EmptyDocuments) {
    EXPECT_EQ(FountainCodec::encode(ScriptDocument(), u"  "_s), u"\n"_s);
    EXPECT_EQ(FountainCodec::encode(ScriptDocument(), u"Pilot"_s), u"Title: Pilot\n"_s);
}

TEST(FountainEncode, LineTable) {
    struct Case {
        const char* name;
        T type;
        QString text;
        QString line;
    } cases[] = {
        {"transition gets TO:", T::transition, u"cut"_s, u"CUT TO:"_s},
        {"transition ending in a full stop is kept", T::transition, u"FADE OUT."_s, u"FADE OUT."_s},
        {"transition ending in a colon is kept", T::transition, u"Fade in:"_s, u"FADE IN:"_s},
        {"heading with prefix", T::sceneHeading, u"ext. roof"_s, u"EXT. ROOF"_s},
        {"heading without prefix is forced", T::sceneHeading, u"opening"_s, u".OPENING"_s},
        {"parenthetical wrapped", T::parenthetical, u" softly "_s, u"(softly)"_s},
        {"open parenthetical kept", T::parenthetical, u"(softly"_s, u"(softly"_s},
        {"centred", T::centeredText, u"THE END"_s, u"> THE END <"_s},
        {"scene upper case", T::scene, u"scene two"_s, u"SCENE TWO"_s},
        {"song unchanged", T::songLyric, u"la la"_s, u"la la"_s},
    };
    for (const auto& c : cases) {
        const QString text =
            FountainCodec::encode(ScriptDocument(ScriptFormatProfile::stage, {block(u"x"_s, c.type, c.text)}));
        EXPECT_EQ(text, u"/* @tessarine:x */\n"_s + c.line + u'\n') << c.name;
    }
}

// Each of these was lost or changed by a write and a read.
TEST(FountainRoundTrip, MendedFaults) {
    struct Case {
        const char* name;
        T type;
        QString text;
        T readType;
        QString readText;
    } cases[] = {
        {"FADE OUT. stays one transition", T::transition, u"FADE OUT."_s, T::transition, u"FADE OUT."_s},
        {"plain transition", T::transition, u"CUT"_s, T::transition, u"CUT"_s},
        {"heading without prefix stays a heading", T::sceneHeading, u"opening"_s, T::sceneHeading, u"OPENING"_s},
        {"heading starting with dots", T::sceneHeading, u"...later"_s, T::sceneHeading, u"...LATER"_s},
        {"title key inside the script", T::action, u"Contact: the lab"_s, T::action, u"Contact: the lab"_s},
    };
    for (const auto& c : cases) {
        const ScriptDocument doc(ScriptFormatProfile::screen,
                                 {block(u"h"_s, T::sceneHeading, u"INT. LAB"_s), block(u"x"_s, c.type, c.text)});
        const auto back = FountainCodec::decode(FountainCodec::encode(doc, u"Pilot"_s));
        expectBlocks(back, {{T::sceneHeading, u"INT. LAB"_s}, {c.readType, c.readText}}, c.name);
        if (back.blocks().size() == 2) {
            EXPECT_EQ(back.blocks()[1].id(), u"x"_s) << c.name;
        }
    }
}

TEST(FountainRoundTrip, SpeechesAndMultiLineDialogue) {
    const ScriptDocument doc(ScriptFormatProfile::screen,
                             {block(u"c1"_s, T::character, u"MARA"_s), block(u"d1"_s, T::dialogue, u"One.\nTwo."_s),
                              block(u"c2"_s, T::character, u"JO"_s), block(u"d2"_s, T::dialogue, u"Three."_s)});
    const auto back = FountainCodec::decode(FountainCodec::encode(doc));
    expectBlocks(back,
                 {{T::character, u"MARA"_s},
                  {T::dialogue, u"One."_s},
                  {T::dialogue, u"Two."_s},
                  {T::character, u"JO"_s},
                  {T::dialogue, u"Three."_s}},
                 "speeches");
}

TEST(FountainRoundTrip, StagePlayReadsBackAsScreenTypes) {
    const ScriptDocument doc(
        ScriptFormatProfile::stage,
        {block(u"a"_s, T::act, u"ACT ONE"_s), block(u"s"_s, T::scene, u"scene one"_s),
         block(u"d"_s, T::stageDirection, u"She waits."_s), block(u"l"_s, T::songLyric, u"la la"_s)});
    const auto back = FountainCodec::decode(FountainCodec::encode(doc));
    EXPECT_EQ(back.profile(), ScriptFormatProfile::screen);
    for (const auto& b : back.blocks()) EXPECT_EQ(b.type(), T::action) << b.text().toStdString();
    EXPECT_EQ(back.blocks()[1].text(), u"SCENE ONE"_s);
}

TEST(FountainRoundTrip, RandomScriptsKeepIdsTypesAndTexts) {
    QRandomGenerator rng(4101);
    for (int round = 0; round < 200; ++round) {
        const ScriptDocument doc = randomScript(rng, 1 + rng.bounded(8));
        const QString text = FountainCodec::encode(doc, u"Pilot"_s);
        const ScriptDocument back = FountainCodec::decode(text);
        ASSERT_EQ(back, doc) << "round " << round << "\n"
                             << text.toStdString() << "\n---\n"
                             << describe(back).toStdString();
    }
}
