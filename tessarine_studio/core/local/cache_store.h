#pragma once
// Cache store (core local): cached server data and the queue, one file per key.

#include <QFuture>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine_studio {

// The local cache: one UTF-8 file per key in one directory. It never fails its callers: reads
// give nothing and writes do nothing when the file system refuses them.
//
// Every write replaces the key's file atomically (a synced temporary file renamed over it), so a
// reader sees the old or the new value whole, even after a crash.
//
// Waiting for the disk is kept off the caller's thread: one writer thread writes, syncs and
// publishes the writes in the order they were asked. Until a write is published, the store
// answers get() and stamp() from it, so callers see every write at once; a later write of a key
// supersedes a pending one. A temporary file that a crash of the process left written whole but
// unpublished is published by the next store opened on the directory; what the writer had not
// reached is lost with the process, as anything else in its memory. Anything else that reads
// the files (another process, a test) calls drain() first; the destructor drains too.
class CacheStore {
public:
    // A store over an existing (or creatable) directory; used directly by tests. Publishes what
    // a crashed run left written but unpublished.
    explicit CacheStore(QString directory);
    ~CacheStore();
    CacheStore(const CacheStore&) = delete;
    CacheStore& operator=(const CacheStore&) = delete;

    // The store in "<application data>/tessarine_cache", created with its parents. Raises
    // std::runtime_error when the directory cannot be created; start-up reports it.
    static std::shared_ptr<CacheStore> open();

    const QString& directory() const { return directory_; }

    // The file name of a key: every character other than an ASCII letter or digit becomes "_".
    static QString fileNameFor(std::string_view key);

    std::optional<std::string> get(std::string_view key) const;
    void put(std::string_view key, std::string_view value);
    void remove(std::string_view key);

    // Like put, and the replacement is synced with its directory entry; false when the cache
    // directory is gone. Once the replacement is on disk, the file of `thenRemove` (when given)
    // is removed; when the replacement fails on its way there, the old value and that file stay
    // and takeFailure() reports both keys.
    bool putSynced(std::string_view key, std::string_view value, std::string_view thenRemove = {});
    // The same, with bytes that the writer thread makes when it comes to them: a large value
    // costs the caller nothing. get() of the key waits for it; stamp() answers at once. False
    // only when the directory is gone; a later failure shows through takeFailure().
    bool putSyncedLater(std::string_view key, std::function<std::string()> make, std::string_view thenRemove = {});
    // Adds the bytes at the end of the key's file (made when missing) and syncs them. A write that
    // fails is cut off again, so the file never ends in half a record, and takeFailure() reports
    // it. get() of a key with appends still to land waits for them.
    bool append(std::string_view key, std::string_view value);

    // Whether a write of the key failed in the background (its sync or its publication) since
    // the last call; the value on disk is then the one before that write.
    bool takeFailure(std::string_view key);
    // Waits until every write asked for so far is on disk, at most `timeout`; false when the
    // time ran out first.
    bool drain(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Finishes once the writer has come past every write asked for before this call, without
    // blocking anyone: what a caller may then call saved is on disk (or its failure is known
    // through takeFailure()). Writes asked for later do not hold it up.
    QFuture<void> written();

    // What identifies one version of a key's file: a change by anyone changes the stamp.
    struct FileStamp {
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    // Nothing when the key has no file.
    std::optional<FileStamp> stamp(std::string_view key) const;

    // Total size of the files directly in the directory; 0 when it cannot be listed.
    std::int64_t cacheSize() const;
    // Deletes every file except the queue, the profile, the current project and the project list.
    void clearContentCache();
    // Rewrites every cached file (the queue's files excepted) that contains `from`, with `to` in
    // its place.
    void replaceAllContent(std::string_view from, std::string_view to);
    // One walk over the same files: `change` gets each file's text and gives the new text, or
    // nothing to leave the file as it is.
    void rewriteAllContent(const std::function<std::optional<std::string>(const std::string&)>& change);

    // Moves a key's file out of the cache into the "corrupt" folder beside the entries, under a
    // time-stamped name, so an unreadable value is kept for recovery and never overwritten.
    // Gives the new path, or an empty string when nothing was moved.
    QString moveAside(std::string_view key);

private:
    struct Writer;

    QString pathFor(std::string_view key) const;
    QString partialName(const QString& fileName, std::uint64_t number) const;
    bool writeFile(const QString& fileName, std::string_view value);
    // Hands the bytes to the writer, which writes them to a temporary file and publishes it.
    bool writeLater(const QString& fileName, std::string_view value, bool syncDirectory,
                    const QString& thenRemove = {});
    void recoverUnpublished();

    QString directory_;
    std::shared_ptr<Writer> writer_;
};

}  // namespace tessarine_studio
