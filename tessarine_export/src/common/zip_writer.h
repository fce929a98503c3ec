#pragma once

// Writes ZIP archives in memory: entries in the order added, each stored or Deflate-compressed,
// UTF-8 names, Unix mode 0644, no directory entries, no extra fields and no data descriptors
// (so an EPUB's leading "mimetype" entry is exactly what readers expect), and a time per entry.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessarine_export {

enum class ZipMethod { stored, deflate };

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipWriter {
public:
    // `defaultTime` is the time of entries added without one (stored as local fields, as ZIP has no
    // time zone). Times before 1980 are written as 1980-01-01 00:00.
    explicit ZipWriter(QDateTime defaultTime = QDateTime::currentDateTimeUtc());

    // Adds one file. Throws ZipError for a name that is empty, absolute, ends with "/", holds a
    // backslash, an empty, "." or ".." part, or repeats an earlier one; and when the archive would
    // outgrow the 4 GiB / 65535-entry format (no ZIP64).
    void add(std::string_view name, QByteArrayView data, ZipMethod method = ZipMethod::deflate);
    void add(std::string_view name, QByteArrayView data, ZipMethod method, const QDateTime& time);

    bool contains(std::string_view name) const { return names_.count(std::string(name)) != 0; }
    std::size_t entryCount() const { return central_.size(); }

    // The archive. The writer is spent afterwards.
    QByteArray finish();

    // Deflate level, 1 (fastest) to 9; 6 unless changed.
    void setLevel(int level) { level_ = level; }

private:
    struct Central {
        std::string name;
        quint32 crc;
        quint32 compressedSize;
        quint32 size;
        quint16 method;
        quint16 dosTime;
        quint16 dosDate;
        quint32 offset;
    };

    QByteArray out_;
    std::vector<Central> central_;
    std::unordered_set<std::string> names_;
    QDateTime defaultTime_;
    int level_ = 6;
    bool finished_ = false;
};

}  // namespace tessarine_export
