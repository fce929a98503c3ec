/*
 * Cleans and checks the publication details an author types: optional texts, ISBN, date and
 * language. Blank input becomes none, while wrong ISBN or date input throws a FormatError with a
 * message. Texts are trimmed before they are judged, and a date is accepted only if it formats
 * back to the text typed.
 */
#include "features/fixed_layout/publication_metadata.h"

#include "fixed_layout/comic_book_preflight.h"

#include "protocol/errors.h"

#include <cctype>

namespace tessarine_studio {

namespace {

// A fixed ASCII set, independent of the locale, so no byte of a multi-byte UTF-8 character is
// taken for white space.
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && space(s[a])) ++a;
    while (b > a && space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::optional<std::string> normalizeFixedLayoutOptionalText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string t = trimmed(*text);
    if (t.empty()) return std::nullopt;
    return t;
}

namespace publication_detail {

// Weights run from 10 down to 1 and the sum must divide by 11; X stands for 10 in the last place
// only. For 0306406152 the sum is 27 + 42 + 24 + 24 + 3 + 10 + 2 = 132 = 12 × 11.
bool isValidIsbn10(const std::string& s) {
    if (s.size() != 10) return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const char c = s[std::size_t(i)];
        int value;
        if (digit(c)) value = c - '0';
        else if (c == 'X' && i == 9) value = 10;
        else return false;
        sum += value * (10 - i);
    }
    return sum % 11 == 0;
}

// Weights alternate 1 and 3 and the sum must divide by 10: 9780306406157 gives 100. X is not
// accepted here.
bool isValidIsbn13(const std::string& s) {
    if (s.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (!digit(s[std::size_t(i)])) return false;
        sum += (s[std::size_t(i)] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return sum % 10 == 0;
}

}  // namespace publication_detail

std::optional<std::string> normalizeFixedLayoutIsbn(const std::optional<std::string>& text) {
    const auto t = normalizeFixedLayoutOptionalText(text);
    if (!t) return std::nullopt;
    std::string cleaned;
    for (const char c : *t)
        if (!space(c) && c != '-') cleaned += char(std::toupper(static_cast<unsigned char>(c)));
    // The check runs on the cleaned text, and that is also what is returned, so hyphens are lost.
    if (publication_detail::isValidIsbn10(cleaned) || publication_detail::isValidIsbn13(cleaned)) return cleaned;
    throw tessarine_client::FormatError("Enter a valid ISBN-10 or ISBN-13.");
}

std::optional<tessarine_client::DateTime> parseFixedLayoutPublicationDate(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    // The length is tested first, which keeps the indexing in range; the digit tests mean that
    // std::stoi cannot fail below.
    const bool shaped = t.size() == 10 && t[4] == '-' && t[7] == '-' && digit(t[0]) && digit(t[1]) && digit(t[2]) &&
                        digit(t[3]) && digit(t[5]) && digit(t[6]) && digit(t[8]) && digit(t[9]);
    if (!shaped) throw tessarine_client::FormatError("Use YYYY-MM-DD.");
    const int year = std::stoi(t.substr(0, 4)), month = std::stoi(t.substr(5, 2)), day = std::stoi(t.substr(8, 2));
    // The calendar rolls impossible days over (30 February is 2 March): they read back otherwise.
    const auto date = tessarine_client::DateTime::utc(year, month, day);
    // 2023-02-29 reads back as 2023-03-01 and is refused.
    if (fixedLayoutDateText(date) != t) throw tessarine_client::FormatError("Enter a real calendar date.");
    return date;
}

bool isValidFixedLayoutLanguage(const std::string& text) {
    // One rule for the dialog and the EPUB's own check.
    return tessarine_export::fixed_layout::ComicBookEpubPreflight::isLanguageTag(text);
}

std::string fixedLayoutDateText(const tessarine_client::DateTime& date) {
    // Converting to UTC first can change the day: 23:30 on 1 March at -05:00 is 2 March.
    return date.toUtc().toIso8601Utc().substr(0, 10);
}

}  // namespace tessarine_studio
