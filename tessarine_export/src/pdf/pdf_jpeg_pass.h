#pragma once

// JPEGs embedded byte for byte. Qt re-encodes every image it draws; a print PDF should carry the
// photographer's own file. The writer draws a tiny placeholder that carries the JPEG's index, and
// this pass gives that image its original bytes as DCTDecode with the JPEG's size and colour space.

#include <QByteArray>
#include <QImage>
#include <QList>

namespace tessarine_export::pdf {

// What the markers of a JPEG say; `passable` when it can go into a PDF unchanged (8-bit baseline,
// extended or progressive Huffman; grey, RGB or CMYK; not turned by an EXIF orientation).
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    bool adobe = false;  // Adobe APP14: CMYK is stored inverted
    int exifOrientation = 1;
    QByteArray iccProfile;  // from the APP2 segments, in order; empty when none or incomplete
    bool passable = false;
};

JpegInfo readJpegInfo(const QByteArray& bytes);

// The placeholder drawn for the `index`th JPEG (an index into the list given to the pass). Draw it
// with QPainter::LosslessImageRendering, so it reaches the file as the pixels it holds.
QImage jpegPlaceholder(int index);

// Replaces every placeholder image in `pdf` by its JPEG. Throws std::runtime_error when the PDF
// cannot be read or a placeholder names no JPEG.
QByteArray passJpegsThrough(const QByteArray& pdf, const QList<QByteArray>& jpegs);

}  // namespace tessarine_export::pdf
