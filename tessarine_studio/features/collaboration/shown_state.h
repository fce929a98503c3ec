#pragma once

// Lists of cards that a reload brings again unchanged keep their cards: a card replaced between a
// press and its release loses the author's click. Each list remembers a key of what it shows.

#include "core/state/async_value.h"

#include "protocol/json.h"

#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

// What a list shows of a provider's state: its records, or that they load or failed.
template <typename T>
tessarine_client::Json shownState(const AsyncValue<std::vector<T>>& value) {
    using tessarine_client::Json;
    Json out = Json::object();
    if (const auto* records = value.valueOrNull()) {
        Json list = Json::array();
        for (const T& r : *records) list.push_back(r.toJson());
        out["records"] = std::move(list);
    } else if (value.isLoading()) {
        out["loading"] = true;
    }
    if (value.hasError()) out["error"] = value.errorMessage().toStdString();
    return out;
}

// Whether the list must be built again for `now`; when so, `now` becomes what it shows.
inline bool showsOtherThan(std::optional<std::string>& shown, const tessarine_client::Json& now) {
    std::string key = tessarine_client::dumpJson(now);
    if (shown == key) return false;
    shown = std::move(key);
    return true;
}

}  // namespace tessarine_studio
