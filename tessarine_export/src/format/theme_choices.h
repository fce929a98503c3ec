#pragma once

// One list of formatting themes: the built-in presets, then the author's saved formats.

#include "format/book_format_settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessarine_client {
struct Book;
struct BookFormat;
}  // namespace tessarine_client

namespace tessarine_export {

struct ThemeChoice {
    std::string id;     // a preset key or a saved format's id
    std::string label;  // the preset label or the format's name
    bool isSaved = false;

    friend bool operator==(const ThemeChoice&, const ThemeChoice&) = default;
};

std::vector<ThemeChoice> themeChoices(const std::vector<tessarine_client::BookFormat>& formats);
BookFormatSettings resolveThemeSpec(std::string_view id, const std::vector<tessarine_client::BookFormat>& formats);
std::string defaultThemeKey(const tessarine_client::Book& book,
                            const std::vector<tessarine_client::BookFormat>& formats);

}  // namespace tessarine_export
