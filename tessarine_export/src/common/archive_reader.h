#pragma once

// ZIP archives read with limits against hostile ones, for every reader of outside files.

#include "common/read_error.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace tessarine_export {

// Limits against hostile archives. The inflated size is counted while inflating: the sizes an
// archive declares are never trusted.
struct ArchiveLimits {
    qint64 maxEntries = 100'000;
    qint64 maxEntryBytes = qint64(256) << 20;
    // Past this many inflated bytes an entry may grow at most maxRatio times its compressed size.
    qint64 ratioFloorBytes = qint64(1) << 20;
    qint64 maxRatio = 200;
};

struct ArchiveEntry {
    QString name;  // as stored, "/" separated; directories end with "/"
    qint64 compressedSize = 0;
    qint64 declaredSize = 0;  // what the archive claims; only informative
    bool isDirectory() const { return name.endsWith(u'/'); }
};

// Reads a ZIP archive held in memory entry by entry. Construction checks the central directory:
// every entry name must be relative and stay inside the archive (no leading "/" or drive, no ".."
// segment, no "\" and no NUL), and there may be at most maxEntries entries. Nothing is inflated
// until read() asks for it. Every failure throws ReadError naming the entry; what breaks a limit
// or a name rule throws its subclass RefusedInput.
class ArchiveReader {
public:
    explicit ArchiveReader(QByteArray bytes, ArchiveLimits limits = {});
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Entries in archive order.
    const std::vector<ArchiveEntry>& entries() const { return entries_; }
    // Index of the last entry with exactly this name (a later duplicate wins), or -1.
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }

    // The inflated bytes of one entry, checked against the limits and the stored checksum.
    QByteArray read(int index) const;
    // read(indexOf(name)); throws when there is no such entry.
    QByteArray read(const QString& name) const;

    // Why a name is refused, or an empty text when it is acceptable.
    static QString nameProblem(QByteArrayView rawName);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<ArchiveEntry> entries_;
    ArchiveLimits limits_;
};

}  // namespace tessarine_export
