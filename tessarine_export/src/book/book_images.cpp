/*
 * Identifies a picture by its bytes: the PNG and JPEG header readers are tried first and cost no
 * decoding, and what they do not accept goes to Qt to be decoded and written out as PNG. A header
 * match says nothing about the pixel data after it, which is passed on as it came.
 */
#include "book/book_images.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace tessarine_export {

namespace {

// Re-encoding decodes the whole picture: refuse what would take more than ~256 MB of pixels.
constexpr qint64 kMaxDecodedPixels = 64LL * 1024 * 1024;

// The casts to quint8 keep bytes above 0x7F from sign-extending; 00 00 01 2C gives 300. The caller
// must have checked the size.
quint32 be32(const QByteArray& b, qsizetype at) {
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint32(quint8(b[at + 3]));
}

bool pngHeader(const QByteArray& b, int& w, int& h) {
    // 33 bytes cover the 8-byte signature and the complete 25-byte IHDR chunk, so the reads at 16
    // and 20 stay in range.
    if (b.size() < 33 || !b.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) || b.mid(12, 4) != "IHDR") return false;
    const quint32 pw = be32(b, 16), ph = be32(b, 20);
    if (pw == 0 || ph == 0 || pw > 0x7FFFFFFF || ph > 0x7FFFFFFF) return false;
    w = int(pw);
    h = int(ph);
    return true;
}

// Walks the JPEG markers to the first frame header.
bool jpegHeader(const QByteArray& b, int& w, int& h) {
    if (b.size() < 4 || quint8(b[0]) != 0xFF || quint8(b[1]) != 0xD8 || quint8(b[2]) != 0xFF) return false;
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (quint8(b[i]) != 0xFF) return false;
        const quint8 marker = quint8(b[i + 1]);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to skip.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const int len = (quint8(b[i + 2]) << 8) | quint8(b[i + 3]);
        if (len < 2) return false;
        // 0xC4, 0xC8 and 0xCC lie in the range but are not frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > b.size()) return false;
            h = (quint8(b[i + 5]) << 8) | quint8(b[i + 6]);
            w = (quint8(b[i + 7]) << 8) | quint8(b[i + 8]);
            return w > 0 && h > 0;
        }
        // The length counts its own two bytes but not the marker: from position 2 with length 16,
        // the next marker is at 20.
        i += 2 + len;
    }
    return false;
}

std::optional<BookImage> reencodePng(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Checked before read(), which allocates the pixels. The product is 64-bit because 50000 x
    // 50000 overflows int; 8192 x 8192 is exactly the limit and passes.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxDecodedPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) return std::nullopt;
    return BookImage{png, "image/png", "png", image.width(), image.height()};
}

}  // namespace

std::optional<BookImage> readBookImage(const QByteArray& bytes) {
    int w = 0, h = 0;
    if (pngHeader(bytes, w, h)) return BookImage{bytes, "image/png", "png", w, h};
    if (jpegHeader(bytes, w, h)) return BookImage{bytes, "image/jpeg", "jpg", w, h};
    return reencodePng(bytes);
}

std::optional<BookImage> readBookImageAsPng(const QByteArray& bytes) {
    int w = 0, h = 0;
    if (pngHeader(bytes, w, h)) return BookImage{bytes, "image/png", "png", w, h};
    return reencodePng(bytes);
}

}  // namespace tessarine_export
