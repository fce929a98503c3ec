/*
 * Walks the text once, splitting it into words and sentences while adding up the totals. Each word
 * is lower-cased and hashed as it is read, then looked up in a table that examines a spelling when
 * it first appears and hands back the stored answers on later occurrences. The spelling as written
 * feeds the passive test, while the form without its possessive ending feeds the syllable and
 * frequency counts. The lists, averages and reading score are worked out after the walk, from the
 * table and the counters. The table belongs to one analysis, and adding a word to it can move its
 * storage, so views and references into it are short-lived.
 */
#include "features/tools/text_stats.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessarine_studio {

namespace {

constexpr char16_t kRightQuote = u'\u2019';
constexpr int kListLimit = 12;
constexpr int kLongSentenceWords = 30;
constexpr int kLongSentenceLimit = 6;
constexpr qsizetype kLongSentenceCut = 140;
constexpr int kRepeatedMinimum = 4;

// Setting bit 0x20 folds upper case onto lower case without letting neighbours in: "@" becomes
// "`", just below "a", and "[" becomes "{", just above "z".
bool isAsciiLetter(char16_t c) {
    const char16_t lower = c | 0x20;
    return lower >= u'a' && lower <= u'z';
}

// A word is an ASCII letter followed by ASCII letters and apostrophes: an accented letter ends it.
bool isWordChar(char16_t c) { return isAsciiLetter(c) || c == u'\'' || c == kRightQuote; }

bool isTerminator(char16_t c) { return c == u'.' || c == u'!' || c == u'?'; }

// The same white space as QString::trimmed, with a quick path for ASCII.
bool isSpace(char16_t c) {
    if (c < 0x80) return c == u' ' || (c >= u'\t' && c <= u'\r');
    return QChar::isSpace(char32_t(c));
}

using Key = std::u16string_view;

// Only the entries of four letters or more can matter: shorter words are never counted.
const std::unordered_set<Key>& stopWords() {
    // The views point at string literals, which live as long as the program, so the set may hold
    // them without owning any text.
    static const std::unordered_set<Key> words{
        u"the",     u"a",      u"an",     u"and",   u"or",    u"but",   u"if",    u"then",    u"so",      u"because",
        u"as",      u"of",     u"at",     u"by",    u"for",   u"with",  u"about", u"against", u"between", u"into",
        u"through", u"during", u"before", u"after", u"above", u"below", u"to",    u"from",    u"up",      u"down",
        u"in",      u"out",    u"on",     u"off",   u"over",  u"under", u"again", u"further", u"once",    u"here",
        u"there",   u"when",   u"where",  u"why",   u"how",   u"all",   u"any",   u"both",    u"each",    u"few",
        u"more",    u"most",   u"other",  u"some",  u"such",  u"no",    u"nor",   u"not",     u"only",    u"own",
        u"same",    u"than",   u"too",    u"very",  u"s",     u"t",     u"can",   u"will",    u"just",    u"don",
        u"should",  u"now",    u"i",      u"you",   u"he",    u"she",   u"it",    u"we",      u"they",    u"me",
        u"him",     u"her",    u"us",     u"them",  u"my",    u"your",  u"his",   u"its",     u"our",     u"their",
        u"this",    u"that",   u"these",  u"those", u"am",    u"is",    u"are",   u"was",     u"were",    u"be",
        u"been",    u"being",  u"have",   u"has",   u"had",   u"do",    u"does",  u"did",     u"would",   u"could",
        u"might",   u"must",   u"shall",  u"what",  u"which", u"who",   u"whom",  u"while",   u"said"};
    return words;
}

// Straight apostrophes only: "isn’t" with a typographic one is not an auxiliary.
const std::unordered_set<Key>& passiveAuxiliaries() {
    static const std::unordered_set<Key> words{u"is",    u"are",   u"was",    u"were",   u"be",     u"been",
                                               u"being", u"isn't", u"aren't", u"wasn't", u"weren't"};
    return words;
}

const std::unordered_set<Key>& irregularParticiples() {
    static const std::unordered_set<Key> words{
        u"seen",  u"done",   u"gone",   u"taken",   u"given",  u"written", u"broken",    u"chosen", u"driven", u"known",
        u"shown", u"thrown", u"grown",  u"drawn",   u"worn",   u"torn",    u"born",      u"held",   u"made",   u"told",
        u"sold",  u"built",  u"caught", u"brought", u"bought", u"taught",  u"found",     u"kept",   u"left",   u"lost",
        u"meant", u"sent",   u"spent",  u"hidden",  u"beaten", u"bitten",  u"forgotten", u"frozen", u"stolen"};
    return words;
}

// The size test must come first: the subtraction is unsigned and would wrap for a word shorter
// than the tail.
bool endsWith(Key word, Key tail) {
    return word.size() >= tail.size() && word.substr(word.size() - tail.size()) == tail;
}

bool hasPossessiveEnding(Key word) {
    const auto n = word.size();
    return n >= 2 && word[n - 1] == u's' && (word[n - 2] == u'\'' || word[n - 2] == kRightQuote);
}

// Must give the same value as the hash built letter by letter in analyze. Lookups compare hashes
// before text, so if the two differed, "dog" reached from "dog's" would get a second entry and its
// count would be split.
std::uint32_t hashOf(Key key) {
    std::uint32_t h = 2166136261u;
    for (const char16_t c : key) h = (h ^ c) * 16777619u;
    return h;
}

// Every distinct word is looked up once per occurrence and examined once: its lower-case form
// (possessive kept) answers the passive test, and the entry of its form without the possessive
// ending carries the syllables and the frequency count.
class WordTable {
public:
    // The text is held as an offset and a length because the character store moves when it grows;
    // a stored view would dangle.
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t hash = 0;
        int normalised = -1;  // the entry without the possessive ending, found on first use
        int count = 0;        // occurrences in the normalised role
        int syllables = 0;
        bool adverb = false;
        bool repeatable = false;
        bool auxiliary = false;
        bool participle = false;
    };

