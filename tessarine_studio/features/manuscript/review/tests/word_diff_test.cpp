/*
 * Checks the word diff from splitting text into tokens, through the edit script, to the coloured
 * deltas for the old and new side. Two helpers judge scripts whose exact steps can't be written
 * down: checkScript rebuilds both texts from the steps and counts the equal ones, and tableLcs
 * gives the highest count possible. Small inputs must reach that count, while long, very different
 * ones may fall a little short of it. Further tests cover reading stored content as plain text and
 * running the diff asynchronously.
 */
#include "features/manuscript/review/word_diff.h"

#include "delta/json.h"

#include "test_wait.h"

#include "common/color.h"

#include <gtest/gtest.h>

#include <random>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;
using T = DiffOpType;

// The longest common subsequence by the full table: the reference the linear diff must meet.
int tableLcs(const QStringList& a, const QStringList& b) {
    // One more row and column than there are tokens: row 0 and column 0 stand for an empty prefix
    // and stay 0, so i - 1 and j - 1 are valid from the first step. l[i][j] is the answer for the
    // first i tokens of a and the first j of b.
    std::vector<std::vector<int>> l(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (qsizetype i = 1; i <= a.size(); ++i)
        for (qsizetype j = 1; j <= b.size(); ++j)
            l[i][j] = a[i - 1] == b[j - 1] ? l[i - 1][j - 1] + 1 : std::max(l[i - 1][j], l[i][j - 1]);
    return l[a.size()][b.size()];
}

// Checks that the steps rebuild both sides and list deletions before insertions in each run;
// gives the number of equal steps.
int checkScript(const std::vector<DiffOp>& ops, const QStringList& a, const QStringList& b) {
    QStringList left, right;
    int equal = 0;
    bool inserted = false;
    for (const DiffOp& op : ops) {
        // An equal step belongs to both sides, a deletion to the old text alone and an insertion
        // to the new text alone.
        if (op.type != T::Insert) left.append(op.text);
        if (op.type != T::Delete) right.append(op.text);
        if (op.type == T::Equal) ++equal;
        if (op.type == T::Delete) {
            EXPECT_FALSE(inserted) << "a deletion after an insertion in one run";
        }
        // The flag lasts until the next equal step, since that is what ends a run. Delete, Delete,
        // Insert passes; Insert, Delete fails at the second step.
        inserted = op.type == T::Insert ? true : (op.type == T::Equal ? false : inserted);
    }
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(left, a);
    EXPECT_EQ(right, b);
    return equal;
}

TEST(WordDiff, Cases) {
    struct Case {
        const char* name;
        QString oldText;
        QString newText;
        std::vector<DiffOp> expected;
    };
    // A run of whitespace is one token, so two spaces against one are a replacement and not a
    // deleted space. Equal tokens stay separate steps; they are joined only when the deltas are
    // built.
    const std::vector<Case> cases = {
        {"identical", u"a b"_s, u"a b"_s, {{T::Equal, u"a"_s}, {T::Equal, u" "_s}, {T::Equal, u"b"_s}}},
        {"one word replaced",
         u"the cat sat"_s,
         u"the dog sat"_s,
         {{T::Equal, u"the"_s},
          {T::Equal, u" "_s},
          {T::Delete, u"cat"_s},
          {T::Insert, u"dog"_s},
          {T::Equal, u" "_s},
          {T::Equal, u"sat"_s}}},
        {"two spaces against one",
         u"a  b"_s,
         u"a b"_s,
         {{T::Equal, u"a"_s}, {T::Delete, u"  "_s}, {T::Insert, u" "_s}, {T::Equal, u"b"_s}}},
        {"case matters", u"Word"_s, u"word"_s, {{T::Delete, u"Word"_s}, {T::Insert, u"word"_s}}},
        {"empty snapshot",
         QString(),
         u"new text"_s,
         {{T::Insert, u"new"_s}, {T::Insert, u" "_s}, {T::Insert, u"text"_s}}},
        {"empty current", u"old"_s, QString(), {{T::Delete, u"old"_s}}},
        {"both empty", QString(), QString(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(computeWordDiff(c.oldText, c.newText), c.expected) << c.name;
}

TEST(WordDiff, MeetsTheFullTableOnRandomTexts) {
    // The seed is fixed and the numbers are used through % alone, so each run makes the same texts
    // and a failure can be repeated.
    std::mt19937 random(20261216);
    // Few distinct tokens give many repeats, and so many ways to line the texts up, which is where
    // a diff can miss the longest one. Whitespace tokens may stand next to each other here, as
    // tokenizeWords would not give them, so the token diff is called directly.
    const QStringList vocabulary = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u" "_s, u"  "_s, u"\n"_s};
    for (int round = 0; round < 400; ++round) {
        auto make = [&](int n) {
            QStringList tokens;
            for (int i = 0; i < n; ++i) tokens.append(vocabulary[random() % vocabulary.size()]);
            return tokens;
        };
        const QStringList a = make(int(random() % 40));
        QStringList b = a;
        // Mostly edits of the first text, sometimes an unrelated one.
        if (round % 5 == 0) {
            b = make(int(random() % 40));
        } else {
            for (int e = int(random() % 6); e > 0; --e) {
                // The empty list is handled first, since % by a size of 0 is undefined. Position 0
                // is then still valid for the insertion.
                const int at = b.isEmpty() ? 0 : int(random() % b.size());
                // A removal drawn for an empty list becomes an insertion, so each of the up to
                // five edits does something.
                if (random() % 2 && !b.isEmpty()) b.removeAt(at);
                else b.insert(at, vocabulary[random() % vocabulary.size()]);
            }
        }
        const auto ops = computeTokenDiff(a, b);
        // Being equal to the table's length means that no shorter script exists. ASSERT stops at
        // the first bad round and prints both texts with | between tokens.
        ASSERT_EQ(checkScript(ops, a, b), tableLcs(a, b))
            << a.join(u'|').toStdString() << " / " << b.join(u'|').toStdString();
    }
}

// Texts too far apart for the shortest script in bounded time: the script still rebuilds both,
// and keeps nearly all of what they share.
TEST(WordDiff, UnrelatedLongTextsKeepNearlyAllTheyShare) {
    std::mt19937 random(7);
    auto make = [&](int words) {
        QStringList tokens;
        for (int i = 0; i < words; ++i) {
            // Only 60 different words in 1500 draws: unrelated texts, but with much in common by
            // chance, so there is something to lose.
            tokens.append(u"w"_s + QString::number(random() % 60));
            tokens.append(random() % 9 ? u" "_s : u"\n"_s);
        }
        return tokens;
    };
    const QStringList a = make(1500);
    const QStringList b = make(1500);
    const int lcs = tableLcs(a, b);
    // The left side is the number of deletions and insertions in the shortest script: all tokens
    // of both texts, less two for each shared one. Without this check, texts that happened to be
    // closer would pass without reaching the cut-off.
    ASSERT_GT(a.size() + b.size() - 2 * lcs, 1000) << "the texts must be far enough apart to need the cut-off";
    const int equal = checkScript(computeTokenDiff(a, b), a, b);
    // No valid script can keep more than the longest common subsequence; a higher count would mean
    // that the helpers disagree.
    EXPECT_LE(equal, lcs);
    EXPECT_GE(equal, lcs * 95 / 100);
}

// Past the cut-off the search bites from both ends: a passage both texts share, between long
// unrelated runs, still comes out as equal text.
TEST(WordDiff, CutOffKeepsASharedPassageBetweenUnrelatedRuns) {
    std::mt19937 random(11);
    // The prefix keeps the word sets apart: a12, b12 and s12 never compare equal, so the outer
    // runs have nothing but spaces in common.
    auto make = [&](int words, const QString& prefix) {
        QStringList tokens;
        for (int i = 0; i < words; ++i) {
            tokens.append(prefix + QString::number(random() % 400));
            tokens.append(u" "_s);
        }
        return tokens;
    };
    const QStringList shared = make(300, u"s"_s);
    // Each side has 8600 tokens: 4000 before the passage, 600 in it and 4000 after. The passage
    // lies far from both ends, so a search that gives up early from one end would not reach it.
    const QStringList a = make(2000, u"a"_s) + shared + make(2000, u"a"_s);
    const QStringList b = make(2000, u"b"_s) + shared + make(2000, u"b"_s);
    const auto ops = computeTokenDiff(a, b);
    const int equal = checkScript(ops, a, b);
    // The runs share only their spaces; every word of the passage is kept.
    int keptWords = 0;
    for (const DiffOp& op : ops)
        if (op.type == T::Equal && op.text.startsWith(u's')) ++keptWords;
    // Words are counted apart from spaces, because the thousands of spaces shared by the outer
    // runs could reach 300 without one word of the passage being kept.
    EXPECT_EQ(keptWords, 300);
    EXPECT_GE(equal, 300);
}

TEST(WordDiff, TokensAlternateAndCoverTheText) {
    // Punctuation stays with its word, leading whitespace is a token of its own, and joining the
    // tokens gives the text back unchanged.
    EXPECT_EQ(tokenizeWords(u"  Hello,  world\n\nagain"_s),
              (QStringList{u"  "_s, u"Hello,"_s, u"  "_s, u"world"_s, u"\n\n"_s, u"again"_s}));
    EXPECT_TRUE(tokenizeWords(QString()).isEmpty());
}

TEST(WordDiff, PlainTextOfStoredContent) {
    // Stored content may be delta JSON or plain text. Embeds are left out and trailing whitespace
    // is cut. Whatever can't be read as ops comes back as it is, both broken JSON and a valid
    // array whose entries are not ops.
    const std::vector<std::pair<QString, QString>> cases = {
        {QString(), QString()},
        {uR"([{"insert":"One "},{"insert":"two","attributes":{"bold":true}},{"insert":{"image":"x.png"}},{"insert":"\n\n"}])"_s,
         u"One two"_s},
        {uR"([{"insert":""},{"insert":"a\n"}])"_s, u"a"_s},
        {u"plain words  \n"_s, u"plain words"_s},
        {uR"(["not an op"])"_s, uR"(["not an op"])"_s},
        {u"{broken"_s, u"{broken"_s},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(plainTextOfContent(stored), expected) << stored.toStdString();
}

TEST(WordDiff, SidesColourWhatChanged) {
    const auto ops = computeWordDiff(u"the cat sat"_s, u"the dog sat"_s);
    // The left side takes the equal and deleted steps, the right side the equal and inserted ones.
    // Equal neighbours merge into one op, so "the" and the space become "the ".
    EXPECT_EQ(
        rich_text_editor::dumpJson(buildLeftDelta(ops).toJson()),
        R"([{"insert":"the "},{"insert":"cat","attributes":{"background":"#33EF5350","color":"#EF5350"}},{"insert":" sat"}])");
    EXPECT_EQ(
        rich_text_editor::dumpJson(buildRightDelta(ops).toJson()),
        R"([{"insert":"the "},{"insert":"dog","attributes":{"background":"#334CAF50","color":"#4CAF50"}},{"insert":" sat"}])");
    const auto added = computeWordDiff(QString(), u"all new"_s);
    // A side without any text is a single newline and not an empty delta. withFinalNewline adds no
    // second one to it below, while "all new" gets a newline without colours.
    EXPECT_EQ(rich_text_editor::dumpJson(buildLeftDelta(added).toJson()), R"([{"insert":"\n"}])");
    EXPECT_EQ(rich_text_editor::dumpJson(withFinalNewline(buildRightDelta(added)).toJson()),
              R"([{"insert":"all new","attributes":{"background":"#334CAF50","color":"#4CAF50"}},{"insert":"\n"}])");
    EXPECT_EQ(rich_text_editor::dumpJson(withFinalNewline(buildLeftDelta(added)).toJson()), R"([{"insert":"\n"}])");
    // The editor reads the backgrounds as light red and green, not as dark near-opaque tints.
    const QColor removed = rich_text_editor::stringToColor(QStringLiteral("#33EF5350"));
    // The string puts alpha first (#AARRGGBB) but qRgba takes it last. 0x33 is 51 of 255, a tint
    // of one fifth.
    EXPECT_EQ(removed.rgba(), qRgba(0xEF, 0x53, 0x50, 0x33));
    EXPECT_EQ(rich_text_editor::stringToColor(QStringLiteral("#334CAF50")).rgba(), qRgba(0x4C, 0xAF, 0x50, 0x33));
}

TEST(WordDiff, RunsOffTheCallingThread) {
    auto future = computeWordDiffAsync(u"one two three"_s, u"one 2 three"_s);
    // ASSERT ends the test if the time runs out, so result() is not asked of an unfinished future.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return future.isFinished(); }));
    EXPECT_EQ(future.result(), computeWordDiff(u"one two three"_s, u"one 2 three"_s));
}

}  // namespace
}  // namespace tessarine_studio
