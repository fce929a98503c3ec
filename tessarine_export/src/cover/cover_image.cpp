/*
 * Turns the bytes of a cover picture into a cropped image no larger than the caller asks for, and
 * works out how large that needs to be. Plain PNGs are fed row by row from libpng into a running
 * average; interlaced PNGs and other formats go through QImageReader. Both routes take their
 * pixels from the same crop rectangle and the same fitting rule, so the result has one size
 * whichever route ran. The usual order is header size, crop rectangle, decode size, then the
 * decode itself, and failure shows as an invalid size or a null image.
 */
#include "cover/cover_image.h"

#include <QBuffer>
#include <QImageReader>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

namespace tessarine_export::cover {

namespace {

// A decoded picture is kept under 256 MB whatever box it is drawn into.
constexpr double kMaxDecodedPixels = 64.0 * 1024 * 1024;

bool isPng(const QByteArray& bytes) { return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)); }

// Never enlarges. A 3000 x 1000 picture in a 300 x 300 limit becomes 300 x 100; a 10000 x 1 strip
// in 100 x 100 would scale to 100 x 0, so each side is held at 1 or more.
QSize fitted(QSize size, QSize maxSize) {
    if (size.width() <= maxSize.width() && size.height() <= maxSize.height()) return size;
    const QSize scaled = size.scaled(maxSize, Qt::KeepAspectRatio);
    return QSize(std::max(1, scaled.width()), std::max(1, scaled.height()));
}

// Averages the crop's pixels into an image of `out` pixels while the rows arrive, so only one row
// of the source is ever held. Sums are of premultiplied colour, so transparent pixels add no colour.
class Downscaler {
public:
    // Needs `out` no larger than the crop, which fitted() ensures: each output column then
    // receives at least one source column, and flush() never divides by zero. Five source columns
    // into two map as 0, 0, 0, 1, 1, giving column widths 3 and 2.
    Downscaler(QRect crop, QSize out)
        : crop_(crop),
          out_(out),
          column_(size_t(crop.width())),
          columnWidth_(size_t(out.width()), 0),
          sums_(size_t(out.width()) * 4, 0),
          image_(out, QImage::Format_ARGB32_Premultiplied) {
        for (int x = 0; x < crop.width(); ++x) {
            column_[size_t(x)] = int(qint64(x) * out.width() / crop.width());
            ++columnWidth_[size_t(column_[size_t(x)])];
        }
    }

    bool valid() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }

    // One source row of RGBA bytes; rows outside the crop are skipped.
    void addRow(const uchar* rgba, int y) {
        if (y < crop_.top() || y > crop_.bottom()) return;
        // Rows are shared out among output rows as columns are in the constructor; the 64-bit
        // product cannot overflow. Rows must arrive from top to bottom, because a finished band is
        // written once and its sums are cleared.
        const int band = int(qint64(y - crop_.top()) * out_.height() / crop_.height());
        if (band != band_) flush();
        band_ = band;
        ++rows_;
        const uchar* p = rgba + size_t(crop_.left()) * 4;
        for (int x = 0; x < crop_.width(); ++x, p += 4) {
            // A 32-bit sum would overflow after about 66,000 opaque white pixels, each adding 255
            // * 255, hence the 64-bit totals.
            quint64* s = &sums_[size_t(column_[size_t(x)]) * 4];
            const quint32 a = p[3];
            s[0] += p[0] * a;
            s[1] += p[1] * a;
            s[2] += p[2] * a;
            s[3] += a;
        }
    }

    // Writes the finished band to the row `band_` names, so addRow() calls it before moving
    // `band_` on. The last band has no following row to trigger this and needs a call of its own.
    void flush() {
        if (rows_ == 0) return;
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(band_));
        for (int x = 0; x < out_.width(); ++x) {
            quint64* s = &sums_[size_t(x) * 4];
            const quint64 n = quint64(columnWidth_[size_t(x)]) * quint64(rows_);
            // Sums are colour times alpha, so dividing by 255 * n gives the premultiplied mean,
            // and adding half the divisor rounds it. One opaque red and one clear pixel sum to
            // 65025; (65025 + 255) / 510 is 128, matching the alpha of 128.
            const auto colour = [&](quint64 sum) { return int((sum + 255 * n / 2) / (255 * n)); };
            line[x] = qRgba(colour(s[0]), colour(s[1]), colour(s[2]), int((s[3] + n / 2) / n));
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        rows_ = 0;
    }

private:
    QRect crop_;
    QSize out_;
    std::vector<int> column_;
    std::vector<quint32> columnWidth_;
    // Red, green, blue and alpha totals for each output column of the current band.
    std::vector<quint64> sums_;
    QImage image_;
    int band_ = 0;
    int rows_ = 0;
};

// Shared by decodePng(), which fills in the request, the byte callback, which advances `at`, and
// readPngRows(), which leaves its result in `scaler`.
struct PngRead {
    const QByteArray* bytes = nullptr;
    qsizetype at = 0;
    PrintCoverCrop crop;
    QSize maxSize;
    std::vector<uchar> row;
    std::optional<Downscaler> scaler;
    bool interlaced = false;
};

