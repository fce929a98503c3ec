#include "features/tools/text_stats.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tessarine_studio;

namespace {

QString words(int count, const QString& word = QStringLiteral("word")) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << word;
    return list.join(QLatin1Char(' '));
}

TEST(TextStats, BlankTextGivesTheEmptyValue) {
    for (const QString& text : {QString(), QStringLiteral("   \n\t  "), QStringLiteral("\u00a0\u2003")}) {
        const TextStats stats = TextStats::analyze(text);
        EXPECT_EQ(stats, TextStats{});
        EXPECT_EQ(stats.sentenceCount, 0);
        EXPECT_TRUE(stats.isEmpty());
    }
}

TEST(TextStats, SmallPassageMeasuredExactly) {
    // the1 old1 man1 walked2 slowly2 He1 walked2 and1 walked2 and1 walked2: 16 syllables, 11 words.
    const TextStats stats =
        TextStats::analyze(QStringLiteral("The old man walked slowly. He walked and walked and walked."));
    EXPECT_EQ(stats.wordCount, 11);
    EXPECT_EQ(stats.sentenceCount, 2);
    EXPECT_DOUBLE_EQ(stats.avgWordsPerSentence, 5.5);
    EXPECT_NEAR(stats.readingEase, 78.197954545, 1e-6);
    EXPECT_EQ(stats.adverbCount, 1);
    EXPECT_EQ(stats.topAdverbs, (QList<WordFrequency>{{QStringLiteral("slowly"), 1}}));
    EXPECT_EQ(stats.repeatedWords, (QList<WordFrequency>{{QStringLiteral("walked"), 4}}));
    EXPECT_EQ(stats.passiveCount, 0);
    EXPECT_TRUE(stats.longSentences.isEmpty());
    EXPECT_FALSE(stats.isEmpty());
}

TEST(TextStats, SentencesAndWords) {
    struct Case {
        const char16_t* text;
        int words;
        int sentences;
    } cases[] = {
        {u"...", 0, 1},
        {u"No end punctuation here", 4, 1},
        {u"See fig. 2 for details.", 4, 2},  // every full stop separates sentences
        {u"Really?! Yes... No!", 3, 3},
        {u"  Two.   . ! Sentences?  ", 2, 2},  // blank pieces between separators are dropped
        {u"caf\u00e9 au lait", 3, 1},          // the accented letter ends the word
        {u"don't rock\u2019n\u2019roll 'quoted'", 3, 1},
        {u"\u00e9t\u00e9 \u2014 12 + 7", 1, 1},  // "t" between two accented letters
    };
    for (const Case& c : cases) {
        const TextStats stats = TextStats::analyze(QString::fromUtf16(c.text));
        EXPECT_EQ(stats.wordCount, c.words) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(stats.sentenceCount, c.sentences) << QString::fromUtf16(c.text).toStdString();
    }
    const TextStats dots = TextStats::analyze(QStringLiteral("..."));
    EXPECT_EQ(dots.avgWordsPerSentence, 0.0);
    EXPECT_EQ(dots.readingEase, 0.0);
    EXPECT_TRUE(dots.isEmpty());
}

TEST(TextStats, CafeCountsAsCaf) {
    const TextStats stats = TextStats::analyze(QStringLiteral("caf\u00e9 caf caf\u00e9 caf"));
    EXPECT_EQ(stats.wordCount, 4);
    // "caf" has three letters: never counted for repetition, whatever its count.
    EXPECT_TRUE(stats.repeatedWords.isEmpty());
    const TextStats longer = TextStats::analyze(QStringLiteral("Kaff\u00e9 kaff KAFF\u00e9e kaff"));
    EXPECT_EQ(longer.repeatedWords, (QList<WordFrequency>{{QStringLiteral("kaff"), 4}}));
}

TEST(TextStats, PossessiveEndingDroppedForCountsButKeptForThePassiveTest) {
    const TextStats stats = TextStats::analyze(
        QStringLiteral("The bird's wing. A bird sang. Bird\u2019s nest. BIRD'S song. Fred's bike was Fred's."));
    EXPECT_EQ(stats.repeatedWords, (QList<WordFrequency>{{QStringLiteral("bird"), 4}}));
    // "fred" would end in "ed" with four letters, but the passive test sees "fred's".
    EXPECT_EQ(stats.passiveCount, 0);
    EXPECT_EQ(TextStats::analyze(QStringLiteral("The bike was Fred")).passiveCount, 1);
    // A possessive adverb candidate is counted under its plain form.
    const TextStats adverb = TextStats::analyze(QStringLiteral("Lily's hat. Lily smiled."));
    EXPECT_EQ(adverb.topAdverbs, (QList<WordFrequency>{{QStringLiteral("lily"), 2}}));
}

