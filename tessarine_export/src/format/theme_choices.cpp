/*
 * Puts presets and saved formats into one space of string ids: themeChoices lists them,
 * resolveThemeSpec turns an id back into settings, and defaultThemeKey picks the starting id for a
 * book. Pass the same formats to all three so the ids agree.
 */
#include "format/theme_choices.h"

#include "format/format_presets.h"
#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"

namespace tessarine_export {

using tessarine_client::BookFormat;

std::vector<ThemeChoice> themeChoices(const std::vector<BookFormat>& formats) {
    std::vector<ThemeChoice> out;
    out.reserve(FormatPresets::all().size() + formats.size());
    for (const FormatPreset& preset : FormatPresets::all()) {
        out.push_back({std::string(preset.key), std::string(preset.label), false});
    }
    for (const BookFormat& format : formats) out.push_back({format.id.toString(), format.name, true});
    return out;
}

BookFormatSettings resolveThemeSpec(std::string_view id, const std::vector<BookFormat>& formats) {
    // Saved formats come first, so one would win over a preset with the same id; an id found
    // nowhere gives classicFiction's settings.
    for (const BookFormat& format : formats) {
        if (format.id.toString() == id) return BookFormatSettings::fromBookFormat(format);
    }
    return FormatPresets::byKey(id).format;
}

std::string defaultThemeKey(const tessarine_client::Book& book, const std::vector<BookFormat>& formats) {
    // A formatId that is not in the list is ignored, and the genre decides.
    if (book.formatId) {
        for (const BookFormat& format : formats) {
            if (format.id == *book.formatId) return book.formatId->toString();
        }
    }
    const std::optional<std::string_view> genre =
        book.genre ? std::optional<std::string_view>(*book.genre) : std::nullopt;
    return std::string(FormatPresets::forGenre(genre).key);
}

}  // namespace tessarine_export
