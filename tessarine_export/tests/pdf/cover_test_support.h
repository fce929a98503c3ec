/*
 * Builds the input of the cover tests and turns their results into strings and lists that compare
 * easily. Elements from textElement and imageElement go into composition, whose JSON the tests may
 * alter before CoverComposition::fromJson reads it; documentOf then puts the result into a book
 * ready for preflight or PDF output. Nothing here keeps state between calls, and the functions are
 * inline so that several test files can include them.
 */
#pragma once

// What the print-cover tests share: ids, element and cover JSON, pictures, documents, and ways to
// read the failures and the files the cover writers make.

#include "cover/cover_errors.h"
#include "cover/cover_render.h"
#include "pdf/pdf_page_boxes.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace cover_testing {

using namespace tessarine_export;
using namespace tessarine_export::cover;

// Valid lower-case version-4 UUIDs, each easy to tell apart in a failure. The names are only
// hints: kFront, for one, serves both as an element id and as the id of an artwork asset.
inline constexpr const char* kFront = "11111111-1111-4111-8111-111111111111";
inline constexpr const char* kTitle = "22222222-2222-4222-8222-222222222222";
inline constexpr const char* kBlurb = "33333333-3333-4333-8333-333333333333";
inline constexpr const char* kSpine = "44444444-4444-4444-8444-444444444444";
inline constexpr const char* kPicture = "55555555-5555-4555-8555-555555555555";

// The name of the argument a failing call complains about, or "" when it does not fail that way.
inline std::string failureName(const std::function<void()>& call) {
    try {
        call();
    } catch (const CoverArgumentError& e) {
        // An argument error without a name gets a text of its own, so that it can't be confused
        // with the "" of a call that succeeded.
        return e.name().empty() ? std::string("<geometry>") : e.name();
    } catch (const std::exception&) {
        return "<other>";
    }
    return "";
}

// Gives "" when nothing is thrown, so tests should compare with a full message.
inline std::string failureText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

inline Json textElement(const char* id, const char* surface, int order, const char* text, double x = 0.1,
                        double y = 0.1, double w = 0.8, double h = 0.3) {
    return Json{{"id", id},
                {"type", "text"},
                {"surface", surface},
                {"sortOrder", order},
                {"x", x},
                {"y", y},
                {"width", w},
                {"height", h},
                {"text", text},
                {"fontKey", "liberationSerif"},
                {"fontSizePt", 12.0},
                {"lineHeight", 1.2},
                {"color", "#112233"},
                {"alignment", "center"}};
}

inline Json imageElement(const char* id, const char* surface, int order, const char* asset, double x, double y,
                         double w, double h) {
    return Json{{"id", id}, {"type", "image"}, {"surface", surface}, {"sortOrder", order}, {"x", x},
                {"y", y},   {"width", w},      {"height", h},        {"assetId", asset},   {"altTextOverride", "Art"}};
}

// Leaves out paper, bleed and the other print settings, which a test adds to the returned JSON
// when it needs them. The front and spine are dark and the back is white.
inline Json composition(Json elements = Json::array()) {
    return Json{{"version", 2},
                {"surfaces",
                 {{"front", {{"background", "#203040"}}},
                  {"back", {{"background", "#FFFFFF"}}},
                  {"spine", {{"background", "#203040"}}}}},
                {"elements", std::move(elements)}};
}

// A quality of -1 leaves the choice to Qt. The buffer writes straight into bytes, which is
// declared first and so outlives it.
inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

inline QByteArray pngOf(int w, int h, QColor color = Qt::darkCyan) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return encoded(image, "PNG");
}

// A grey PNG of any size, written row by row: a picture far larger than memory would hold decoded.
inline QByteArray hugeGreyPng(quint32 w, quint32 h, quint8 grey = 0x80) {
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const char* type, const QByteArray& data) {
        // PNG stores its numbers with the highest byte first: 200 becomes 00 00 00 C8.
        const auto be32 = [&](quint32 v) {
            for (int s = 24; s >= 0; s -= 8) out.append(char((v >> s) & 0xFF));
        };
        // The length counts the data alone, while the checksum below covers the type and the data.
        be32(quint32(data.size()));
        const QByteArray typed = QByteArray(type, 4) + data;
        out.append(typed);
        be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    };
    QByteArray header;
    for (quint32 v : {w, h})
        for (int s = 24; s >= 0; s -= 8) header.append(char((v >> s) & 0xFF));
    // The length is given because the literal has zero bytes, at the first of which a plain append
    // would stop.
    header.append("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    chunk("IHDR", header);
    // The first row is the grey itself, every other row "same as above" (filter 2): all zeros.
    QByteArray first(qsizetype(w) + 1, char(grey));
    // Each row starts with a filter byte; 0 means that the pixels follow as they are.
    first[0] = 0;
    QByteArray up(qsizetype(w) + 1, '\0');
    up[0] = 2;
    z_stream z{};
    deflateInit(&z, 1);
    QByteArray idat;
    std::vector<char> buffer(1 << 16);
    // Feeds one row to the compressor and collects what comes out. A completely filled buffer may
    // mean that more is waiting, so it goes round again until some room is left.
    const auto pump = [&](const QByteArray& row, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            idat.append(buffer.data(), qsizetype(buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    // Z_FINISH goes with the last row and closes the stream; with a height of 1 that is also the
    // first row. Only two rows and the compressed bytes are held: a 10000 x 10000 picture needs
    // two rows of 10001 bytes, not 100 million pixels.
    for (quint32 y = 0; y < h; ++y) pump(y == 0 ? first : up, y + 1 == h ? Z_FINISH : Z_NO_FLUSH);
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return out;
}

// A trim of 432 x 648 pt is 6 x 9 inches at 72 pt to the inch. The assets stay empty, so a test
// whose cover has pictures must add them.
inline CoverRenderDocument documentOf(const CoverComposition& c, int pages = 200) {
    CoverRenderDocument d;
    d.id = "book-1";
    d.title = "The Long Road";
    d.isbn = "978-0-00-000000-0";
    d.trimWidthPt = 432;
    d.trimHeightPt = 648;
    d.pageCount = pages;
    d.composition = c;
    return d;
}

inline std::vector<std::string> codes(const std::vector<CoverCompositionIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(i.code);
    return out;
}

inline bool hasCode(const std::vector<CoverCompositionIssue>& issues, const std::string& code) {
    const auto list = codes(issues);
    return std::find(list.begin(), list.end(), code) != list.end();
}

// Keeps the order and any repeats but drops lesser issues, so an empty list means no errors, not
// no remarks.
inline std::vector<std::string> errorCodes(const std::vector<CoverCompositionIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues)
        if (i.severity == PrintCoverIssueSeverity::error) out.push_back(i.code);
    return out;
}

// Whether libqpdf reads the bytes as a one-page PDF.
inline bool isOnePagePdf(const QByteArray& bytes) {
    if (!bytes.startsWith("%PDF-")) return false;
    try {
        // Passes a single box for the single page expected. The rewritten file is dropped; only
        // whether the call throws matters.
        pdf::setPageBoxes(bytes, {pdf::PageBox{QSizeF(10, 10)}}, QString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace cover_testing
