/*
 * Turns a project's scenes into a searchable index and finds, counts and describes matches in it.
 * Texts are folded once when the index is built; a query then folds just itself and any live text,
 * counts matches per entry and works out positions when a match is read. Folding keeps UTF-16
 * offsets, so positions found in folded text can be used on the original. Counting and placing
 * must agree on what an occurrence is, because match numbers are built from the counts.
 */
#include "features/writing_rail/manuscript_search.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tessarine_studio {

// An insert that is not a string is skipped: "Hi ", then an image object, then "there" gives "Hi
// there". parse throws on malformed JSON, and the catch turns that into the empty text.
QString deltaToPlainText(std::optional<std::string_view> content) {
    if (!content || content->empty()) return {};
    try {
        const auto ops = nlohmann::json::parse(*content);
        if (!ops.is_array()) return {};
        std::string text;
        for (const auto& op : ops) {
            if (!op.is_object()) continue;
            const auto insert = op.find("insert");
            if (insert != op.end() && insert->is_string()) text += insert->get_ref<const std::string&>();
        }
        return QString::fromStdString(text);
    } catch (const std::exception&) {
        return {};
    }
}

QString foldCase(const QString& text) {
    QString out = text;
    QChar* d = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = d[i].unicode();
        // ASCII is handled without a Unicode lookup: 'A' is 65 and becomes 97, 'a'.
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') d[i] = QChar(c + 32);
            ++i;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && d[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(d[i], d[i + 1]));
            // The pair is rewritten just when the folded character also needs a pair. Otherwise it
            // stays as it is, since writing one unit would shift the offsets after it. The branch
            // below applies the same rule to single units.
            if (QChar::requiresSurrogates(folded)) {
                d[i] = QChar(QChar::highSurrogate(folded));
                d[i + 1] = QChar(QChar::lowSurrogate(folded));
            }
            i += 2;
        } else {
            const char32_t folded = QChar::toCaseFolded(char32_t(c));
            if (!QChar::requiresSurrogates(folded)) d[i] = QChar(char16_t(folded));
            ++i;
        }
    }
    return out;
}

std::vector<int> findOccurrences(const QString& haystack, const QString& needle) {
    std::vector<int> found;
    if (needle.isEmpty()) return found;
    qsizetype at = haystack.indexOf(needle, 0, Qt::CaseSensitive);
    while (at >= 0) {
        found.push_back(static_cast<int>(at));
        at = haystack.indexOf(needle, at + needle.size(), Qt::CaseSensitive);
    }
    return found;
}

SearchSnippet searchSnippet(const QString& text, int start, int end) {
    const int length = static_cast<int>(text.size());
    // start is clamped first, so end can then be held between it and the length. In a text of 200,
    // a match at 100 to 104 gives the range 55 to 149 with "…" on both sides; a match starting at
    // 10 begins at 0 without one.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    const int from = std::clamp(start - 45, 0, length);
    const int to = std::clamp(end + 45, 0, length);
    const auto clean = [](QString s) {
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.remove(QLatin1Char('\r'));
        return s;
    };
    SearchSnippet s;
    // Cleaned after cutting, because removing carriage returns first would shift the offsets.
    s.before = clean((from > 0 ? QStringLiteral("…") : QString()) + text.mid(from, start - from));
    s.match = clean(text.mid(start, end - start));
    s.after = clean(text.mid(end, to - end) + (to < length ? QStringLiteral("…") : QString()));
    return s;
}

QString searchResultLabel(const QString& chapterTitle, const QString& sceneTitle, qint64 sceneNumber) {
    return chapterTitle + QStringLiteral(" · ") +
           (sceneTitle.isEmpty() ? QStringLiteral("Scene ") + QString::number(sceneNumber) : sceneTitle);
}

std::vector<SearchEntry> searchEntriesOf(const tessarine_client::Project& project) {
    std::vector<SearchEntry> entries;
    // Books, drafts, chapters and scenes are optional lists, and a missing one adds no entries.
    // The order produced here is the index order, so the texts given to the index must follow it.
    if (!project.books) return entries;
    for (const auto& book : *project.books) {
        if (!book.drafts) continue;
        for (const auto& draft : *book.drafts) {
            if (!draft.chapters) continue;
            for (const auto& chapter : *draft.chapters) {
                if (!chapter.scenes) continue;
                for (const auto& scene : *chapter.scenes)
                    entries.push_back(SearchEntry{QString::fromStdString(chapter.title), scene.id,
                                                  QString::fromStdString(scene.title), scene.sceneNumber});
            }
        }
    }
    return entries;
}

