/*
 * Checks how a script is wrapped into lines and broken into pages, what validation reports, and
 * how scenes, speeches and words are counted. Most tests chain calls on a Builder, take a document
 * from it and compare the result with figures worked out by hand; one test decodes Fountain files
 * from the test data folder instead. The page figures share one model: 55 lines to a page, and a
 * blank line before an action unless it opens the page. Texts of a wanted height are made from the
 * paginator's own widths, so a changed width moves them along, while the first test pins the
 * widths themselves.
 */
#include "screenplay/fountain_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_validation.h"

#include "script_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

struct Builder {
    ScriptBlocks blocks;
    Builder& add(T type, const QString& text) {
        // Ids count from 1 in the order of adding, so the third block is b3. The validation table
        // names blocks by these ids, so adding a block in the middle of a case shifts the ids
        // after it.
        blocks.append(ScriptBlock(u"b"_s + QString::number(blocks.size() + 1), type, text));
        return *this;
    }
    Builder& actions(int count) {
        // Each of these is one line plus the blank before it, and the first on a page has no
        // blank. From the top of a page n actions therefore take 2n - 1 lines: 25 take 49 and 28
        // take 55.
        for (int i = 0; i < count; ++i) add(T::action, u"Rain."_s);
        return *this;
    }
    ScriptDocument doc(ScriptFormatProfile profile = ScriptFormatProfile::screen) const {
        // The document gets a copy of the blocks, so it outlives the temporary Builder that the
        // tables below chain on.
        return ScriptDocument(profile, blocks);
    }
};

// Text that wraps to exactly `lines` lines at the type's width.
QString linesOf(T type, int lines) {
    const int width = ScreenplayPaginator::charsPerLine(type);
    QStringList words;
    // Each word is as wide as the line, so no two share one and none has to be cut. With 0 lines
    // the text is empty.
    for (int i = 0; i < lines; ++i) words << QString(width, u'w');
    return words.join(u' ');
}

}  // namespace

