#include "core/local/cache_store.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine_studio {
namespace {

// Temporary and quarantined files live in sub-folders: the directory walks skip sub-folders, so
// neither is ever taken for a cache entry.
const QString kPartialFolder = QStringLiteral("partial");
const QString kCorruptFolder = QStringLiteral("corrupt");

bool isKeptByClear(const QString& name) {
    static const QString kept[] = {QStringLiteral("op_queue"), QStringLiteral("journal_"), QStringLiteral("profile_"),
                                   QStringLiteral("current_project_"), QStringLiteral("project_list_")};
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

std::optional<CacheStore::FileStamp> stampOf(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return std::nullopt;
    return CacheStore::FileStamp{static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
                                 static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool syncFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

// Numbers every write of every store in the process, so that the temporary files of two stores
// never share a name and a stamp made from a number is never reused.
std::atomic<std::uint64_t> nextWriteNumber{1};

// A temporary file waiting for publication is named "<file>.<process>.<number>"; while its bytes
// are still being written it ends in ".part" as well, and is never published.
const QString kUnfinished = QStringLiteral(".part");

struct UnpublishedName {
    QString fileName;
    qint64 process = 0;
    std::uint64_t number = 0;
};

std::optional<UnpublishedName> parseUnpublished(const QString& name) {
    const qsizetype second = name.lastIndexOf(QLatin1Char('.'));
    if (second <= 0) return std::nullopt;
    const qsizetype first = name.lastIndexOf(QLatin1Char('.'), second - 1);
    if (first <= 0) return std::nullopt;
    bool processOk = false;
    bool numberOk = false;
    UnpublishedName out;
    out.fileName = name.left(first);
    out.process = name.mid(first + 1, second - first - 1).toLongLong(&processOk);
    out.number = name.mid(second + 1).toULongLong(&numberOk);
    if (!processOk || !numberOk) return std::nullopt;
    return out;
}

}  // namespace

// The writer thread and what the callers' thread shares with it. Kept apart from the store, so
// that a writer still busy when the store goes (its drain timed out) owns what it uses.
struct CacheStore::Writer {
    struct Job {
        enum class Kind { Publish, Remove, Append, Barrier };
        Kind kind = Kind::Publish;
        std::uint64_t number = 0;
        QString fileName;
        QString partial;                           // Publish: the temporary file the bytes are written to
        bool syncDirectory = false;                // Publish: the directory entry is synced too
        QString thenRemove;                        // Publish: removed once the file is published
        std::shared_ptr<const std::string> bytes;  // Publish, Append: the bytes
        std::function<std::string()> make;         // Publish: makes the bytes, when there are none
        std::function<void()> reached;             // Barrier: told that every earlier job is done
    };
    // What callers see of a key until its last write is published; no value means removed,
    // unless the value is still to be made.
    struct Pending {
        std::uint64_t number = 0;
        std::shared_ptr<const std::string> value;
        bool made = false;

        FileStamp shown() const {
            // No file has inode 0: the stamp of a write that is not published yet.
            return FileStamp{0, made ? -1 : static_cast<std::int64_t>(value->size()),
                             static_cast<std::int64_t>(number)};
        }
    };
    // The file a write published, so that its stamp stays the one callers saw while it waited.
    struct Published {
        FileStamp onDisk;
        FileStamp shown;
    };

    explicit Writer(QString directory) : directory(std::move(directory)) {}

    const QString directory;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool stop = false;
    std::unordered_map<QString, Pending> pending;
    std::unordered_map<QString, Published> published;
    std::unordered_set<QString> failed;
    std::thread thread;

    QByteArray target(const QString& fileName) const {
        return QFile::encodeName(directory + QLatin1Char('/') + fileName);
    }

    // A plain replacement that a later replacement or removal of the key makes pointless (an
    // append in between is made pointless as well). Never one that a barrier behind it waits
    // for: the barrier promises that this value, or a newer one, is on disk when it is reached.
    bool superseded(const Job& job) const {
        if (job.kind != Job::Kind::Publish || job.syncDirectory || !job.thenRemove.isEmpty()) return false;
        for (const Job& later : jobs) {
            if (later.kind == Job::Kind::Barrier) return false;
            if (later.fileName == job.fileName && later.kind != Job::Kind::Append) return true;
        }
        return false;
    }

    void finished(const QString& fileName, std::uint64_t number, bool ok, std::optional<FileStamp> onDisk) {
        if (!ok) failed.insert(fileName);
        const auto it = pending.find(fileName);
        if (it == pending.end() || it->second.number != number) return;
        if (ok && onDisk && (it->second.value || it->second.made))
            published[fileName] = Published{*onDisk, it->second.shown()};
        else published.erase(fileName);
        pending.erase(it);
    }

    bool perform(const Job& job, std::optional<FileStamp>& onDisk) {
        switch (job.kind) {
            case Job::Kind::Publish: {
                if (!writePartial(job)) return false;
                const QByteArray partial = QFile::encodeName(job.partial);
                const QByteArray path = target(job.fileName);
                // Synced (by writePartial) before the rename that publishes it: after a crash of the
                // machine the key holds the old or the new value whole.
                if (std::rename(partial.constData(), path.constData()) != 0) {
                    ::unlink(partial.constData());
                    return false;
                }
                onDisk = stampOf(path);
                if (job.syncDirectory && !syncDirectory(directory)) return false;
                if (!job.thenRemove.isEmpty()) ::unlink(target(job.thenRemove).constData());
                return true;
            }
            case Job::Kind::Remove:
                ::unlink(target(job.fileName).constData());
                return true;
            case Job::Kind::Barrier:
                if (job.reached) job.reached();
                return true;
            case Job::Kind::Append: {
                const QByteArray path = target(job.fileName);
                const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0) return false;
                struct stat before {};
                bool ok = ::fstat(fd, &before) == 0;
                const bool created = ok && before.st_size == 0;
                if (ok) {
                    ok = writeAll(fd, *job.bytes) && ::fdatasync(fd) == 0;
                    // A write that fails is cut off again, so the file never ends in half a record.
                    if (!ok && ::ftruncate(fd, before.st_size) == 0) ::fdatasync(fd);
                }
                ::close(fd);
                if (ok) onDisk = stampOf(path);
                return ok && (!created || syncDirectory(directory));
            }
        }
        return false;
    }

    // The bytes of a replacement, synced under the unfinished name while written, so a crash
    // before the end leaves nothing to publish.
    bool writePartial(const Job& job) {
        const QString folder = directory + QLatin1Char('/') + kPartialFolder;
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST) return false;
        std::string made;
        if (!job.bytes) made = job.make();
        const std::string_view value = job.bytes ? std::string_view(*job.bytes) : std::string_view(made);
        const QByteArray unfinished = QFile::encodeName(job.partial + kUnfinished);
        const int fd = ::open(unfinished.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        const bool written = writeAll(fd, value) && ::fdatasync(fd) == 0;
        if (::close(fd) != 0 || !written ||
            std::rename(unfinished.constData(), QFile::encodeName(job.partial).constData()) != 0) {
            ::unlink(unfinished.constData());
            return false;
        }
        return true;
    }

    void run() {
        for (;;) {
            Job job;
            bool skip = false;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stop || !jobs.empty(); });
                if (jobs.empty()) return;  // stopped, and everything asked for is done
                job = std::move(jobs.front());
                jobs.pop_front();
                busy = true;
                skip = superseded(job);
            }
            bool ok = true;
            std::optional<FileStamp> onDisk;
            if (skip) ::unlink(QFile::encodeName(job.partial).constData());
            else {
                // Nothing may leave the thread: a write that throws (out of memory while its
                // bytes are made) fails like one the disk refused.
                try {
                    ok = perform(job, onDisk);
                } catch (...) {
                    ok = false;
                }
            }
            {
                const std::lock_guard lock(mutex);
                if (!skip && job.kind != Job::Kind::Barrier) {
                    finished(job.fileName, job.number, ok, onDisk);
                    if (!job.thenRemove.isEmpty()) finished(job.thenRemove, job.number, ok, std::nullopt);
                }
                busy = false;
            }
            idle.notify_all();
        }
    }
};

