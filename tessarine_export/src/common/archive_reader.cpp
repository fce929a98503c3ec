/*
 * Walks a ZIP's central directory once, checking entry names and count, and inflates single
 * entries later on request. The constructor fills three structures together: entries_ for callers,
 * positions for jumping back to an entry, and lastIndex for finding one by name. Reading by name
 * goes through indexOf() to reading by index, which jumps to the stored position and counts the
 * bytes as they come out. These steps share one open unzip handle and its current position, so
 * although read() is const, calls on one reader must not overlap.
 */
#include "common/archive_reader.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/unzip.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace tessarine_export {

// The order of the members matters: device points at bytes and zip at device, so each is built
// after what it points at and destroyed before it. For the same reason a State must stay at one
// address, which the unique_ptr in ArchiveReader ensures.
struct ArchiveReader::State {
    QByteArray bytes;
    QBuffer device;
    QuaZip zip;
    std::vector<unz64_file_pos> positions;
    std::unordered_map<QString, int> lastIndex;
    State(QByteArray data) : bytes(std::move(data)), device(&bytes), zip(&device) {}
};

namespace {

QString quotedEntryName(const QString& name) {
    QString shown = name;
    // ReadError also passes its text to std::runtime_error, whose what() is a C string that would
    // end at a raw NUL.
    shown.replace(QChar(0), QStringLiteral("\\0"));
    if (shown.size() > 200) shown = shown.left(200) + QStringLiteral("…");
    return QStringLiteral("\"%1\"").arg(shown);
}

}  // namespace

// Takes the name as stored bytes, so the rules apply before any decoding. The first rule that
// fails gives the reason, worded to follow the quoted entry name in the constructor's message.
QString ArchiveReader::nameProblem(QByteArrayView rawName) {
    if (rawName.isEmpty()) return QStringLiteral("has an empty name");
    if (rawName.contains('\0')) return QStringLiteral("has a NUL character in its name");
    if (rawName.contains('\\')) return QStringLiteral("has a backslash in its name");
    if (rawName.startsWith('/')) return QStringLiteral("has an absolute name");
    if (rawName.size() >= 2 && rawName[1] == ':' &&
        ((rawName[0] >= 'A' && rawName[0] <= 'Z') || (rawName[0] >= 'a' && rawName[0] <= 'z')))
        return QStringLiteral("has an absolute name");
    qsizetype start = 0;
    // Only a whole segment counts: "a/../b" is refused, while "a..b/c" passes. The bound includes
    // the size itself so that the piece after the last slash is looked at even when empty: "a/"
    // gives "a", then an empty piece at 2, and the loop stops with start at 3.
    while (start <= rawName.size()) {
        qsizetype end = rawName.indexOf('/', start);
        if (end < 0) end = rawName.size();
        if (rawName.sliced(start, end - start) == "..") return QStringLiteral("has a \"..\" in its name");
        start = end + 1;
    }
    return {};
}

ArchiveReader::ArchiveReader(QByteArray bytes, ArchiveLimits limits)
    : state_(std::make_unique<State>(std::move(bytes))), limits_(limits) {
    const QString notZip = QStringLiteral("The file is not a ZIP archive, or it is damaged.");
    if (!state_->zip.open(QuaZip::mdUnzip)) throw ReadError(notZip);
    unzFile uf = state_->zip.getUnzFile();
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) throw ReadError(notZip);
    if (qint64(global.number_entry) > limits_.maxEntries)
        throw RefusedInput(QStringLiteral("The archive holds %1 entries, more than the %2 allowed.")
                               .arg(qulonglong(global.number_entry))
                               .arg(limits_.maxEntries));
    // The parameter has been moved into State by now, so the size has to come from there.
    const qint64 archiveSize = state_->bytes.size();
    QByteArray nameBuffer(65536 + 1, Qt::Uninitialized);
    int rc = unzGoToFirstFile(uf);
    if (rc == UNZ_END_OF_LIST_OF_FILE) return;
    while (rc == UNZ_OK) {
        // Counts the entries actually met, so the limit holds even when the number in the header,
        // checked above, is too low.
        if (qint64(entries_.size()) >= limits_.maxEntries)
            throw RefusedInput(
                QStringLiteral("The archive holds more than the %1 entries allowed.").arg(limits_.maxEntries));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(uf, &info, nameBuffer.data(), uLong(nameBuffer.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            throw ReadError(notZip);
        const auto length = qsizetype(std::min<uLong>(info.size_filename, uLong(nameBuffer.size() - 1)));
        const QByteArrayView raw(nameBuffer.constData(), length);
        const QString name = QString::fromUtf8(raw);
        // One bad name refuses the whole archive. Both texts go in through a single arg() call, so
        // a "%2" inside a name is not taken for a placeholder.
        if (QString problem = nameProblem(raw); !problem.isEmpty())
            throw RefusedInput(
                QStringLiteral("The archive entry %1 %2; the archive is refused.").arg(quotedEntryName(name), problem));
        unz64_file_pos position{};
        unzGetFilePos64(uf, &position);
        // Grows in step with entries_, so one index serves both vectors.
        state_->positions.push_back(position);
        // Compressed bytes cannot outnumber the archive's own, whatever the header says.
        entries_.push_back({name, std::min<qint64>(qint64(info.compressed_size), archiveSize),
                            qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(INT64_MAX)))});
        // Overwrites the index of an earlier entry with the same name: with "a" at 0 and at 3,
        // indexOf("a") gives 3, while read(0) still reaches the first.
        state_->lastIndex[name] = int(entries_.size() - 1);
        rc = unzGoToNextFile(uf);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) throw ReadError(notZip);
}