TEST(ScreenplayPaginator, WidthsAndWrapping) {
    EXPECT_EQ(ScreenplayPaginator::charsPerLine(T::character), 30);
    EXPECT_EQ(ScreenplayPaginator::charsPerLine(T::dialogue), 35);
    EXPECT_EQ(ScreenplayPaginator::charsPerLine(T::parenthetical), 25);
    EXPECT_EQ(ScreenplayPaginator::charsPerLine(T::transition), 20);
    EXPECT_EQ(ScreenplayPaginator::charsPerLine(T::action), 60);
    EXPECT_EQ(ScreenplayPaginator::charsPerLine(T::songLyric), 60);
    // A word wider than the line starts on a line of its own and is cut into full pieces. At width
    // 3, "x" stays alone, "abcdefgh" gives "abc", "def" and "gh", and "y" moves down because "gh
    // y" needs 4. Runs of blanks and tabs count as one space, and text of nothing but blanks still
    // gives one empty line.
    struct Case {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {QString(61, u'a'), 60, {QString(60, u'a'), u"a"_s}},
        {u"   \t "_s, 60, {QString()}},
        {u"aa bb  cc\tdd"_s, 5, {u"aa bb"_s, u"cc dd"_s}},
        {u"x abcdefgh y"_s, 3, {u"x"_s, u"abc"_s, u"def"_s, u"gh"_s, u"y"_s}},
        {u"abcdef"_s, 3, {u"abc"_s, u"def"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenplayPaginator::wrapText(c.text, c.width), c.lines) << c.text.toStdString();
    }
    // The line count agrees with the wrapped lines.
    for (const QString& text :
         {QString(61, u'a'), u"   "_s, u"the quick brown fox jumps over the lazy dog again and again and again"_s,
          QString(120, u'b') + u" c"_s}) {
        // The 60 passed to wrapText has to match the width of an action. The last text fills two
        // lines with "b" and puts "c" on a third.
        EXPECT_EQ(ScreenplayPaginator::estimatedLines(ScriptBlock(u"x"_s, T::action, text)),
                  ScreenplayPaginator::wrapText(text, 60).size())
            << text.toStdString();
    }
}

TEST(ScreenplayPaginator, PageCountTable) {
    struct Case {
        const char* name;
        ScriptDocument doc;
        std::size_t pages;
    } cases[] = {
        {"empty", ScriptDocument(), 1},
        {"empty stage play", ScriptDocument(ScriptFormatProfile::stage), 1},
        {"28 one-line actions fill one page", Builder().actions(28).doc(), 1},
        {"29 give two", Builder().actions(29).doc(), 2},
        {"130-line action", Builder().add(T::action, linesOf(T::action, 130)).doc(), 3},
        // Without keep-with-next the heading would close page 1 and 28 actions fill page 2.
        {"heading kept with its action", Builder().actions(27).add(T::sceneHeading, u"INT. A"_s).actions(28).doc(), 3},
        {"heading over a 55-line action",
         Builder().add(T::sceneHeading, u"INT. A"_s).add(T::action, linesOf(T::action, 55)).doc(), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenplayPaginator::paginate(c.doc).size(), c.pages) << c.name;
}

TEST(ScreenplayPaginator, BrokenSpeechRepeatsTheCue) {
    // 25 actions use 49 lines; the cue takes lines 50-51, three lines of speech fit, seven move.
    Builder b;
    b.actions(25).add(T::character, u"MARA"_s).add(T::dialogue, linesOf(T::dialogue, 10));
    b.actions(27);  // page 2: cue + blank + 7 lines = 9 lines, then 23 more actions fit (9 + 46 = 55)
    const auto pages = ScreenplayPaginator::paginate(b.doc());
    ASSERT_EQ(pages.size(), 3u);
    // The name is set on both sides of the break: on the page where the speech is cut and on the
    // page where it goes on, even though it ends there.
    EXPECT_EQ(pages[0].continuedCharacter, u"MARA"_s);
    EXPECT_EQ(pages[1].continuedCharacter, u"MARA"_s);
    EXPECT_FALSE(pages[2].continuedCharacter.has_value());

    // Exactly 23 actions after the speech still fit on page 2: the carried part counts 9 lines.
    Builder fit;
    fit.actions(25).add(T::character, u"MARA"_s).add(T::dialogue, linesOf(T::dialogue, 10)).actions(23);
    EXPECT_EQ(ScreenplayPaginator::paginate(fit.doc()).size(), 2u);
    Builder over;
    over.actions(25).add(T::character, u"MARA"_s).add(T::dialogue, linesOf(T::dialogue, 10)).actions(24);
    EXPECT_EQ(ScreenplayPaginator::paginate(over.doc()).size(), 3u);
}

TEST(ScreenplayPaginator, SpeechWithoutCueOnItsPageMovesWhole) {
    Builder b;
    b.add(T::character, u"MARA"_s).add(T::dialogue, u"Hi."_s).actions(23).add(T::dialogue, linesOf(T::dialogue, 10));
    // The cue is on this page, so the speech breaks; without it the speech moves whole.
    auto pages = ScreenplayPaginator::paginate(b.doc());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].continuedCharacter, u"MARA"_s);
    Builder none;
    none.actions(25).add(T::dialogue, linesOf(T::dialogue, 10));
    pages = ScreenplayPaginator::paginate(none.doc());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_FALSE(pages[0].continuedCharacter.has_value());
    EXPECT_FALSE(pages[1].continuedCharacter.has_value());
}

TEST(ScreenplayPaginator, LongScriptsAlwaysEnd) {
    QRandomGenerator rng(4108);
    for (int round = 0; round < 50; ++round) {
        Builder b;
        const int n = rng.bounded(200);
        for (int i = 0; i < n; ++i) {
            const auto type = static_cast<T>(rng.bounded(kScriptElementTypeCount));
            // The bound is exclusive, so texts run from 0 to 119 lines: empty ones as well as ones
            // longer than two pages. A paginator that made no progress on some block would hang
            // here rather than fail a check.
            b.add(type, linesOf(type, rng.bounded(120)));
        }
        const auto pages = ScreenplayPaginator::paginate(b.doc());
        EXPECT_GE(pages.size(), 1u);
    }
}

