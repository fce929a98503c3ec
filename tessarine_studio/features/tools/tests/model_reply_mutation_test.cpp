// Model output and pasted text are untrusted: thousands of seeded random mutations of plausible
// replies and prose. Every call either returns a sound value or raises a standard exception.
#include "features/tools/ai_editor_model.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/manuscript_report.h"
#include "features/tools/text_stats.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessarine_studio;

namespace {

// Plausible starting points: a fenced list of names, an editor analysis, prose with straight and
// curly apostrophes, loose brackets with escapes and an emoji, and a manuscript report with a raw
// line break.
const QString kSeeds[] = {
    QStringLiteral("Here you go:\n```json\n[\"Ann Vey (quiet smith)\", \"Bo Tarn (loud sailor)\"]\n```\nEnjoy!"),
    QStringLiteral("{\"summary\": \"Tight.\", \"suggestions\": [{\"type\": \"pacing\", \"original\": \"It was\", "
                   "\"suggested\": \"It felt\", \"explanation\": \"x\", \"severity\": \"minor\"}]}"),
    QStringLiteral("\"It's late,\" she said. He wasn\u2019t listening; the door was quickly opened... Why? "
                   "Nobody knew! The cat's toy lay there, broken, forgotten."),
    QStringLiteral("caf\u00e9 \U0001F600 [\"Zo\u00eb\"] {\"a\": [1, 2]} \\u00e9 \\ud800"),
    QStringLiteral("My read:\n{\"summary\": \"Bold.\nUneven.\", \"strengths\": [\"Voice\", 3], \"sections\": "
                   "[{\"title\": \"Pace\", \"assessment\": \"Slow\\tmiddle\"}], \"nextSteps\": null}\nBye."),
};

// Pieces that tend to break parsers: brackets, quotes, escapes, apostrophes, surrogate halves.
const QChar kPieces[] = {u'[', u']', u'{',  u'}',          u'"',          u',',          u'\\',    u' ', u'\n', u'.',
                         u'!', u'?', u'\'', QChar(0x2019), QChar(0xD83D), QChar(0xDE00), QChar(0), u'a', u's',  u'u'};

// Works on its own copy and applies one to six random edits. The generator is passed by reference,
// so each call continues the sequence and a run can be repeated from the seed.
QString mutate(QString text, std::mt19937& random) {
    const int steps = 1 + int(random() % 6);
    for (int s = 0; s < steps; ++s) {
        // Gives a position from 0 to the size inclusive, so text can also go at the very end. The
        // + 1 also keeps the remainder defined once the text is empty.
        const auto at = [&] { return qsizetype(random() % std::uint32_t(text.size() + 1)); };
        switch (random() % 5) {
            case 0:
                text.insert(at(), kPieces[random() % std::size(kPieces)]);
                break;
            case 1: {
                // Up to 7 characters go; near the end, remove takes only what is left.
                const qsizetype from = at();
                text.remove(from, qsizetype(random() % 8));
                break;
            }
            case 2: {
                // Repeats up to 15 characters at another place, which can duplicate keys, quotes
                // or brackets.
                const qsizetype from = at();
                text.insert(at(), text.mid(from, qsizetype(random() % 16)));
                break;
            }
            case 3: {
                // Rotates the text: "abcdef" cut at 2 becomes "cdefab". This is how closing
                // brackets come to stand before opening ones.
                const qsizetype cut = at();
                text = text.mid(cut) + text.left(cut);
                break;
            }
            default:
                // The guard avoids a remainder by zero, and the second remainder brings a position
                // equal to the size back to 0.
                if (!text.isEmpty()) text[at() % text.size()] = kPieces[random() % std::size(kPieces)];
                break;
        }
    }
    return text;
}

TEST(ModelReplyMutation, NeverCrashesNeverLies) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        // Seeds take turns: with five of them, 4000 rounds give 800 mutated replies each.
        const QString reply = mutate(kSeeds[round % std::size(kSeeds)], random);
        const std::string shown = reply.toStdString();

        try {
            const QString object = AiPrompts::extractJsonObject(reply);
            // A returned object must be an unchanged slice of the reply. A failed assertion
            // returns from the test instead of throwing, so the catch below doesn't hide it.
            ASSERT_TRUE(object.startsWith(QLatin1Char('{')) && object.endsWith(QLatin1Char('}'))) << shown;
            ASSERT_TRUE(reply.contains(object)) << shown;
        } catch (const std::exception&) {
        }

        try {
            const QStringList names = AiPrompts::parseNames(reply);
            // Without both brackets there is no list to read, and the trimmed reply is the single
            // name, even when it is blank. Raising is allowed only when both are present, which
            // the handler checks.
            if (!reply.contains(QLatin1Char('[')) || !reply.contains(QLatin1Char(']'))) {
                ASSERT_EQ(names, QStringList{reply.trimmed()}) << shown;
            }
        } catch (const std::exception&) {
            ASSERT_TRUE(reply.contains(QLatin1Char('[')) && reply.contains(QLatin1Char(']'))) << shown;
        }

        // The manuscript report never fails; without an object it is the reply itself.
        const manuscript_analysis::Report report = manuscript_analysis::Report::parse(reply);
        const qsizetype open = reply.indexOf(QLatin1Char('{'));
        // No "{", or a last "}" in front of the first "{", leaves nothing to cut out. These calls
        // stand outside any try block, so an exception from parse fails the test.
        if (open < 0 || reply.lastIndexOf(QLatin1Char('}')) < open) {
            ASSERT_EQ(report, manuscript_analysis::Report{.summary = reply.trimmed()}) << shown;
        }
        // Sections are checked for emptiness only, since a blank assessment is kept, while list
        // items must hold more than whitespace.
        for (const auto& section : report.sections) ASSERT_FALSE(section.assessment.isEmpty()) << shown;
        for (const QString& item : report.strengths + report.concerns + report.nextSteps)
            ASSERT_FALSE(item.trimmed().isEmpty()) << shown;

        // The editor's decoding either reads the reply or raises; what it keeps can be applied.
        try {
            const ai_editor::Analysis analysis = ai_editor::decodeAnalysis(reply);
            // An empty original would give nothing to find in the text, so such suggestions must
            // not come out of the decoding.
            for (const auto& s : analysis.suggestions)
                ASSERT_TRUE(!s.original.isEmpty() && !s.suggested.isEmpty()) << shown;
        } catch (const std::exception&) {
        }

        const TextStats stats = TextStats::analyze(reply);
        ASSERT_EQ(stats.isEmpty(), stats.wordCount == 0);
        // Any non-blank reply has at least one sentence, even one of bare punctuation without a
        // single word; the check above ties emptiness to words instead.
        ASSERT_EQ(stats.sentenceCount == 0, reply.trimmed().isEmpty()) << shown;
        ASSERT_GE(stats.readingEase, 0.0);
        ASSERT_LE(stats.readingEase, 100.0);
        ASSERT_LE(stats.topAdverbs.size(), 12);
        ASSERT_LE(stats.repeatedWords.size(), 12);
        ASSERT_LE(stats.longSentences.size(), 6);
        int listed = 0;
        for (const WordFrequency& adverb : stats.topAdverbs) listed += adverb.count;
        // The list is capped at 12 entries, so its counts may add up to less than the total but
        // never to more.
        ASSERT_LE(listed, stats.adverbCount);
    }
}

}  // namespace