CacheStore::CacheStore(QString directory)
    : directory_(std::move(directory)), writer_(std::make_shared<Writer>(directory_)) {
    recoverUnpublished();
    writer_->thread = std::thread([writer = writer_] { writer->run(); });
}

CacheStore::~CacheStore() {
    const bool drained = drain();
    {
        const std::lock_guard lock(writer_->mutex);
        writer_->stop = true;
    }
    writer_->wake.notify_all();
    if (drained) {
        writer_->thread.join();
    } else {
        // The disk does not answer. What is not on disk yet is in its temporary files, which
        // the next store on this directory publishes.
        qWarning().noquote() << QStringLiteral("CacheStore: writes to %1 still wait for the disk").arg(directory_);
        writer_->thread.detach();
    }
}

void CacheStore::recoverUnpublished() {
    const QString folder = directory_ + QLatin1Char('/') + kPartialFolder;
    if (!QFileInfo(folder).isDir()) return;
    // Per file the newest write a crashed run left; the writes of one key were published in
    // order, so whatever it left is newer than the file itself.
    std::map<QString, std::pair<UnpublishedName, QString>> newest;
    const qint64 self = ::getpid();
    for (const QFileInfo& info : filesIn(folder)) {
        const QString name = info.fileName();
        if (name.endsWith(kUnfinished)) {
            // Its write never returned.
            QFile::remove(info.filePath());
            continue;
        }
        const auto parsed = parseUnpublished(name);
        // A store of a process still running (this one, or another studio on the same folder)
        // publishes its own files.
        if (!parsed || parsed->process == self) continue;
        if (::kill(static_cast<pid_t>(parsed->process), 0) == 0 || errno == EPERM) continue;
        auto& slot = newest[parsed->fileName];
        if (slot.second.isEmpty() || parsed->number > slot.first.number) {
            if (!slot.second.isEmpty()) QFile::remove(slot.second);
            slot = {*parsed, info.filePath()};
        } else {
            QFile::remove(info.filePath());
        }
    }
    bool published = false;
    for (const auto& [fileName, found] : newest) {
        const QByteArray partial = QFile::encodeName(found.second);
        const QByteArray target = QFile::encodeName(directory_ + QLatin1Char('/') + fileName);
        if (syncFile(partial) && std::rename(partial.constData(), target.constData()) == 0) published = true;
    }
    if (published) syncDirectory(directory_);
}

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

