/*
 * Holds FountainCodec to fixed results in three ways: text in and blocks out, blocks in and exact
 * text out, and a write followed by a read. The decoding tables go through expectBlocks, which
 * looks at types and texts, so ids, metadata, profile and emphasis have checks of their own. Block
 * ids travel inside the text as comments that begin with @tessarine:, which is why expected output
 * is full of them. The title page is read by decodeWithTitlePage and handed back to encode as a
 * second argument. No test leaves anything behind for another, so they can run in any order.
 */
#include "screenplay/fountain_codec.h"
#include "screenplay/script_emphasis.h"

#include <QRegularExpression>

#include "script_test_support.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

// One block as a reader should see it. Ids are left out on purpose of the comparison: most tables
// have no id comments, and their blocks would just be counted 1, 2, 3.
struct Expected {
    T type;
    QString text;
};

void expectBlocks(const ScriptDocument& doc, const std::vector<Expected>& expected, const char* name) {
    // A failed ASSERT leaves this helper but not the test that called it. That is enough to keep
    // the loop below from indexing past the end, and the caller still goes on to its next case.
    // The cast is there because Qt sizes are signed and std::vector sizes are not.
    ASSERT_EQ(doc.blocks().size(), static_cast<qsizetype>(expected.size())) << name << "\n"
                                                                            << describe(doc).toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(doc.blocks()[i].type(), expected[i].type) << name << " #" << i;
        EXPECT_EQ(doc.blocks()[i].text(), expected[i].text) << name << " #" << i;
    }
}

}  // namespace