TEST(TextStats, AdverbCandidates) {
    const TextStats stats = TextStats::analyze(QStringLiteral("Only the family could fly. Only then. Reply ply."));
    // "fly" and "ply" are too short; "only" is a stop word but still an adverb candidate.
    EXPECT_EQ(stats.topAdverbs,
              (QList<WordFrequency>{
                  {QStringLiteral("only"), 2}, {QStringLiteral("family"), 1}, {QStringLiteral("reply"), 1}}));
    EXPECT_EQ(stats.adverbCount, 4);
}

TEST(TextStats, AdverbListKeepsTwelveButCountsAll) {
    QStringList text;
    // "aly" .. "nly" would be too short, so every candidate gets a four-letter stem.
    for (int i = 0; i < 14; ++i) text << QStringLiteral("qu%1ly").arg(QChar(u'a' + i));
    text << QStringLiteral("qunly qunly qumly");
    const TextStats stats = TextStats::analyze(text.join(QLatin1Char(' ')));
    EXPECT_EQ(stats.adverbCount, 17);
    ASSERT_EQ(stats.topAdverbs.size(), 12);
    EXPECT_EQ(stats.topAdverbs[0], (WordFrequency{QStringLiteral("qunly"), 3}));
    EXPECT_EQ(stats.topAdverbs[1], (WordFrequency{QStringLiteral("qumly"), 2}));
    // Equal counts in order of first occurrence.
    EXPECT_EQ(stats.topAdverbs[2], (WordFrequency{QStringLiteral("qualy"), 1}));
    EXPECT_EQ(stats.topAdverbs[11], (WordFrequency{QStringLiteral("qujly"), 1}));
}

TEST(TextStats, RepeatedWords) {
    const QString text = QStringLiteral(
        "Storm storm storm. There there there there there. Lantern lantern lantern lantern. "
        "Harbor harbor harbor harbor harbor. Lantern.");
    const TextStats stats = TextStats::analyze(text);
    // "storm" three times is not repeated; "there" is a stop word; ties by first occurrence.
    EXPECT_EQ(stats.repeatedWords,
              (QList<WordFrequency>{{QStringLiteral("lantern"), 5}, {QStringLiteral("harbor"), 5}}));
}

TEST(TextStats, RepeatedWordsKeepTwelve) {
    QStringList text;
    for (int i = 0; i < 15; ++i) text << words(4 + (i == 14 ? 1 : 0), QStringLiteral("word%1x").arg(QChar(u'a' + i)));
    const TextStats stats = TextStats::analyze(text.join(QLatin1Char(' ')));
    ASSERT_EQ(stats.repeatedWords.size(), 12);
    EXPECT_EQ(stats.repeatedWords.first(), (WordFrequency{QStringLiteral("wordox"), 5}));
    EXPECT_EQ(stats.repeatedWords.last(), (WordFrequency{QStringLiteral("wordkx"), 4}));
}