TEST(ScriptValidation, FindingsTable) {
    // Issues are compared as a whole list, so their order counts: for one block the missing cue
    // comes before the missing mapping, and that before the missing heading. Action before the
    // first heading is reported once, at b1, and the blank action and the transition after it add
    // nothing. Its message holds literal dots, not the block's text. In a stage play an act is
    // enough to open the script.
    struct Case {
        const char* name;
        ScriptDocument doc;
        std::vector<ScriptValidationIssue> issues;
    } cases[] = {
        {"empty", ScriptDocument(), {}},
        {"cue stays in force across action",
         Builder()
             .add(T::sceneHeading, u"INT. A"_s)
             .add(T::character, u"MARA"_s)
             .add(T::dialogue, u"Hi."_s)
             .add(T::action, u"Rain."_s)
             .add(T::dialogue, u"Again."_s)
             .doc(),
         {}},
        {"a heading ends the cue",
         Builder()
             .add(T::sceneHeading, u"INT. A"_s)
             .add(T::character, u"MARA"_s)
             .add(T::dialogue, u"Hi."_s)
             .add(T::sceneHeading, u"INT. B"_s)
             .add(T::dialogue, u"Lost."_s)
             .doc(),
         {{u"dialogue_without_character"_s, u"Dialogue \"Lost.\" has no preceding character cue."_s, u"b5"_s}}},
        {"parenthetical before any cue",
         Builder().add(T::sceneHeading, u"INT. A"_s).add(T::parenthetical, u"(beat)"_s).doc(),
         {{u"dialogue_without_character"_s, u"Parenthetical \"(beat)\" has no preceding character cue."_s, u"b2"_s}}},
        {"action before the first heading",
         Builder()
             .add(T::action, u"Rain."_s)
             .add(T::action, u" \t"_s)
             .add(T::transition, u"CUT"_s)
             .add(T::sceneHeading, u"INT. A"_s)
             .add(T::action, u"Snow."_s)
             .doc(),
         {{u"missing_scene_heading"_s, u"Action \"...\" appears before the first scene heading."_s, u"b1"_s}}},
        {"song in a screenplay",
         Builder().add(T::sceneHeading, u"INT. A"_s).add(T::songLyric, u"la"_s).doc(),
         {{u"no_fdx_mapping"_s, u"Song/lyric is not part of the screen profile and has no direct FDX mapping."_s,
           u"b2"_s}}},
        {"action in a stage play before any scene",
         Builder().add(T::action, u"Rain."_s).doc(ScriptFormatProfile::stage),
         {{u"no_fdx_mapping"_s, u"Action is not part of the stage profile and has no direct FDX mapping."_s, u"b1"_s},
          {u"missing_scene_heading"_s, u"Action \"...\" appears before the first scene heading."_s, u"b1"_s}}},
        {"stage play opening with an act",
         Builder().add(T::act, u"ACT ONE"_s).add(T::stageDirection, u"Dark."_s).doc(ScriptFormatProfile::stage),
         {}},
        {"parenthetical without cue in a stage play",
         Builder().add(T::act, u"ACT ONE"_s).add(T::parenthetical, u"(aside)"_s).doc(ScriptFormatProfile::stage),
         {{u"dialogue_without_character"_s, u"Parenthetical \"(aside)\" has no preceding character cue."_s, u"b2"_s},
          {u"no_fdx_mapping"_s, u"Parenthetical is not part of the stage profile and has no direct FDX mapping."_s,
           u"b2"_s}}},
    };
    for (const auto& c : cases) EXPECT_EQ(validateScriptDocument(c.doc), c.issues) << c.name;
    EXPECT_EQ(scriptElementTypeLabel(T::centeredText), u"Centered text"_s);
    EXPECT_EQ(scriptElementTypeLabel(T::stageDirection), u"Stage direction"_s);
    const ScriptValidationIssue issue{u"c"_s, u"m"_s, u"b"_s};
    EXPECT_EQ(issue.toString(), u"ScriptValidationIssue(c: m)"_s);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Equal issues must hash alike.
    EXPECT_EQ(issue.hash(), (ScriptValidationIssue{u"c"_s, u"m"_s, u"b"_s}.hash()));
}