void readPngBytes(png_structp png, png_bytep out, size_t length) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    // png_error() does not return: it jumps to the setjmp in readPngRows(), so the copy below
    // never reads past the end.
    if (qsizetype(length) > read->bytes->size() - read->at) png_error(png, "The PNG ends early.");
    std::memcpy(out, read->bytes->constData() + read->at, length);
    read->at += qsizetype(length);
}

void ignorePngWarning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back here, past the frames between: everything with a
// destructor lives in `read`, outside this frame.
bool readPngRows(png_structp png, png_infop info, PngRead& read) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &read, readPngBytes);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        read.interlaced = true;
        return false;
    }
    // Every kind of PNG arrives as 8-bit RGBA.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Applies only where there is no alpha channel and makes those pixels opaque. All
    // transformations must be set before png_read_update_info(), which recomputes the row size
    // checked below.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    if (width <= 0 || height <= 0 || png_get_rowbytes(png, info) != size_t(width) * 4) return false;
    const QRect crop = coverCropRect(QSize(width, height), read.crop);
    read.row.resize(size_t(width) * 4);
    read.scaler.emplace(crop, fitted(crop.size(), read.maxSize));
    if (!read.scaler->valid()) return false;
    // Rows below the crop are never needed.
    for (int y = 0; y <= crop.bottom(); ++y) {
        png_read_row(png, read.row.data(), nullptr);
        read.scaler->addRow(read.row.data(), y);
    }
    read.scaler->flush();
    return true;
}

// None when the PNG is interlaced (its rows arrive in passes): Qt reads those.
std::optional<QImage> decodePng(const QByteArray& bytes, const PrintCoverCrop& crop, QSize maxSize) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignorePngWarning);
    if (!png) return QImage();
    png_infop info = png_create_info_struct(png);
    PngRead read;
    read.bytes = &bytes;
    read.crop = crop;
    read.maxSize = maxSize;
    const bool ok = info && readPngRows(png, info, read);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    // Only an interlaced PNG is passed on to Qt. One that libpng rejects gives a null image, which
    // the caller takes as the final answer.
    if (read.interlaced) return std::nullopt;
    return ok ? read.scaler->image() : QImage();
}

QImage decodeWithQt(const QByteArray& bytes, const PrintCoverCrop& crop, QSize maxSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    const QRect rect = coverCropRect(size, crop);
    const QSize target = fitted(rect.size(), maxSize);
    // Decoders that can (JPEG) read only the crop, at a reduced scale; Qt emulates it for the rest.
    reader.setClipRect(rect);
    if (target != rect.size()) reader.setScaledSize(target);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace

QSize coverImageSize(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // QSize counts 0 x 0 as valid, so empty sizes are turned into the invalid one and callers need
    // just isValid().
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

QRect coverCropRect(QSize imageSize, const PrintCoverCrop& crop) {
    const int W = imageSize.width();
    const int H = imageSize.height();
    // Far outside int: a crop is validated to 0..1, but a bad one must not overflow here.
    const auto round = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)); };
    // Both sides of the picture must be at least 1, or the clamp limits would cross. With W 101, x
    // 0.5 and width 0.5, both round to 51, and the width is then cut to the 50 pixels that remain.
    const int left = std::clamp(round(crop.x * W), 0, W - 1);
    const int top = std::clamp(round(crop.y * H), 0, H - 1);
    const int width = std::clamp(round(crop.width * W), 1, W - left);
    const int height = std::clamp(round(crop.height * H), 1, H - top);
    return QRect(left, top, width, height);
}

QSize coverImageDecodeSize(QSize cropPixels, QSizeF boxPt, bool cover) {
    const double sx = boxPt.width() / cropPixels.width();
    const double sy = boxPt.height() / cropPixels.height();
    const double pointsPerPixel = cover ? std::max(sx, sy) : std::min(sx, sy);
    double w = cropPixels.width();
    double h = cropPixels.height();
    if (std::isfinite(pointsPerPixel) && pointsPerPixel > 0) {
        // A 3000 x 3000 crop in a 72 x 72 point box has 0.024 points per pixel, so `needed` is 0.2
        // and 600 x 600 is enough. From 1 upwards the source is too coarse to reduce.
        const double needed = pointsPerPixel / 72.0 * kCoverImageMaxDpi;  // pixels per source pixel
        if (needed < 1) {
            w *= needed;
            h *= needed;
        }
    }
    if (w * h > kMaxDecodedPixels) {
        const double f = std::sqrt(kMaxDecodedPixels / (w * h));
        w *= f;
        h *= f;
    }
    // The small subtraction keeps rounding noise, such as 600.0000000001, from adding a pixel.
    return QSize(std::max(1, int(std::ceil(w - 1e-9))), std::max(1, int(std::ceil(h - 1e-9))));
}

QImage decodeCoverImage(const QByteArray& bytes, const PrintCoverCrop& crop, QSize maxSize) {
    if (bytes.isEmpty() || maxSize.isEmpty()) return {};
    if (isPng(bytes))
        if (std::optional<QImage> image = decodePng(bytes, crop, maxSize)) return *image;
    return decodeWithQt(bytes, crop, maxSize);
}

}  // namespace tessarine_export::cover
