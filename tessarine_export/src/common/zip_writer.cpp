/*
 * Builds a ZIP archive in one growing buffer. Each add checks the name, packs the data, appends a
 * local header and the body, and keeps the header fields plus the header's offset. finish then
 * replays those kept fields as the central directory, appends the end record and moves the buffer
 * out, after which add and finish both throw. Offsets are positions in that buffer, so bytes may
 * only ever be appended to it.
 */
#include "common/zip_writer.h"

#include <zlib.h>

#include <limits>

namespace tessarine_export {

namespace {

constexpr quint16 kVersionNeeded = 20;
constexpr quint16 kVersionMadeBy = (3 << 8) | 20;  // Unix, 2.0: external attributes carry the mode
// Tells readers that entry names are UTF-8, so callers must pass them in that encoding.
constexpr quint16 kUtf8Flag = 1 << 11;
// Regular file, rw-r--r--. The Unix mode sits in the upper 16 bits of the external attributes:
// octal 0100644 is 0x81A4, giving 0x81A40000.
constexpr quint32 kFileMode = 0100644u << 16;

// ZIP integers are little-endian whatever the host order: the local header signature 0x04034b50
// comes out as the bytes 50 4B 03 04.
void put16(QByteArray& b, quint16 v) {
    const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
    b.append(bytes, 2);
}

void put32(QByteArray& b, quint32 v) {
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    b.append(bytes, 4);
}

void dosStamp(const QDateTime& time, quint16& dosTime, quint16& dosDate) {
    QDate d = time.date();
    QTime t = time.time();
    if (!d.isValid() || d.year() < 1980) {
        d = QDate(1980, 1, 1);
        t = QTime(0, 0);
    } else if (d.year() > 2107) {
        // The year field has seven bits, so 1980 + 127 = 2107 is the last year it can hold.
        d = QDate(2107, 12, 31);
        t = QTime(23, 59, 58);
    }
    // Seconds are kept in steps of two, so odd ones round down: 13:45:30 packs to 13·2048 + 45·32
    // + 15 = 28079.
    dosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    dosDate = quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
}

void checkName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/')
        throw ZipError("Bad archive entry name: \"" + std::string(name) + "\"");
    if (name.size() > 0xFFFF) throw ZipError("Archive entry name too long.");
    std::size_t start = 0;
    // Splits at each slash and tests every part, so "a//b" fails on its empty middle part. The
    // last part ends at name.size(), which puts start one past it and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos)
            throw ZipError("Bad archive entry name: \"" + std::string(name) + "\"");
        start = end + 1;
    }
}

QByteArray deflateRaw(QByteArrayView data, int level) {
    // Negative window bits ask zlib for a bare Deflate stream; a ZIP body must not carry the zlib
    // header and trailer. The input length has to fit uInt, which add checks before calling.
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipError("Cannot start compression.");
    QByteArray out;
    // deflateBound gives the worst-case size, so one Z_FINISH call can complete the stream without
    // an output loop.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const auto written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw ZipError("Compression failed.");
    out.truncate(written);
    return out;
}

}  // namespace

ZipWriter::ZipWriter(QDateTime defaultTime) : defaultTime_(std::move(defaultTime)) {}

void ZipWriter::add(std::string_view name, QByteArrayView data, ZipMethod method) {
    add(name, data, method, defaultTime_);
}

void ZipWriter::add(std::string_view name, QByteArrayView data, ZipMethod method, const QDateTime& time) {
    if (finished_) throw ZipError("The archive is already finished.");
    checkName(name);
    std::string key(name);
    if (!names_.insert(key).second) throw ZipError("Duplicate archive entry: \"" + key + "\"");
    constexpr auto kMax = qint64(std::numeric_limits<quint32>::max());
    if (data.size() >= kMax || central_.size() >= 0xFFFF) throw ZipError("The archive is too large.");

    Central c;
    c.name = std::move(key);
    c.size = quint32(data.size());
    // The checksum covers the uncompressed bytes for both methods, so it is taken from data and
    // not from body.
    c.crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    dosStamp(time, c.dosTime, c.dosDate);
    QByteArray packed;
    QByteArrayView body = data;
    if (method == ZipMethod::deflate) {
        packed = deflateRaw(data, level_);
        body = packed;
        c.method = 8;
    } else {
        c.method = 0;
    }
    c.compressedSize = quint32(body.size());
    // 30 is the fixed part of the local header written below. Checking before the first put means
    // a refused entry leaves out_ unchanged.
    if (qint64(out_.size()) + 30 + qint64(c.name.size()) + body.size() >= kMax)
        throw ZipError("The archive is too large.");
    c.offset = quint32(out_.size());

    put32(out_, 0x04034b50);
    put16(out_, kVersionNeeded);
    put16(out_, kUtf8Flag);
    put16(out_, c.method);
    put16(out_, c.dosTime);
    put16(out_, c.dosDate);
    put32(out_, c.crc);
    put32(out_, c.compressedSize);
    put32(out_, c.size);
    put16(out_, quint16(c.name.size()));
    put16(out_, 0);
    out_.append(c.name.data(), qsizetype(c.name.size()));
    out_.append(body.data(), body.size());
    central_.push_back(std::move(c));
}

QByteArray ZipWriter::finish() {
    if (finished_) throw ZipError("The archive is already finished.");
    // Set before any writing, so a finish that throws halfway cannot be repeated on a buffer that
    // already holds directory records.
    finished_ = true;
    const auto dirStart = quint32(out_.size());
    for (const Central& c : central_) {
        put32(out_, 0x02014b50);
        put16(out_, kVersionMadeBy);
        put16(out_, kVersionNeeded);
        put16(out_, kUtf8Flag);
        put16(out_, c.method);
        put16(out_, c.dosTime);
        put16(out_, c.dosDate);
        put32(out_, c.crc);
        put32(out_, c.compressedSize);
        put32(out_, c.size);
        put16(out_, quint16(c.name.size()));
        put16(out_, 0);  // extra
        put16(out_, 0);  // comment
        put16(out_, 0);  // disk
        put16(out_, 0);  // internal attributes
        put32(out_, kFileMode);
        put32(out_, c.offset);
        out_.append(c.name.data(), qsizetype(c.name.size()));
    }
    if (quint64(out_.size()) >= std::numeric_limits<quint32>::max()) throw ZipError("The archive is too large.");
    const auto dirSize = quint32(out_.size()) - dirStart;
    put32(out_, 0x06054b50);
    put16(out_, 0);
    put16(out_, 0);
    // The count appears twice, for this disk and for the whole archive; add caps it at 65535, so
    // it fits.
    put16(out_, quint16(central_.size()));
    put16(out_, quint16(central_.size()));
    put32(out_, dirSize);
    put32(out_, dirStart);
    put16(out_, 0);
    // The explicit move is needed because a member is not moved implicitly on return.
    return std::move(out_);
}

}  // namespace tessarine_export
