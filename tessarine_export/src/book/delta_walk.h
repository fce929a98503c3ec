#pragma once

// The generators' own lenient reading of Delta JSON: a list of operations, of which only those
// with a text insert count; anything else is skipped rather than refused.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine_export::delta {

using Json = nlohmann::ordered_json;

// The decoded operation list, or none when the text is blank, not JSON or not a list.
std::optional<Json> parseOps(std::string_view text);

// Walks the text inserts: `onText(segment, attrs)` for each piece of text between line feeds and
// `onLineEnd(attrs)` at each line feed, `attrs` being the operation's attribute map or null.
template <typename OnText, typename OnLineEnd>
void walk(const Json& ops, OnText&& onText, OnLineEnd&& onLineEnd) {
    for (const Json& op : ops) {
        if (!op.is_object()) continue;
        const auto insert = op.find("insert");
        if (insert == op.end() || !insert->is_string()) continue;
        const auto a = op.find("attributes");
        const Json* attrs = (a != op.end() && a->is_object()) ? &*a : nullptr;
        const std::string& text = insert->get_ref<const std::string&>();
        const std::string_view view(text);
        std::size_t start = 0;
        for (;;) {
            const std::size_t lf = view.find('\n', start);
            if (lf == std::string_view::npos) {
                if (start < view.size()) onText(view.substr(start), attrs);
                break;
            }
            if (lf > start) onText(view.substr(start, lf - start), attrs);
            onLineEnd(attrs);
            start = lf + 1;
        }
    }
}

// True only when the attribute is exactly JSON true.
inline bool flag(const Json* attrs, const char* key) {
    if (!attrs) return false;
    const auto it = attrs->find(key);
    return it != attrs->end() && it->is_boolean() && it->get<bool>();
}

// The attribute as text, when it is text.
inline const std::string* text(const Json* attrs, const char* key) {
    if (!attrs) return nullptr;
    const auto it = attrs->find(key);
    return (it != attrs->end() && it->is_string()) ? &it->get_ref<const std::string&>() : nullptr;
}

// A list line: its kind ("ordered", "bullet", "checked" or "unchecked") and nesting level (the
// "indent" attribute, 0 to 8). None for any other line.
struct ListLine {
    std::string kind;
    int level = 0;
};
inline std::optional<ListLine> listLine(const Json* attrs) {
    const std::string* list = text(attrs, "list");
    if (!list || (*list != "ordered" && *list != "bullet" && *list != "checked" && *list != "unchecked"))
        return std::nullopt;
    int level = 0;
    if (const auto indent = attrs->find("indent"); indent != attrs->end() && indent->is_number_integer())
        level = int(std::clamp<std::int64_t>(indent->get<std::int64_t>(), 0, 8));
    return ListLine{*list, level};
}

// Unicode white space as the studio trims it.
bool isSpace(char32_t c);
std::string_view trimmed(std::string_view s);
std::string_view trimmedRight(std::string_view s);
bool isBlank(std::string_view s);

}  // namespace tessarine_export::delta