    // The number of slots must stay a power of two, since positions are found with a mask. A slot
    // holds an index into entries_, or -1 when empty.
    WordTable() : slots_(1024, -1) {}

    // The view is valid until the next word is added.
    Key keyOf(const Entry& entry) const { return Key(chars_.data() + entry.offset, entry.length); }
    Entry& operator[](int index) { return entries_[std::size_t(index)]; }

    // Linear probing: a collision moves on to the next slot, wrapping at the end. The loop ends
    // because the table is kept at most half full, so an empty slot exists. The key must not point
    // into chars_, which makeEntry appends to while still reading the key.
    int findOrAdd(Key key, std::uint32_t hash) {
        std::size_t mask = slots_.size() - 1;
        std::size_t slot = hash & mask;
        for (;; slot = (slot + 1) & mask) {
            const int index = slots_[slot];
            if (index < 0) break;
            const Entry& entry = entries_[std::size_t(index)];
            if (entry.hash == hash && keyOf(entry) == key) return index;
        }
        const int index = int(entries_.size());
        entries_.push_back(makeEntry(key, hash));
        slots_[slot] = index;
        // With 1024 slots, the 513th entry is the first to double the table.
        if (entries_.size() * 2 > slots_.size()) grow();
        return index;
    }

    // Removes one possessive ending, so "author's" leads to "author", and remembers the answer. A
    // word without the ending is its own normalised form.
    int normalisedOf(int index) {
        Entry& entry = entries_[std::size_t(index)];
        if (entry.normalised >= 0) return entry.normalised;
        const Key key = keyOf(entry);
        int result = index;
        if (hasPossessiveEnding(key)) {
            // Copied out first: adding the shorter form may move the character store.
            const std::u16string shorter(key.substr(0, key.size() - 2));
            result = findOrAdd(shorter, hashOf(shorter));
        }
        // Indexed afresh: findOrAdd may have reallocated entries_, which would leave the reference
        // taken above dangling.
        entries_[std::size_t(index)].normalised = result;
        return result;
    }

private:
    // Classifies a word by its spelling alone. The offset has to be read before the characters are
    // appended.
    Entry makeEntry(Key key, std::uint32_t hash) {
        Entry entry;
        entry.offset = std::uint32_t(chars_.size());
        entry.length = std::uint32_t(key.size());
        entry.hash = hash;
        chars_.insert(chars_.end(), key.begin(), key.end());
        entry.syllables = TextStats::countSyllables(QStringView(key.data(), qsizetype(key.size())));
        // Adverb and repeatable are independent: "early" is both, while "only" is an adverb but,
        // as a stop word, not repeatable. "fly" is too short for either.
        const bool long_ = key.size() > 3;
        entry.adverb = long_ && endsWith(key, u"ly");
        entry.repeatable = long_ && !stopWords().contains(key);
        entry.auxiliary = passiveAuxiliaries().contains(key);
        // The length test lets "used" through and keeps "red" out.
        entry.participle = (key.size() >= 4 && endsWith(key, u"ed")) || irregularParticiples().contains(key);
        return entry;
    }

