// The beat parser: markers, notes, dialogue and narration line by line, white space as a
// script means it, and hostile input answered in one pass.

#include "features/story_assist/story_beat_parser.h"
#include "features/story_assist/tests/story_test_support.h"

#include "protocol/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using story_test::describe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One row of the table: a name, a null-terminated UTF-16 script, and the beats expected in the
// notation of describe(). The name becomes part of the test's name, so it must be unique and hold
// only letters and digits.
struct ParseCase {
    const char* name;
    const char16_t* text;
    std::vector<std::string> beats;
};

// GoogleTest finds this through the namespace of ParseCase and prints the case's name; otherwise a
// failure would show the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class StoryBeatParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StoryBeatParserCases, GivesTheBeats) {
    const auto& c = GetParam();
    // The whole list is compared, so an additional, missing or misplaced beat fails the case, as
    // well as a wrong text.
    EXPECT_EQ(describe(StoryBeatParser::parseFreeformText(QString::fromUtf16(c.text))), c.beats);
}

// The part after the quoted text is page/panel, with a dash where none is set. Markers give no
// beat of their own but set the place for the lines after them: page 1, panel 3, then page 2
// leaves "2/-". A line that nearly fits a rule is kept whole as narration, brackets or slashes
// included. Leading zeros do not count towards the size limit, so thirty digits ending in 1 are
// still panel 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, StoryBeatParserCases,
    ::testing::Values(
        ParseCase{"PageThenNarration", u"[PAGE 2]\nNarrator says hello", {"narration 'Narrator says hello' 2/-"}},
        ParseCase{"PanelBeforeTheLine", u"[PAGE 2]\n[PANEL 1]\nNarrator says hello",
                  {"narration 'Narrator says hello' 2/1"}},
        ParseCase{"PageMarkerClearsThePanel", u"[PAGE 1]\n[PANEL 3]\n[PAGE 2]\nText", {"narration 'Text' 2/-"}},
        ParseCase{"PanelWithoutPage", u"[PANEL 4]\nA\nB", {"narration 'A' -/4", "narration 'B' -/4"}},
        ParseCase{"MarkerWithTextAfterIsNarration", u"[PAGE 1] extra", {"narration '[PAGE 1] extra' -/-"}},
        ParseCase{"MarkerWithoutNumber", u"[PAGE]", {"narration '[PAGE]' -/-"}},
        ParseCase{"MarkerWithoutSpace", u"[PAGE1]", {"narration '[PAGE1]' -/-"}},
        ParseCase{"MarkersIgnoreCase", u"[page 3]\n[pAnEl   2]\nx", {"narration 'x' 3/2"}},
        ParseCase{"LeadingZeros", u"[PAGE 007]\nx", {"narration 'x' 7/-"}},
        ParseCase{"TabAndNoBreakSpaceSeparateTheNumber", u"[PAGE\t3]\nx\n[PANEL\u00A05]\ny",
                  {"narration 'x' 3/-", "narration 'y' 3/5"}},
        ParseCase{"MarkerNumberInOtherDigitsIsText", u"[PAGE \u0663]", {"narration '[PAGE \u0663]' -/-"}},
        ParseCase{"OnlySlashesIsNarration", u"//", {"narration '//' -/-"}},
        ParseCase{"OnlyHashIsNarration", u"#", {"narration '#' -/-"}},
        ParseCase{"NoteRightAfterTheMarker", u"//x", {"illustration_note 'x' -/-"}},
        ParseCase{"HashNote", u"# Scene two", {"illustration_note 'Scene two' -/-"}},
        ParseCase{"ThirdSlashBelongsToTheNote", u"/// x", {"illustration_note '/ x' -/-"}},
        ParseCase{"NoteAfterEmSpace", u"//\u2003rain", {"illustration_note 'rain' -/-"}},
        ParseCase{"NoteWithLineSeparatorInsideIsNarration", u"//a\u2028b", {"narration '//a\u2028b' -/-"}},
        ParseCase{"Dialogue", u"Hero: Hi", {"dialogue Hero 'Hi' -/-"}},
        ParseCase{"DialogueEndsAtTheFirstColon", u"Old Sailor: Hi: there", {"dialogue Old Sailor 'Hi: there' -/-"}},
        ParseCase{"SpeakerPunctuation", u"Dr. O'Neil-Smith+2_b: ok", {"dialogue Dr. O'Neil-Smith+2_b 'ok' -/-"}},
        ParseCase{"NonAsciiLetterInSpeaker", u"Se\u00F1or: Hi", {"narration 'Se\u00F1or: Hi' -/-"}},
        ParseCase{"CommaInSpeaker", u"Sailor, aside: Hi", {"narration 'Sailor, aside: Hi' -/-"}},
        ParseCase{"NothingAfterTheColon", u"Narrator:", {"narration 'Narrator:' -/-"}},
        ParseCase{"NoSpeakerBeforeTheColon", u": hi", {"narration ': hi' -/-"}},
        ParseCase{"NoBreakSpaceAfterTheColon", u"Hero:\u00A0Hi", {"dialogue Hero 'Hi' -/-"}},
        ParseCase{"CarriageReturnInsideTheWordsIsNarration", u"Hero: a\rb", {"narration 'Hero: a\rb' -/-"}},
        ParseCase{"CrLfLineEnds", u"[PAGE 1]\r\nHero: Hi\r\n// rain\r\n", {"dialogue Hero 'Hi' 1/-",
                                                                         "illustration_note 'rain' 1/-"}},
        ParseCase{"NoBreakSpaceAndByteOrderMarkTrimmed", u"\u00A0\uFEFFHero: Hi\u3000",
                  {"dialogue Hero 'Hi' -/-"}},
        ParseCase{"NextLineIsNoWhiteSpace", u"\u0085Hero: Hi", {"narration '\u0085Hero: Hi' -/-"}},
        ParseCase{"BlankLineChangesNothing", u"[PAGE 4]\n[PANEL 2]\n \t\u00A0\nx", {"narration 'x' 4/2"}},
        ParseCase{"LargestNumber", u"[PAGE 9223372036854775807]\nx", {"narration 'x' 9223372036854775807/-"}},
        ParseCase{"ManyLeadingZeros", u"[PANEL 000000000000000000000000000001]\nx", {"narration 'x' -/1"}},
        ParseCase{"Empty", u"", {}},
        ParseCase{"OnlyWhiteSpace", u" \n\t\r\n\u00A0", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first text has a good line before the bad marker: the parse throws all the same, and no
// partial list is returned.
TEST(StoryBeatParser, AMarkerNumberBeyondInt64FailsTheWholeParse) {
    // 9223372036854775808 is just one above the largest 64-bit value, which the table accepts, so
    // the two tests together fix the limit exactly.
    for (const char16_t* text : {u"x\n[PAGE 99999999999999999999]", u"[PANEL 9223372036854775808]\ny"}) {
        try {
            StoryBeatParser::parseFreeformText(QString::fromUtf16(text));
            ADD_FAILURE() << "no failure for " << QString::fromUtf16(text).toStdString();
        } catch (const tessarine_client::FormatError& e) {
            // Only the shared part of the message is checked, as the text differs between page and
            // panel.
            EXPECT_THAT(e.what(), ::testing::HasSubstr("number is too large"));
        }
    }
}

// Hostile pastes come back in one pass with the rule's answer (no timing here: a pattern engine
// that backtracked on them would not return within the test's time limit).
TEST(StoryBeatParser, HostileInputGivesTheRulesAnswer) {
    // 1 << 20 is 1,048,576 characters on a single line.
    const QString longLine(1 << 20, u'a');
    auto beats = StoryBeatParser::parseFreeformText(longLine);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].text.size(), longLine.size());

    // A speaker-shaped megabyte that never reaches a colon.
    const QString almostSpeaker = QString(1 << 20, u' ').replace(0, 1, QStringLiteral("A")) + u'!';
    // The letter and the 1,048,575 spaces after it may all stand in a speaker's name; only the
    // final '!' rules it out. A pattern that retried each shorter name would do work growing with
    // the square of the length.
    beats = StoryBeatParser::parseFreeformText(almostSpeaker);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].kind, u"narration");

    // A marker-shaped megabyte of white space without a number.
    beats = StoryBeatParser::parseFreeformText(QStringLiteral("[PAGE") + QString(1 << 20, u' ') + QStringLiteral("x]"));
    // The line stays one beat of narration, as the marker rule needs digits where the x stands.
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].kind, u"narration");

    // Each line is bare slashes once its carriage return is trimmed, and a note needs at least one
    // character after the slashes, so each becomes narration.
    QString slashes;
    for (int i = 0; i < 100000; ++i) slashes += QStringLiteral("//\r\n");
    beats = StoryBeatParser::parseFreeformText(slashes);
    // One beat for each line: none are merged or dropped, and the last line end adds no empty
    // beat.
    ASSERT_EQ(beats.size(), 100000u);
    EXPECT_EQ(describe(beats.back()), "narration '//' -/-");

    QString twoMegabytes;
    while (twoMegabytes.size() < (2 << 20)) twoMegabytes += QStringLiteral("[PAGE 1]\nHero:\u00A0Hi\n// rain\nText\n");
    // The repeated block has 31 characters and gives 3 beats, as its marker gives none. Reaching
    // 2,097,152 characters takes 67,651 blocks, so 202,953 beats are expected, and the count
    // divides by 3.
    beats = StoryBeatParser::parseFreeformText(twoMegabytes);
    EXPECT_EQ(beats.size() % 3, 0u);
    // Index 1 is the note: the dialogue before it is index 0.
    EXPECT_EQ(describe(beats[1]), "illustration_note 'rain' 1/-");
}

