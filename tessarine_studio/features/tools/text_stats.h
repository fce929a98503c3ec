#pragma once

// Style statistics of an English text, computed on the device without any model: the style panel
// and the AI editor's quick check run it on the UI thread over a whole scene, so it is one linear
// pass over the text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tessarine_studio {

// One entry of the statistics' word lists: a word in lower case and how often it occurs.
struct WordFrequency {
    QString word;
    int count = 0;

    bool operator==(const WordFrequency&) const = default;
};

// Returned by value and never changed afterwards; no state survives between two analyses.
struct TextStats {
    int wordCount = 0;
    // At least 1 for a text that is not blank, 0 for a blank one.
    int sentenceCount = 0;
    double avgWordsPerSentence = 0.0;
    // Flesch reading ease, clamped to 0..100.
    double readingEase = 0.0;
    // Occurrences of every word ending in "ly", not only of the ones listed.
    int adverbCount = 0;
    // At most 12, most frequent first; equal counts in order of first occurrence.
    QList<WordFrequency> topAdverbs;
    int passiveCount = 0;
    // Content words used at least 4 times: at most 12, ordered like topAdverbs.
    QList<WordFrequency> repeatedWords;
    // The first 6 sentences of 30 words or more, each cut to 140 UTF-16 units and "…" when longer.
    QStringList longSentences;

    bool isEmpty() const { return wordCount == 0; }

    // Any text; never fails.
    static TextStats analyze(QStringView text);

    // The syllable estimate of one word: vowel groups, a final "e" silent, at least 1.
    static int countSyllables(QStringView word);

    bool operator==(const TextStats&) const = default;
};

}  // namespace tessarine_studio
