/*
 * Builds attribute maps on a shared, read-only JSON object, and composes or inverts them for
 * changes. Each edit fills a new object and hands it to the constructor, which stores nothing for
 * an empty result. An empty map is therefore a null pointer, and isEmpty needs no look at the
 * entries.
 */
#include "delta/attribute_map.h"

namespace rich_text_editor {

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

AttributeMap::AttributeMap(Json object) {
    if (object.is_object() && !object.empty()) map_ = std::make_shared<const Json>(std::move(object));
}

bool AttributeMap::contains(std::string_view key) const { return find(key) != nullptr; }

// The pointer leads into the shared object, so it lasts only while some AttributeMap holds that
// object.
const Json* AttributeMap::find(std::string_view key) const {
    if (!map_) return nullptr;
    for (auto it = map_->begin(); it != map_->end(); ++it) {
        if (it.key() == key) return &it.value();
    }
    return nullptr;
}

const Json& AttributeMap::json() const {
    static const Json empty = Json::object();
    return map_ ? *map_ : empty;
}

// One direction is enough because operator== has already found the sizes equal.
bool AttributeMap::sameEntries(const AttributeMap& other) const {
    if (!map_) return true;  // both empty
    for (auto it = map_->begin(); it != map_->end(); ++it) {
        const Json* theirs = other.find(it.key());
        if (!theirs || *theirs != it.value()) return false;
    }
    return true;
}

AttributeMap AttributeMap::with(const std::string& key, Json value) const {
    Json copy = json();
    copy[key] = std::move(value);
    return AttributeMap(std::move(copy));
}

AttributeMap AttributeMap::without(std::string_view key) const {
    if (!contains(key)) return *this;
    Json copy = Json::object();
    for (auto it = map_->begin(); it != map_->end(); ++it) {
        if (it.key() != key) copy[it.key()] = it.value();
    }
    return AttributeMap(std::move(copy));
}

// With a = {bold: true, size: 1} and b = {bold: null}, the result is {size: 1}, or {bold: null,
// size: 1} with keepNull.
AttributeMap AttributeMap::compose(const AttributeMap& a, const AttributeMap& b, bool keepNull) {
    if (b.isEmpty()) return a;
    // Without keepNull this shortcut would let b's nulls through.
    if (a.isEmpty() && keepNull) return b;
    // a's keys keep their places; b's new keys follow in b's order.
    Json result = Json::object();
    for (auto it = a.json().begin(); it != a.json().end(); ++it) {
        const Json* over = b.find(it.key());
        const Json& value = over ? *over : it.value();
        if (value.is_null() && !keepNull) continue;
        result[it.key()] = value;
    }
    for (auto it = b.json().begin(); it != b.json().end(); ++it) {
        if (a.contains(it.key())) continue;
        if (it.value().is_null() && !keepNull) continue;
        result[it.key()] = it.value();
    }
    return AttributeMap(std::move(result));
}

// Setting bold where base had none gives {bold: null}; changing size from 1 to 2 gives {size: 1};
// a value equal to the base's gives no entry.
AttributeMap AttributeMap::invert(const AttributeMap& attributes, const AttributeMap& base) {
    Json result = Json::object();
    for (auto it = attributes.json().begin(); it != attributes.json().end(); ++it) {
        const Json* was = base.find(it.key());
        if (!was) {
            if (!it.value().is_null()) result[it.key()] = nullptr;
        } else if (*was != it.value()) {
            result[it.key()] = *was;
        }
    }
    return AttributeMap(std::move(result));
}

}  // namespace rich_text_editor
