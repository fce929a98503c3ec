#pragma once

// A comic's or picture book's publication identity as the EPUB carries it, and the rules that
// clean and check what the author types: the ISBN by its check digit, the date as a calendar day,
// the language by the shape of a language tag only.

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <optional>
#include <string>

namespace tessarine_studio {

struct FixedLayoutPublicationMetadata {
    std::optional<std::string> creator;
    std::string language;
    std::optional<std::string> publisher;
    std::optional<std::string> isbn;  // digits and at most a final "X"
    std::optional<tessarine_client::DateTime> publicationDate;  // a UTC midnight
    std::optional<tessarine_client::UuidValue> coverAssetId;

    friend bool operator==(const FixedLayoutPublicationMetadata&, const FixedLayoutPublicationMetadata&) = default;
};

// The text trimmed; none for none or a blank text.
std::optional<std::string> normalizeFixedLayoutOptionalText(const std::optional<std::string>& text);
// None for a blank text; else without white space and hyphens, in upper case, when it is a valid
// ISBN-10 or ISBN-13. Fails with tessarine_client::FormatError "Enter a valid ISBN-10 or ISBN-13.".
std::optional<std::string> normalizeFixedLayoutIsbn(const std::optional<std::string>& text);
// None for a blank text; else the UTC midnight of YYYY-MM-DD. Fails with FormatError "Use
// YYYY-MM-DD." for another shape and "Enter a real calendar date." for a day the calendar lacks.
std::optional<tessarine_client::DateTime> parseFixedLayoutPublicationDate(const std::string& text);
// A primary tag of 2 to 8 letters, then subtags of 1 to 8 letters or digits, each after one hyphen.
bool isValidFixedLayoutLanguage(const std::string& text);
// "YYYY-MM-DD" of the date's UTC day.
std::string fixedLayoutDateText(const tessarine_client::DateTime& date);

namespace publication_detail {
bool isValidIsbn10(const std::string& text);
bool isValidIsbn13(const std::string& text);
}  // namespace publication_detail

}  // namespace tessarine_studio
