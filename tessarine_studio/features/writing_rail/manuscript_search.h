#pragma once

// Searching the manuscript: scene texts from stored Delta content, case folding that keeps every
// offset in place, non-overlapping occurrences, result labels and snippets, and the index of a
// project's scenes that the search panel builds once and searches on every keystroke.

#include "protocol/uuid_value.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace tessarine_client {
struct Project;
}

namespace tessarine_studio {

// The text of stored content (Delta JSON): the text inserts joined; embeds add nothing. None,
// empty, undecodable or not a list of operations: the empty text.
QString deltaToPlainText(std::optional<std::string_view> content);

// Simple case folding code point by code point. Each character keeps its UTF-16 length, so an
// offset in the folded text is the same offset in the original ("İ" does not grow into two).
QString foldCase(const QString& text);

// Positions of the needle in the haystack, left to right, never overlapping ("aa" in "aaaa":
// 0 and 2). An empty needle has none.
std::vector<int> findOccurrences(const QString& haystack, const QString& needle);

struct SearchSnippet {
    QString before;  // "…" and up to 45 characters before the match
    QString match;
    QString after;  // up to 45 characters after it and "…"
};
// Line feeds become spaces and carriage returns go.
SearchSnippet searchSnippet(const QString& text, int start, int end);

// "<chapter> · <scene title>", or "… · Scene <number>" for an untitled scene.
QString searchResultLabel(const QString& chapterTitle, const QString& sceneTitle, qint64 sceneNumber);

struct SearchEntry {
    QString chapterTitle;
    tessarine_client::UuidValue sceneId;
    QString sceneTitle;
    qint64 sceneNumber = 0;
};

// Every scene of the project: books, every draft, chapters and scenes in stored order.
std::vector<SearchEntry> searchEntriesOf(const tessarine_client::Project& project);

// Kept small: a one-letter query on a long manuscript has hundreds of thousands of matches.
struct SearchMatch {
    int entry = 0;
    int start = 0;
    int end = 0;  // start + the query's length as typed
};

// The text one entry was searched in: the live text when it replaced the stored one.
using LiveSceneText = std::optional<std::pair<int, QString>>;

class ManuscriptSearchIndex;

// The matches of one query. They are counted scene by scene when the query runs and placed only
// when asked for, a scene at a time: a one-letter query on a long manuscript has hundreds of
// thousands of them, and the panel shows a screenful. Valid while its index is unchanged.
class SearchMatches {
public:
    SearchMatches() = default;
    int size() const { return total_; }
    bool empty() const { return total_ == 0; }
    // The i-th match (0 <= i < size()) in index order, then by position.
    SearchMatch operator[](int i) const;
    std::vector<SearchMatch> all() const;

private:
    friend class ManuscriptSearchIndex;
    const QString& haystack(int entry) const;
    void place(int slot) const;

    const ManuscriptSearchIndex* index_ = nullptr;
    QString needle_;
    int length_ = 0;
    bool caseSensitive_ = false;
    int liveEntry_ = -1;
    QString liveHaystack_;      // the live text, folded when the search ignores case
    std::vector<int> entries_;  // the entries holding matches, in index order
    std::vector<int> firsts_;   // the number of each such entry's first match
    int total_ = 0;
    mutable int placedSlot_ = -1;  // the entry whose positions are in placed_
    mutable std::vector<int> placed_;
};

class ManuscriptSearchIndex {
public:
    ManuscriptSearchIndex() = default;
    ManuscriptSearchIndex(std::vector<SearchEntry> entries, std::vector<QString> texts);

    const std::vector<SearchEntry>& entries() const { return entries_; }
    int size() const { return static_cast<int>(entries_.size()); }
    const QString& text(int entry) const { return texts_[entry]; }
    // The entry of the scene, or -1.
    int entryOf(const tessarine_client::UuidValue& sceneId) const;

    // Matches in index order, then by position. `live` replaces one entry's stored text (the
    // scene open in the editor, read as it is now).
    std::vector<SearchMatch> search(const QString& query, bool caseSensitive,
                                    const LiveSceneText& live = std::nullopt) const;
    // The same matches, counted now and placed when read.
    SearchMatches searchLazily(const QString& query, bool caseSensitive,
                               const LiveSceneText& live = std::nullopt) const;
    const QString& textOf(const SearchMatch& match, const LiveSceneText& live) const {
        return live && live->first == match.entry ? live->second : texts_[match.entry];
    }

private:
    friend class SearchMatches;
    std::vector<SearchEntry> entries_;
    std::vector<QString> texts_;
    std::vector<QString> folded_;  // folded once, so a keystroke folds only the query
};

// Next and previous with wrap-around; -1 without matches.
int nextMatchIndex(int current, int count);
int previousMatchIndex(int current, int count);

}  // namespace tessarine_studio
