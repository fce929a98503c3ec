/*
 * Keeps the id pairs as a JSON list of two-string lists under one cache key and applies them to
 * operation payloads. A stored list is taken whole or not at all, and the replacement works on
 * serialised text.
 */
#include "local/temp_id_map.h"

#include "local/cache_store.h"
#include "protocol/errors.h"

#include <QDebug>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {
constexpr std::string_view kKey = "op_queue_ids";
}

TempIdMap::TempIdMap(std::shared_ptr<CacheStore> store) : store_(std::move(store)) {}

IdPairs TempIdMap::load() const {
    IdPairs pairs;
    const auto text = store_->get(kKey);
    if (!text) return pairs;
    try {
        const Json array = parseJson(*text);
        if (!array.is_array()) throw TypeError("not a list");
        for (const Json& pair : array) {
            // One malformed pair discards the pairs read before it as well, because the catch
            // returns an empty list.
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                throw TypeError("not a pair of ids");
            pairs.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    } catch (const std::exception& e) {
        const QString keptAt = store_->moveAside(kKey);
        qWarning().noquote() << QStringLiteral("TempIdMap: the stored server ids could not be read (%1); kept at %2")
                                    .arg(QString::fromUtf8(e.what()), keptAt);
        return {};
    }
    return pairs;
}

void TempIdMap::save(const IdPairs& pairs) {
    Json array = Json::array();
    for (const auto& [temp, server] : pairs) array.push_back(Json::array({temp, server}));
    store_->put(kKey, dumpJson(array));
}

void TempIdMap::clear() { store_->remove(kKey); }

std::string substituteIds(std::string text, const IdPairs& pairs) {
    for (const auto& [from, to] : pairs) {
        // find() matches an empty string at every position, so an empty id would never stop being
        // replaced.
        if (from.empty() || from == to) continue;
        // The search resumes after the inserted id, so a server id that contains the temporary one
        // isn't translated again: with t1 -> srv-t1, "t1,t1" becomes "srv-t1,srv-t1".
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

OperationEntry substituteIds(const OperationEntry& entry, const IdPairs& pairs) {
    if (pairs.empty()) return entry;
    OperationEntry out = entry;
    // Going through text also reaches ids inside a payload's own JSON strings, such as eventJson.
    out.payload = parseJson(substituteIds(dumpJson(entry.payload), pairs));
    return out;
}

}  // namespace tessarine_studio
