#pragma once

// The built-in formatting presets and the rule that picks one from a book's genre.

#include "format/book_format_settings.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tessarine_export {

struct FormatPreset {
    std::string_view key;
    std::string_view label;
    std::string_view description;
    BookFormatSettings format;
};

struct FormatPresets {
    static const std::vector<FormatPreset>& all();
    static const FormatPreset& classicFiction();
    static const FormatPreset& modern();
    static const FormatPreset& elegant();
    static const FormatPreset& fantasy();
    static const FormatPreset& romance();
    static const FormatPreset& thriller();
    static const FormatPreset& nonfiction();
    static const FormatPreset& manuscript();
    // An unknown key gives classicFiction.
    static const FormatPreset& byKey(std::string_view key);
    static const FormatPreset& forGenre(std::optional<std::string_view> genre);
};

}  // namespace tessarine_export
