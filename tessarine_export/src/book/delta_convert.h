#pragma once

// Rich text (Delta JSON) as Markdown or as an HTML fragment, for pasting and for plain files.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessarine_export {

// A line attribute of the wrong type ("header" not a whole number, "list" not text).
class DeltaTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DeltaConvert {
    // Empty for none, blank text, or text that is not a JSON list; throws DeltaTypeError as above.
    static std::string toMarkdown(std::optional<std::string_view> deltaJson);
    static std::string toHtml(std::optional<std::string_view> deltaJson);
    // Plain text as Markdown shows it, with no raw HTML: "<" and ">" as entities.
    static std::string markdownText(std::string_view text);

    static std::string _escapeHtml(std::string_view text);
};

}  // namespace tessarine_export
