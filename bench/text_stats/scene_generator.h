/*
 * Builds prose in one UTF-8 string by drawing from small word tables. scene() picks each
 * sentence's length and hands it to narration() or dialogue(), which append to that string through
 * words() and word(). Every random choice goes through pick() to one 64-bit state, so the text
 * depends on the seed and the order of draws: adding or moving a draw, or resizing a table, shifts
 * what follows. A second scene from the same object goes on from that state, not from the seed.
 */
#pragma once

// A deterministic English-like scene for the text-statistics benchmark: narration and dialogue,
// commas, semicolons, dashes, ellipses, questions and exclamations, contractions and possessives,
// adverbs and passive constructions, sentences from 3 to 40 words. The same count gives the same
// text on every machine (a fixed generator, no library distributions).

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace text_stats_bench {

class SceneGenerator {
public:
    // The seed must not be 0: shifts and xors keep a zero state at zero, and every draw would be
    // 0.
    explicit SceneGenerator(std::uint64_t seed = 0x5eed5ce1eULL) : state_(seed) {}

    // UTF-8 prose of exactly `words` generated words, in paragraphs.
    std::string scene(int words) {
        std::string text;
        text.reserve(std::size_t(words) * 7);
        int written = 0;
        while (written < words) {
            const int paragraphSentences = 2 + pick(5);
            for (int s = 0; s < paragraphSentences && written < words; ++s) {
                if (s > 0) text += ' ';
                // The cut to what is left makes the total exact: with 5 words to go, a drawn 12
                // becomes 5. The last sentence may so have 1 or 2 words, too few for dialogue.
                const int length = std::min(words - written, sentenceLength());
                if (length >= 3 && pick(4) == 0) dialogue(text, length);
                else narration(text, length);
                written += length;
            }
            text += "\n\n";
        }
        return text;
    }

private:
    static constexpr const char* kNames[] = {"Mara", "Ivo", "Tessa", "Corin", "Aldous", "Nell", "Bram", "Odile"};
    static constexpr const char* kWords[] = {
        "the",       "a",          "of",        "and",       "to",        "in",         "was",
        "she",       "he",         "it",        "that",      "with",      "for",        "on",
        "her",       "his",        "they",      "at",        "from",      "by",         "were",
        "had",       "but",        "not",       "into",      "over",      "door",       "window",
        "light",     "harbor",     "lantern",   "morning",   "river",     "stone",      "letter",
        "shadow",    "voice",      "hands",     "street",    "rain",      "walked",     "turned",
        "watched",   "opened",     "closed",    "waited",    "listened",  "remembered", "carried",
        "whispered", "taken",      "broken",    "forgotten", "hidden",    "found",      "kept",
        "told",      "been",       "being",     "slowly",    "quietly",   "suddenly",   "only",
        "nearly",    "finally",    "certainly", "softly",    "family",    "beautiful",  "ancient",
        "heavy",     "narrow",     "cold",      "bright",    "uncertain", "restless",   "weary",
        "don't",     "couldn't",   "wasn't",    "isn't",     "it's",      "she'd",      "they\xE2\x80\x99re",
        "nobody",    "everything", "because",   "through",   "between",   "against",    "without",
        "before",    "after",      "again",     "there",     "where"};
    // Keep each tag at two words, since dialogue() takes two off the length for it.
    static constexpr const char* kSaid[] = {"she said", "he said", "Mara whispered", "Ivo asked", "Tessa replied"};

    std::uint32_t next() {
        // xorshift64*
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        // The upper half is returned because the low bits of this generator are the weaker ones.
        return std::uint32_t((state_ * 0x2545F4914F6CDD1DULL) >> 32);
    }
    // Gives 0 to n - 1; n must be above 0. The remainder is taken unsigned, so that no large draw
    // turns negative.
    int pick(int n) { return int(next() % std::uint32_t(n)); }

    // One sentence in ten draws 30 to 40 words, the rest 3 to 20.
    int sentenceLength() {
        // Mostly 6 to 20 words, now and then a long one past 30.
        return pick(10) == 0 ? 30 + pick(11) : 3 + pick(18);
    }

    void word(std::string& text, bool capital) {
        std::string w;
        if (pick(12) == 0) {
            w = kNames[pick(std::size(kNames))];
            // A hex escape runs on while hex digits follow: the s ends this one, but a suffix
            // starting with a to f would be swallowed.
            if (pick(3) == 0) w += pick(2) ? "'s" : "\xE2\x80\x99s";
        } else {
            w = kWords[pick(std::size(kWords))];
        }
        if (capital && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 'a' + 'A');
        text += w;
    }

    void words(std::string& text, int count, bool capitalFirst) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                switch (pick(14)) {
                    case 0:
                        text += ", ";
                        break;
                    case 1:
                        // The dash stands between spaces, so a counter that splits on white space
                        // takes it for a word.
                        text += pick(2) ? "; " : " \xE2\x80\x94 ";
                        break;  // em dash
                    default:
                        text += ' ';
                        break;
                }
            }
            word(text, capitalFirst && i == 0);
        }
    }

    void end(std::string& text) {
        switch (pick(12)) {
            case 0:
                text += '?';
                break;
            case 1:
                text += '!';
                break;
            case 2:
                text += "...";
                break;
            case 3:
                text += "\xE2\x80\xA6";
                break;  // ellipsis: not a sentence end
            default:
                text += '.';
                break;
        }
    }

    void narration(std::string& text, int length) {
        words(text, length, true);
        end(text);
    }

    // Spoken words, then a two-word tag: "…," she said.
    void dialogue(std::string& text, int length) {
        const bool curly = pick(3) == 0;
        text += curly ? "\xE2\x80\x9C" : "\"";
        // Length 3 leaves one spoken word before the tag, as in "Rain," she said.
        words(text, length - 2, true);
        text += curly ? ",\xE2\x80\x9D " : ",\" ";
        text += kSaid[pick(std::size(kSaid))];
        text += '.';
    }

    std::uint64_t state_;
};

}  // namespace text_stats_bench
