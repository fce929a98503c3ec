#pragma once

// Styles: the immutable sets of attributes on text and lines.

#include "delta/attribute_map.h"
#include "document/attribute.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rich_text_editor {

// An immutable, insertion-ordered map from key to attribute. Every change makes a new style;
// the empty style is one shared value.
class Style {
public:
    Style() = default;
    explicit Style(std::vector<Attribute> attributes);

    // Registered keys get their attribute, others scope ignore; nulls are kept.
    static Style fromJson(const Json& map);
    static Style fromJson(const AttributeMap& map);
    // The attributes as a map in insertion order; null JSON when the style is empty.
    Json toJson() const;
    AttributeMap toAttributeMap() const;

    // Attributes sorted by registry order (keys outside the registry last, in insertion order).
    std::vector<Attribute> values() const;
    // Attributes in insertion order.
    const std::vector<Attribute>& attributes() const;
    std::vector<std::string> keys() const;
    const Attribute* attribute(std::string_view key) const;
    bool containsKey(std::string_view key) const { return attribute(key) != nullptr; }
    bool isEmpty() const { return !attrs_ || attrs_->empty(); }
    bool isNotEmpty() const { return !isEmpty(); }
    bool isInline() const;
    bool isBlock() const;

    // Null values remove the key; others set it in place or append it.
    Style merge(const Attribute& attribute) const;
    // Merges each attribute of `other` in registry order.
    Style mergeAll(const Style& other) const;
    // Without the keys of the given attributes (values are not compared).
    Style removeAll(const std::vector<Attribute>& attributes) const;
    Style removeKey(std::string_view key) const;
    // Sets the key even when the value is null.
    Style put(const Attribute& attribute) const;

    // The first block attribute other than header with a value, else the first one without.
    std::optional<Attribute> getBlockExceptHeader() const;
    // The block attributes other than header, in this style's order.
    Style getBlocksExceptHeader() const;

    bool operator==(const Style& other) const;
    std::size_t hash() const;
    std::string toString() const;

private:
    std::shared_ptr<const std::vector<Attribute>> attrs_;
};

}  // namespace rich_text_editor