    // Rebuilds the slots alone, from the stored hashes. Entries keep their indices, so those held
    // by callers stay valid, and no text is compared because the entries are distinct.
    void grow() {
        std::vector<int> slots(slots_.size() * 2, -1);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t slot = entries_[i].hash & mask;
            while (slots[slot] >= 0) slot = (slot + 1) & mask;
            slots[slot] = int(i);
        }
        slots_.swap(slots);
    }

    std::vector<char16_t> chars_;
    std::vector<Entry> entries_;
    std::vector<int> slots_;
};

// A cut never splits a surrogate pair: it falls one unit earlier instead.
QString cutWithEllipsis(QStringView text, qsizetype limit) {
    if (text.size() <= limit) return text.toString();
    qsizetype end = limit;
    // Needs a limit of at least 1. With 140, a high surrogate at index 139 is dropped, leaving 139
    // units before the ellipsis.
    if (text[end - 1].isHighSurrogate()) --end;
    return text.left(end).toString() + QChar(0x2026);
}

QList<WordFrequency> mostFrequent(WordTable& table, const std::vector<int>& entries) {
    std::vector<int> sorted(entries);
    // Stable: equal counts keep the order of first occurrence.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return table[a].count > table[b].count; });
    // Shortened after sorting, so the words dropped are the least frequent.
    if (sorted.size() > std::size_t(kListLimit)) sorted.resize(kListLimit);
    QList<WordFrequency> result;
    result.reserve(qsizetype(sorted.size()));
    for (const int index : sorted) {
        const Key key = table.keyOf(table[index]);
        result.push_back(
            {QString(reinterpret_cast<const QChar*>(key.data()), qsizetype(key.size())), table[index].count});
    }
    return result;
}

}  // namespace

int TextStats::countSyllables(QStringView word) {
    if (word.isEmpty()) return 0;
    // Lower case first (which can turn a non-ASCII letter such as the Kelvin sign into one of
    // a to z), then keep a to z only.
    bool ascii = true;
    for (const QChar c : word) ascii = ascii && c.unicode() < 0x80;
    // Kept in a named variable because source may be a view of it. In analyze, this slower path is
    // taken by words with a typographic apostrophe.
    const QString lowered = ascii ? QString() : word.toString().toLower();
    const QStringView source = ascii ? word : QStringView(lowered);
    int letters = 0;
    int groups = 0;
    bool inVowels = false;
    char16_t last = 0;
    for (const QChar qc : source) {
        char16_t c = qc.unicode();
        if (c >= u'A' && c <= u'Z') c |= 0x20;
        // Skipped characters leave inVowels alone, so an apostrophe does not split a vowel group.
        if (c < u'a' || c > u'z') continue;
        ++letters;
        last = c;
        const bool vowel = c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'y';
        if (vowel && !inVowels) ++groups;
        inVowels = vowel;
    }
    if (letters == 0) return 0;
    if (letters <= 3) return 1;
    // "because" has the groups e, au and e, and the silent ending leaves 2. "three" has one group
    // and would drop to 0, which the minimum of 1 below prevents.
    if (last == u'e') --groups;
    return std::max(groups, 1);
}