TEST(StorySourceModel, DigestIsSha256OfTheExactUtf8Bytes) {
    EXPECT_EQ(StorySourceModel::computeContentDigest(QString()),
              u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(StorySourceModel::computeContentDigest(QStringLiteral("abc")),
              u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The n with tilde takes two bytes in UTF-8, and both line-end characters are hashed, 8 bytes
    // in all. Another encoding or tidied line ends would give another digest.
    EXPECT_EQ(StorySourceModel::computeContentDigest(QString::fromUtf16(u"Se\u00F1or\r\n")),
              u"6d7d31a9ff1868e2a3b84b4d9c28e1de5e548ad757a576ae82b9f4267f622495");
    // A trailing space counts, which is why a rerun with one added space replaces the layout.
    EXPECT_NE(StorySourceModel::computeContentDigest(QStringLiteral("abc ")),
              StorySourceModel::computeContentDigest(QStringLiteral("abc")));
}

TEST(SourceSpan, JsonHoldsTheMembersThatAreSet) {
    // A span with nothing set gives no text at all rather than an empty object.
    EXPECT_EQ(SourceSpan{}.toJson(), std::nullopt);
    // The texts are compared exactly, so the order, page before panel, and the absence of spaces
    // are part of what is checked.
    EXPECT_EQ(SourceSpan({2, std::nullopt}).toJson(), R"({"page":2})");
    EXPECT_EQ(SourceSpan({std::nullopt, 3}).toJson(), R"({"panel":3})");
    EXPECT_EQ(SourceSpan({2, 3}).toJson(), R"({"page":2,"panel":3})");
}

}  // namespace
}  // namespace tessarine_studio
