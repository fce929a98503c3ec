#pragma once

// A comic export document as a JSON file, for the command-line writer and the checks: the records'
// own field names, asset bytes from a file beside the document or inline as Base64.

#include "fixed_layout/comic_book_models.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessarine_export::fixed_layout {

class ComicBookJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads an asset's "file" (as written in the document); none when it cannot be read.
using AssetFileReader = std::function<std::optional<QByteArray>(const std::string& file)>;

// Fails with ComicBookJsonError naming the first field that has the wrong type, or an asset file
// that cannot be read. Absent fields take the records' defaults.
ComicBookExportDocument readComicBookJson(const QByteArray& json, const AssetFileReader& readFile);

// What `--help` prints about the file.
extern const char* const kComicBookJsonHelp;

}  // namespace tessarine_export::fixed_layout