TEST(FountainDecode, LineTable) {
    // Cases that differ by one detail belong together. A line of 45 capitals followed by text is a
    // cue, while one of 46 is action and takes the next line into the same block. A cue also needs
    // a line directly below it: "MARA" before a blank line is action. "CUT TO:" loses its ending
    // and reads as "CUT", but "FADE OUT." keeps its full stop. Dialogue gives a block for each
    // line, whereas neighbouring action lines share one block with a line break inside.
    struct Case {
        const char* name;
        QString text;
        // Empty where the text must yield no block at all, as with blanks, title keys and
        // comments.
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
        {"centred, and forced transition", u"> THE END <\n\n>THE END\n"_s,
         {{T::centeredText, u"THE END"_s}, {T::transition, u"THE END"_s}}},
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
    // The text has five blocks and two id comments. "INT. A" has none and is counted as 1; "Rain."
    // takes x-1 although blank lines stand between them; "MARA" is 2, "Hi." takes "d 7" without
    // the blanks after it, and "Snow." is 3. Blocks with an id of their own do not move the
    // counter, or "MARA" would be 3.
    const auto doc = FountainCodec::decode(
        u"INT. A\n\n/* @tessarine:x-1 */\n\n\nRain.\n\nMARA\n/*@tessarine:d 7  */\nHi.\n\nSnow.\n"_s);
    QStringList ids;
    for (const auto& b : doc.blocks()) ids << b.id();
    EXPECT_EQ(ids, (QStringList{u"1"_s, u"x-1"_s, u"2"_s, u"d 7"_s, u"3"_s}));
    // An id made of one blank comes back as that blank, which is different from the empty optional
    // for a comment of another kind or one that is never closed.
    EXPECT_EQ(FountainCodec::blockIdComment(u"/* @tessarine: */"), u" "_s);
    EXPECT_FALSE(FountainCodec::blockIdComment(u"/* @other:x */").has_value());
    EXPECT_FALSE(FountainCodec::blockIdComment(u"/* @tessarine:x"_s).has_value());
    // The comment sets the block's id and nothing else: no trace of it may stay in the metadata.
    for (const auto& b : doc.blocks()) EXPECT_TRUE(b.metadata().empty());
    EXPECT_EQ(doc.profile(), ScriptFormatProfile::screen);
}

TEST(FountainEncode, WritesTheExampleScript) {
    // The texts are in mixed case so that the test shows what encode changes: heading and cue are
    // written in capitals, action and dialogue as they are. The blanks around the title are
    // trimmed too.
    const ScriptDocument doc(
        ScriptFormatProfile::screen,
        {block(u"a1"_s, T::sceneHeading, u"Int. kitchen - day"_s), block(u"a2"_s, T::action, u"Rain."_s),
         block(u"a3"_s, T::character, u"mara"_s), block(u"a4"_s, T::dialogue, u"Hello."_s)});
    const QString text = FountainCodec::encode(doc, u" Pilot "_s);
    EXPECT_EQ(text,
              u"Title: Pilot\n\n\n/* @tessarine:a1 */\nINT. KITCHEN - DAY\n\n/* @tessarine:a2 */\nRain.\n\n"
              "/* @tessarine:a3 */ /* @tessarine:a4 */\nMARA\nHello.\n"_s);
    // Capitals made by encode are not undone by decode, so the expected heading is "INT. KITCHEN -
    // DAY" and not the text the document began with.
    const auto back = FountainCodec::decode(text);
    expectBlocks(back,
                 {{T::sceneHeading, u"INT. KITCHEN - DAY"_s},
                  {T::action, u"Rain."_s},
                  {T::character, u"MARA"_s},
                  {T::dialogue, u"Hello."_s}},
                 "example");
    // The ids a3 and a4 stand side by side above the cue. Decode has to hand them out in order,
    // the first to the cue and the second to the line spoken.
    EXPECT_EQ(back.blocks()[3].id(), u"a4"_s);
}

TEST(FountainEncode, EmptyDocuments) {
    // A title of blanks counts as no title. Even then the output is one line break, not an empty
    // string.
    EXPECT_EQ(FountainCodec::encode(ScriptDocument(), u"  "_s), u"\n"_s);
    EXPECT_EQ(FountainCodec::encode(ScriptDocument(), u"Pilot"_s), u"Title: Pilot\n"_s);
}

TEST(FountainEncode, LineTable) {
    // Marks are added where the bare line would read as something else. "BANG" over "The door."
    // looks like a cue with dialogue, so it gets "!"; "FADE IN:" ends in neither "TO:" nor a full
    // stop, so it gets ">"; "opening" has no heading prefix, so it gets a full stop in front.
    // "cut" needs no mark, because "CUT TO:" is already known as a transition.
    struct Case {
        const char* name;
        T type;
        QString text;
        // What encode writes between the id comment and the last line break. It can span lines, as
        // the song does, where each line has its own "~".
        QString line;
    } cases[] = {
        {"transition gets TO:", T::transition, u"cut"_s, u"CUT TO:"_s},
        {"transition ending in a full stop is kept", T::transition, u"FADE OUT."_s, u"FADE OUT."_s},
        {"other transitions are forced", T::transition, u"Fade in:"_s, u"> FADE IN:"_s},
        {"heading with prefix", T::sceneHeading, u"ext. roof"_s, u"EXT. ROOF"_s},
        {"heading without prefix is forced", T::sceneHeading, u"opening"_s, u".OPENING"_s},
        {"parenthetical wrapped", T::parenthetical, u" softly "_s, u"(softly)"_s},
        {"open parenthetical kept", T::parenthetical, u"(softly"_s, u"(softly"_s},
        {"centred", T::centeredText, u"THE END"_s, u"> THE END <"_s},
        {"scene upper case", T::scene, u"scene two"_s, u"SCENE TWO"_s},
        {"song as lyrics", T::songLyric, u"la la\nla"_s, u"~la la\n~la"_s},
        {"action that looks like a heading is forced", T::action, u"INT. is short for interior"_s,
         u"!INT. is short for interior"_s},
        {"action starting with a mark is forced", T::action, u"@home"_s, u"!@home"_s},
        {"upper-case action over two lines is forced", T::action, u"BANG\nThe door."_s, u"!BANG\nThe door."_s},
        {"literal emphasis marks are escaped", T::action, u"a*b_c"_s, u"a\\*b\\_c"_s},
    };
    for (const auto& c : cases) {
        // One block to a document keeps the frame around it constant: the id comment above and one
        // line break below. A difference can then come only from the block itself.
        const QString text =
            FountainCodec::encode(ScriptDocument(ScriptFormatProfile::stage, {block(u"x"_s, c.type, c.text)}));
        EXPECT_EQ(text, u"/* @tessarine:x */\n"_s + c.line + u'\n') << c.name;
    }
}

// Each of these was lost or changed by a write and a read.
TEST(FountainRoundTrip, MendedFaults) {
    // What is written and what is read are given apart because headings come back in capitals:
    // "opening" returns as "OPENING". The heading "...later" must return with all three dots,
    // although decode takes a leading full stop as the mark of a forced heading.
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
        // The heading in front puts the tested block inside the script. The "Contact:" case
        // depends on it, since such a line at the top of the text is a title page field.
        const ScriptDocument doc(ScriptFormatProfile::screen,
                                 {block(u"h"_s, T::sceneHeading, u"INT. LAB"_s), block(u"x"_s, c.type, c.text)});
        const auto back = FountainCodec::decode(FountainCodec::encode(doc, u"Pilot"_s));
        expectBlocks(back, {{T::sceneHeading, u"INT. LAB"_s}, {c.readType, c.readText}}, c.name);
        // expectBlocks may have given up on a wrong count without ending this test, so the count
        // is looked at again before the second block is touched.
        if (back.blocks().size() == 2) {
            EXPECT_EQ(back.blocks()[1].id(), u"x"_s) << c.name;
        }
    }
}

