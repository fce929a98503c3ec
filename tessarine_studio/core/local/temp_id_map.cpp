/*
 * Keeps the temporary-to-server id pairs as lines of text in a CacheStore and rewrites texts and
 * queue entries with them. TempIdMap holds the same pairs in memory as in the store, so that it
 * can fall back from appending a line to rewriting everything; load or save comes before add,
 * since the in-memory pairs are what a rewrite stores. IdTranslator is built from such pairs and
 * does no storage of its own: it groups the temporary ids by length and scans a text once, left to
 * right.
 */
#include "core/local/temp_id_map.h"

#include "core/local/cache_store.h"
#include "protocol/errors.h"

#include <QDebug>

#include <algorithm>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {
constexpr std::string_view kKey = "op_queue_ids";

void readPairs(const Json& line, IdPairs& into) {
    if (!line.is_array()) throw TypeError("not a list");
    for (const Json& pair : line) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            throw TypeError("not a pair of ids");
        into.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
}

std::string lineOf(const IdPairs& pairs) {
    Json array = Json::array();
    for (const auto& [temp, server] : pairs) array.push_back(Json::array({temp, server}));
    return dumpJson(array) + '\n';
}

}  // namespace

TempIdMap::TempIdMap(std::shared_ptr<CacheStore> store) : store_(std::move(store)) {}

IdPairs TempIdMap::load() {
    pairs_.clear();
    appendable_ = false;
    const auto text = store_->get(kKey);
    if (!text) {
        appendable_ = true;
        return pairs_;
    }
    try {
        std::size_t at = 0;
        while (at < text->size()) {
            const std::size_t end = text->find('\n', at);
            const bool whole = end != std::string::npos;
            const std::string_view line(text->data() + at, (whole ? end : text->size()) - at);
            at = whole ? end + 1 : text->size();
            if (line.empty()) continue;
            // Pairs join the map only after their whole line has been read, so a line that fails
            // half-way adds none of them.
            IdPairs read;
            try {
                readPairs(parseJson(line), read);
            } catch (const ProtocolError&) {
                // A bad line that ends in a newline was written completely, so it counts as damage
                // and the whole text is given up.
                if (whole) throw;
                continue;  // the tail of an append that a crash cut short
            }
            pairs_.insert(pairs_.end(), read.begin(), read.end());
        }
        // Without a final newline the next append would be glued onto the tail, even if that tail
        // was readable. Leaving this false makes the next add rewrite everything from pairs_.
        appendable_ = text->empty() || text->back() == '\n';
    } catch (const std::exception& e) {
        const QString keptAt = store_->moveAside(kKey);
        qWarning().noquote() << QStringLiteral("TempIdMap: the stored server ids could not be read (%1); kept at %2")
                                    .arg(QString::fromUtf8(e.what()), keptAt);
        pairs_.clear();
        appendable_ = true;
    }
    return pairs_;
}

void TempIdMap::save(const IdPairs& pairs) {
    pairs_ = pairs;
    store_->put(kKey, lineOf(pairs));
    appendable_ = true;
}

void TempIdMap::add(const IdPairs& pairs) {
    // Returning before takeFailure matters: a failure is reported once, so it must wait for a call
    // that rewrites the file.
    if (pairs.empty()) return;
    // A line whose sync failed may be missing from the file: rewrite it whole.
    if (store_->takeFailure(kKey)) appendable_ = false;
    if (!appendable_) {
        IdPairs all = pairs_;
        all.insert(all.end(), pairs.begin(), pairs.end());
        save(all);
        return;
    }
    // Memory takes the pairs before the append is tried, so a later rewrite from pairs_ includes
    // them even when the append is refused.
    pairs_.insert(pairs_.end(), pairs.begin(), pairs.end());
    // A refused append leaves the file whole but short of these pairs: rewrite it next time.
    appendable_ = store_->append(kKey, lineOf(pairs));
}

void TempIdMap::clear() {
    store_->remove(kKey);
    pairs_.clear();
    appendable_ = true;
}

IdTranslator::IdTranslator(const IdPairs& pairs) { add(pairs); }

void IdTranslator::add(const IdPairs& pairs) {
    for (const auto& [from, to] : pairs) add(from, to);
}

void IdTranslator::add(const std::string& from, const std::string& to) {
    // An empty id has no first byte to index, and translate uses an empty match to mean that
    // nothing was found.
    if (from.empty() || from == to) return;
    auto group =
        std::find_if(byLength_.begin(), byLength_.end(), [&](const Lengths& l) { return l.length == from.size(); });
    if (group == byLength_.end()) {
        // Inserting before the first shorter group keeps the lengths descending: 6 added to 10 and
        // 4 gives 10, 6, 4.
        group = byLength_.insert(
            std::find_if(byLength_.begin(), byLength_.end(), [&](const Lengths& l) { return l.length < from.size(); }),
            Lengths{from.size(), {}});
    }
    if (group->to.contains(from)) return;
    // A deque never moves its elements when it grows at the end, so the views stored in the map
    // stay valid.
    const std::string& key = texts_.emplace_back(from);
    const std::string& value = texts_.emplace_back(to);
    group->to.emplace(key, value);
    firstByte_[static_cast<unsigned char>(from.front())] = true;
}

// Longer ids are tried first, so with tmp-1 and tmp-12 both known, the text "tmp-12" takes the
// second id's value instead of the first's followed by "2". For "a tmp-1 b" with tmp-1 mapped to
// s9, the match at 2 appends "a " and "s9", copied becomes 7, and the rest " b" follows at the
// end.
std::optional<std::string> IdTranslator::translate(std::string_view text) const {
    if (byLength_.empty()) return std::nullopt;
    std::optional<std::string> out;
    std::size_t copied = 0;  // text before this offset is already in `out`
    for (std::size_t i = 0; i < text.size();) {
        std::string_view match;
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        if (firstByte_[static_cast<unsigned char>(text[i])]) {
            for (const Lengths& group : byLength_) {
                if (text.size() - i < group.length) continue;
                const auto found = group.to.find(text.substr(i, group.length));
                if (found == group.to.end()) continue;
                if (!out) out.emplace().reserve(text.size());
                out->append(text.substr(copied, i - copied));
                out->append(found->second);
                match = found->first;
                break;
            }
        }
        if (match.empty()) {
            ++i;
        } else {
            i += match.size();
            copied = i;
        }
    }
    if (out) out->append(text.substr(copied));
    return out;
}

std::string IdTranslator::apply(std::string text) const {
    auto translated = translate(text);
    return translated ? std::move(*translated) : std::move(text);
}

OperationEntry IdTranslator::apply(const OperationEntry& entry) const {
    if (empty()) return entry;
    // The payload is translated as JSON text, so ids are replaced in object keys as well as in
    // values, at any depth.
    const auto translated = translate(dumpJson(entry.payload));
    if (!translated) return entry;
    OperationEntry out;
    out.id = entry.id;
    out.type = entry.type;
    out.createdAt = entry.createdAt;
    out.payload = parseJson(*translated);
    return out;
}

}  // namespace tessarine_studio