ManuscriptSearchIndex::ManuscriptSearchIndex(std::vector<SearchEntry> entries, std::vector<QString> texts)
    : entries_(std::move(entries)), texts_(std::move(texts)) {
    // Missing texts become empty and surplus ones are dropped, so one entry number is valid in
    // entries_, texts_ and folded_.
    texts_.resize(entries_.size());
    folded_.reserve(texts_.size());
    for (const QString& t : texts_) folded_.push_back(foldCase(t));
}

int ManuscriptSearchIndex::entryOf(const tessarine_client::UuidValue& sceneId) const {
    for (int i = 0; i < size(); ++i)
        if (entries_[i].sceneId == sceneId) return i;
    return -1;
}

std::vector<SearchMatch> ManuscriptSearchIndex::search(const QString& query, bool caseSensitive,
                                                       const LiveSceneText& live) const {
    return searchLazily(query, caseSensitive, live).all();
}

namespace {

// Non-overlapping occurrences; a single character needs no search, only a count.
int countOccurrences(const QString& haystack, const QString& needle) {
    // Must give the same number as findOccurrences finds positions, since firsts_ is built from
    // these counts.
    if (needle.size() == 1) {
        const char16_t c = needle.front().unicode();
        const char16_t* d = reinterpret_cast<const char16_t*>(haystack.constData());
        return static_cast<int>(std::count(d, d + haystack.size(), c));
    }
    int count = 0;
    qsizetype at = haystack.indexOf(needle, 0, Qt::CaseSensitive);
    while (at >= 0) {
        ++count;
        at = haystack.indexOf(needle, at + needle.size(), Qt::CaseSensitive);
    }
    return count;
}

}  // namespace

SearchMatches ManuscriptSearchIndex::searchLazily(const QString& query, bool caseSensitive,
                                                  const LiveSceneText& live) const {
    SearchMatches m;
    m.index_ = this;
    if (query.isEmpty()) return m;
    m.needle_ = caseSensitive ? query : foldCase(query);
    m.length_ = static_cast<int>(query.size());
    m.caseSensitive_ = caseSensitive;
    // A live entry outside the index is ignored: liveEntry_ stays -1, which matches no entry. This
    // has to be settled before the loop below, which reads each text through haystack().
    if (live && live->first >= 0 && live->first < size()) {
        m.liveEntry_ = live->first;
        m.liveHaystack_ = caseSensitive ? live->second : foldCase(live->second);
    }
    for (int i = 0; i < size(); ++i) {
        const int count = countOccurrences(m.haystack(i), m.needle_);
        if (count == 0) continue;
        // Entries without matches get no slot. Counts of 3, 0 and 2 give entries_ {0, 2}, firsts_
        // {0, 3} and a total of 5.
        m.entries_.push_back(i);
        m.firsts_.push_back(m.total_);
        m.total_ += count;
    }
    return m;
}

const QString& SearchMatches::haystack(int entry) const {
    if (entry == liveEntry_) return liveHaystack_;
    return caseSensitive_ ? index_->texts_[entry] : index_->folded_[entry];
}

void SearchMatches::place(int slot) const {
    // Keeps the positions of one slot, so reading neighbouring matches searches a scene once. This
    // writes mutable members from a const method, so one object must not be read from two threads
    // at once.
    if (slot == placedSlot_) return;
    placed_ = findOccurrences(haystack(entries_[slot]), needle_);
    placedSlot_ = slot;
}

SearchMatch SearchMatches::operator[](int i) const {
    if (i < 0 || i >= total_) return {};
    // Finds the last slot whose first match is not after i. With firsts_ {0, 3}, i = 2 gives slot
    // 0 and k = 2, and i = 3 gives slot 1 and k = 0.
    const int slot = static_cast<int>(std::upper_bound(firsts_.begin(), firsts_.end(), i) - firsts_.begin()) - 1;
    place(slot);
    const int k = i - firsts_[slot];
    if (k >= static_cast<int>(placed_.size())) return {};
    return SearchMatch{entries_[slot], placed_[k], placed_[k] + length_};
}

std::vector<SearchMatch> SearchMatches::all() const {
    std::vector<SearchMatch> out;
    out.reserve(total_);
    // Searches each entry directly and leaves the slot cached by place() untouched.
    for (std::size_t slot = 0; slot < entries_.size(); ++slot)
        for (int at : findOccurrences(haystack(entries_[slot]), needle_))
            out.push_back(SearchMatch{entries_[slot], at, at + length_});
    return out;
}

// A current of -1, meaning none yet, moves to match 0; the last of 5, number 4, wraps to 0.
int nextMatchIndex(int current, int count) { return count <= 0 ? -1 : (current + 1) % count; }

// Adding count keeps the left side of % from going negative at match 0: of 5 matches, 0 goes to 4.
int previousMatchIndex(int current, int count) { return count <= 0 ? -1 : (current - 1 + count) % count; }

}  // namespace tessarine_studio