TEST(FountainRoundTrip, SpeechesAndMultiLineDialogue) {
    // Four blocks go in and five come out: "One.\nTwo." is one dialogue block here but reads back
    // as two. For that reason the result is compared with a list and not with doc.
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
    // The text does not carry the profile, so a stage script returns as a screen script. Act,
    // scene and stage direction have no Fountain form of their own and return as action.
    const ScriptDocument doc(
        ScriptFormatProfile::stage,
        {block(u"a"_s, T::act, u"ACT ONE"_s), block(u"s"_s, T::scene, u"scene one"_s),
         block(u"d"_s, T::stageDirection, u"She waits."_s), block(u"l"_s, T::songLyric, u"la la"_s)});
    const auto back = FountainCodec::decode(FountainCodec::encode(doc));
    EXPECT_EQ(back.profile(), ScriptFormatProfile::screen);
    ASSERT_EQ(back.blocks().size(), 4);
    // Stops before the fourth block: the song keeps its type, because its "~" mark survives in the
    // text.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.blocks()[i].type(), T::action) << i;
    EXPECT_EQ(back.blocks()[1].text(), u"SCENE ONE"_s);
    EXPECT_EQ(back.blocks()[3].type(), T::songLyric);
    EXPECT_EQ(back.blocks()[3].text(), u"la la"_s);
}

TEST(FountainRoundTrip, RandomScriptsKeepIdsTypesAndTexts) {
    // The fixed seed gives the same scripts on each run, so a failing round can be repeated. All
    // rounds draw from this one generator, so an extra draw anywhere changes the scripts after it.
    QRandomGenerator rng(4101);
    for (int round = 0; round < 200; ++round) {
        // The size runs from 1 to 8, because bounded(8) gives 0 to 7. An empty script is left to
        // EmptyDocuments.
        const ScriptDocument doc = randomScript(rng, 1 + rng.bounded(8));
        const QString text = FountainCodec::encode(doc, u"Pilot"_s);
        const ScriptDocument back = FountainCodec::decode(text);
        // Whole documents are compared, ids included. randomScript must therefore build only what
        // survives a write and a read: a lower-case heading or a dialogue block of two lines would
        // fail here with the codec working as the tables expect. The first failing round ends the
        // test.
        ASSERT_EQ(back, doc) << "round " << round << "\n"
                             << text.toStdString() << "\n---\n"
                             << describe(back).toStdString();
    }
}

