/*
 * Stores each value as one file in a flat directory, under a name derived from its key. Writes go
 * to a sub-folder first and are then renamed into place, so a failed write leaves the earlier
 * value as it was. Size, clearing and text replacement walk the files of the top directory only,
 * which leaves out partial and set-aside files. No lock is taken here.
 */
#include "local/cache_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace tessarine_studio {
namespace {

// Temporary and quarantined files live in sub-folders: the directory walks skip sub-folders, so
// neither is ever taken for a cache entry.
const QString kPartialFolder = QStringLiteral("partial");
const QString kCorruptFolder = QStringLiteral("corrupt");

// Prefixes are compared with file names, which works because letters, digits and underscores pass
// through fileNameFor unchanged. A file named profile_7 survives clearing; scene_7 does not.
bool isKeptByClear(const QString& name) {
    static const QString kept[] = {QStringLiteral("op_queue"), QStringLiteral("profile_"),
                                   QStringLiteral("current_project_"),
                                   QStringLiteral("project_list_")};
    for (const QString& prefix : kept)
        if (name.startsWith(prefix)) return true;
    return false;
}

QFileInfoList filesIn(const QString& directory) {
    return QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
}

}  // namespace

CacheStore::CacheStore(QString directory) : directory_(std::move(directory)) {}

std::shared_ptr<CacheStore> CacheStore::open() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString dir = base + QStringLiteral("/tessarine_cache");
    // An empty base means that the platform offers no data location; without this test the path
    // would point below the file system root.
    if (base.isEmpty() || !QDir().mkpath(dir))
        throw std::runtime_error("Cannot create the cache directory " + dir.toStdString());
    return std::make_shared<CacheStore>(dir);
}

// Works byte by byte, so a two-byte UTF-8 character becomes two underscores. The mapping is
// one-way: "a:b" and "a-b" both give a_b and share one file, so keys must differ in more than
// their punctuation.
QString CacheStore::fileNameFor(std::string_view key) {
    QString name;
    name.reserve(static_cast<qsizetype>(key.size()));
    for (const char c : key) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name.append(keep ? QChar::fromLatin1(c) : QLatin1Char('_'));
    }
    return name;
}

QString CacheStore::pathFor(std::string_view key) const {
    return directory_ + QLatin1Char('/') + fileNameFor(key);
}

// None stands for a missing, unopenable or unreadable file; an empty file is a hit with an empty
// string.
std::optional<std::string> CacheStore::get(std::string_view key) const {
    QFile file(pathFor(key));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

bool CacheStore::writeFile(const QString& fileName, std::string_view value) {
    // Never recreate a cache directory that was removed from outside: the write then stores
    // nothing, as a refused write should.
    if (!QFileInfo(directory_).isDir()) return false;
    QDir dir(directory_);
    if (!dir.exists(kPartialFolder) && !dir.mkdir(kPartialFolder)) return false;
    const QString partial = directory_ + QLatin1Char('/') + kPartialFolder + QLatin1Char('/') + fileName;
    const QString target = directory_ + QLatin1Char('/') + fileName;
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        const auto size = static_cast<qint64>(value.size());
        // The order matters: flush hands Qt's buffer to the system, then fdatasync waits for the
        // disk. Renaming before that could leave the final name on incomplete data after a crash.
        const bool written = file.write(value.data(), size) == size && file.flush() &&
                             ::fdatasync(file.handle()) == 0;
        file.close();
        if (!written) {
            QFile::remove(partial);
            return false;
        }
    }
    // rename(2) replaces the old file in one step: readers see the old or the new value whole.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// A failed write is not reported; a later get then returns the previous value or none.
void CacheStore::put(std::string_view key, std::string_view value) {
    writeFile(fileNameFor(key), value);
}

void CacheStore::remove(std::string_view key) { QFile::remove(pathFor(key)); }

std::int64_t CacheStore::cacheSize() const {
    if (!QFileInfo(directory_).isDir()) return 0;
    std::int64_t total = 0;
    for (const QFileInfo& info : filesIn(directory_)) total += info.size();
    return total;
}

void CacheStore::clearContentCache() {
    for (const QFileInfo& info : filesIn(directory_))
        if (!isKeptByClear(info.fileName())) QFile::remove(info.filePath());
}

// An empty search text is refused, as it would match everywhere. Each changed file is replaced
// whole through writeFile, but the walk as a whole is not atomic: a file that cannot be read or
// written is passed over and keeps its old text.
void CacheStore::replaceAllContent(std::string_view from, std::string_view to) {
    if (from == to || from.empty()) return;
    const QByteArray needle(from.data(), static_cast<qsizetype>(from.size()));
    const QByteArray replacement(to.data(), static_cast<qsizetype>(to.size()));
    for (const QFileInfo& info : filesIn(directory_)) {
        // The queue file is left untouched, although the other files kept by clearing are
        // rewritten.
        if (info.fileName() == QLatin1String("op_queue")) continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArray text = file.readAll();
        file.close();
        if (!text.contains(needle)) continue;
        text.replace(needle, replacement);
        writeFile(info.fileName(), std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    }
}

// Returns the new path, or an empty string if there was no file, no folder could be made or the
// rename failed. After a success the key reads as missing until it is put again.
QString CacheStore::moveAside(std::string_view key) {
    const QString source = pathFor(key);
    if (!QFileInfo::exists(source)) return {};
    QDir dir(directory_);
    if (!dir.exists(kCorruptFolder) && !dir.mkdir(kCorruptFolder)) return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    QString target = directory_ + QLatin1Char('/') + kCorruptFolder + QLatin1Char('/') +
                     fileNameFor(key) + QLatin1Char('_') + stamp;
    // Covers two moves of one key within the same millisecond: digits are appended until the name
    // is free.
    for (int n = 1; QFileInfo::exists(target); ++n) target += QString::number(n);
    return QFile::rename(source, target) ? target : QString();
}

}  // namespace tessarine_studio
