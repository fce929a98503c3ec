#include "core/local/cache_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine_studio {
namespace {

// Temporary and quarantined files live in sub-folders: the directory walks skip sub-folders, so
// neither is ever taken for a cache entry.
const QString kPartialFolder = QStringLiteral("partial");
const QString kCorruptFolder = QStringLiteral("corrupt");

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

// The queue, its change log and its id map are rewritten only by the queue's own code.
bool isQueueFile(const QString& name) { return name.startsWith(QLatin1String("op_queue")); }

bool syncDirectory(const QString& directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAll(int fd, std::string_view value) {
    while (!value.empty()) {
        const ssize_t n = ::write(fd, value.data(), value.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        value.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

CacheStore::CacheStore(QString directory) : directory_(std::move(directory)) {}

std::shared_ptr<CacheStore> CacheStore::open() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString dir = base + QStringLiteral("/tessarine_cache");
    if (base.isEmpty() || !QDir().mkpath(dir))
        throw std::runtime_error("Cannot create the cache directory " + dir.toStdString());
    return std::make_shared<CacheStore>(dir);
}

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

void CacheStore::put(std::string_view key, std::string_view value) {
    writeFile(fileNameFor(key), value);
}

void CacheStore::remove(std::string_view key) { QFile::remove(pathFor(key)); }

bool CacheStore::putSynced(std::string_view key, std::string_view value) {
    return writeFile(fileNameFor(key), value) && syncDirectory(directory_);
}

bool CacheStore::append(std::string_view key, std::string_view value) {
    if (!QFileInfo(directory_).isDir()) return false;
    const QByteArray path = QFile::encodeName(pathFor(key));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat before {};
    bool ok = ::fstat(fd, &before) == 0;
    const bool created = ok && before.st_size == 0;
    if (ok) {
        ok = writeAll(fd, value) && ::fdatasync(fd) == 0;
        if (!ok && ::ftruncate(fd, before.st_size) == 0) ::fdatasync(fd);
    }
    ::close(fd);
    // A new file's name must be on disk too, or a crash could lose the whole file.
    return ok && (!created || syncDirectory(directory_));
}

std::optional<CacheStore::FileStamp> CacheStore::stamp(std::string_view key) const {
    struct stat info {};
    if (::stat(QFile::encodeName(pathFor(key)).constData(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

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

void CacheStore::replaceAllContent(std::string_view from, std::string_view to) {
    if (from == to || from.empty()) return;
    rewriteAllContent([&](const std::string& text) -> std::optional<std::string> {
        std::size_t at = text.find(from);
        if (at == std::string::npos) return std::nullopt;
        std::string out = text;
        for (; at != std::string::npos; at = out.find(from, at + to.size())) out.replace(at, from.size(), to);
        return out;
    });
}

void CacheStore::rewriteAllContent(const std::function<std::optional<std::string>(const std::string&)>& change) {
    for (const QFileInfo& info : filesIn(directory_)) {
        if (isQueueFile(info.fileName())) continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        file.close();
        const auto changed = change(bytes.toStdString());
        if (changed) writeFile(info.fileName(), *changed);
    }
}

QString CacheStore::moveAside(std::string_view key) {
    const QString source = pathFor(key);
    if (!QFileInfo::exists(source)) return {};
    QDir dir(directory_);
    if (!dir.exists(kCorruptFolder) && !dir.mkdir(kCorruptFolder)) return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    QString target = directory_ + QLatin1Char('/') + kCorruptFolder + QLatin1Char('/') +
                     fileNameFor(key) + QLatin1Char('_') + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n) target += QString::number(n);
    return QFile::rename(source, target) ? target : QString();
}

}  // namespace tessarine_studio