// The public Fountain constructs, each read as what it marks.
TEST(FountainDecode, ConstructTable) {
    // Some results are easy to misjudge. ">dissolve to:" keeps its "to:", unlike the unforced "CUT
    // TO:". Taking [[check this]] out leaves the blank on each side, hence two blanks in "Hello
    // there.". A note alone on its line gives no block and does not end the speech, so "Bye." is
    // still dialogue. Two lyric lines become one block, where two dialogue lines would become two.
    struct Case {
        const char* name;
        QString text;
        std::vector<Expected> blocks;
    } cases[] = {
        {"forced transition", u"> FADE OUT.\n"_s, {{T::transition, u"FADE OUT."_s}}},
        {"forced transition in lower case", u">dissolve to:\n"_s, {{T::transition, u"dissolve to:"_s}}},
        {"centred", u">  THE END  <\n"_s, {{T::centeredText, u"THE END"_s}}},
        {"forced heading", u".FLASHBACK\n"_s, {{T::sceneHeading, u"FLASHBACK"_s}}},
        {"forced action", u"!INT. is where it starts.\n"_s, {{T::action, u"INT. is where it starts."_s}}},
        {"forced action keeps a cue-like line", u"!BANG\nThe door.\n"_s, {{T::action, u"BANG\nThe door."_s}}},
        {"forced character", u"@McCLANE\nYippee.\n"_s, {{T::character, u"McCLANE"_s}, {T::dialogue, u"Yippee."_s}}},
        {"cue extension in any case",
         u"MARA (cont'd)\nStill here.\n"_s,
         {{T::character, u"MARA (cont'd)"_s}, {T::dialogue, u"Still here."_s}}},
        {"dual dialogue",
         u"BRICK\nLeft.\n\nSTEEL ^\nRight.\n"_s,
         {{T::character, u"BRICK"_s}, {T::dialogue, u"Left."_s}, {T::character, u"STEEL"_s}, {T::dialogue, u"Right."_s}}},
        {"lyrics", u"~Row, row\n~your boat\n"_s, {{T::songLyric, u"Row, row\nyour boat"_s}}},
        {"lyrics in a speech", u"MARA\n~La la\n"_s, {{T::character, u"MARA"_s}, {T::songLyric, u"La la"_s}}},
        {"note inside dialogue is dropped",
         u"MARA\nHello [[check this]] there.\n[[a note alone]]\nBye.\n"_s,
         {{T::character, u"MARA"_s}, {T::dialogue, u"Hello  there."_s}, {T::dialogue, u"Bye."_s}}},
        {"boneyard over lines is dropped",
         u"Rain.\n\n/* cut\nscene\n*/\nSnow.\n"_s,
         {{T::action, u"Rain."_s}, {T::action, u"Snow."_s}}},
        {"boneyard between cue and dialogue keeps the speech",
         u"MARA\n/* old line */\nHi.\n"_s,
         {{T::character, u"MARA"_s}, {T::dialogue, u"Hi."_s}}},
        {"sections, synopses and page breaks print nothing",
         u"# Act one\n\n= She arrives.\n\n===\n\nRain.\n"_s,
         {{T::action, u"Rain."_s}}},
        {"emphasis becomes styles",
         u"*it* **bold** ***both*** _under_ \\*lit\\* a * b\n"_s,
         {{T::action, u"it bold both under *lit* a * b"_s}}},
    };
    for (const auto& c : cases) expectBlocks(FountainCodec::decode(c.text), c.blocks, c.name);

    // The table sees only types and texts, so what the caret and the emphasis marks turn into is
    // checked here. The flag sits on the second cue, "STEEL"; the first cue has no such key at
    // all, not a key set to false.
    const auto dual = FountainCodec::decode(u"BRICK\nLeft.\n\nSTEEL ^\nRight.\n"_s);
    EXPECT_FALSE(dual.blocks()[0].metadata().contains(FountainCodec::kDualDialogueKey));
    EXPECT_EQ(dual.blocks()[2].metadata().value(FountainCodec::kDualDialogueKey, false), true);

    const auto styled = FountainCodec::decode(u"*it* **bold** ***both*** _under_\n"_s);
    // Offsets count in the text without its marks, "it bold both under", and the end is one past
    // the last character: "bold" covers 3 to 6 and is given as 3, 7. Triple asterisks give one run
    // with both styles, not two runs.
    EXPECT_EQ(emphasisOf(styled.blocks()[0]),
              (EmphasisRuns{{0, 2, kItalic}, {3, 7, kBold}, {8, 12, kBold | kItalic}, {13, 18, kUnderline}}));
}

