/*
 * Defines the known formatting attributes and builds attribute values from them. One static
 * registry ties each known key to its scope, and lookups scan it by key. The named factories go
 * through that lookup, so they take their scope from the registry instead of repeating it;
 * codeBlockLanguage is the exception and sets its own. Separate key lists answer the membership
 * questions and are kept by hand, so a new registry key does not join them by itself.
 */
#include "document/attribute.h"

#include <algorithm>

namespace rich_text_editor {

namespace {

// One row of the registry table, kept as plain data so that the table can be written as a braced
// list before the Attribute objects are made.
struct Registered {
    const char* key;
    AttributeScope scope;
    Json value;
};

// Registry order decides in which order attributes are applied and listed.
const std::vector<Attribute>& registeredAttributes() {
    // Built on the first call and kept for the whole run, so references handed out by registry()
    // stay valid. The position in this table is the number getRegistryOrder returns: "bold" is 0,
    // "script" 1, "video" 27. Inserting or moving a row changes the number of every key behind it.
    static const std::vector<Attribute> registry = [] {
        using S = AttributeScope;
        const std::vector<Registered> entries = {
            {"bold", S::Inline, true},          {"script", S::Inline, nullptr},   {"italic", S::Inline, true},
            {"small", S::Inline, true},         {"underline", S::Inline, true},   {"strike", S::Inline, true},
            {"code", S::Inline, true},          {"font", S::Inline, nullptr},     {"size", S::Inline, nullptr},
            {"link", S::Inline, nullptr},       {"color", S::Inline, nullptr},    {"background", S::Inline, nullptr},
            {"highlight", S::Block, nullptr},   {"placeholder", S::Inline, true}, {"header", S::Block, nullptr},
            {"line-height", S::Block, nullptr}, {"align", S::Block, nullptr},     {"direction", S::Block, nullptr},
            {"list", S::Block, nullptr},        {"code-block", S::Block, true},   {"blockquote", S::Block, true},
            {"indent", S::Block, nullptr},      {"width", S::Ignore, nullptr},    {"height", S::Ignore, nullptr},
            {"style", S::Ignore, nullptr},      {"token", S::Ignore, ""},         {"image", S::Embeds, nullptr},
            {"video", S::Embeds, nullptr},
        };
        std::vector<Attribute> out;
        out.reserve(entries.size());
        for (const auto& e : entries) out.emplace_back(e.key, e.scope, e.value);
        return out;
    }();
    return registry;
}

bool containsKey(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Dereferences the lookup result without a check, so the key must be in the registry. Renaming or
// removing a registry key means changing the factories below that use it, or they would
// dereference an empty optional.
Attribute registered(std::string_view key, Json value) { return *Attribute::fromKeyValue(key, std::move(value)); }

}  // namespace

std::string toString(AttributeScope scope) {
    switch (scope) {
        case AttributeScope::Inline:
            return "AttributeScope.inline";
        case AttributeScope::Block:
            return "AttributeScope.block";
        case AttributeScope::Embeds:
            return "AttributeScope.embeds";
        case AttributeScope::Ignore:
            return "AttributeScope.ignore";
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return {};
}

// The registry supplies the key and scope only; its own value is dropped in favour of the
// caller's. Passing null for "bold" therefore gives a null-valued inline attribute, the form that
// removes bold, and not the registry's true.
std::optional<Attribute> Attribute::fromKeyValue(std::string_view key, Json value) {
    for (const auto& a : registeredAttributes()) {
        if (a.key() == key) return clone(a, std::move(value));
    }
    return std::nullopt;
}

Attribute Attribute::clone(const Attribute& attribute, Json value) {
    return Attribute(attribute.key(), attribute.scope(), std::move(value));
}

int Attribute::getRegistryOrder(std::string_view key) {
    const auto& registry = registeredAttributes();
    for (std::size_t i = 0; i < registry.size(); ++i) {
        if (registry[i].key() == key) return static_cast<int>(i);
    }
    // An unknown key gets the registry size, which places it behind every registered key when
    // sorting. Several unknown keys share this number, so it does not order them among themselves.
    return static_cast<int>(registry.size());
}

int Attribute::getRegistryOrder(const Attribute& attribute) { return getRegistryOrder(attribute.key()); }

Attribute Attribute::getIndentLevel(std::optional<int> level) {
    // Level 0 is stored as the number 0 and is not the same as no level: only an absent level
    // yields the null that removes the indent.
    return registered("indent", level ? Json(*level) : Json(nullptr));
}

const std::vector<Attribute>& Attribute::registry() { return registeredAttributes(); }

// Written out separately from the registry's scopes and in a different order. isInlineKey only
// tests membership, so the order here does not affect its answer.
const std::vector<std::string>& Attribute::inlineKeys() {
    static const std::vector<std::string> keys = {"bold",   "script", "italic", "small",      "underline",
                                                  "strike", "link",   "color",  "background", "placeholder",
                                                  "font",   "size",   "code"};
    return keys;
}

const std::vector<std::string>& Attribute::exclusiveBlockKeys() {
    static const std::vector<std::string> keys = {"header", "list", "code-block", "blockquote"};
    return keys;
}

// Overlaps with exclusiveBlockKeys in "list", "code-block" and "blockquote". "header" is the one
// exclusive key left out, so isBlockKeyExceptHeader("header") is false while
// isExclusiveBlockKey("header") is true.
const std::vector<std::string>& Attribute::blockKeysExceptHeader() {
    static const std::vector<std::string> keys = {"list",        "align",  "code-block", "blockquote",
                                                  "line-height", "indent", "direction"};
    return keys;
}

bool Attribute::isInlineKey(std::string_view key) { return containsKey(inlineKeys(), key); }
bool Attribute::isExclusiveBlockKey(std::string_view key) { return containsKey(exclusiveBlockKeys(), key); }
bool Attribute::isBlockKeyExceptHeader(std::string_view key) { return containsKey(blockKeysExceptHeader(), key); }

Attribute Attribute::bold() { return registered("bold", true); }
Attribute Attribute::italic() { return registered("italic", true); }
Attribute Attribute::small() { return registered("small", true); }
Attribute Attribute::underline() { return registered("underline", true); }
Attribute Attribute::strikeThrough() { return registered("strike", true); }
Attribute Attribute::inlineCode() { return registered("code", true); }
Attribute Attribute::placeholder() { return registered("placeholder", true); }
Attribute Attribute::subscript() { return registered("script", "sub"); }
Attribute Attribute::superscript() { return registered("script", "super"); }
Attribute Attribute::font(Json family) { return registered("font", std::move(family)); }
Attribute Attribute::size(Json size) { return registered("size", std::move(size)); }
Attribute Attribute::link(Json target) { return registered("link", std::move(target)); }
Attribute Attribute::color(Json colour) { return registered("color", std::move(colour)); }
Attribute Attribute::background(Json colour) { return registered("background", std::move(colour)); }
Attribute Attribute::highlight(Json colour) { return registered("highlight", std::move(colour)); }
Attribute Attribute::header(Json level) { return registered("header", std::move(level)); }
Attribute Attribute::lineHeight(Json height) { return registered("line-height", std::move(height)); }
Attribute Attribute::align(Json alignment) { return registered("align", std::move(alignment)); }
Attribute Attribute::rtl() { return registered("direction", "rtl"); }
Attribute Attribute::list(Json kind) { return registered("list", std::move(kind)); }
Attribute Attribute::codeBlock() { return registered("code-block", true); }
Attribute Attribute::blockQuote() { return registered("blockquote", true); }
// Calls the constructor directly because registered() cannot find this key. For the same reason
// fromKeyValue returns none for it and getRegistryOrder gives 28.
Attribute Attribute::codeBlockLanguage(Json language) {
    return Attribute("x-md-codeblock-lang", AttributeScope::Ignore, std::move(language));
}

Json Attribute::toJson() const {
    Json json = Json::object();
    json[key_] = value_;
    return json;
}

// String values are printed without JSON quotes and everything else as compact JSON, so
// subscript() ends in "value: sub}" and bold() in "value: true}". The call for the scope is
// qualified because this member function hides the free toString.
std::string Attribute::toString() const {
    return "Attribute{key: " + key_ + ", scope: " + rich_text_editor::toString(scope_) +
           ", value: " + (value_.is_string() ? value_.get<std::string>() : dumpJson(value_)) + "}";
}

bool Attribute::operator==(const Attribute& other) const {
    return key_ == other.key_ && scope_ == other.scope_ && value_ == other.value_;
}

// Combines the key, scope and value; multiplying by 31 between the steps makes the result depend
// on their order.
std::size_t Attribute::hash() const {
    std::size_t h = std::hash<std::string>()(key_);
    h = h * 31 + static_cast<std::size_t>(scope_);
    h = h * 31 + std::hash<Json>()(value_);
    return h;
}

}  // namespace rich_text_editor
