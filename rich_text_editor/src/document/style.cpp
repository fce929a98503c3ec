/*
 * Implements a style as a shared pointer to a constant vector of attributes, so copying a style is
 * cheap and no holder can change another's content. Operations that alter a style copy the vector,
 * edit the copy and wrap it in a new Style, or return the same style if there is nothing to do.
 * The constructor turns an empty vector into a null pointer, and attributes() hides that null from
 * the other methods. Lookup is a linear scan by key.
 */
#include "document/style.h"

#include <algorithm>

namespace rich_text_editor {

// Keys must be distinct, which is not checked here: lookup stops at the first match, and equality
// compares entry counts.
Style::Style(std::vector<Attribute> attributes) {
    if (!attributes.empty()) attrs_ = std::make_shared<const std::vector<Attribute>>(std::move(attributes));
}

Style Style::fromJson(const Json& map) {
    if (!map.is_object() || map.empty()) return {};
    std::vector<Attribute> out;
    out.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (auto a = Attribute::fromKeyValue(it.key(), it.value())) out.push_back(std::move(*a));
        else out.emplace_back(it.key(), AttributeScope::Ignore, it.value());
    }
    return Style(std::move(out));
}

Style Style::fromJson(const AttributeMap& map) { return map.isEmpty() ? Style() : fromJson(map.json()); }

Json Style::toJson() const {
    if (isEmpty()) return nullptr;
    Json map = Json::object();
    for (const auto& a : *attrs_) map[a.key()] = a.value();
    return map;
}

// The empty case is handled apart because toJson() gives JSON null then, not an empty object.
AttributeMap Style::toAttributeMap() const { return isEmpty() ? AttributeMap() : AttributeMap(toJson()); }

std::vector<Attribute> Style::values() const {
    std::vector<Attribute> out = attributes();
    // The sort has to be stable so that attributes of equal rank keep their insertion order.
    std::stable_sort(out.begin(), out.end(), [](const Attribute& a, const Attribute& b) {
        return Attribute::getRegistryOrder(a) < Attribute::getRegistryOrder(b);
    });
    return out;
}

const std::vector<Attribute>& Style::attributes() const {
    // Gives the reference something to point to when attrs_ is null. Otherwise the reference lives
    // only as long as some Style holds the vector, so don't keep it from a temporary.
    static const std::vector<Attribute> none;
    return attrs_ ? *attrs_ : none;
}

std::vector<std::string> Style::keys() const {
    std::vector<std::string> out;
    for (const auto& a : attributes()) out.push_back(a.key());
    return out;
}

const Attribute* Style::attribute(std::string_view key) const {
    for (const auto& a : attributes()) {
        if (a.key() == key) return &a;
    }
    return nullptr;
}

bool Style::isInline() const {
    // The emptiness test makes an empty style neither inline nor block, and also guards the
    // dereference of attrs_. A style that mixes scopes fails both checks.
    return isNotEmpty() && std::all_of(attrs_->begin(), attrs_->end(),
                                       [](const Attribute& a) { return a.scope() == AttributeScope::Inline; });
}

bool Style::isBlock() const {
    return isNotEmpty() && std::all_of(attrs_->begin(), attrs_->end(),
                                       [](const Attribute& a) { return a.scope() == AttributeScope::Block; });
}

Style Style::merge(const Attribute& attribute) const {
    if (attribute.value().is_null()) return removeKey(attribute.key());
    std::vector<Attribute> out = attributes();
    for (auto& a : out) {
        if (a.key() == attribute.key()) {
            // Replacing in place keeps the key's position: merging header 2 into header 1, bold
            // gives header 2, bold.
            a = attribute;
            return Style(std::move(out));
        }
    }
    out.push_back(attribute);
    return Style(std::move(out));
}

Style Style::mergeAll(const Style& other) const {
    if (other.isEmpty()) return *this;
    Style result = *this;
    // Goes through merge, so a null in the other style removes the key here. Registry order
    // decides where new keys are appended.
    for (const auto& a : other.values()) result = result.merge(a);
    return result;
}

Style Style::removeAll(const std::vector<Attribute>& attributes) const {
    Style result = *this;
    for (const auto& a : attributes) result = result.removeKey(a.key());
    return result;
}

Style Style::removeKey(std::string_view key) const {
    if (!containsKey(key)) return *this;
    std::vector<Attribute> out;
    for (const auto& a : attributes()) {
        if (a.key() != key) out.push_back(a);
    }
    return Style(std::move(out));
}

// Unlike merge, a null value is stored, so the style can carry the request to unset a key.
Style Style::put(const Attribute& attribute) const {
    std::vector<Attribute> out = attributes();
    for (auto& a : out) {
        if (a.key() == attribute.key()) {
            a = attribute;
            return Style(std::move(out));
        }
    }
    out.push_back(attribute);
    return Style(std::move(out));
}

std::optional<Attribute> Style::getBlockExceptHeader() const {
    std::optional<Attribute> withoutValue;
    for (const auto& a : values()) {
        if (!Attribute::isBlockKeyExceptHeader(a.key())) continue;
        if (!a.value().is_null()) return a;
        // Remembers only the first null candidate; a later attribute with a value still wins over
        // it.
        if (!withoutValue) withoutValue = a;
    }
    return withoutValue;
}

Style Style::getBlocksExceptHeader() const {
    std::vector<Attribute> out;
    for (const auto& a : attributes()) {
        if (Attribute::isBlockKeyExceptHeader(a.key())) out.push_back(a);
    }
    return Style(std::move(out));
}

bool Style::operator==(const Style& other) const {
    if (attrs_ == other.attrs_) return true;
    const auto& mine = attributes();
    const auto& theirs = other.attributes();
    if (mine.size() != theirs.size()) return false;
    // Order is ignored. With equal sizes and distinct keys, finding each of our attributes in the
    // other style is enough.
    for (const auto& a : mine) {
        const Attribute* b = other.attribute(a.key());
        if (!b || !(*b == a)) return false;
    }
    return true;
}

std::size_t Style::hash() const {
    // Order-independent, like equality.
    std::size_t h = 0;
    // XOR gives the same result in any order, so styles that differ only in insertion order hash
    // alike.
    for (const auto& a : attributes()) h ^= a.hash() * 0x9E3779B97F4A7C15ull;
    return h;
}

std::string Style::toString() const {
    std::string out = "{";
    bool first = true;
    for (const auto& a : attributes()) {
        if (!first) out += ", ";
        first = false;
        out += a.toString();
    }
    return out + "}";
}

}  // namespace rich_text_editor