TEST(FountainDecode, TitlePageFields) {
    // "Title:" and "Contact:" have nothing on their own line; their values are the indented lines
    // below, by spaces or by a tab, joined with line breaks and without the indent. The first
    // blank line ends the title page.
    const auto script = FountainCodec::decodeWithTitlePage(
        u"Title:\n    GULL ROCK\n    Part One\nCredit: Written by\nAuthor: Ana\nSource: a story\n"
        "Draft date: 1 May\nContact:\n\tAna Ferreira\n\tana@example.org\nCopyright: (c) 2026\n\nINT. LAB\n"_s);
    EXPECT_EQ(script.titlePage,
              (ScriptTitleFields{{u"Title"_s, u"GULL ROCK\nPart One"_s},
                                 {u"Credit"_s, u"Written by"_s},
                                 {u"Author"_s, u"Ana"_s},
                                 {u"Source"_s, u"a story"_s},
                                 {u"Draft date"_s, u"1 May"_s},
                                 {u"Contact"_s, u"Ana Ferreira\nana@example.org"_s},
                                 {u"Copyright"_s, u"(c) 2026"_s}}));
    expectBlocks(script.document, {{T::sceneHeading, u"INT. LAB"_s}}, "title page");
    // Written and read again, the title page stays the same.
    const auto again = FountainCodec::decodeWithTitlePage(FountainCodec::encode(script.document, script.titlePage));
    // Two of the values hold a line break, so this also covers how encode writes a value that
    // needs more than one line.
    EXPECT_EQ(again.titlePage, script.titlePage);
    // No title page unless the file starts with one.
    EXPECT_TRUE(FountainCodec::decodeWithTitlePage(u"Rain.\n\nTitle: x\n"_s).titlePage.isEmpty());
}

// Other Fountain readers drop comments: the ids must never stand between the lines of a speech.
TEST(FountainEncode, IdsNeverSplitASpeech) {
    const ScriptDocument doc(ScriptFormatProfile::screen,
                             {block(u"c"_s, T::character, u"MARA"_s), block(u"p"_s, T::parenthetical, u"low"_s),
                              block(u"d"_s, T::dialogue, u"Hi."_s), block(u"a"_s, T::action, u"Rain."_s)});
    const QString text = FountainCodec::encode(doc);
    // The three ids of the speech share one line above the cue. Had each stood above its own line,
    // taking the comments out would leave blank lines inside the speech, and a cue followed by a
    // blank line reads as action.
    EXPECT_EQ(text,
              u"/* @tessarine:c */ /* @tessarine:p */ /* @tessarine:d */\nMARA\n(low)\nHi.\n\n"
              "/* @tessarine:a */\nRain.\n"_s);
    // With the comments removed, as other readers do, the speech still reads as one.
    QString stripped = text;
    // The pattern cannot run across an asterisk, so each comment is matched alone and the script
    // between two of them stays. The blanks between the comments are left behind on a line that
    // must count as blank.
    stripped.remove(QRegularExpression(u"/\\*[^*]*\\*/"_s));
    expectBlocks(FountainCodec::decode(stripped),
                 {{T::character, u"MARA"_s}, {T::parenthetical, u"(low)"_s}, {T::dialogue, u"Hi."_s}, {T::action, u"Rain."_s}},
                 "without comments");
    // Reading the text with its comments gives back the ids as well. Only the parenthetical
    // differs from doc: "low" went out in brackets and keeps them.
    EXPECT_EQ(FountainCodec::decode(text), doc.copyWithBlocks({block(u"c"_s, T::character, u"MARA"_s),
                                                               block(u"p"_s, T::parenthetical, u"(low)"_s),
                                                               block(u"d"_s, T::dialogue, u"Hi."_s),
                                                               block(u"a"_s, T::action, u"Rain."_s)}));
}

TEST(FountainRoundTrip, StylesDualDialogueAndForcedElementsSurvive) {
    // The source has no ids, so the first read counts them and the first write puts them in as
    // comments. That is why the first document, not the source text, is the measure for the
    // second.
    const QString source =
        u"Title: Pilot\nAuthor: Ana\n\nINT. LAB - DAY\n\n!BANG\nThe *door* **slams**.\n\nBRICK\n_Left._\n\n"
        "STEEL ^\nRight.\n\n> FADE IN:\n\n> THE END <\n"_s;
    const FountainScript first = FountainCodec::decodeWithTitlePage(source);
    const QString written = FountainCodec::encode(first.document, first.titlePage);
    const FountainScript second = FountainCodec::decodeWithTitlePage(written);
    EXPECT_EQ(second.document, first.document) << written.toStdString();
    EXPECT_EQ(second.titlePage, first.titlePage);
    // A second write must give the very same text, so saving again and again does not slowly
    // change a script.
    EXPECT_EQ(FountainCodec::encode(second.document, second.titlePage), written);
}