ArchiveReader::~ArchiveReader() {
    // The device and bytes beneath the ZIP are still alive here, since state_ is destroyed only
    // after this body.
    if (state_) state_->zip.close();
}

int ArchiveReader::indexOf(const QString& name) const {
    auto it = state_->lastIndex.find(name);
    return it == state_->lastIndex.end() ? -1 : it->second;
}

QByteArray ArchiveReader::read(const QString& name) const {
    const int index = indexOf(name);
    if (index < 0) throw ReadError(QStringLiteral("The archive has no entry %1.").arg(quotedEntryName(name)));
    return read(index);
}

QByteArray ArchiveReader::read(int index) const {
    if (index < 0 || index >= int(entries_.size()))
        throw ReadError(QStringLiteral("The archive has no entry number %1.").arg(index));
    const ArchiveEntry& entry = entries_[size_t(index)];
    const QString damaged =
        QStringLiteral("The archive entry %1 cannot be read: the archive is damaged.").arg(quotedEntryName(entry.name));
    unzFile uf = state_->zip.getUnzFile();
    if (unzGoToFilePos64(uf, &state_->positions[size_t(index)]) != UNZ_OK) throw ReadError(damaged);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) throw ReadError(damaged);
    // Bit 0 of the flags marks an encrypted entry. It is tested before the entry is opened, so
    // this throw leaves nothing to close.
    if (info.flag & 1u)
        throw ReadError(QStringLiteral("The archive entry %1 is encrypted.").arg(quotedEntryName(entry.name)));
    if (unzOpenCurrentFile(uf) != UNZ_OK) throw ReadError(damaged);

    QByteArray out;
    // The declared size is only a hint, so it reserves 4 MiB at most; a larger entry grows the
    // buffer as its bytes arrive.
    out.reserve(qsizetype(std::min<qint64>(entry.declaredSize, qint64(4) << 20)));
    constexpr int chunk = 64 * 1024;
    const qint64 compressed = std::max<qint64>(entry.compressedSize, 1);
    for (;;) {
        const qsizetype before = out.size();
        out.resize(before + chunk);
        const int got = unzReadCurrentFile(uf, out.data() + before, chunk);
        if (got < 0) {
            out.resize(before);
            unzCloseCurrentFile(uf);
            throw ReadError(damaged);
        }
        out.resize(before + got);
        if (got == 0) break;
        const qint64 total = out.size();
        const bool tooBig = total > limits_.maxEntryBytes;
        // Small entries may be dense, so the ratio counts only past the floor. With the default
        // limits, 10,000 compressed bytes may inflate to 2,000,000, while 1,000 may reach the 1
        // MiB floor although 200 times their size is less. The test follows each chunk, so the
        // output passes a limit by 64 KiB at most before it is refused.
        const bool tooDense = total > limits_.ratioFloorBytes && total > compressed * limits_.maxRatio;
        if (tooBig || tooDense) {
            unzCloseCurrentFile(uf);
            throw RefusedInput(
                tooBig ? QStringLiteral("The archive entry %1 inflates past %2 MiB; the archive is refused.")
                             .arg(quotedEntryName(entry.name))
                             .arg(limits_.maxEntryBytes >> 20)
                       : QStringLiteral("The archive entry %1 inflates to more than %2 times its compressed "
                                        "size; the archive is refused.")
                             .arg(quotedEntryName(entry.name))
                             .arg(limits_.maxRatio));
        }
    }
    // Also checks the inflated bytes against the stored checksum.
    if (unzCloseCurrentFile(uf) != UNZ_OK) throw ReadError(damaged);
    return out;
}

}  // namespace tessarine_export