QString CacheStore::partialName(const QString& fileName, std::uint64_t number) const {
    return directory_ + QLatin1Char('/') + kPartialFolder + QLatin1Char('/') + fileName + QLatin1Char('.') +
           QString::number(::getpid()) + QLatin1Char('.') + QString::number(number);
}

QString CacheStore::pathFor(std::string_view key) const { return directory_ + QLatin1Char('/') + fileNameFor(key); }

std::optional<std::string> CacheStore::get(std::string_view key) const {
    {
        std::unique_lock lock(writer_->mutex);
        if (const auto it = writer_->pending.find(fileNameFor(key)); it != writer_->pending.end()) {
            if (it->second.made) {
                lock.unlock();
                drain();
                return get(key);
            }
            if (!it->second.value) return std::nullopt;
            return *it->second.value;
        }
    }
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
        const bool written = file.write(value.data(), size) == size && file.flush() && ::fdatasync(file.handle()) == 0;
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

bool CacheStore::writeLater(const QString& fileName, std::string_view value, bool syncDir, const QString& thenRemove) {
    // Never recreate a cache directory that was removed from outside: the write then stores
    // nothing, as a refused write should, and reads show the directory as it is.
    if (!QFileInfo(directory_).isDir()) {
        drain();
        return false;
    }
    // Even handing bytes to the kernel can wait for the disk (a busy journal, dirty pages): the
    // writer does it all.
    const std::uint64_t number = nextWriteNumber++;
    Writer::Job job;
    job.kind = Writer::Job::Kind::Publish;
    job.number = number;
    job.fileName = fileName;
    job.partial = partialName(fileName, number);
    job.syncDirectory = syncDir;
    job.thenRemove = thenRemove;
    job.bytes = std::make_shared<const std::string>(value);
    {
        const std::lock_guard lock(writer_->mutex);
        writer_->pending[fileName] = Writer::Pending{number, job.bytes};
        if (!thenRemove.isEmpty()) writer_->pending[thenRemove] = Writer::Pending{number, nullptr};
        writer_->jobs.push_back(std::move(job));
    }
    writer_->wake.notify_one();
    return true;
}

void CacheStore::put(std::string_view key, std::string_view value) { writeLater(fileNameFor(key), value, false); }

void CacheStore::remove(std::string_view key) {
    Writer::Job job;
    job.kind = Writer::Job::Kind::Remove;
    job.number = nextWriteNumber++;
    job.fileName = fileNameFor(key);
    {
        const std::lock_guard lock(writer_->mutex);
        writer_->pending[job.fileName] = Writer::Pending{job.number, nullptr};
        writer_->jobs.push_back(job);
    }
    writer_->wake.notify_one();
}

bool CacheStore::putSynced(std::string_view key, std::string_view value, std::string_view thenRemove) {
    return writeLater(fileNameFor(key), value, true, thenRemove.empty() ? QString() : fileNameFor(thenRemove));
}

bool CacheStore::append(std::string_view key, std::string_view value) {
    if (!QFileInfo(directory_).isDir()) {
        drain();
        return false;
    }
    const QString fileName = fileNameFor(key);
    Writer::Job job;
    {
        std::unique_lock lock(writer_->mutex);
        if (const auto it = writer_->pending.find(fileName); it != writer_->pending.end() && !it->second.made) {
            // The key's file is still to be replaced or removed: the whole new text goes in
            // line instead.
            std::string whole = it->second.value ? *it->second.value : std::string();
            lock.unlock();
            whole += value;
            return writeLater(fileName, whole, true);
        }
        // Its bytes follow whatever is on disk or still to be made there, in order.
        job.kind = Writer::Job::Kind::Append;
        job.number = nextWriteNumber++;
        job.fileName = fileName;
        job.bytes = std::make_shared<const std::string>(value);
        writer_->pending[fileName] = Writer::Pending{job.number, nullptr, true};
        writer_->jobs.push_back(std::move(job));
    }
    writer_->wake.notify_one();
    return true;
}

bool CacheStore::putSyncedLater(std::string_view key, std::function<std::string()> make, std::string_view thenRemove) {
    if (!QFileInfo(directory_).isDir()) {
        drain();
        return false;
    }
    Writer::Job job;
    job.kind = Writer::Job::Kind::Publish;
    job.number = nextWriteNumber++;
    job.fileName = fileNameFor(key);
    job.partial = partialName(job.fileName, job.number);
    job.syncDirectory = true;
    job.thenRemove = thenRemove.empty() ? QString() : fileNameFor(thenRemove);
    job.make = std::move(make);
    {
        const std::lock_guard lock(writer_->mutex);
        writer_->pending[job.fileName] = Writer::Pending{job.number, nullptr, true};
        if (!job.thenRemove.isEmpty()) writer_->pending[job.thenRemove] = Writer::Pending{job.number, nullptr};
        writer_->jobs.push_back(std::move(job));
    }
    writer_->wake.notify_one();
    return true;
}

bool CacheStore::takeFailure(std::string_view key) {
    const std::lock_guard lock(writer_->mutex);
    return writer_->failed.erase(fileNameFor(key)) > 0;
}

bool CacheStore::drain(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(writer_->mutex);
    return writer_->idle.wait_for(lock, timeout, [&] { return writer_->jobs.empty() && !writer_->busy; });
}

QFuture<void> CacheStore::written() {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    Writer::Job job;
    job.kind = Writer::Job::Kind::Barrier;
    job.number = nextWriteNumber++;
    job.reached = [promise] { promise->finish(); };
    {
        const std::lock_guard lock(writer_->mutex);
        writer_->jobs.push_back(std::move(job));
    }
    writer_->wake.notify_one();
    return future;
}

std::optional<CacheStore::FileStamp> CacheStore::stamp(std::string_view key) const {
    const QString fileName = fileNameFor(key);
    {
        const std::lock_guard lock(writer_->mutex);
        if (const auto it = writer_->pending.find(fileName); it != writer_->pending.end()) {
            if (!it->second.value && !it->second.made) return std::nullopt;
            return it->second.shown();
        }
    }
    const auto onDisk = stampOf(QFile::encodeName(pathFor(key)));
    if (!onDisk) return std::nullopt;
    const std::lock_guard lock(writer_->mutex);
    // The file that write published, unchanged since: the stamp callers saw while it waited.
    if (const auto it = writer_->published.find(fileName);
        it != writer_->published.end() && it->second.onDisk == *onDisk)
        return it->second.shown;
    return onDisk;
}

std::int64_t CacheStore::cacheSize() const {
    drain();
    if (!QFileInfo(directory_).isDir()) return 0;
    std::int64_t total = 0;
    for (const QFileInfo& info : filesIn(directory_)) total += info.size();
    return total;
}

// The walks over the directory see the files, so the writes asked for before go first.
void CacheStore::clearContentCache() {
    drain();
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
    drain();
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
    drain();
    const QString source = pathFor(key);
    if (!QFileInfo::exists(source)) return {};
    QDir dir(directory_);
    if (!dir.exists(kCorruptFolder) && !dir.mkdir(kCorruptFolder)) return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    QString target =
        directory_ + QLatin1Char('/') + kCorruptFolder + QLatin1Char('/') + fileNameFor(key) + QLatin1Char('_') + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n) target += QString::number(n);
    return QFile::rename(source, target) ? target : QString();
}

}  // namespace tessarine_studio