TEST(ScreenplayStatistics, CountsTable) {
    const auto words = [](int n) {
        QStringList w;
        for (int i = 0; i < n; ++i) w << u"word"_s;
        return w.join(u' ');
    };
    // The figures are scenes, characters, speeches, words and pages, with a page for every 250
    // words begun. In the last case the heading, the act and the scene make 3 scenes. "mara" and "
    // MARA " are one character, "MARA (V.O.)" is a second and the blank cue none. The dialogue and
    // the parenthetical make 2 speeches. Words are counted in all types, cues included, and a lone
    // dash is a word.
    struct Case {
        const char* name;
        ScriptDocument doc;
        ScreenplayStatistics stats;
    } cases[] = {
        {"empty", ScriptDocument(), {}},
        {"250 words", Builder().add(T::action, words(250)).doc(), {0, 0, 0, 250, 1}},
        {"251 words", Builder().add(T::action, words(251)).doc(), {0, 0, 0, 251, 2}},
        {"1 word", Builder().add(T::action, u"Rain."_s).doc(), {0, 0, 0, 1, 1}},
        {"blanks, tabs, line breaks and a lone dash",
         Builder().add(T::action, u"  one   two\t\tthree\n\nfour - five\uFEFF"_s).doc(),
         {0, 0, 0, 6, 1}},
        {"scenes, speeches and names",
         Builder()
             .add(T::sceneHeading, u"INT. A"_s)
             .add(T::character, u"mara"_s)
             .add(T::dialogue, u"Hi."_s)
             .add(T::character, u" MARA "_s)
             .add(T::parenthetical, u"(beat)"_s)
             .add(T::character, u"MARA (V.O.)"_s)
             .add(T::character, u"  "_s)
             .add(T::act, u"I"_s)
             .add(T::scene, u"II"_s)
             .doc(),
         {3, 2, 2, 10, 1}},
    };
    for (const auto& c : cases) {
        const auto s = calculateScreenplayStatistics(c.doc);
        EXPECT_EQ(s, c.stats) << c.name << ": " << s.sceneCount << " " << s.characterCount << " " << s.dialogueCount
                              << " " << s.wordCount << " " << s.estimatedPages;
    }
}

namespace {

ScriptDocument committedScript(const char* name) {
    QFile file(QStringLiteral(SCRIPT_TEST_DATA "/") + QString::fromLatin1(name));
    // A file that cannot be opened gives an empty script, which then fails the block count in the
    // test below.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return FountainCodec::decode(QString::fromUtf8(file.readAll()));
}

QStringList pageTexts(const ScriptPage& page) {
    QStringList out;
    // The indent is turned into leading spaces, so one string comparison checks both column and
    // text. A blank line equals an empty string only if its indent is 0.
    for (const auto& line : page) out << QString(line.indent, u' ') + line.text;
    return out;
}

}  // namespace

// Counts worked out by hand from the layout rules (55 lines; a blank line before headings,
// action, cues and transitions, none inside a speech; "(MORE)" and the repeated cue take a line):
// - short: 12 lines.
// - transitions: a scene is heading, blank, action, blank, transition, and a blank before the
//   next heading, so nine scenes take 53 lines and the tenth heading would end a page alone:
//   9 + 9 + 2 scenes.
// - long_dialogue: heading, action and cue take 5 lines; 49 of the speech's 100 lines and
//   "(MORE)" fill page 1; "MARA (CONT'D)" and 51 lines make 52 on page 2; JO's cue would close
//   page 2 with no room for two lines of his speech, so it opens page 3.
// - dual: the heading, then nine exchanges of six lines each fill 55 lines; the pages after hold
//   nine (53 lines) and two.
TEST(ScreenplayPaginator, CommittedScriptsPageCounts) {
    struct Case {
        const char* file;
        std::size_t blocks;
        std::size_t pages;
    } cases[] = {
        {"short.fountain", 8, 1},
        {"transitions.fountain", 60, 3},
        {"long_dialogue.fountain", 6, 3},
        {"dual.fountain", 81, 3},
    };
    for (const auto& c : cases) {
        const ScriptDocument doc = committedScript(c.file);
        // Checking the block count first tells a changed file or decoder apart from a change in
        // the page rules. After that, paginate and layout must agree on the number of pages.
        EXPECT_EQ(static_cast<std::size_t>(doc.blocks().size()), c.blocks) << c.file;
        EXPECT_EQ(ScreenplayPaginator::paginate(doc).size(), c.pages) << c.file;
        EXPECT_EQ(ScreenplayPaginator::layout(doc).size(), c.pages) << c.file;
        for (const auto& page : ScreenplayPaginator::layout(doc)) {
            EXPECT_LE(page.size(), static_cast<std::size_t>(ScreenplayPaginator::kLinesPerPage)) << c.file;
        }
    }
}

