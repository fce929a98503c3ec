#pragma once

// The attributes of a Delta operation, shared and immutable.

#include "delta/json.h"

#include <memory>
#include <string>
#include <string_view>

namespace rich_text_editor {

// The "attributes" object of an operation: immutable and shared, so copying operations is cheap.
// An empty map is the same as no map: operations never carry "attributes": {}.
class AttributeMap {
public:
    AttributeMap() = default;
    // Takes a JSON object; anything that is not a non-empty object gives the empty map.
    explicit AttributeMap(Json object);

    bool isEmpty() const { return !map_; }
    explicit operator bool() const { return static_cast<bool>(map_); }
    std::size_t size() const { return map_ ? map_->size() : 0; }
    bool contains(std::string_view key) const;
    // The value of a key, or nullptr when the key is absent (a present null is a null Json).
    const Json* find(std::string_view key) const;
    // The map as a JSON object (an empty object when there is none).
    const Json& json() const;

    // Same keys with equal values; key order does not matter. Shared maps compare at once.
    bool operator==(const AttributeMap& other) const {
        return map_ == other.map_ || (size() == other.size() && sameEntries(other));
    }

    // A copy of the map with `key` set to `value` (appended when new).
    AttributeMap with(const std::string& key, Json value) const;
    // A copy without `key`.
    AttributeMap without(std::string_view key) const;

    // Composes two attribute maps: `b` wins, nulls in `b` are dropped unless keepNull.
    static AttributeMap compose(const AttributeMap& a, const AttributeMap& b, bool keepNull);
    // The attributes that undo applying `attributes` to text that had `base`.
    static AttributeMap invert(const AttributeMap& attributes, const AttributeMap& base);

private:
    bool sameEntries(const AttributeMap& other) const;

    std::shared_ptr<const Json> map_;
};

}  // namespace rich_text_editor
