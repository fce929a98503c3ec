#pragma once

// The development programs' book file: one JSON object holding a book with its parts, chapters,
// scenes, matter pages, their Delta content and the format. Read leniently: only what the
// generators use, with defaults for what is missing.

#include "book/book_input.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace tessarine_export {

class BookFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws BookFileError with a message that names the offending key.
BookExportInput readBookFile(const nlohmann::ordered_json& json);

// The book as one Markdown file: a metadata block with the title, chapters as level-1 headings.
std::string bookAsMarkdown(const BookExportInput& book);

}  // namespace tessarine_export
