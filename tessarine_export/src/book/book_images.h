#pragma once

// Images placed in books: the type comes from the bytes, never from a declared type.

#include <QByteArray>

#include <optional>
#include <string>

namespace tessarine_export {

struct BookImage {
    QByteArray bytes;
    std::string mediaType;  // "image/png" or "image/jpeg"
    std::string extension;  // "png" or "jpg"
    int width = 0;          // from the header; 0 when the header does not say
    int height = 0;
};

// PNG and JPEG are kept as they are (only their headers are read); any other image Qt can decode
// is re-encoded as PNG, within a size limit. None for bytes that are no readable image.
std::optional<BookImage> readBookImage(const QByteArray& bytes);

// The same, but anything that is not PNG already becomes PNG (for files named ".png").
std::optional<BookImage> readBookImageAsPng(const QByteArray& bytes);

}  // namespace tessarine_export