TEST(ScreenplayPaginator, SpeechesHaveNoBlankLinesAndBreakWithMoreAndContinued) {
    Builder b;
    b.add(T::sceneHeading, u"INT. A"_s)
        .add(T::character, u"Mara"_s)
        .add(T::parenthetical, u"(low)"_s)
        .add(T::dialogue, u"Hi."_s)
        .add(T::transition, u"CUT TO:"_s);
    const auto pages = ScreenplayPaginator::layout(b.doc());
    ASSERT_EQ(pages.size(), 1u);
    // The cue is printed in capitals though the block holds "Mara". The transition ends at the
    // right edge: 53 spaces and the 7 characters of "CUT TO:" make 60.
    EXPECT_EQ(pageTexts(pages[0]), (QStringList{u"INT. A"_s, QString(), QString(22, u' ') + u"MARA"_s,
                                                QString(15, u' ') + u"(low)"_s, QString(10, u' ') + u"Hi."_s,
                                                QString(), QString(53, u' ') + u"CUT TO:"_s}));

    Builder broken;
    broken.actions(25).add(T::character, u"MARA"_s).add(T::dialogue, linesOf(T::dialogue, 10));
    const auto split = ScreenplayPaginator::layout(broken.doc());
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].size(), 55u);
    EXPECT_EQ(split[0].back().text, u"(MORE)"_s);
    EXPECT_EQ(split[1].front().text, u"MARA (CONT'D)"_s);
    EXPECT_EQ(split[1].size(), 8u);  // the cue and the 7 lines left, no blank between
}

TEST(ScreenplayPaginator, NeverOneLineOfSpeechAloneAtAPageEnd) {
    // With the cue on line 53 only one line of speech would fit beside "(MORE)": the cue moves.
    Builder late;
    late.actions(26).add(T::character, u"MARA"_s).add(T::dialogue, linesOf(T::dialogue, 5));
    auto pages = ScreenplayPaginator::paginate(late.doc());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_FALSE(pages[0].continuedCharacter.has_value());
    // Block indexes count from 0, so after 26 actions index 26 is the cue, which opens page 2
    // whole.
    EXPECT_EQ(pages[1].firstBlock, 26u);
    EXPECT_FALSE(pages[1].startsInsideBlock);
    // Two lines earlier three lines fit: the speech breaks, two go on.
    Builder early;
    early.actions(25).add(T::character, u"MARA"_s).add(T::dialogue, linesOf(T::dialogue, 5));
    pages = ScreenplayPaginator::paginate(early.doc());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].continuedCharacter, u"MARA"_s);
    // With one action fewer, index 26 is the speech and no longer the cue, so startsInsideBlock is
    // what tells this page from the one above.
    EXPECT_EQ(pages[1].firstBlock, 26u);
    EXPECT_TRUE(pages[1].startsInsideBlock);
}

TEST(ScreenplayPaginator, HardLineBreaksStartPrintedLines) {
    // Wrapping collapses blanks but not line breaks: the two breaks in a row leave an empty line,
    // and the count of 4 includes it.
    EXPECT_EQ(ScreenplayPaginator::wrapText(u"Rain.\nSnow.\n\nHail."_s, 60),
              (QStringList{u"Rain."_s, u"Snow."_s, QString(), u"Hail."_s}));
    EXPECT_EQ(ScreenplayPaginator::estimatedLines(ScriptBlock(u"x"_s, T::action, u"Rain.\nSnow.\n\nHail."_s)), 4);
}

// A block of megabytes is counted once, not wrapped again for every page it spans.
TEST(ScreenplayPaginator, HugeBlockPaginatesInOnePass) {
    QString text;
    const int words = 400'000;  // 12 four-letter words a 60-character line: 33,334 lines
    text.reserve(words * 5);
    for (int i = 0; i < words; ++i) text += u"word "_s;
    const ScriptDocument doc(ScriptFormatProfile::screen, {ScriptBlock(u"x"_s, T::action, text)});
    // Twelve words and their 11 spaces take 59 characters, and a 13th word would need 64. Both
    // divisions round up: 400,000 words give 33,334 lines, and those give 607 pages. The space
    // after the last word adds no line.
    const int lines = (words + 11) / 12;
    EXPECT_EQ(ScreenplayPaginator::estimatedLines(doc.blocks()[0]), lines);
    EXPECT_EQ(ScreenplayPaginator::paginate(doc).size(), static_cast<std::size_t>((lines + 54) / 55));
}
