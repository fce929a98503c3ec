#include "fixed_layout/image_source.h"

#include "cover/cover_image.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace tessarine_export::fixed_layout {

namespace {

constexpr qint64 kMaxPixels = qint64(ImageSource::kAllocationLimitMb) * 1024 * 1024 / 4;

bool startsWith(const QByteArray& b, std::initializer_list<unsigned char> prefix) {
    if (b.size() < qsizetype(prefix.size())) return false;
    qsizetype i = 0;
    for (const unsigned char c : prefix)
        if (static_cast<unsigned char>(b[i++]) != c) return false;
    return true;
}

QSize fitted(QSize size, QSize maxSize) {
    if (!maxSize.isValid() || (size.width() <= maxSize.width() && size.height() <= maxSize.height())) return size;
    const QSize scaled = size.scaled(maxSize, Qt::KeepAspectRatio);
    return QSize(std::max(1, scaled.width()), std::max(1, scaled.height()));
}

// Never more pixels than the limit allows.
QSize limited(QSize size) {
    const double pixels = double(size.width()) * size.height();
    if (pixels <= double(kMaxPixels)) return size;
    const double f = std::sqrt(double(kMaxPixels) / pixels);
    return QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
}

// A baseline JPEG read in one scan whose coded data holds nothing but stuffed bytes and its
// restart markers in order, up to its end marker. The decoder mends damaged coded data itself (grey
// blocks and a warning); what makes a read fail is a marker where none belongs. Such a file
// therefore decodes whole once its first rows do, without walking every block.
bool plainSequentialJpeg(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    qsizetype at = 2;
    int frames = 0, components = 0;
    bool restarts = false;
    while (true) {
        if (at + 4 > n || b[at] != 0xFF) return false;
        const unsigned char marker = b[at + 1];
        const qsizetype length = (qsizetype(b[at + 2]) << 8) | b[at + 3];
        if (length < 2 || at + 2 + length > n) return false;
        const unsigned char* segment = b + at + 4;
        if (marker == 0xC0 || marker == 0xC1) {  // baseline or extended sequential, Huffman coded
            if (++frames > 1 || length < 8) return false;
            components = segment[5];
        } else if (marker == 0xDD) {
            if (length != 4) return false;
            restarts = ((segment[0] << 8) | segment[1]) != 0;
        } else if (marker == 0xDA) {
            if (frames != 1 || length < 3 || segment[0] != components) return false;
            at += 2 + length;
            break;
        } else if (marker != 0xC4 && marker != 0xDB && marker != 0xFE && (marker < 0xE0 || marker > 0xEF)) {
            return false;  // progressive, lossless, arithmetic coded, or not a table at all
        }
        at += 2 + length;
    }
    int nextRestart = 0;
    while (true) {
        const auto* ff = static_cast<const unsigned char*>(std::memchr(b + at, 0xFF, std::size_t(n - at)));
        if (!ff || ff + 1 >= b + n) return false;  // cut short
        const unsigned char next = ff[1];
        at = qsizetype(ff - b) + 2;
        if (next == 0x00) continue;
        if (next == 0xD9) return true;
        if (!restarts || next != 0xD0 + nextRestart) return false;
        nextRestart = (nextRestart + 1) % 8;
    }
}

}  // namespace

ImageSource::ImageSource(const QByteArray& bytes) : bytes_(bytes) {
    if (startsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})) format_ = ImageFormat::png;
    else if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) format_ = ImageFormat::jpeg;
    if (bytes.isEmpty()) return;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    formatName_ = QImageReader::imageFormat(&buffer);
    if (format_ == ImageFormat::unknown && !formatName_.isEmpty()) format_ = ImageFormat::other;
    if (formatName_.isEmpty()) return;
    buffer.seek(0);
    QImageReader reader(&buffer, formatName_);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) size_ = size;
}

QImage ImageSource::decode(QRect crop, QSize maxSize) const {
    if (!size_.isValid() || format_ == ImageFormat::unknown) return {};
    const QRect whole(QPoint(0, 0), size_);
    crop = crop.isEmpty() ? whole : crop.intersected(whole);
    if (crop.isEmpty()) return {};
    const QSize target = limited(fitted(crop.size(), maxSize));
    if (format_ == ImageFormat::png) {
        // Row by row: only one source row is ever held, whatever the image's size.
        const cover::PrintCoverCrop fraction{double(crop.x()) / size_.width(), double(crop.y()) / size_.height(),
                                             double(crop.width()) / size_.width(),
                                             double(crop.height()) / size_.height()};
        return cover::decodeCoverImage(bytes_, fraction, target);
    }
    QBuffer buffer;
    buffer.setData(bytes_);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatName_);
    reader.setAllocationLimit(kAllocationLimitMb);
    // A whole picture comes the way its camera meant it; crops stay in the stored pixels.
    reader.setAutoTransform(crop == whole);
    if (crop != whole) reader.setClipRect(crop);
    if (target != crop.size()) reader.setScaledSize(target);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != target && image.size() != target.transposed())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool ImageSource::readable() const {
    if (!size_.isValid()) return false;
    // Every block of a JPEG is read at its decoder's smallest scale; a PNG's rows are all inflated
    // while they are averaged down. Rounded down: Qt picks the decoder's scale from the ratio, and
    // a size a little over an eighth would have it decode at a quarter.
    if (format_ == ImageFormat::jpeg && plainSequentialJpeg(bytes_))
        return !decode(QRect(0, 0, size_.width(), std::min(size_.height(), 16))).isNull();
    const QSize eighth(std::max(1, size_.width() / 8), std::max(1, size_.height() / 8));
    if (format_ == ImageFormat::jpeg || format_ == ImageFormat::png) return !decode({}, eighth).isNull();
    return !decode().isNull();
}

std::unordered_map<std::string, bool> readableImages(
    const std::vector<std::pair<std::string, const QByteArray*>>& images) {
    std::vector<std::pair<std::string, const QByteArray*>> unique;
    std::unordered_map<std::string, bool> out;
    for (const auto& [key, bytes] : images)
        if (out.emplace(key, false).second) unique.emplace_back(key, bytes);
    std::vector<char> results(unique.size(), 0);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < unique.size(); i = next++)
            results[i] = unique[i].second && ImageSource(*unique[i].second).readable();
    };
    const size_t threads = std::min<size_t>(unique.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    for (size_t i = 0; i < unique.size(); ++i) out[unique[i].first] = results[i] != 0;
    return out;
}

}  // namespace tessarine_export::fixed_layout
