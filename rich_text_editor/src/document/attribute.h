#pragma once

// Formatting attributes: their keys, scopes and the registry of known ones.

#include "delta/json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rich_text_editor {

// Where an attribute applies: characters and embeds, a whole line, an embed, or nowhere.
enum class AttributeScope { Inline, Block, Embeds, Ignore };

// "AttributeScope.inline" and the like.
std::string toString(AttributeScope scope);

// One formatting attribute: key, scope and value. A null value in a change removes the key.
class Attribute {
public:
    Attribute(std::string key, AttributeScope scope, Json value = nullptr)
        : key_(std::move(key)), scope_(scope), value_(std::move(value)) {}

    const std::string& key() const { return key_; }
    AttributeScope scope() const { return scope_; }
    const Json& value() const { return value_; }

    // The registered attribute for `key` carrying `value`; none for keys outside the registry.
    static std::optional<Attribute> fromKeyValue(std::string_view key, Json value);
    // `attribute`'s key and scope with another value.
    static Attribute clone(const Attribute& attribute, Json value);
    // Position of the key in the registry (0..27); 28 for keys outside it.
    static int getRegistryOrder(const Attribute& attribute);
    static int getRegistryOrder(std::string_view key);
    // The "indent" attribute of a level; no level gives the attribute that removes the indent.
    static Attribute getIndentLevel(std::optional<int> level);

    // The registered attributes in registry order (28 keys).
    static const std::vector<Attribute>& registry();
    // Key sets the edit rules and the tree consult.
    static const std::vector<std::string>& inlineKeys();
    static const std::vector<std::string>& exclusiveBlockKeys();
    static const std::vector<std::string>& blockKeysExceptHeader();
    static bool isInlineKey(std::string_view key);
    static bool isExclusiveBlockKey(std::string_view key);
    static bool isBlockKeyExceptHeader(std::string_view key);

    // Named values shared by the rules, the controller, the toolbar and the Markdown conversion.
    static Attribute bold();
    static Attribute italic();
    static Attribute small();
    static Attribute underline();
    static Attribute strikeThrough();
    static Attribute inlineCode();
    static Attribute placeholder();
    static Attribute subscript();
    static Attribute superscript();
    static Attribute font(Json family);
    static Attribute size(Json size);
    static Attribute link(Json target);
    static Attribute color(Json colour);
    static Attribute background(Json colour);
    static Attribute highlight(Json colour);
    static Attribute header(Json level);  // 1..6, null for none
    static Attribute lineHeight(Json height);
    static Attribute align(Json alignment);  // "left", "center", "right", "justify", null
    static Attribute rtl();
    static Attribute list(Json kind);  // "ordered", "bullet", "checked", "unchecked", null
    static Attribute codeBlock();
    static Attribute blockQuote();
    static Attribute codeBlockLanguage(Json language);  // "x-md-codeblock-lang", outside the registry

    Json toJson() const;
    std::string toString() const;
    bool operator==(const Attribute& other) const;
    std::size_t hash() const;

private:
    std::string key_;
    AttributeScope scope_;
    Json value_;
};

}  // namespace rich_text_editor
