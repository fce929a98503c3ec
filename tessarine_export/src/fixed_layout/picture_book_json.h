#pragma once

// A picture book as a JSON file, for the command-line writer: the records' own field names, the
// pictures from files beside the book or inline as Base64.

#include "fixed_layout/comic_book_json.h"
#include "fixed_layout/picture_book_pdf_generator.h"

namespace tessarine_export::fixed_layout {

struct PictureBookFile {
    tessarine_client::PictureBookDocument document;
    PictureBookSpreadList spreads;
    PictureBookAssets assets;
    PictureBookAssetBytes assetBytes;  // only the assets with a picture
};

// Fails with ComicBookJsonError naming the first field of the wrong type or an id that is no
// UUID, or a picture file that cannot be read. Absent fields take the records' defaults; an absent
// id a new one.
PictureBookFile readPictureBookJson(const QByteArray& json, const AssetFileReader& readFile);

// What `--help` prints about the file.
extern const char* const kPictureBookJsonHelp;

}  // namespace tessarine_export::fixed_layout