TextStats TextStats::analyze(QStringView text) {
    const char16_t* data = text.utf16();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(data[begin])) ++begin;
    while (end > begin && isSpace(data[end - 1])) --end;
    // A blank text gives the default statistics, with a sentence count of 0. An empty view ends
    // here too, before its data is read.
    if (begin == end) return {};

    TextStats stats;
    WordTable table;
    std::vector<int> firstSeen;  // normalised entries in order of first occurrence
    std::u16string word;
    long long syllables = 0;
    int words = 0;
    int sentences = 0;
    int passive = 0;
    // The passive test looks two words ahead of an auxiliary; streamed, it looks two words back.
    bool auxiliaryBefore = false;
    bool auxiliaryTwoBefore = false;
    bool participleBefore = false;

    qsizetype sentenceStart = begin;
    bool sentenceHasText = false;
    int sentenceWords = 0;
    // Closes the sentence before sentenceEnd, which excludes the terminator. A stretch without
    // text is not counted. The caller moves sentenceStart on, once it has skipped the whole run of
    // terminators.
    const auto finishSentence = [&](qsizetype sentenceEnd) {
        if (sentenceHasText) {
            ++sentences;
            if (sentenceWords >= kLongSentenceWords && stats.longSentences.size() < kLongSentenceLimit) {
                qsizetype from = sentenceStart;
                qsizetype to = sentenceEnd;
                while (from < to && isSpace(data[from])) ++from;
                while (to > from && isSpace(data[to - 1])) --to;
                stats.longSentences.push_back(cutWithEllipsis(text.sliced(from, to - from), kLongSentenceCut));
            }
        }
        sentenceHasText = false;
        sentenceWords = 0;
    };

    qsizetype i = begin;
    while (i < end) {
        const char16_t c = data[i];
        if (isAsciiLetter(c)) {
            qsizetype j = i;
            word.clear();
            std::uint32_t hash = 2166136261u;
            for (; j < end && isWordChar(data[j]); ++j) {
                const char16_t lower = isAsciiLetter(data[j]) ? char16_t(data[j] | 0x20) : data[j];
                word.push_back(lower);
                hash = (hash ^ lower) * 16777619u;
            }
            ++words;
            ++sentenceWords;
            sentenceHasText = true;

            const int index = table.findOrAdd(word, hash);
            const bool participle = table[index].participle;
            // Each auxiliary answers for itself. "was taken" matches here and "was quickly taken"
            // on the next line; in "was tired, exhausted" the second participle is not counted,
            // because "tired" has already answered for "was".
            if (participle && auxiliaryBefore) ++passive;
            if (participle && auxiliaryTwoBefore && !participleBefore) ++passive;
            // The older flag must be shifted before auxiliaryBefore is overwritten.
            auxiliaryTwoBefore = auxiliaryBefore;
            auxiliaryBefore = table[index].auxiliary;
            participleBefore = participle;

            const int normalised = table.normalisedOf(index);
            // Taken after normalisedOf, which may add an entry and move the others.
            WordTable::Entry& entry = table[normalised];
            syllables += entry.syllables;
            // The count rises only for words that can be listed, and the first rise records the
            // word, so firstSeen holds no duplicates.
            if ((entry.adverb || entry.repeatable) && entry.count++ == 0) firstSeen.push_back(normalised);
            i = j;
            continue;
        }
        if (isTerminator(c)) {
            finishSentence(i);
            while (i < end && isTerminator(data[i])) ++i;
            sentenceStart = i;
            continue;
        }
        // Digits and symbols make a sentence too: "42." counts as one with no words.
        if (!isSpace(c)) sentenceHasText = true;
        ++i;
    }
    // Closes a last sentence that has no terminator; after a final full stop there is nothing left
    // to count.
    finishSentence(end);

    std::vector<int> adverbs;
    std::vector<int> repeated;
    for (const int index : firstSeen) {
        const WordTable::Entry& entry = table[index];
        if (entry.adverb) {
            adverbs.push_back(index);
            stats.adverbCount += entry.count;
        }
        if (entry.repeatable && entry.count >= kRepeatedMinimum) repeated.push_back(index);
    }

    stats.wordCount = words;
    // The minimum also keeps the division below from dividing by zero for a text such as "...".
    stats.sentenceCount = std::max(sentences, 1);
    stats.avgWordsPerSentence = double(words) / stats.sentenceCount;
    stats.topAdverbs = mostFrequent(table, adverbs);
    stats.repeatedWords = mostFrequent(table, repeated);
    stats.passiveCount = passive;
    if (words > 0) {
        // 100 words in 5 sentences with 150 syllables give 206.835 - 20.3 - 126.9, about 59.6. A
        // lone "Go." reaches about 121 and is clamped to 100.
        const double ease = 206.835 - 1.015 * stats.avgWordsPerSentence - 84.6 * (double(syllables) / words);
        stats.readingEase = std::clamp(ease, 0.0, 100.0);
    }
    return stats;
}

}  // namespace tessarine_studio
