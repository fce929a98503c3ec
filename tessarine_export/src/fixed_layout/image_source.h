#pragma once

// Images as the fixed-layout writers read them: the format from the bytes, the size from the header
// before anything is decoded, and decoding within an explicit memory limit (Qt refuses images over
// 128 MB on its own). Large print artwork is decoded no finer than asked: JPEGs by their decoder's
// own reduced scales, PNGs row by row.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_export::fixed_layout {

enum class ImageFormat { unknown, png, jpeg, other };

class ImageSource {
public:
    // The most a decoded image may take, in megabytes: 16000 x 12000 RGBA fits.
    static constexpr int kAllocationLimitMb = 1024;

    explicit ImageSource(const QByteArray& bytes);

    ImageFormat format() const { return format_; }
    // "png", "jpeg", "webp", "gif", ... from the bytes; empty when no decoder knows them.
    const QByteArray& formatName() const { return formatName_; }
    // From the header; invalid when it says nothing usable.
    QSize size() const { return size_; }

    // The pixels of `crop` (the whole image when empty), scaled down to fit `maxSize` when given
    // (never up). Null when the bytes do not decode, are cut short or exceed the limit.
    QImage decode(QRect crop = {}, QSize maxSize = {}) const;

    // Whether the whole image decodes. A plain sequential JPEG is judged from its markers and its
    // first rows; any other JPEG is read at 1/8 scale, which walks every block.
    bool readable() const;

private:
    const QByteArray& bytes_;
    ImageFormat format_ = ImageFormat::unknown;
    QByteArray formatName_;
    QSize size_;
};

// Decodes each of `images` once, spread over worker threads; the results by key.
std::unordered_map<std::string, bool> readableImages(const std::vector<std::pair<std::string, const QByteArray*>>& images);

}  // namespace tessarine_export::fixed_layout