TEST(TextStats, PassiveConstructions) {
    struct Case {
        const char16_t* text;
        int passive;
    } cases[] = {
        {u"The door was quickly opened.", 1},  // participle two words after the auxiliary
        {u"The door was opened.", 1},
        {u"She was not very tired.", 0},      // three words away
        {u"The dog was fed.", 0},             // fewer than four characters
        {u"The vase isn\u2019t broken.", 0},  // typographic apostrophe: not an auxiliary
        {u"The vase isn't broken.", 1},
        {u"It is being taken.", 2},  // each auxiliary tested by itself
        {u"The letters were written and sent.", 1},
        {u"They were. Stolen goods.", 1},  // the word list ignores sentence ends
        {u"Was", 0},
        {u"WAS FOUND", 1},
        {u"He is used opened", 1},  // the first participle only, once per auxiliary
        {u"The bed was red.", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextStats::analyze(QString::fromUtf16(c.text)).passiveCount, c.passive)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(TextStats, LongSentences) {
    const QString twentyNine = words(29) + QLatin1Char('.');
    const QString thirty = words(30, QStringLiteral("go")) + QLatin1Char('!');
    const TextStats stats = TextStats::analyze(twentyNine + QLatin1Char(' ') + thirty);
    EXPECT_EQ(stats.longSentences, QStringList{words(30, QStringLiteral("go"))});

    // 141 characters: cut to 140 and "…"; 140 stays whole.
    const QString head = words(35, QStringLiteral("abc"));
    ASSERT_EQ(head.size(), 139);
    const QString exact140 = head + QStringLiteral("y");
    const QString exact141 = exact140 + QStringLiteral("z");
    EXPECT_EQ(TextStats::analyze(exact140).longSentences, QStringList{exact140});
    EXPECT_EQ(TextStats::analyze(exact141).longSentences, QStringList{exact140 + QChar(0x2026)});
}

TEST(TextStats, LongSentenceCutNeverSplitsASurrogatePair) {
    // 139 units, then a character outside the BMP at units 139 and 140.
    const QString head = words(35, QStringLiteral("abc"));
    const QString text = head + QStringLiteral("\U0001F600 tail.");
    const TextStats stats = TextStats::analyze(text);
    ASSERT_EQ(stats.longSentences.size(), 1);
    EXPECT_EQ(stats.longSentences[0], head + QChar(0x2026));
}

TEST(TextStats, LongSentencesAreTrimmedAndAtMostSix) {
    QStringList text;
    for (int i = 0; i < 8; ++i)
        text << QStringLiteral("\n  S%1 ").arg(i) + words(30, QStringLiteral("go")) + QStringLiteral("  ?");
    const TextStats stats = TextStats::analyze(text.join(QString()));
    ASSERT_EQ(stats.longSentences.size(), 6);
    EXPECT_EQ(stats.longSentences[0], QStringLiteral("S0 ") + words(30, QStringLiteral("go")));
    EXPECT_EQ(stats.longSentences[5], QStringLiteral("S5 ") + words(30, QStringLiteral("go")));
    EXPECT_EQ(stats.sentenceCount, 8);
}

TEST(TextStats, ReadingEaseIsClamped) {
    // Monosyllables in one-word sentences: 206.835 - 1.015 - 84.6 is over 100.
    EXPECT_EQ(TextStats::analyze(QStringLiteral("Go. Run. Stop. Sit.")).readingEase, 100.0);
    // One long sentence of long words falls below 0.
    EXPECT_EQ(TextStats::analyze(words(60, QStringLiteral("unquestionability"))).readingEase, 0.0);
    const double mid = TextStats::analyze(QStringLiteral("The committee postponed its decision again.")).readingEase;
    EXPECT_GT(mid, 0.0);
    EXPECT_LT(mid, 100.0);
}

TEST(TextStats, SyllableEstimate) {
    struct Case {
        const char16_t* word;
        int syllables;
    } cases[] = {
        {u"", 0},
        {u"123", 0},
        {u"'", 0},
        {u"a", 1},
        {u"the", 1},
        {u"cake", 1},
        {u"apple", 1},
        {u"reading", 2},
        {u"walked", 2},
        {u"beautiful", 3},
        {u"family", 3},
        {u"rhythm", 1},
        {u"queue", 1},
        {u"Strength", 1},
        {u"cat's", 1},
        {u"caf\u00e9s", 1},
        {u"unquestionability", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextStats::countSyllables(QString::fromUtf16(c.word)), c.syllables)
            << QString::fromUtf16(c.word).toStdString();
}

TEST(TextStats, HostileTextsStayLinearAndSound) {
    // One word of a million letters, a million full stops, a million apostrophes after a letter.
    const TextStats word = TextStats::analyze(QString(1'000'000, QLatin1Char('a')));
    EXPECT_EQ(word.wordCount, 1);
    EXPECT_EQ(word.sentenceCount, 1);
    const TextStats dots = TextStats::analyze(QString(1'000'000, QLatin1Char('.')));
    EXPECT_EQ(dots.wordCount, 0);
    EXPECT_EQ(dots.sentenceCount, 1);
    const TextStats quotes =
        TextStats::analyze(QStringLiteral("x") + QString(1'000'000, QLatin1Char('\'')) + QStringLiteral("s"));
    EXPECT_EQ(quotes.wordCount, 1);
    // Many possessive endings in a row are stripped once, not recursively.
    QString nested = QStringLiteral("word");
    for (int i = 0; i < 10000; ++i) nested += QStringLiteral("'s");
    EXPECT_EQ(TextStats::analyze(nested + QLatin1Char(' ') + nested).wordCount, 2);
    // Lone surrogates and control characters are plain non-word text.
    const QChar lone[] = {QChar(0xD800), QChar(0xDC00), QChar(0)};
    const TextStats odd = TextStats::analyze(QString(lone, 3) + QStringLiteral(" ok"));
    EXPECT_EQ(odd.wordCount, 1);
    EXPECT_EQ(odd.sentenceCount, 1);
}

}  // namespace
